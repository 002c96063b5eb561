// The renderer's defaults until the full renderer is installed: geometry lists and outlines drawn with
// the host's primitives, numbered by the shared edge walk.
#include "KVSEntity/KvContractRenderer.h"

#include "EntCvt/CEntCvt.h"
#include "KVSEntity/EntityGeometryHooks.h"
#include "KVSEntity/KvEdgeWalk.h"
#include "KVSEntity/KvHatchCache.h"

#include <KvsHostBridge.h>

#include <Host/AcDbHatch.h>
#include <Host/AcGi.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Draws a geometry list with the host's primitives. The edge walk hands over each item with its
// first marker number, and a switch on the item's kind draws it directly or through the curve,
// polyline, mesh or hatch helper. While a log is installed, each call first appends a record of
// its arguments, and kinds without a case are noted there as the walk goes on. Outlines take a
// separate route and become one filled shell.
std::vector<KvContractRendererCall>* gLog = nullptr;

// Points a NURBS curve (or a spline segment) is drawn through.
constexpr int kSplineSamples = 64;

// Draws the primitives of one curve: a segment as a two-point polyline, a circular arc as a circle or an
// arc, an elliptical arc, a NURBS curve sampled into a polyline. Other curves draw nothing.
void DrawCurve(AcGiGeometry& geometry, const KvGeCurve3d& curve) {
  if (const auto* line = dynamic_cast<const KvGeLineSeg3d*>(&curve)) {
    const AcGePoint3d points[2] = {kv2ac(line->startPoint()), kv2ac(line->endPoint())};
    geometry.polyline(2, points);
  } else if (const auto* arc = dynamic_cast<const KvGeCircArc3d*>(&curve)) {
    // A closed arc needs no start direction, so it goes out as a circle. An open one is given by
    // the vector from centre to start point and the swept angle: 0.5 to 2.0 gives a sweep of 1.5.
    if (arc->isClosed()) {
      geometry.circle(kv2ac(arc->center()), arc->radius(), kv2ac(arc->normal()));
    } else {
      const KvGeVector3d start = arc->startPoint() - arc->center();
      geometry.circularArc(kv2ac(arc->center()), arc->radius(), kv2ac(arc->normal()), kv2ac(start),
                           arc->endAng() - arc->startAng());
    }
  } else if (const auto* ellipse = dynamic_cast<const KvGeEllipArc3d*>(&curve)) {
    // The host measures the major axis from the normal's perpendicular vector.
    const KvGeVector3d normal = ellipse->normal();
    const KvGeVector3d reference = normal.perpVector().normal();
    const KvGeVector3d major = ellipse->majorAxis();
    // The signed angle from the reference to the major axis: the cross product along the normal
    // stands for the sine and the dot product for the cosine. The major axis's length scales both
    // and cancels out. A major axis a quarter turn counter-clockwise from the reference gives π/2.
    const double tilt = std::atan2(reference.crossProduct(major).dotProduct(normal), reference.dotProduct(major));
    geometry.ellipticalArc(kv2ac(ellipse->center()), kv2ac(normal), ellipse->majorRadius(), ellipse->minorRadius(),
                           ellipse->startAng(), ellipse->endAng(), tilt);
  } else if (dynamic_cast<const KvGeNurbCurve3d*>(&curve)) {
    std::vector<KvGePoint3d> samples;
    curve.samplePoints(kSplineSamples, samples);
    std::vector<AcGePoint3d> points;
    points.reserve(samples.size());
    for (const KvGePoint3d& point : samples) points.push_back(kv2ac(point));
    if (!points.empty()) geometry.polyline(static_cast<Adesk::UInt32>(points.size()), points.data());
  }
}

// Sets the marker before a primitive and 0 after it, when markers are asked for.
class MarkerScope {
 public:
  // Marker 0 means unnumbered, so such a scope leaves the traits alone at both ends.
  MarkerScope(AcGiSubEntityTraits& traits, bool on, DWORD marker) : m_traits(traits), m_on(on && marker != 0) {
    if (m_on) m_traits.setSelectionMarker(static_cast<Adesk::LongPtr>(marker));
  }
  ~MarkerScope() {
    if (m_on) m_traits.setSelectionMarker(0);
  }
  // A copy would clear the marker when destroyed, while the first scope is still in use.
  MarkerScope(const MarkerScope&) = delete;
  MarkerScope& operator=(const MarkerScope&) = delete;

 private:
  AcGiSubEntityTraits& m_traits;
  bool m_on;
};

// A polyline one primitive per segment, segment i numbered firstMarker + i (no markers for 0).
void DrawPolyline(AcGiCommonDraw& draw, const kvsPline3d& polyline, bool markers, DWORD firstMarker) {
  for (int i = 0; i < polyline.numSegments(); ++i) {
    // The segment curve is created for the caller, so it is owned here and deleted after each
    // pass.
    std::unique_ptr<KvGeCurve3d> segment(polyline.getSegmentCurve(i));
    if (!segment) continue;
    // The test for 0 must come before the addition, or segment 1 of an unnumbered polyline would
    // get marker 1. A segment skipped above still uses up its number: from 5, with the second of
    // three segments missing, the markers are 5 and 7.
    const MarkerScope marker(draw.subEntityTraits(), markers, firstMarker ? firstMarker + DWORD(i) : 0);
    DrawCurve(*draw.rawGeometry(), *segment);
  }
}

void DrawMesh(AcGiGeometry& geometry, const kvsMesh& mesh) {
  if (!mesh.isValid()) return;
  std::vector<AcGePoint3d> points;
  points.reserve(std::size_t(mesh.vertices.GetSize()));
  for (int i = 0; i < mesh.vertices.GetSize(); ++i) points.push_back(kv2ac(mesh.vertices[i]));
  // A grid is described by its rows and columns alone and needs no face list; other meshes pass
  // their stored face list on unchanged.
  if (mesh.isGrid()) {
    geometry.mesh(static_cast<Adesk::UInt32>(mesh.rows), static_cast<Adesk::UInt32>(mesh.columns), points.data());
    return;
  }
  geometry.shell(static_cast<Adesk::UInt32>(points.size()), points.data(),
                 static_cast<Adesk::UInt32>(mesh.faces.GetSize()), mesh.faces.GetData());
}

// A hatch item through the entity's cache: the cached host hatch of an unchanged record, else a new one
// converted from the record and stored; drawn as a drawable. A hatch the cache does not keep (no cache,
// key -1, a failed store) is deleted after the draw.
void DrawHatch(AcGiCommonDraw& draw, const KvsEntityGeometry& item, KvHatchCache** slot) {
  // The key starts at -1, the value the cache does not keep, so an item whose read leaves it
  // untouched is drawn from a temporary hatch.
  std::int32_t key = -1;
  item.getIProperty(kGEP_PartKey, key);
  const kvsHatch& record = item.hatch();
  KvHatchCache* cache = slot ? KvHatchCache::Create(slot) : nullptr;
  AcDbHatch* hatch = cache ? cache->find(key, record) : nullptr;
  std::unique_ptr<AcDbHatch> owned;
  if (!hatch) {
    owned.reset(new AcDbHatch);
    // After a failed conversion nothing is drawn, and the new hatch is deleted without reaching
    // the cache.
    if (!owned || FAILED(CEntCvt::ConvertHatch(owned.get(), record))) return;
    hatch = owned.get();
    // Ownership passes to the cache only once the store has succeeded. Releasing earlier would
    // leak the hatch on failure, and not releasing would delete one the cache still holds. The
    // plain pointer stays usable for the draw below either way.
    if (cache && SUCCEEDED(cache->insert(key, record, hatch, nullptr))) owned.release();
  }
  draw.rawGeometry()->draw(hatch);
}

}  // namespace

std::vector<KvContractRendererCall>* SetContractRendererLog(std::vector<KvContractRendererCall>* log) {
  // The log is borrowed: it stays the caller's and must outlive its installation. The returned
  // pointer lets a nested user put the outer log back.
  std::vector<KvContractRendererCall>* previous = gLog;
  gLog = log;
  return previous;
}

HRESULT DrawEntityGeometryDefault(AcGiCommonDraw* draw, const kvsGeomEntArray& list, DWORD flags,
                                  std::int32_t styleCode, const KvsArray<KvElementOverride>& overrides,
                                  KvHatchCache** hatchCache, AcDbEntity* entity, AcDbDatabase* database,
                                  const KvsEntityGeometry* extra, double scale) {
  KvContractRendererCall* record = nullptr;
  if (gLog) {
    // The record is filled before the arguments are checked, so a call refused for a null draw is
    // logged too. It points into the vector and is used until the walk ends, so nothing else may
    // append to this log meanwhile.
    record = &gLog->emplace_back();
    record->listSize = list.GetSize();
    record->flags = flags;
    record->styleCode = styleCode;
    record->overrides.assign(overrides.GetData(), overrides.GetData() + overrides.GetSize());
    record->hatchCacheSlot = hatchCache != nullptr;
    record->entity = entity;
    record->database = database;
    record->extra = extra != nullptr;
    record->scale = scale;
  }
  if (!draw || !draw->rawGeometry()) return E_INVALIDARG;
  AcGiGeometry& geometry = *draw->rawGeometry();
  const bool markers = (flags & KVS_DRAW_GS_MARKERS) != 0;
  KvWalkEdges(list, overrides, KvDrawAllElements(), [&](const KvEdgeItem& edge) {
    const KvsEntityGeometry& item = *edge.item;
    switch (item.geometryType()) {
      case KvsEntityGeometry::kPoint: {
        const AcGePoint3d point = kv2ac(item.point());
        geometry.polyline(1, &point);
        break;
      }
      case KvsEntityGeometry::kPolyline:
        // A polyline supplied by the walk takes precedence over the item's own. No marker scope is
        // opened here because DrawPolyline numbers each segment itself.
        DrawPolyline(*draw, edge.polyline ? *edge.polyline : item.polyline(), markers, edge.firstMarker);
        break;
      case KvsEntityGeometry::kXline: {
        const MarkerScope marker(draw->subEntityTraits(), markers, edge.firstMarker);
        const KvGeLine3d& line = item.xline();
        // The host takes two points on the line, so the second is the base point moved by the
        // direction: (1, 0, 0) with direction (0, 1, 0) gives (1, 1, 0). The ray below is built
        // the same way.
        geometry.xline(kv2ac(line.pointOnLine()), kv2ac(line.pointOnLine() + line.direction()));
        break;
      }
      case KvsEntityGeometry::kRay: {
        const MarkerScope marker(draw->subEntityTraits(), markers, edge.firstMarker);
        const KvGeRay3d& ray = item.ray();
        geometry.ray(kv2ac(ray.pointOnLine()), kv2ac(ray.pointOnLine() + ray.direction()));
        break;
      }
      case KvsEntityGeometry::kMesh: {
        const MarkerScope marker(draw->subEntityTraits(), markers, edge.firstMarker);
        DrawMesh(geometry, item.mesh());
        break;
      }
      case KvsEntityGeometry::kLine:
      case KvsEntityGeometry::kCircArc:
      case KvsEntityGeometry::kEllipArc:
      case KvsEntityGeometry::kSpline: {
        const MarkerScope marker(draw->subEntityTraits(), markers, edge.firstMarker);
        if (const KvGeCurve3d* curve = item.asCurve()) DrawCurve(geometry, *curve);
        break;
      }
      case KvsEntityGeometry::kHatch: DrawHatch(*draw, item, hatchCache); break;
      default:
        if (record) record->skippedKinds.push_back(item.geometryType());
        break;
    }
    return true;
  });
  return S_OK;
}

void DrawOutlineDefault(const KvsEntityGeometry& outline, AcGiCommonDraw* draw) {
  if (!draw || !draw->rawGeometry() || outline.geometryType() != KvsEntityGeometry::kPolyline) return;
  const kvsPline3d& polyline = outline.polyline();
  std::vector<AcGePoint3d> points;
  // Only vertices are taken, so a curved segment is filled along its chord.
  for (int i = 0; i < polyline.numVerts(); ++i) points.push_back(kv2ac(polyline.vertexAt(i)));
  // A repeated closing vertex is dropped because a shell face closes itself: A, B, C, A becomes A,
  // B, C. If fewer than three points remain, the function returns before touching the traits.
  if (points.size() > 1 && points.back().isEqualTo(points.front())) points.pop_back();
  if (points.size() < 3) return;
  std::vector<Adesk::Int32> faces;
  // The face list is the corner count followed by the indices in order, so three points give {3,
  // 0, 1, 2}.
  faces.push_back(static_cast<Adesk::Int32>(points.size()));
  for (std::size_t i = 0; i < points.size(); ++i) faces.push_back(static_cast<Adesk::Int32>(i));
  AcGiSubEntityTraits& traits = draw->subEntityTraits();
  const AcGiFillType fill = traits.fillType();
  traits.setFillType(kAcGiFillAlways);
  draw->rawGeometry()->shell(static_cast<Adesk::UInt32>(points.size()), points.data(),
                             static_cast<Adesk::UInt32>(faces.size()), faces.data());
  // Puts back the fill type found on entry, so later primitives are not filled by accident.
  traits.setFillType(fill);
}
