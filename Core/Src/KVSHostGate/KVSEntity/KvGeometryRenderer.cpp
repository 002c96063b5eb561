// The geometry-list renderer: the start and end of a call, the item loop with its filters, and the
// dispatch of each item's kind to a primitive or a kind drawer.
#include "KVSEntity/KvGeometryRenderer.h"

#include "KVSEntity/KvObjectReference.h"
#include "KVSEntity/KvRendererTraits.h"
#include "KVSEntity/KvTextHatchShapeDrawers.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

namespace {

// Sets the next marker before a kind drawn as one selectable piece and 0 after it, with markers on.
class MarkerStep {
 public:
  // The counter moves before it is used, so the first piece gets the starting value plus 1. With
  // markers off neither the counter nor the traits are touched.
  explicit MarkerStep(KvRenderCall& call) : m_call(call), m_on((call.flags & KVS_RENDER_MARKERS) != 0) {
    if (m_on) m_call.traits->setSelectionMarker(static_cast<Adesk::LongPtr>(++m_call.markerCounter));
  }
  // Runs when the case's scope closes, so a point, triangle or other unnumbered item drawn next
  // does not inherit this piece's marker.
  ~MarkerStep() {
    if (m_on) m_call.traits->setSelectionMarker(0);
  }
  MarkerStep(const MarkerStep&) = delete;
  MarkerStep& operator=(const MarkerStep&) = delete;

 private:
  KvRenderCall& m_call;
  bool m_on;
};

void DrawSegment(AcGiGeometry& geometry, const KvGePoint3d& start, const KvGePoint3d& end) {
  const AcGePoint3d points[2] = {kv2ac(start), kv2ac(end)};
  geometry.polyline(2, points);
}

// Emits the item by its kind; record is its element override record (null without).
void DrawItem(KvRenderCall& call, const KvsEntityGeometry& item, const KvElementOverride* record,
              KvHatchCache** hatchCache) {
  // The kinds that open a MarkerStep here must be the ones KvWalkEdges counts as one edge, or
  // later picks land on the wrong item. With a counter at N, a line, a three-segment thin polyline
  // and an arc take N+1, N+2 to N+4, and N+5.
  AcGiCommonDraw* draw = call.draw;
  AcGiGeometry& geometry = *draw->rawGeometry();
  const bool markers = (call.flags & KVS_RENDER_MARKERS) != 0;
  switch (item.geometryType()) {
    case KvsEntityGeometry::kPoint:
    case KvsEntityGeometry::kPoint2: {
      const AcGePoint3d point = kv2ac(item.point());
      geometry.polyline(1, &point);
      break;
    }
    case KvsEntityGeometry::kRptShape:
      KvDrawLinetypeShapes(item.rptShape(), draw, call.scale, call.entity, call.database);
      break;
    case KvsEntityGeometry::kObjGRef:
      KvDrawObjectReference(draw, item.objGRef(), call.flags, call.standard, hatchCache, call.entity, call.database,
                            call.parent, call.scale);
      break;
    case KvsEntityGeometry::kMesh: {
      const MarkerStep marker(call);
      KvDrawMesh(item.mesh(), draw, call.database);
      break;
    }
    case KvsEntityGeometry::kLine: {
      const MarkerStep marker(call);
      DrawSegment(geometry, item.line().startPoint(), item.line().endPoint());
      break;
    }
    case KvsEntityGeometry::kCircArc: {
      const MarkerStep marker(call);
      KvDrawCircArc(item.circarc(), draw);
      break;
    }
    case KvsEntityGeometry::kEllipArc: {
      const MarkerStep marker(call);
      KvDrawEllipticalArc(item.elliparc(), draw);
      break;
    }
    case KvsEntityGeometry::kSpline: {
      const MarkerStep marker(call);
      KvDrawSpline(item.spline(), draw);
      break;
    }
    case KvsEntityGeometry::kPolyline:
      // No MarkerStep here: the drawer advances the counter itself, once per segment, and an extra
      // step would shift every later number.
      KvDrawPolyline(item.polyline(), draw, call.markerCounter, markers);
      break;
    case KvsEntityGeometry::kXline: {
      const MarkerStep marker(call);
      const KvGeLine3d& line = item.xline();
      // The host call takes two points, so the second is made by adding the direction to the
      // first.
      geometry.xline(kv2ac(line.pointOnLine()), kv2ac(line.pointOnLine() + line.direction()));
      break;
    }
    case KvsEntityGeometry::kRay: {
      const MarkerStep marker(call);
      const KvGeRay3d& ray = item.ray();
      geometry.ray(kv2ac(ray.pointOnLine()), kv2ac(ray.pointOnLine() + ray.direction()));
      break;
    }
    case KvsEntityGeometry::kTriangle:
      KvDrawTriangle(item.triangle(), draw, false);
      break;
    case KvsEntityGeometry::kText:
      if (!(call.flags & KVS_RENDER_KEEP_TRAITS)) KvApplyTextLineThickness(call, item);
      KvDrawText(item, draw, call.flags & KVS_RENDER_TEXT_FLAGS, call.entity, call.database, call.scale,
                 call.standard);
      break;
    case KvsEntityGeometry::kHatch: {
      // An item without the property keeps -1, a key KvHatchCache::insert refuses; its host hatch
      // is then built for this draw and deleted by the drawer afterwards.
      std::int32_t key = -1;
      item.getIProperty(kGEP_PartKey, key);
      KvDrawHatchGeometry(item.hatch(), draw, key, hatchCache, record, call.database, call.entity);
      break;
    }
    case KvsEntityGeometry::kArrow:
      KvDrawArrow(item.arrow(), draw, call.database, call.standard);
      break;
    case KvsEntityGeometry::kImage3d:
      // The drawer gets the marker switch but not the counter, so an image leaves the numbering of
      // later items alone. The marker is put back to 0 whatever the drawer left.
      KvDraw3dImage(item, draw, call.database, call.entity, markers);
      if (markers) call.traits->setSelectionMarker(0);
      break;
    default:
      TraceToDebugMonitor("Unsupported geometry type", KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, __FILE__, __LINE__);
      break;
  }
}

}  // namespace

void drawEntityGeometry(AcGiCommonDraw* draw, const kvsGeomEntArray& list, DWORD flags, KVS_STANDARD standard,
                        const KvsArray<KvElementOverride>* overrides, KvHatchCache** hatchCache, AcDbEntity* entity,
                        AcDbDatabase* database, const KvsEntityGeometry* parent, double scale) {
  // Cleared ahead of the early return, so even a call that draws nothing leaves no stale flag
  // behind.
  KvClearShellEmitted();
  if (!draw || !draw->rawGeometry()) return;
  if (!database && entity) database = entity->database();

  KvRenderCall call;
  call.draw = draw;
  call.traits = &draw->subEntityTraits();
  call.flags = flags;
  call.standard = standard;
  call.overrides = overrides;
  call.entity = entity;
  call.database = database;
  call.parent = parent;
  call.scale = scale;
  call.entryTransparency = call.traits->transparency();
  if (flags & KVS_RENDER_MARKERS) call.traits->setSelectionMarker(0);

  const bool plotting = draw->context() && draw->context()->isPlotGeneration();
  // Without an entity the flag is ignored and items take the ordinary trait path.
  const bool entityStyle = (flags & KVS_RENDER_ENTITY_STYLE) && entity;
  bool previousKeepsOwn = false;  // the item before the first counts as one without 273
  for (int i = 0; i < list.GetSize(); ++i) {
    // Leaves only the loop; the closing step after it still runs for shells already emitted.
    if (draw->regenAbort()) break;
    const KvsEntityGeometry& item = list[i];
    if (plotting) {
      // An item without the property counts as plotted; points are left out of plots whatever it
      // says.
      std::int32_t plotted = 1;
      item.getIProperty(kGEP_Plotted, plotted);
      if (item.geometryType() == KvsEntityGeometry::kPoint || plotted == 0) continue;
    }
    const bool keepsOwn = item.hasProperty(kGEP_KeepOwnProperties);
    const KvElementOverride* record = nullptr;
    // With the flag set and items A (holding the property), B and C (without it), A and B get
    // their traits set and C draws with B's. B needs it because A's own traits would otherwise
    // carry on.
    if ((flags & KVS_RENDER_KEEP_TRAITS) && !keepsOwn && !previousKeepsOwn) {
      // Keep-traits mode: the traits stay as the item before left them.
    } else if (entityStyle) {
      // No item is filtered out on this path and record stays null, so hatch angle and spacing
      // overrides do not apply.
      KvApplyEntityStyleTraits(call, item);
      KvApplyHighlight(call, item);
    } else {
      // A refused item is skipped before DrawItem, so it takes no marker, and previousKeepsOwn
      // still describes the last item drawn.
      if (!KvApplyItemTraits(call, item, record)) continue;
      KvApplyHighlight(call, item);
    }
    DrawItem(call, item, record, hatchCache);
    previousKeepsOwn = keepsOwn;
  }

  // Nothing is drawn between push and pop, so the one-unit shift moves no geometry. The pop
  // depends on a successful push, which keeps the transform stack balanced.
  if (KvShellEmitted() && database) {
    KvGeMatrix3d shift;
    shift.setToTranslation(KvGeVector3d(1.0, 0.0, 0.0));
    if (draw->rawGeometry()->pushModelTransform(kv2ac(shift))) draw->rawGeometry()->popModelTransform();
  }
}
