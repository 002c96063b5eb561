// CKvDbEntity: object snaps, grip points, curve parameters and the block transform, answered from the
// host entity where the entity base cannot.
#include <CKvDbEntity.h>

#include "KVSHostGate/KvModuleEntities.h"
#include "KVSHostGate/KvViewports.h"
#include "KVSHostGate/KvRxObjectExtension.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "Pseudo/PseudoPrimitives.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbViewport.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvsDebug.h>

namespace {

KvGePoint3d ToPlatform(const AcGePoint3d& point) { return KvGePoint3d(point.x, point.y, point.z); }
AcGePoint3d ToHost(const KvGePoint3d& point) { return AcGePoint3d(point.x, point.y, point.z); }

KvGeMatrix3d ToPlatform(const AcGeMatrix3d& matrix) {
  KvGeMatrix3d platform;
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) platform(r, c) = matrix(r, c);
  return platform;
}

// The host entity of the id open for read, closed when this goes.
class ReadEntity {
 public:
  explicit ReadEntity(const AcDbObjectId& id) {
    if (FAILED(OpenObject(m_entity, id, AcDb::kForRead))) m_entity = nullptr;
  }
  ~ReadEntity() { close(); }
  ReadEntity(const ReadEntity&) = delete;
  ReadEntity& operator=(const ReadEntity&) = delete;

  AcDbEntity* get() const { return m_entity; }
  explicit operator bool() const { return m_entity != nullptr; }
  void close() {
    if (m_entity) CloseObject(m_entity);
    m_entity = nullptr;
  }

 private:
  AcDbEntity* m_entity = nullptr;
};

// The platform's protocol extension attached to the entity's class (or an ancestor); null when none.
KvRxObjectExtension* ExtensionOf(const AcDbEntity* entity) {
  AcRxClass* extensionClass = KvRxObjectExtension::desc();
  if (!extensionClass) return nullptr;
  return static_cast<KvRxObjectExtension*>(entity->queryX(extensionClass));
}

}  // namespace

HRESULT CKvDbEntity::getOsnapPoints(std::int32_t mode, const KvGePoint3d& pickPoint, const KvGePoint3d& lastPoint,
                                    KvsArray<KvGePoint3d>& points) {
  ReadEntity entity(m_acadId);
  // The module's own entities answer through their platform objects, as does an entity that does not open.
  if (!entity || IsModuleEntity(entity.get()) || PseudoObjectPart(entity.get()))
    return CDbEntityPrototype::getOsnapPoints(mode, pickPoint, lastPoint, points);

  if (entity.get()->isA() == AcDbBlockReference::desc()) {
    // The block's own geometry, placed by the reference, gives the snaps.
    const auto* reference = static_cast<const AcDbBlockReference*>(entity.get());
    kvsObjGeomRef geometry;
    geometry.id = gIdsManager.getKvsIdByAcadId(reference->blockTableRecord(), true);
    geometry.transform = ToPlatform(reference->blockTransform());
    entity.close();
    return geometry.getOsnapPoints(mode, pickPoint, lastPoint, points, 0.0);
  }

  AcGePoint3dArray snaps;
  AcGeIntArray geometryIds;
  const Acad::ErrorStatus es =
      entity.get()->getOsnapPoints(static_cast<AcDb::OsnapMode>(mode), 0, ToHost(pickPoint), ToHost(lastPoint),
                                   AcGeMatrix3d::kIdentity, snaps, geometryIds);
  if (es != Acad::eOk) return E_FAIL;
  for (int i = 0; i < snaps.length(); ++i) points.Add(ToPlatform(snaps[i]));
  return S_OK;
}

HRESULT CKvDbEntity::getGripPoints(KvsArray<KvGePoint3d>& points, bool stretch, bool baseOnly) {
  const HRESULT base = CDbEntityPrototype::getGripPoints(points, stretch, baseOnly);
  if (SUCCEEDED(base) || baseOnly) return base;
  ReadEntity entity(m_acadId);
  if (!entity) return base;
  AcGePoint3dArray grips;
  AcDbIntArray snapModes, geometryIds;
  if (entity.get()->getGripPoints(grips, snapModes, geometryIds) != Acad::eOk || grips.length() == 0) return base;
  points.RemoveAll();
  for (int i = 0; i < grips.length(); ++i) points.Add(ToPlatform(grips[i]));
  return S_OK;
}

HRESULT CKvDbEntity::getParamAtPoint(const KvGePoint3d& point, KvGeometryParam& param) {
  const HRESULT base = CDbEntityPrototype::getParamAtPoint(point, param);
  if (SUCCEEDED(base)) return base;
  ReadEntity entity(m_acadId);
  if (!entity) return E_FAIL;
  KvRxObjectExtension* extension = ExtensionOf(entity.get());
  if (!extension) return E_NOTIMPL;
  param.purge();
  double parameter = 0.0;
  if (!extension->getParamAtPoint(entity.get(), ToHost(point), parameter)) return E_FAIL;
  param.m_parameter = parameter;
  param.m_targetId = m_ID;
  return S_OK;
}

HRESULT CKvDbEntity::getPointAtParam(const KvGeometryParam& param, KvGePoint3d& point, KvsEntityGeometry* geometry) {
  const HRESULT base = CDbEntityPrototype::getPointAtParam(param, point, geometry);
  if (SUCCEEDED(base)) return base;
  ReadEntity entity(m_acadId);
  if (!entity) return E_FAIL;
  KvRxObjectExtension* extension = ExtensionOf(entity.get());
  if (!extension) return E_NOTIMPL;
  // Only a parameter taken on this object is answered.
  if (param.leafId() != m_ID) return E_FAIL;
  AcGePoint3d found;
  if (!extension->getPointAtParam(entity.get(), param.m_parameter, found)) return E_FAIL;
  point = ToPlatform(found);
  return S_OK;
}

HRESULT CKvDbEntity::getBlockTransform(KvGeMatrix3d& matrix) {
  matrix.setToIdentity();
  ReadEntity entity(m_acadId);
  if (!entity) {
    // The open goes through OpenObject, so an entity a caller holds open is answered too.
    ReportError(E_FAIL, u"RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pEnt, m_acadId, AcDb::kForRead) ",
                __FILE__, __LINE__);
    return E_FAIL;
  }
  const AcDbEntity* pEnt = entity.get();
  if (const AcDbBlockReference* reference = AcDbBlockReference::cast(pEnt)) {
    matrix = ToPlatform(reference->blockTransform());
  } else if (pEnt->isA() == AcDbViewport::desc()) {
    // The viewport matrix opens the viewport itself.
    entity.close();
    AcGeMatrix3d modelToPaper;
    KvGetViewportMatrix(m_acadId, modelToPaper);
    matrix = ToPlatform(modelToPaper);
  }
  return S_OK;
}
