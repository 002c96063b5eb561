// The dimension associativity container's reactions: it is a persistent reactor of its dimension and
// of the objects its association object refers to, and tells the platform what happened to them.
#include "Dimensions/KvDbContainer2.h"

#include "Dimensions/KvDimensionPieces.h"
#include "Managers/IdLinkMap.h"

#include <CDbObject.h>
#include <KvDimensionData.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypDimension.h>
#include <KvsDebug.h>

#include <Host/AcDbDimensions.h>

namespace {

// The object manager's mode bit under which modifications are not followed.
constexpr DWORD kModeNotFollowed = 0x10;
// Codes of the object-modified notice: a referenced object modified, erased.
constexpr std::int32_t kReferenceModified = 1;
constexpr std::int32_t kReferenceErased = 2;

kvsWorkID WorkIdOf(const AcDbObjectId& id) {
  kvsWorkID workId;
  gIdsManager.LookupByAcadId(id, workId, true);
  return workId;
}

}  // namespace

Acad::ErrorStatus KvDbContainer2::subErase(bool erasing) {
  const Acad::ErrorStatus status = AcDbObject::subErase(erasing);
  if (status != Acad::eOk) return status;
  if (erasing)
    forgetLinks();
  else
    recordLinks();
  return status;
}

void KvDbContainer2::erased(const AcDbObject* object, Adesk::Boolean erasing) {
  if (!m_pAssocObject.p || !object || !gpKvObjManager) return;
  if (!erasing) {
    m_pAssocObject->m_lStatus &= ~KVS_DB_HOST_GONE;
    gpKvObjManager->RegisterObject(m_pAssocObject.p);
    recordLinks();
    return;
  }
  if (object->objectId() == m_dimensionId) {
    forgetLinks();
    return;
  }
  gpKvObjManager->OnDependency(m_pAssocObject->getWorkID(), WorkIdOf(object->objectId()), kReferenceErased);
}

void KvDbContainer2::modified(const AcDbObject* object) {
  if (m_dimensionId.isNull() || !object || !gpKvObjManager) return;
  if (gpKvObjManager->GetMode() & kModeNotFollowed) return;
  const kvsWorkID assocId = m_pAssocObject.p ? m_pAssocObject->getWorkID() : WorkIdOf(m_dimensionId);
  if (object->objectId() != m_dimensionId) {
    gpKvObjManager->OnDependency(assocId, WorkIdOf(object->objectId()), kReferenceModified);
    return;
  }
  if (!m_pAssocObject.p) return;
  const LONG managerStamp = gpKvObjManager->GetRefreshStamp();
  const LONG objectStamp = m_pAssocObject->m_lStamp;
  if (managerStamp >= objectStamp) {
    MComQIPtr<IKvDimensionData, &IID_IKvDimensionData> data;
    KvsQueryInterface(static_cast<IKvObject*>(m_pAssocObject.p), IID_IKvDimensionData, data);
    AcDbDimension* dimension = AcDbDimension::cast(object);
    if (data.p && data->data() && dimension) {
      const HRESULT hr = KvApplyDimensionGaps(dimension, data->data());
      LOGERRIF(FAILED(hr), hr);
    }
  }
  if (objectStamp < managerStamp) {
    m_pAssocObject->m_lStatus |= KVS_DB_CHANGED;
    gpKvObjManager->OnObjectChanged(assocId, static_cast<DWORD>(KVS_DB_CHANGED));
  }
}
