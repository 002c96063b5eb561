// The mix-in's explode and intersections.
#include "KVSEntity/CKVSEntity2.h"

#include "EntCvt/CEntCvt.h"
#include "EntCvt/CEntCvtStandards.h"
#include "KVSEntity/EntityGeometryHooks.h"
#include "KVSEntity/KvHatchCommand.h"
#include "KVSEntity/KvEdgeWalk.h"
#include "Pseudo/IsKvsPseudoEntity.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <IKvEntities.h>
#include <IKvGeometry.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcDbSubent.h>
#include <Host/AcGePlane.h>

#include <memory>
#include <vector>

namespace {

// The object manager's mode in which intersections take whole curves.
constexpr DWORD kCurveMode = 512;

// Linetype numbers a pseudo-primitive's explode keeps: 1 to 9 and 101 to 109.
bool KeptLinetype(std::int32_t code) { return (code >= 1 && code <= 9) || (code >= 101 && code <= 109); }

// Sets the linetype numbers the pseudo-primitive's explode does not keep to 0 for its lifetime.
class LinetypeNumbersCleared {
 public:
  LinetypeNumbersCleared(kvsGeomEntArray& list, bool clear) : m_list(list) {
    if (!clear) return;
    m_saved.reserve(std::size_t(list.GetSize()));
    for (int i = 0; i < list.GetSize(); ++i) {
      m_saved.push_back(list[i].linetypeCode());
      if (!KeptLinetype(list[i].linetypeCode())) list[i].setLinetypeCode(0);
    }
  }
  ~LinetypeNumbersCleared() {
    for (std::size_t i = 0; i < m_saved.size() && int(i) < m_list.GetSize(); ++i)
      m_list[int(i)].setLinetypeCode(m_saved[i]);
  }
  LinetypeNumbersCleared(const LinetypeNumbersCleared&) = delete;
  LinetypeNumbersCleared& operator=(const LinetypeNumbersCleared&) = delete;

 private:
  kvsGeomEntArray& m_list;
  std::vector<std::int32_t> m_saved;
};

void AppendAll(AcDbVoidPtrArray& entitySet, const KvsArray<AcDbEntity*>& made) {
  for (int i = 0; i < made.GetSize(); ++i) entitySet.append(made[i]);
}

void ReleaseAll(KvsArray<IKvDbObject*>& objects) {
  for (int i = 0; i < objects.GetSize(); ++i)
    if (objects[i]) objects[i]->Release();
  objects.RemoveAll();
}

// Each platform object of an explode as a new host entity with the source's common properties, in
// order; an object made into an entity is updated. The list's references are released.
void AppendObjects(AcDbVoidPtrArray& entitySet, KvsArray<IKvDbObject*>& objects, AcDbEntity* source) {
  for (int i = 0; i < objects.GetSize(); ++i) {
    AcDbEntity* made = nullptr;
    if (!objects[i] || CEntCvt::CreateEntityForObject(made, objects[i], source) != S_OK || !made) continue;
    objects[i]->update();
    entitySet.append(made);
  }
  ReleaseAll(objects);
}

// The mask outlines of a sink that has them (IKvCdEntity with KVS_CD_MASK_OUTLINES: its second list),
// each as a host entity with the style code and the source's properties, moved by the transform.
void AppendOutlines(AcDbVoidPtrArray& entitySet, IKvEntity* sink, std::int32_t style, AcDbEntity* source,
                    const KvGeMatrix3d& transform) {
  MComQIPtr<IKvCdEntity, &IID_IKvCdEntity> outlined;
  KvsQueryInterface(static_cast<IKvObject*>(sink), IID_IKvCdEntity, outlined);
  if (!outlined || !(outlined->m_cdFlags & KVS_CD_MASK_OUTLINES)) return;
  const kvsGeomEntArray& outlines = outlined->m_coveringItems;
  for (int i = 0; i < outlines.GetSize(); ++i) {
    KvsEntityGeometry outline = outlines[i];
    outline.transformBy(transform);
    AcDbEntity* made = nullptr;
    if (SUCCEEDED(CEntCvt::CreateEntity(made, outline, style, source, nullptr))) entitySet.append(made);
  }
}

// The host entities made for one side of an intersection; deleted with the set.
class Pieces {
 public:
  Pieces() = default;
  ~Pieces() {
    for (AcDbEntity* piece : m_made) delete piece;
  }
  Pieces(const Pieces&) = delete;
  Pieces& operator=(const Pieces&) = delete;

  void adopt(AcDbEntity* piece) {
    if (!piece) return;
    m_made.push_back(piece);
    m_all.push_back(piece);
  }
  // A piece made elsewhere and not deleted here (the other entity itself).
  void borrow(const AcDbEntity* piece) { m_all.push_back(piece); }
  const std::vector<const AcDbEntity*>& all() const { return m_all; }

 private:
  std::vector<AcDbEntity*> m_made;
  std::vector<const AcDbEntity*> m_all;
};

// The curve item of the sink: its own geometry when it is one geometry item, else the first item of
// its list that has a curve; false when it has none.
bool SinkCurve(IKvEntity* sink, KvsEntityGeometry& item) {
  MComQIPtr<IKvGeometry, &IID_IKvGeometry> geometry;
  KvsQueryInterface(static_cast<IKvObject*>(sink), IID_IKvGeometry, geometry);
  if (geometry && geometry->getGeometry().asCurve()) {
    item = geometry->getGeometry();
    return true;
  }
  const kvsGeomEntArray& list = sink->covering();
  for (int i = 0; i < list.GetSize(); ++i) {
    if (!list[i].asCurve()) continue;
    item = list[i];
    return true;
  }
  return false;
}

// The pieces of an entity that carries a platform object with a sink: its whole curve in curve mode;
// below marker 1 every curve item of its list, moved by the sink's transform; else the edge of the
// marker through the entity's sub-entity protocol.
void CarrierPieces(const AcDbEntity* entity, IKvEntity* sink, Adesk::GsMarker marker, bool curveMode,
                   Pieces& pieces) {
  AcDbDatabase* database = entity->database();
  const std::int32_t style = sink->styleNumber();
  auto* context = const_cast<AcDbEntity*>(entity);
  if (curveMode) {
    KvsEntityGeometry item;
    AcDbEntity* piece = nullptr;
    if (SinkCurve(sink, item) &&
        SUCCEEDED(CEntCvt::ConvertGeom(piece, item, KVS_STD_CUSTOM, context, database, nullptr)))
      pieces.adopt(piece);
    return;
  }
  if (marker < 1) {
    KvGeMatrix3d transform;
    const bool moved = SUCCEEDED(sink->getMatrix(transform));
    const kvsGeomEntArray& list = sink->covering();
    for (int i = 0; i < list.GetSize(); ++i) {
      if (!list[i].asCurve()) continue;
      KvsEntityGeometry item = list[i];
      if (moved) item.transformBy(transform);
      AcDbEntity* piece = nullptr;
      if (SUCCEEDED(CEntCvt::ConvertGeom(piece, item, style, context, database, nullptr))) pieces.adopt(piece);
    }
    return;
  }
  pieces.adopt(entity->subentPtr(AcDbFullSubentPath(entity->objectId(), AcDb::kEdgeSubentType, marker)));
}

// The pieces of a foreign entity: one per edge path at the marker, else the entity itself.
void ForeignPieces(const AcDbEntity* entity, Adesk::GsMarker marker, Pieces& pieces) {
  int count = 0;
  AcDbFullSubentPath* paths = nullptr;
  const Acad::ErrorStatus status = entity->getSubentPathsAtGsMarker(AcDb::kEdgeSubentType, marker, AcGePoint3d(),
                                                                    AcGeMatrix3d(), count, paths);
  std::unique_ptr<AcDbFullSubentPath[]> held(paths);
  if (status != Acad::eOk || count < 1 || !paths) {
    pieces.borrow(entity);
    return;
  }
  for (int i = 0; i < count; ++i) pieces.adopt(entity->subentPtr(paths[i]));
}

// The roles swap: what extends this entity extends the argument.
AcDb::Intersect Swapped(AcDb::Intersect type) {
  if (type == AcDb::kExtendThis) return AcDb::kExtendArg;
  if (type == AcDb::kExtendArg) return AcDb::kExtendThis;
  return type;
}

}  // namespace

HRESULT CKVSEntity2::explode(AcDbVoidPtrArray& entitySet, const AcDbEntity* entity) const {
  assertReadEnabled();
  if (!m_pDbObject.p || !m_pDbObject->m_pSink.p) return E_FAIL;
  IKvEntity* sink = m_pDbObject->m_pSink.p;
  auto* source = const_cast<AcDbEntity*>(entity);

  KvsArray<IKvDbObject*> objects;
  if (sink->explodeToObjects(objects) == S_OK) {
    AppendObjects(entitySet, objects, source);
    return S_OK;
  }
  ReleaseAll(objects);

  KvGeMatrix3d transform;
  sink->getMatrix(transform);
  const std::int32_t style = sink->styleNumber();
  AppendOutlines(entitySet, sink, style, source, transform);

  const bool hatchCommand = KvIsHatchCommandActive();
  if (hatchCommand && KvIsHatchTransparentEntity(entity)) return S_OK;
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> dbEntity;
  KvsQueryInterface(static_cast<IKvObject*>(m_pDbObject.p), IID_IKvDbEntity, dbEntity);
  const double scale = hatchCommand ? 0.0 : (dbEntity ? dbEntity->getScale() : 1.0);
  kvsGeomEntArray& list = sink->covering();
  const LinetypeNumbersCleared cleared(list, !hatchCommand && IsKvsPseudoEntity(entity));
  KvsArray<AcDbEntity*> made;
  CEntCvt::ExplodeGeometry(made, list, style, source, &transform, &elementTable(), scale);
  AppendAll(entitySet, made);
  return S_OK;
}

Acad::ErrorStatus CKVSEntity2::intersectWith(const AcDbEntity* thisEntity, const AcDbEntity* pOther,
                                             AcDb::Intersect type, const AcGePlane* plane, AcGePoint3dArray& points,
                                             Adesk::GsMarker thisGsMarker, Adesk::GsMarker otherGsMarker) const {
  RETERRIF3(!pOther, E_INVALIDARG, Acad::eNullEntityPointer);
  RETERRIF3(!m_pDbObject || !m_pDbObject->m_pSink.p, E_FAIL, Acad::eOk);
  const CKVSEntity2* pKvs1 = GetKVSEntity2(thisEntity);
  RETERRIF3(!pKvs1, E_FAIL, Acad::eInvalidInput);
  const CKVSEntity2* pKvs2 = GetKVSEntity2(pOther);

  const bool curveMode = gpKvObjManager && gpKvObjManager->GetMode() == kCurveMode;
  if (!curveMode) {
    if (kvsDbObject::cast(thisEntity) && thisGsMarker == 0) return Acad::eOk;
    if (kvsDbObject::cast(pOther) && otherGsMarker == 0) return Acad::eOk;
  }

  Pieces own;
  CarrierPieces(thisEntity, pKvs1->m_pDbObject->m_pSink.p, thisGsMarker, curveMode, own);
  Pieces others;
  if (pKvs2 && pKvs2->m_pDbObject.p && pKvs2->m_pDbObject->m_pSink.p)
    CarrierPieces(pOther, pKvs2->m_pDbObject->m_pSink.p, otherGsMarker, curveMode, others);
  else if (!pKvs2)
    ForeignPieces(pOther, otherGsMarker, others);

  const AcDb::Intersect swapped = Swapped(type);
  for (const AcDbEntity* other : others.all()) {
    for (const AcDbEntity* piece : own.all()) {
      AcGePoint3dArray found(0, 8);
      if (plane)
        other->intersectWith(piece, swapped, *plane, found);
      else
        other->intersectWith(piece, swapped, found);
      for (int i = 0; i < found.length(); ++i) points.append(found[i]);
    }
  }
  return Acad::eOk;
}
