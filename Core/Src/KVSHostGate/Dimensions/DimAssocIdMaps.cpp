// The dimension associativity container's id maps and their purge by drawing.
#include "Dimensions/DimAssocIdMaps.h"

#include <vector>


namespace {

// Works in two passes: the doomed keys are copied out first, so that no entry is removed while the
// walk still depends on its position and key pointer.
void PurgeMap(DimAssocIdMap& map, const AcDbDatabase* database) {
  std::vector<AcDbObjectId> doomed;
  KVSPOSITION position = map.GetStartPosition();
  while (position) {
    const AcDbObjectId* key = nullptr;
    AcDbObjectId* value = nullptr;
    map.GetNextAssoc(position, key, value);
    if (!key) break;
    if (ComesFromDatabase(*key, database)) doomed.push_back(*key);
  }
  for (const AcDbObjectId& id : doomed) map.RemoveKey(id);
}

}  // namespace

void PurgeDimAssocIdMaps(AcDbDatabase* database) {
  // Only keys are tested, so a pair leaves both maps only when both of its ids come from the
  // database.
  PurgeMap(gDimToContainerIds, database);
  PurgeMap(gContainerToDimIds, database);
}
