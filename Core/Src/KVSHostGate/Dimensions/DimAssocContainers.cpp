// The dimension associativity containers' lists and rows as the event bridge reaches them.
#include "Dimensions/DimAssocContainers.h"

#include "Dimensions/OldDimAssocContainers.h"
#include "EventsCaller/CEventsCaller.h"
#include "IGate/GateIdHash.h"

#include <IKvObjects.h>

namespace {

// Filled only at run time, never by another file's static initialiser.
AcDbObjectIdArray gRegistry(0, 8);
// This list is separate from the registry: registering or unregistering a container leaves it
// alone, and in this code only the removal by database and the full clear shrink it.
AcDbObjectIdArray gContainerIds(0, 8);

AcDbObjectIdArray& Registry() { return gRegistry; }
AcDbObjectIdArray& ContainerIds() { return gContainerIds; }

int IndexOf(const AcDbObjectIdArray& ids, const AcDbObjectId& id) {
  for (int i = 0; i < ids.length(); ++i) {
    if (ids[i] == id) return i;
  }
  return -1;
}

// A container's platform object is brought up to date by its first operation, with 0.
HRESULT UpdateObject(IKvObject* object) {
  // The query's own result is not looked at; the pointer decides. It stays null for a null object,
  // so that case also ends in S_FALSE.
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> platform;
  if (object) KvsQueryInterface(object, IID_IKvDbObject, platform);
  return platform.p ? platform->writeEnabled(0) : S_FALSE;
}

}  // namespace

// Binding the reference is constant initialisation, so the name is usable before any dynamic
// initialiser runs; that alone does not mean the array behind it is already constructed.
constinit AcDbObjectIdArray& gDimAssocContainerIds = gContainerIds;

constinit WiringRow<HRESULT(IKvObject*)> UpdateDimAssocObject(&UpdateObject);
constinit WiringRow<void(AcDbDatabase*)> UpdateDimAssocContainers(&ConvertOldDimAssocContainers);

void RemoveDimAssocContainerIds(AcDbDatabase* database) {
  AcDbObjectIdArray& ids = ContainerIds();
  // removeAt moves the later ids down by one. Walking forward over two neighbouring ids of the
  // database would remove the first and step over the second.
  for (int i = ids.length() - 1; i >= 0; --i) {
    if (ComesFromDatabase(ids[i], database)) ids.removeAt(i);
  }
}

void RegisterDimAssocContainer(const AcDbObjectId& containerId) {
  // Refusing duplicates here is what lets UnregisterDimAssocContainer remove a single entry and be
  // done.
  if (containerId.isNull() || IndexOf(Registry(), containerId) >= 0) return;
  Registry().append(containerId);
}

void UnregisterDimAssocContainer(const AcDbObjectId& containerId) {
  const int index = IndexOf(Registry(), containerId);
  if (index >= 0) Registry().removeAt(index);
}

AcDbObjectIdArray DimAssocContainersOf(const AcDbDatabase* database) {
  // The answer is a separate array, so a caller may register or unregister containers while
  // walking it.
  AcDbObjectIdArray found(0, 8);
  const AcDbObjectIdArray& registry = Registry();
  for (int i = 0; i < registry.length(); ++i) {
    if (ComesFromDatabase(registry[i], database)) found.append(registry[i]);
  }
  return found;
}

void ClearDimAssocContainers() {
  Registry().removeAll();
  ContainerIds().removeAll();
}

void RequestDimAssocRefresh(AcDbDatabase* database) { gEventsCaller.AddAssocRefreshDb(database); }
