// A copy as a command makes it: the host's deep clone of entities into model space with the event bridge
// attached (editor reactor and drawing reactor) for the copy's length, as in a full session.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbIdMapping.h>

#include <initializer_list>

#include "EventsCaller/CEventsCaller.h"
#include "EventsCaller/EventBridgeRows.h"

namespace kvs::testing::gate {

// Copies the entities of database into its model space; the map gets the pairs. The bridge is attached
// only for the copy, so a test whose bridge is attached already must not use this.
inline Acad::ErrorStatus CopyThroughTheBridge(AcDbDatabase* database, std::initializer_list<AcDbObjectId> ids,
                                              AcDbIdMapping& map) {
  AcDbObjectIdArray array;
  for (const AcDbObjectId& id : ids) array.append(id);
  AddEditorReactor();
  gEventsCaller.AttachToDatabase(database);
  const Acad::ErrorStatus status = database->deepCloneObjects(array, database->modelSpaceId(), map);
  gEventsCaller.DetachFromDatabase(database);
  RemoveEditorReactor();
  return status;
}

// The clone of id the map holds; null when none.
inline AcDbObjectId CloneIn(const AcDbIdMapping& map, const AcDbObjectId& id) {
  AcDbIdPair pair(id, AcDbObjectId(), false);
  return map.compute(pair) ? pair.value() : AcDbObjectId();
}

}  // namespace kvs::testing::gate
