// CKvDbEntity: the registered entity class; its query, transform, snaps, grips, parameters, block
// transform and removal over the host entity.
#include <CKvDbEntity.h>

#include <KvsDebug.h>

CKvDbEntity::~CKvDbEntity() { delete m_pPendingFields; }

HRESULT CKvDbEntity::transform(const KvGeMatrix3d& matrix) { return CDbEntityPrototype::transform(matrix); }

HRESULT CKvDbEntity::getOsnapPoints(std::int32_t mode, const KvGePoint3d& pickPoint, const KvGePoint3d& lastPoint,
                                    KvsArray<KvGePoint3d>& points) {
  return CDbEntityPrototype::getOsnapPoints(mode, pickPoint, lastPoint, points);
}

HRESULT CKvDbEntity::getGripPoints(KvsArray<KvGePoint3d>& points, bool stretch, bool baseOnly) {
  return CDbEntityPrototype::getGripPoints(points, stretch, baseOnly);
}

HRESULT CKvDbEntity::getParamAtPoint(const KvGePoint3d& point, KvGeometryParam& param) {
  return CDbEntityPrototype::getParamAtPoint(point, param);
}

HRESULT CKvDbEntity::getPointAtParam(const KvGeometryParam& param, KvGePoint3d& point, KvsEntityGeometry* geometry) {
  return CDbEntityPrototype::getPointAtParam(param, point, geometry);
}

HRESULT CKvDbEntity::getBlockTransform(KvGeMatrix3d& matrix) {
  matrix.setToIdentity();
  return S_OK;
}

HRESULT CKvDbEntity::removeFromDocument() { return CDbObjectPrototype::removeFromDocument(); }

HRESULT CKvDbEntity::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IKvDbEntity) {
    *ppv = static_cast<IKvDbEntity*>(this);
  } else if (riid == CLSID_CKvDbObject) {
    *ppv = static_cast<CKvDbObject*>(this);
  } else if (riid == IID_KvsPlatformObjectPrototype) {
    *ppv = this;
  } else {
    return CDbEntity::QueryInterface(riid, ppv);
  }
  AddRef();
  return S_OK;
}
