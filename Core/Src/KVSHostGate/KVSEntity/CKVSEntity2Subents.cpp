// The mix-in's edge sub-entities, in the renderer's numbering, and the search for the mix-in of a host
// object.
#include "KVSEntity/CKVSEntity2.h"

#include "EntCvt/CEntCvt.h"
#include "KVSEntity/EntityGeometryHooks.h"
#include "KVSEntity/KvEdgeWalk.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "kvsBaseObject/ModuleClasses.h"

#include <IKvEntities.h>
#include <IKvGeometry.h>
#include <KvsHostBridge.h>

#include <Host/AcDbSubent.h>

#include <cstdint>
#include <memory>

namespace {

// Markers below this one name no edge: the renderer's counter starts here and moves before each edge.
constexpr std::uint64_t kMarkerBase = KVS_FIRST_GS_MARKER - 1;

// The comparison is unsigned, so a negative marker counts as a very large number and not as one
// below the base; the walk in EdgePiece then finds no edge for it.
bool BelowMarkers(Adesk::GsMarker marker) { return static_cast<std::uint64_t>(marker) < kMarkerBase; }

// The item (or polyline segment) numbered marker in the sink's list, with the item's style words and
// properties; false when nothing has that number, or a mesh has it.
bool EdgePiece(const kvsGeomEntArray& list, const KvsArray<KvElementOverride>& overrides, bool entityStyle,
               Adesk::GsMarker marker, KvsEntityGeometry& piece) {
  // The callback answers true to go on to the next edge and false to end the walk; found tells a
  // hit from a walk that ended without one.
  bool found = false;
  KvWalkEdges(list, overrides, KvDrawAllElements(), [&](const KvEdgeItem& edge) {
    // An edge without markers takes no number, and a count of 0 would put last before first.
    if (!edge.markerCount) return true;
    const std::uint64_t first = edge.firstMarker;
    // With firstMarker 10 and markerCount 3 the edge holds 10 to 12; marker 11 then gives segment
    // index 1 of a polyline.
    const std::uint64_t last = first + static_cast<std::uint64_t>(edge.markerCount) - 1;
    const auto wanted = static_cast<std::uint64_t>(marker);
    if (wanted > last) return true;
    // Numbers rise along the walk, so a marker below this edge's first cannot turn up further on.
    if (wanted < first) return false;
    if (edge.polyline) {
      std::unique_ptr<KvGeCurve3d> segment(edge.polyline->getSegmentCurve(static_cast<int>(wanted - first)));
      if (!segment) return false;
      piece = KvsEntityGeometry(*segment);
      // The segment is a bare curve; colour, linetype and the like come from the polyline item it
      // was cut from.
      piece.setPropertiesFrom(*edge.item);
      found = !piece.isNull();
    } else if (edge.item->geometryType() != KvsEntityGeometry::kMesh) {
      piece = *edge.item;
      found = true;
    }
    // The edge holding the number ends the walk even when it gave no piece, as a mesh does.
    return false;
  }, entityStyle);
  return found;
}

// Whether the world drawing draws the sink's list in entity-style mode: the sink answers IKvGeometry.
bool DrawnInEntityStyle(IKvEntity* sink) {
  MComQIPtr<IKvGeometry, &IID_IKvGeometry> found;
  return SUCCEEDED(KvsQueryInterface(static_cast<IKvObject*>(sink), IID_IKvGeometry, found)) && found.p;
}

}  // namespace

// The sub-entity index is the marker itself, the same value getSubentPathsAtGsMarker stores in the
// path, so the two methods undo each other.
Acad::ErrorStatus CKVSEntity2::getGsMarkersAtSubentPath(const AcDbFullSubentPath& path,
                                                        AcArray<Adesk::GsMarker>& markers) const {
  assertReadEnabled();
  if (path.subentId().type() != AcDb::kEdgeSubentType) return Acad::eWrongSubentityType;
  markers.append(path.subentId().index());
  return Acad::eOk;
}

// Only the type and the lower bound are checked here. Whether an edge really has the marker shows
// later, when subentPtr walks the list.
Acad::ErrorStatus CKVSEntity2::getSubentPathsAtGsMarker(AcDb::SubentType type, Adesk::GsMarker marker,
                                                        const AcGePoint3d& /*pickPoint*/,
                                                        const AcGeMatrix3d& /*viewXform*/, int& numPaths,
                                                        AcDbFullSubentPath*& paths, int /*numInserts*/,
                                                        AcDbObjectId* /*entAndInsertStack*/) const {
  assertReadEnabled();
  // Cleared before the checks, so that each refusal leaves the caller with no paths and a null
  // array.
  numPaths = 0;
  paths = nullptr;
  if (type != AcDb::kEdgeSubentType) return Acad::eWrongSubentityType;
  if (BelowMarkers(marker)) return Acad::eInvalidInput;
  paths = new AcDbFullSubentPath[1];
  if (!paths) return Acad::eOutOfMemory;
  AcDbObjectId id;
  paths[0] = AcDbFullSubentPath(objectId(id), AcDb::kEdgeSubentType, marker);
  numPaths = 1;
  return Acad::eOk;
}

// Finds the edge by its marker, moves a copy of it by the sink's matrix and converts that copy to
// a host entity; null when any step but the matrix gives nothing.
AcDbEntity* CKVSEntity2::subentPtr(const AcDbFullSubentPath& path) const {
  assertReadEnabled();
  if (!m_pDbObject.p || !m_pDbObject->m_pSink.p) return nullptr;
  if (path.subentId().type() != AcDb::kEdgeSubentType || BelowMarkers(path.subentId().index())) return nullptr;
  IKvEntity* sink = m_pDbObject->m_pSink.p;
  KvsEntityGeometry piece;
  // The list, element table and style mode must match those of the drawing: they decide which edge
  // gets which number.
  if (!EdgePiece(sink->covering(), elementTable(), DrawnInEntityStyle(sink), path.subentId().index(), piece))
    return nullptr;
  KvGeMatrix3d transform;
  // The piece is a copy, so the sink's list keeps its untransformed geometry. Without a matrix the
  // piece stays as it is.
  if (SUCCEEDED(sink->getMatrix(transform))) piece.transformBy(transform);
  AcDbObjectId id;
  AcDbEntity* entity = nullptr;
  if (FAILED(CEntCvt::ConvertGeom(entity, piece, sink->styleNumber(), nullptr, objectId(id).database(), nullptr)))
    return nullptr;
  return entity;
}

// Tries the common carrier class first, then the other classes by their runtime descriptors. The
// const is dropped because the mix-in is handed out for writing as well.
CKVSEntity2* GetKVSEntity2(const AcRxObject* object) {
  if (!object) return nullptr;
  auto* target = const_cast<AcRxObject*>(object);
  if (kvsDbObject* carrier = kvsDbObject::cast(target)) return carrier;
  static constexpr ModuleClass kOthers[] = {
      ModuleClass::kvsDbObject3dSolid, ModuleClass::kvsPseudoLine,     ModuleClass::kvsPseudoCircle,
      ModuleClass::kvsPseudoArc,       ModuleClass::kvsPseudoPolyline, ModuleClass::kvsPseudoEllipse,
      ModuleClass::kvsPseudoSpline,    ModuleClass::kvsPseudoHatch};
  for (ModuleClass row : kOthers) {
    AcRxClass* desc = ModuleClassDesc(row);
    // A row without a descriptor is passed over. The first class that matches decides; the
    // dynamic_cast crosses from the host class to the mix-in beside it.
    if (desc && target->isKindOf(desc)) return dynamic_cast<CKVSEntity2*>(target);
  }
  return nullptr;
}
