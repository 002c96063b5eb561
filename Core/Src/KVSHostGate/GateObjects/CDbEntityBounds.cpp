// CDbEntity: the bounding box, from the entity part and its lists, cached per object, with the 3D
// server, multiline text fragments and the host entity's extents as fallbacks.
#include <CDbEntity.h>

#include "EntCvt/CEntCvt.h"
#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <IKvModeler.h>
#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcDb.h>
#include <Host/AcDbText.h>

namespace {

// Part masks of a 3D body's faces and edges, then of its vertices (asked when the first gives none).
constexpr DWORD kBodyPartsMask = 0x7F0000;
constexpr DWORD kBodyPartsSecondMask = 0xFF00;

bool HostBoundsOnly(DWORD kind) {
  constexpr DWORD both = KVS_ENTITY_3D | KVS_ENTITY_3D_BOUNDS;
  return (kind & both) == both;
}

// The merged bound blocks the native gate gives for the parts of the body the object carries.
kvsBoundBlock BodyPartBounds(const kvsWorkID& body) {
  kvsBoundBlock bounds;
  if (!gp3dServer) return bounds;
  KvsArray<kvsWorkID> ids;
  gp3dServer->getBodyPartIds(body, kBodyPartsMask, ids);
  if (ids.GetSize() == 0) gp3dServer->getBodyPartIds(body, kBodyPartsSecondMask, ids);
  if (!gpKvNativeGate) return bounds;
  for (int i = 0; i < ids.GetSize(); ++i) {
    kvsBoundBlock part;
    if (SUCCEEDED(gpKvNativeGate->_slot75(ids[i], part)) && part.isValid()) bounds.extend(part);
  }
  return bounds;
}

// The box of a multiline text's fragments, taken in the text's own axes (origin at its location, x along
// its direction, z along its normal) and transformed back: axis-aligned for an orthogonal request, the
// tight oriented box otherwise.
kvsBoundBlock MTextBounds(const AcDbMText* mtext, bool orthogonal) {
  const AcGeVector3d normal = mtext->normal().normal();
  const AcGeVector3d direction = mtext->direction().normal();
  KvGeMatrix3d frame;
  frame.setCoordSystem(ac2kv(mtext->location()), ac2kv(direction), ac2kv(normal.crossProduct(direction)),
                       ac2kv(normal));
  kvsBoundBlock local;
  kvsMTextFragmentCollector collector;
  collector.transform = frame.inverse();
  collector.vertical = MTextRunsVertically(mtext);
  collector.pBounds = &local;
  mtext->explodeFragments(&CEntCvt::CollectMTextFragment, &collector);
  if (local.isValid() && !orthogonal) local.setToBox(false);
  return local.transformBy(frame);
}

// The host entity's own box: a multiline text's (or marker's) fragments, else its geometric extents.
kvsBoundBlock HostEntityBounds(const KvsHostObjectId& id, bool orthogonal) {
  kvsBoundBlock bounds;
  AcDbEntity* entity = nullptr;
  if (id.isNull() || OpenObject(entity, id, AcDb::kForRead) != S_OK || !entity) return bounds;
  if (kvsDbObject::cast(entity)) {
    // A custom entity's extents are its platform object's box: asking them here would come back.
  } else if (const AcDbMText* mtext = AcDbMText::cast(entity)) {
    bounds = MTextBounds(mtext, orthogonal);
  } else {
    AcDbExtents extents;
    if (entity->getGeomExtents(extents) == Acad::eOk) bounds.set(ac2kv(extents.minPoint()), ac2kv(extents.maxPoint()));
  }
  CloseObject(entity);
  return bounds;
}

}  // namespace

HRESULT CDbEntity::getBoundingBox(kvsBoundBlock& box) {
  IKvEntity* sink = m_pSink.p;
  const DWORD kind = sink ? sink->entityFlags() : 0;
  if (!box.isOrthogonal()) {
    HRESULT failure = E_FAIL;
    if (!HostBoundsOnly(kind)) {
      failure = CDbEntityPrototype::getBoundingBox(box);
      if (SUCCEEDED(failure)) return failure;
    }
    m_lStatus |= KVS_DB_BOUND_DIRTY;
    return BoundsFromHost(box, failure);
  }
  if (!m_boundsDirty) {
    box = m_cachedBounds;
    return S_OK;
  }
  box.invalidate();
  if (!sink || sink->isKindOf(IID_IKvAlienEntity) || sink->isKindOf(IID_IKvBlockRef) ||
      sink->isKindOf(CLSID_CKvImageRef) || isKindOf(CLSID_KvDbDimensionFactory) || HostBoundsOnly(kind))
    return BoundsFromHost(box, E_FAIL);

  if (FAILED(sink->getBoundingBox(box)) && (kind & (KVS_ENTITY_CURVES | KVS_ENTITY_STD_GEOMETRY))) {
    box = sink->covering().getBoundBlock();
    if (auto* cd = dynamic_cast<IKvCdEntity*>(sink)) box.extend(cd->m_coveringItems.getBoundBlock());
  }
  if (!box.isValid())
    if (auto* cd = dynamic_cast<IKvCdEntity*>(sink)) box = cd->m_2dOriginalCache.getBoundBlock();
  // An entity whose part and lists give no box has none: a failure, not an empty success.
  RETERRIF(!box.isValid(), E_FAIL);

  KvGeMatrix3d placement;
  if (SUCCEEDED(getMatrix(placement))) box.transformBy(placement);
  m_cachedBounds = box;
  m_boundsDirty = false;
  return S_OK;
}

HRESULT CDbEntity::BoundsFromHost(kvsBoundBlock& box, HRESULT failure) {
  if ((m_lStatus & KVS_DB_BOUND_DIRTY) == 0) {
    box = m_bound;
    return m_bound.isValid() ? S_OK : failure;
  }
  kvsBoundBlock bounds;
  IKvEntity* sink = m_pSink.p;
  if (sink && (sink->entityFlags() & KVS_ENTITY_3D) && sink->isKindOf(KVS_IID_3D_BODY_ENTITY))
    bounds = BodyPartBounds(m_ID);
  if (!bounds.isValid()) bounds = HostEntityBounds(m_acadId, box.isOrthogonal());
  if (!bounds.isValid()) return failure;

  box = bounds;
  KvGeMatrix3d placement;
  if (SUCCEEDED(getMatrix(placement))) bounds.transformBy(placement.inverse());
  m_bound = bounds;
  m_lStatus &= ~KVS_DB_BOUND_DIRTY;
  return S_OK;
}
