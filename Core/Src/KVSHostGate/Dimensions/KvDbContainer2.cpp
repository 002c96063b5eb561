// The dimension associativity container: its class registration, its links with the dimension and the
// id link map's questions about them.
#include "Dimensions/KvDbContainer2.h"

#include "Dimensions/DimAssocContainers.h"
#include "Dimensions/DimAssocIdMaps.h"
#include "EventsCaller/CEventsCaller.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenedObject.h"
#include "kvsBaseObject/ModuleClasses.h"

#include <KvsIds.h>
#include <KvsMapEx.h>

#include <cstring>

namespace {

using ClassIdSet = KvsHashsetEx<GUID, const GUID&>;

// Filled on the first question that needs it.
const ClassIdSet& DimensionClassIds() {
  static const ClassIdSet ids = [] {
    ClassIdSet set(16);
    for (std::uint32_t number = 0; number <= 10; ++number) set.Add(KvsPlatformGuid(number, KVS_GUID_GROUP_0006));
    return set;
  }();
  return ids;
}

}  // namespace

bool IsDimensionClassId(const GUID& classId) { return DimensionClassIds().Contains(classId); }

AcRxObject* KvDbContainer2::pseudoConstructor() { return new KvDbContainer2; }
AcRxObject* KvDbContainer2::oldFormatPseudoConstructor() { return new KvDbContainer2(true); }

AcRxClass* KvDbContainer2::desc() { return ModuleClassDesc(ModuleClass::KvDbContainer2); }
AcRxClass* KvDbContainer2::isA() const { return desc(); }

KvDbContainer2::~KvDbContainer2() = default;

void KvDbContainer2::rxInit() {
  if (desc()) return;
  RegisterModuleClass(ModuleClass::KvDbContainer2);
  acrxBuildClassHierarchy();
}

void KvDbContainer2::rxUninit() { DeleteModuleClass(ModuleClass::KvDbContainer2); }

void KvDbContainer2::setAssociation(IKvDbObject* object, const AcDbObjectId& dimensionId) {
  m_pAssocObject = object;
  m_dimensionId = dimensionId;
}

Acad::ErrorStatus KvDbContainer2::dimensionId(AcDbObjectId& id) const {
  id = m_dimensionId;
  if (!id.isNull()) return Acad::eOk;
  const AcDbObjectId own = objectId();
  if (!own.isNull() && gContainerToDimIds.Lookup(own, id) && !id.isNull()) return Acad::eOk;
  id.setNull();
  // The container's owner is the dimension's extension dictionary, owned by the dimension.
  OpenedObject<AcDbObject> dictionary(ownerId(), AcDb::kForRead);
  if (dictionary) id = dictionary->ownerId();
  return Acad::eOk;
}

Acad::ErrorStatus KvDbContainer2::dimensionOwnerId(AcDbObjectId& id) const {
  id.setNull();
  OpenedObject<AcDbObject> dimension(m_dimensionId, AcDb::kForRead);
  if (dimension) id = dimension->ownerId();
  return Acad::eOk;
}

void KvDbContainer2::recordLinks() {
  if (gEventsCaller.isObjectInDestroy(this)) return;
  const AcDbObjectId own = objectId();
  if (own.isNull() || m_dimensionId.isNull()) return;
  gContainerToDimIds.SetAt(own, m_dimensionId);
  gDimToContainerIds.SetAt(m_dimensionId, own);
  RegisterDimAssocContainer(own);
}

void KvDbContainer2::forgetLinks() {
  const AcDbObjectId own = objectId();
  UnregisterDimAssocContainer(own);
  AcDbObjectId dimension;
  if (own.isNull() || !gContainerToDimIds.Lookup(own, dimension)) return;
  gContainerToDimIds.RemoveKey(own);
  gDimToContainerIds.RemoveKey(dimension);
}

bool IdLinkMap::GetDimAssocContainer(const kvsWorkID& workId, AcDbObjectId& containerId) {
  const AcDbObjectId hostId = getIdByKvsId(workId);
  if (hostId.isNull()) return false;
  return gDimToContainerIds.Lookup(hostId, containerId);
}

bool IdLinkMap::GetDimensionOfContainer(kvsWorkID& workId, const AcDbObjectId& containerId) {
  AcDbObjectId dimension;
  if (containerId.isNull() || !gContainerToDimIds.Lookup(containerId, dimension)) return false;
  return LookupByAcadId(dimension, workId, true);
}
