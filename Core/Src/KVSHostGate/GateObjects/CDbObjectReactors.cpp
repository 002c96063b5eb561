// CDbObject's dependents mirrored as persistent reactors on its host object: bringing the reactors in
// line with the dependent list, rebuilding the list from them, and adding or removing reactors (on a
// block reference's attributes too).
#include <CDbObject.h>

#include "Dimensions/DimAssocIdMaps.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"

#include <KvsDebug.h>

#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbPolylines.h>

#include <memory>

namespace {

int FindHostId(const KvsArray<KvsHostObjectId>& ids, const KvsHostObjectId& id) {
  for (int i = 0; i < ids.GetSize(); ++i)
    if (ids[i] == id) return i;
  return -1;
}

// The host id under which a host object is mirrored: its associativity container when it has one.
AcDbObjectId MirroredId(const AcDbObjectId& id) {
  AcDbObjectId container;
  return gDimToContainerIds.Lookup(id, container) ? container : id;
}

// Adds or removes each id as a persistent reactor of an object open for write; false when the host
// refused one (reported), the others still done.
bool ChangeReactors(AcDbObject* object, const KvsArray<KvsHostObjectId>& ids, bool add) {
  bool done = true;
  for (int i = 0; i < ids.GetSize(); ++i) {
    const AcDbObjectId id = ids[i];
    const Acad::ErrorStatus status = add ? object->addPersistentReactor(id) : object->removePersistentReactor(id);
    if (status != Acad::eOk) {
      LOGERR(E_FAIL);
      done = false;
    }
  }
  return done;
}

}  // namespace

HRESULT CDbObject::syncPersistentReactors(AcDbObject* pObj) {
  RETERRIF(!pObj, E_INVALIDARG);
  CHeldOpenObject held(pObj);
  // The host ids the dependents want as reactors; a dependent without a live host object still counts.
  KvsArray<KvsHostObjectId> wanted;
  wanted.SetSize(0, 8);
  bool dependents = m_dependentIDs.GetSize() > 0;
  for (int i = 0; i < m_dependentIDs.GetSize(); ++i) {
    const AcDbObjectId hostId = gIdsManager.getIdByKvsId(m_dependentIDs[i]);
    if (hostId.isNull() || hostId.isErased()) continue;
    wanted.Add(KvsHostObjectId(MirroredId(hostId)));
  }
  // Reactors already mirrored leave the wanted list; a container that stands for this object's own
  // host object stays; every other reactor goes.
  KvsArray<KvsHostObjectId> stale;
  for (const AcDbObjectId& reactor : pObj->persistentReactorIds()) {
    if (reactor.isNull()) continue;
    const int index = FindHostId(wanted, KvsHostObjectId(reactor));
    if (index >= 0) {
      wanted.RemoveAt(index);
      dependents = true;
      continue;
    }
    AcDbObjectId standsFor;
    if (gContainerToDimIds.Lookup(reactor, standsFor) && gIdsManager.getKvsIdByAcadId(standsFor, true) == m_ID)
      continue;
    stale.Add(KvsHostObjectId(reactor));
  }
  if (dependents || wanted.GetSize() > 0) m_lStatus |= KVS_DB_DEPENDENTS_MIRRORED;
  const HRESULT added = addPersistentReactors(pObj, wanted);
  LOGERR2(added);
  const HRESULT removed = removePersistentReactors(pObj, stale);
  LOGERR2(removed);
  m_lStatus &= ~KVS_DB_DEPENDENTS_CHANGED;
  if (FAILED(added)) return added;
  return FAILED(removed) ? removed : S_OK;
}

HRESULT CDbObject::loadDependentIds(AcDbObject* pObj) {
  RETERRIF(!pObj, E_FAIL);
  if (getOwnerId().isNull() || (m_lStatus & KVS_DB_DEPENDENTS_CHANGED)) return S_FALSE;
  m_dependentIDs.RemoveAll();
  for (const AcDbObjectId& reactor : pObj->persistentReactorIds()) {
    AcDbObjectId standsFor;
    const AcDbObjectId& source = gContainerToDimIds.Lookup(reactor, standsFor) ? standsFor : reactor;
    m_dependentIDs.Add(gIdsManager.getKvsIdByAcadId(source, true));
  }
  if (m_dependentIDs.GetSize() > 0)
    m_lStatus |= KVS_DB_DEPENDENTS_MIRRORED;
  else
    m_lStatus &= ~KVS_DB_DEPENDENTS_MIRRORED;
  return S_OK;
}

HRESULT CDbObject::addPersistentReactors(AcDbObject* pObj, const KvsArray<KvsHostObjectId>& ids) {
  return ChangePersistentReactors(pObj, ids, true);
}

HRESULT CDbObject::removePersistentReactors(AcDbObject* pObj, const KvsArray<KvsHostObjectId>& ids) {
  return ChangePersistentReactors(pObj, ids, false);
}

HRESULT CDbObject::ChangePersistentReactors(AcDbObject* pObj, const KvsArray<KvsHostObjectId>& ids, bool add) {
  RETERRIF(!pObj, E_INVALIDARG);
  if (getOwnerId().isNull()) return S_FALSE;
  if (ids.GetSize() == 0) return S_OK;
  if (pObj->isAProxy()) return E_ACCESSDENIED;
  bool done = ChangeReactors(pObj, ids, add);
  // A block reference's attributes follow the reference.
  if (auto* reference = AcDbBlockReference::cast(pObj)) {
    std::unique_ptr<AcDbObjectIterator> attributes(reference->attributeIterator());
    for (attributes->start(); !attributes->done(); attributes->step()) {
      AcDbObject* attribute = nullptr;
      if (FAILED(OpenObject(attribute, attributes->objectId(), AcDb::kForWrite)) || !attribute) {
        LOGERR(E_FAIL);
        done = false;
        continue;
      }
      done = ChangeReactors(attribute, ids, add) && done;
      CloseObject(attribute);
    }
  }
  return done ? S_OK : E_FAIL;
}
