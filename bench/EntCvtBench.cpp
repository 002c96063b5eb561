// The gate's geometry conversions over 1e5 mixed entities (lines, arcs, 50-vertex polylines, 20-point
// splines), each against the same work done by hand: CreateEntity makes the host entities from platform
// geometry (anchor: their constructors and setters), GetEntityGeometry reads their geometry back (anchor:
// their getters into platform items). Also the explode of dashed repeated shapes with a far start offset
// against the same shapes at offset 0.
#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>
#include <KvsHostBridge.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "EntCvt/CEntCvt.h"

namespace {

constexpr std::int64_t kCount = 100000;

// The platform geometry of entity i: a line, an arc, a 50-vertex polyline or a 20-point spline in turn.
KvsEntityGeometry GeometryOf(std::int64_t i) {
  const double x = static_cast<double>(i % 1000);
  const double y = static_cast<double>(i / 1000);
  switch (i % 4) {
    case 0: return KvsEntityGeometry(KvGeLineSeg3d({x, y, 0}, {x + 1, y + 2, 0}));
    case 1: return KvsEntityGeometry(KvGeCircArc3d({x, y, 0}, {0, 0, 1}, {1, 0, 0}, 2.0, 0.25, 2.5));
    case 2: {
      KvsArray<KvGePoint3d> points;
      KvsArray<double> bulges;
      for (int v = 0; v < 50; ++v) {
        points.Add(KvGePoint3d(x + v, y + (v % 2), 0));
        bulges.Add(v % 5 == 0 ? 0.3 : 0.0);
      }
      kvsPline3d pline;
      pline.set(points, bulges);
      return KvsEntityGeometry(pline);
    }
    default: {
      std::vector<KvGePoint3d> controls;
      for (int v = 0; v < 20; ++v) controls.emplace_back(x + v, y + std::sin(v), 0);
      std::vector<double> knots{0, 0, 0, 0};
      for (int k = 1; k <= 16; ++k) knots.push_back(k);
      knots.insert(knots.end(), {17, 17, 17, 17});
      return KvsEntityGeometry(KvGeNurbCurve3d(3, knots, controls));
    }
  }
}

const std::vector<KvsEntityGeometry>& Geometries() {
  static const auto* made = [] {
    auto* list = new std::vector<KvsEntityGeometry>;
    list->reserve(std::size_t(kCount));
    for (std::int64_t i = 0; i < kCount; ++i) list->push_back(GeometryOf(i));
    return list;
  }();
  return *made;
}

// The same entity made by hand: the host class's constructor and setters from the payload.
AcDbEntity* MakeDirect(const KvsEntityGeometry& ent) {
  switch (ent.geometryType()) {
    case KvsEntityGeometry::kLine: return new AcDbLine(kv2ac(ent.line().startPoint()), kv2ac(ent.line().endPoint()));
    case KvsEntityGeometry::kCircArc: {
      const KvGeCircArc3d& arc = ent.circarc();
      return new AcDbArc(kv2ac(arc.center()), kv2ac(arc.normal()), arc.radius(), arc.startAng(), arc.endAng());
    }
    case KvsEntityGeometry::kPolyline: {
      const kvsPline3d& pline = ent.polyline();
      auto* pl = new AcDbPolyline;
      for (int v = 0; v < pline.numVerts(); ++v) {
        const KvGePoint3d p = pline.vertexAt(v);
        pl->addVertexAt(static_cast<unsigned>(v), AcGePoint2d(p.x, p.y), pline.bulgeAt(v));
      }
      return pl;
    }
    default: {
      const KvGeNurbCurve3d& nurbs = ent.spline();
      AcGePoint3dArray points;
      for (const KvGePoint3d& p : nurbs.controlPoints()) points.append(kv2ac(p));
      AcGeDoubleArray knots, weights;
      for (double k : nurbs.knots()) knots.append(k);
      return new AcDbSpline(nurbs.degree(), false, false, false, points, knots, weights);
    }
  }
}

// Each entity of the list made by hand and deleted.
void MakeAllDirect(const std::vector<KvsEntityGeometry>& list) {
  for (const KvsEntityGeometry& ent : list) {
    std::unique_ptr<AcDbEntity> made(MakeDirect(ent));
    benchmark::DoNotOptimize(made.get());
  }
}

// The same geometry read back by hand: the host class's getters into the platform item (the arcs here
// lie in the XY plane, so the x axis is their reference vector).
KvsEntityGeometry ReadDirect(const AcDbEntity* entity) {
  if (const AcDbLine* line = AcDbLine::cast(entity))
    return KvsEntityGeometry(KvGeLineSeg3d(ac2kv(line->startPoint()), ac2kv(line->endPoint())));
  if (const AcDbArc* arc = AcDbArc::cast(entity))
    return KvsEntityGeometry(KvGeCircArc3d(ac2kv(arc->center()), ac2kv(arc->normal()), KvGeVector3d(1, 0, 0),
                                           arc->radius(), arc->startAngle(), arc->endAngle()));
  if (const AcDbPolyline* pl = AcDbPolyline::cast(entity)) {
    KvsArray<KvGePoint3d> points;
    KvsArray<double> bulges;
    for (unsigned v = 0; v < pl->numVerts(); ++v) {
      AcGePoint3d point;
      double bulge = 0;
      pl->getPointAt(v, point);
      pl->getBulgeAt(v, bulge);
      points.Add(ac2kv(point));
      bulges.Add(bulge);
    }
    kvsPline3d pline;
    pline.set(points, bulges, ac2kv(pl->normal()));
    pline.setClosed(pl->isClosed());
    return KvsEntityGeometry(pline);
  }
  const AcDbSpline* spline = AcDbSpline::cast(entity);
  int degree = 0;
  Adesk::Boolean rational = false, closed = false, periodic = false;
  AcGePoint3dArray points;
  AcGeDoubleArray knots, weights;
  double pointTolerance = 0, knotTolerance = 0;
  if (!spline || spline->getNurbsData(degree, rational, closed, periodic, points, knots, weights,
                                      pointTolerance, knotTolerance) != Acad::eOk)
    return {};
  std::vector<KvGePoint3d> controls;
  controls.reserve(std::size_t(points.length()));
  for (const AcGePoint3d& p : points.items()) controls.push_back(ac2kv(p));
  return KvsEntityGeometry(KvGeNurbCurve3d(degree, knots.items(), controls));
}

// Each entity's geometry read back by hand.
void ReadAllDirect(const std::vector<std::unique_ptr<AcDbEntity>>& entities) {
  for (const auto& entity : entities) {
    KvsEntityGeometry geometry = ReadDirect(entity.get());
    benchmark::DoNotOptimize(&geometry);
  }
}

// The gate makes each entity from its platform geometry; the anchor makes it by hand, as many times
// right after.
void CreateEntity(benchmark::State& state) {
  const std::vector<KvsEntityGeometry>& list = Geometries();
  MakeAllDirect(list);
  const kvs::bench::LoopClock clock;
  for (auto _ : state) {
    for (const KvsEntityGeometry& ent : list) {
      AcDbEntity* made = nullptr;
      CEntCvt::CreateEntity(made, ent, 0, nullptr, nullptr);
      std::unique_ptr<AcDbEntity> owned(made);
      benchmark::DoNotOptimize(made);
    }
  }
  kvs::bench::ReportPairedRatio(state, clock, "DirectMake", [&] { MakeAllDirect(list); });
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The gate reads each host entity's geometry back; the anchor reads the same entities by hand, as many
// times right after.
void GetEntityGeometry(benchmark::State& state) {
  const std::vector<KvsEntityGeometry>& list = Geometries();
  std::vector<std::unique_ptr<AcDbEntity>> entities;
  entities.reserve(list.size());
  for (const KvsEntityGeometry& ent : list) entities.emplace_back(MakeDirect(ent));
  ReadAllDirect(entities);
  const kvs::bench::LoopClock clock;
  for (auto _ : state) {
    for (const auto& entity : entities) {
      KvsEntityGeometry geometry;
      CEntCvt::GetEntityGeometry(geometry, entity.get());
      benchmark::DoNotOptimize(&geometry);
    }
  }
  kvs::bench::ReportPairedRatio(state, clock, "DirectRead", [&] { ReadAllDirect(entities); });
  state.SetItemsProcessed(state.iterations() * kCount);
}

// Repeated shapes along a 10-unit segment, dashes of 2 with gaps of 1 (no shape), with the start offset.
kvsGeomEntArray DashedSegments(double offset) {
  constexpr int kShapes = 100;
  kvsGeomEntArray list;
  for (int i = 0; i < kShapes; ++i) {
    kvsRepeatedShape shape;
    shape.base = KvsEntityGeometry(KvGeLineSeg3d({0, double(i), 0}, {10, double(i), 0}));
    shape.rLineLength = 2.0;
    shape.rSpaceLength = 1.0;
    shape.rShapeOffset = offset;
    list.Add(KvsEntityGeometry(shape));
  }
  return list;
}

// The CPU time of one explode of the list; the entities it made are deleted outside the time.
double ExplodeSeconds(const kvsGeomEntArray& list) {
  KvsArray<AcDbEntity*> made;
  const double start = kvs::bench::ThreadCpuSeconds();
  CEntCvt::ExplodeGeometry(made, list, 0, nullptr, nullptr, nullptr, 1.0);
  const double took = kvs::bench::ThreadCpuSeconds() - start;
  for (int i = 0; i < made.GetSize(); ++i) delete made[i];
  return took;
}

// The walk along a curve ends with the curve, so a start offset of 1e12 costs what offset 0 does; the
// anchor (offset 0) runs as many times right after.
void RepeatedShapeFarOffset(benchmark::State& state) {
  const kvsGeomEntArray far = DashedSegments(1e12);
  const kvsGeomEntArray near = DashedSegments(0.0);
  double seconds = 0;
  for (auto _ : state) seconds += ExplodeSeconds(far);
  double anchorSeconds = 0;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) anchorSeconds += ExplodeSeconds(near);
  const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  kvs::bench::ReportPairedTimes(state, seconds / iterations, anchorSeconds / iterations, "offset 0");
}

}  // namespace

// The argument is the entity count.
BENCHMARK(CreateEntity)->Arg(kCount)->Unit(benchmark::kMillisecond);
BENCHMARK(GetEntityGeometry)->Arg(kCount)->Unit(benchmark::kMillisecond);
BENCHMARK(RepeatedShapeFarOffset)->Unit(benchmark::kMillisecond);
