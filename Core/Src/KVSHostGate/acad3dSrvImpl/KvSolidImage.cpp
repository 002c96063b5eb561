// A host 3D solid drawn into a platform image: the solid draws itself into a capture (faces as shells,
// edges as curves and polylines), then each face's and edge's image receives its exact surface or curve.
#include "acad3dSrvImpl/KvSolidImage.h"

#include <Host/AcBr.h>
#include <Host/AcDb.h>
#include <Host/AcDb3dSolid.h>
#include <Host/AcDbSubent.h>
#include <Host/AcGeExternalCurve3d.h>
#include <Host/AcGeNurbSurface.h>
#include <Host/AcGeSurfaces.h>
#include <KVSTypes.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypImage.h>
#include <KvsDebug.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "acad3dSrvImpl/KvHostGeometryConversion.h"
#include "acad3dSrvImpl/KvsGiWorldDraw.h"

namespace {

// The geometry item's integer property that carries the code of the image it was added to.
constexpr std::int32_t kImageCodeProperty = 256;
// The flag the image's add-geometry operation is given.
constexpr std::int32_t kAddGeometryFlag = 1;
// Isolines asked for in the edge pass.
constexpr Adesk::UInt32 kEdgeIsolines = 6664;

// Selection markers of face n and edge n in the solid's drawing.
Adesk::LongPtr FaceMarker(int n) {
  return 4 * static_cast<Adesk::LongPtr>(n) + 1;
}
Adesk::LongPtr EdgeMarker(int n) {
  return 4 * static_cast<Adesk::LongPtr>(n) + 2;
}

// True when the solid has no face: no body, or a face walk that is empty from the start.
bool HasNoFace(const AcDb3dSolid* solid) {
  if (!solid) return true;
  AcBrBrep brep;
  if (brep.set(*solid) != AcBr::eOk) return true;
  AcBrBrepFaceTraverser faces;
  if (faces.setBrep(brep) == AcBr::eEmptyBody) return true;
  return faces.done();
}

// The modeler's entity of each face (or edge) of the solid -> its number n (from 1).
std::unordered_map<void*, int> NumberSubentities(const AcDb3dSolid& solid, AcDb::SubentType type) {
  std::unordered_map<void*, int> numbers;
  for (int n = 1;; ++n) {
    void* entity = solid.internalSubentPtr(AcDbSubentId(type, n));
    if (!entity) break;
    numbers.emplace(entity, n);
  }
  return numbers;
}

// The number of the traversed face or edge, 0 when the solid's numbering does not have it.
int NumberOf(const AcBrTopology& item, const std::unordered_map<void*, int>& numbers) {
  void* entity = nullptr;
  if (item.getEntity(entity) != AcBr::eOk || !entity) return 0;
  const auto found = numbers.find(entity);
  return found == numbers.end() ? 0 : found->second;
}

void AddWithCode(Kv3dImage& image, KvsEntityGeometry& geometry, std::int64_t code) {
  geometry.setIProperty(kImageCodeProperty, static_cast<std::int32_t>(code));
  image.addGeometry(geometry, kAddGeometryFlag);
}

// The exact surface of one face: its bounded surface converted, or else the face taken as a NURBS
// surface, its orientation checked against the bounded surface at the points nearest the origin.
bool ConvertFaceSurface(const AcBrFace& brFace, const AcGeExternalBoundedSurface& surface,
                        KvsEntityGeometry& geometry) {
  // A face whose orientation the host cannot tell is taken as agreeing with its surface.
  Adesk::Boolean bOrientToSurface = Adesk::kTrue;
  LOGERRIF(AcBr::eOk != brFace.getOrientToSurface(bOrientToSurface), E_FAIL);
  bool orient = bOrientToSurface != Adesk::kFalse;
  if (KvConvertBoundedSurface(&surface, geometry, orient)) return true;

  AcGeNurbSurface nurbs;
  if (brFace.getSurfaceAsNurb(nurbs) != AcBr::eOk) return false;
  const AcGePoint3d onFace = surface.closestPointTo(AcGePoint3d::kOrigin);
  const AcGePoint3d onNurbs = nurbs.closestPointTo(AcGePoint3d::kOrigin);
  const bool bClosestPointsEqual = onFace.isEqualTo(onNurbs);
  LOGERRIF(!bClosestPointsEqual, E_FAIL);
  if (bClosestPointsEqual) {
    const AcGeVector3d faceNormal = surface.normalAt(surface.paramOf(onFace));
    const AcGeVector3d nurbsNormal = nurbs.normalAt(nurbs.paramOf(onNurbs));
    const bool codirectional =
        faceNormal.isParallelTo(nurbsNormal) && faceNormal.dotProduct(nurbsNormal) > 0.0;
    if (!codirectional) orient = !orient;
  }
  return KvConvertHostSurface(&nurbs, geometry, orient);
}

// Step 4: each face's exact surface into the image of its marker.
void AddFaceSurfaces(const AcDb3dSolid& solid, const AcBrBrep& brep, KvsGiWorldDraw& draw) {
  const std::unordered_map<void*, int> numbers = NumberSubentities(solid, AcDb::kFaceSubentType);
  AcBrBrepFaceTraverser faces;
  if (faces.setBrep(brep) != AcBr::eOk) return;
  for (; !faces.done(); faces.next()) {
    AcBrFace brFace;
    if (faces.getFace(brFace) != AcBr::eOk) continue;
    const int n = NumberOf(brFace, numbers);
    if (n < 1) continue;
    const Kv3dImagePtr image = draw.imageForMarker(FaceMarker(n), false);
    const std::int64_t code = draw.codeOfMarker(FaceMarker(n));
    if (!image.p || !image->hasFaces() || code < 0) continue;
    AcGeSurface* made = nullptr;
    if (brFace.getSurface(made) != AcBr::eOk) continue;
    const std::unique_ptr<AcGeSurface> surface(made);
    // Only a face's bounded surface is taken.
    if (!surface || static_cast<int>(surface->type()) != AcGe::kExternalBoundedSurface) continue;
    KvsEntityGeometry geometry;
    if (ConvertFaceSurface(brFace, static_cast<const AcGeExternalBoundedSurface&>(*surface), geometry))
      AddWithCode(*image, geometry, code);
  }
}

// Step 5: each edge's exact curve into the image of its marker.
void AddEdgeCurves(const AcDb3dSolid& solid, const AcBrBrep& brep, KvsGiWorldDraw& draw) {
  const std::unordered_map<void*, int> numbers = NumberSubentities(solid, AcDb::kEdgeSubentType);
  AcBrBrepEdgeTraverser edges;
  if (edges.setBrep(brep) != AcBr::eOk) return;
  for (; !edges.done(); edges.next()) {
    AcBrEdge brEdge;
    if (edges.getEdge(brEdge) != AcBr::eOk) continue;
    const int n = NumberOf(brEdge, numbers);
    if (n < 1) continue;
    const Kv3dImagePtr image = draw.imageForMarker(EdgeMarker(n), false);
    const std::int64_t code = draw.codeOfMarker(EdgeMarker(n));
    if (!image.p || !image->hasPolylines() || code < 0) continue;
    AcGeCurve3d* made = nullptr;
    if (brEdge.getCurve(made) != AcBr::eOk) continue;
    const std::unique_ptr<AcGeCurve3d> curve(made);
    if (!curve || static_cast<int>(curve->type()) != AcGe::kExternalCurve3d) continue;
    KvsEntityGeometry geometry;
    if (KvConvertHostCurve(static_cast<const AcGeExternalCurve3d*>(curve.get()), geometry, true))
      AddWithCode(*image, geometry, code);
  }
}

}  // namespace

HRESULT KvDrawSolidToImage(const kvsWorkID& bodyId, const AcDb3dSolid* solid, CxImage* image, DWORD flags,
                           double deviation) {
  if (!image) return E_INVALIDARG;
  image->clear();
  if (HasNoFace(solid)) return S_FALSE;
  const bool faces = (flags & KvsGiWorldDraw::kFaces) != 0;
  const bool edges = (flags & KvsGiWorldDraw::kEdges) != 0;
  const bool exact = (flags & KvsGiWorldDraw::kImagePerMarker) != 0;
  if (!faces && !edges) return E_INVALIDARG;
  try {
    AcDbDatabase* database = solid->database();
    if (!database) database = acdbHostApplicationServices()->workingDatabase();
    KvsGiWorldDraw draw(bodyId, database, image, deviation, flags);
    draw.beginEntity(solid);
    // Drawing leaves the solid as it is; the host's drawing entry is not const.
    auto* drawn = const_cast<AcDb3dSolid*>(solid);
    if (faces) {
      draw.setRegenType(kAcGiShadedDisplay);
      drawn->worldDraw(&draw);
    }
    if (edges) {
      draw.setRegenType(kAcGiStandardDisplay);
      draw.setNumberOfIsolines(kEdgeIsolines);
      drawn->worldDraw(&draw);
    }
    if (exact) {
      AcBrBrep brep;
      if (brep.set(*solid) == AcBr::eOk) {
        if (faces) AddFaceSurfaces(*solid, brep, draw);
        if (edges) AddEdgeCurves(*solid, brep, draw);
      }
    }
  } catch (...) {
    // A display image: whatever was drawn stays for the caller, the failure is logged.
    LOGERR(E_FAIL);
  }
  return S_OK;
}
