// The cost of the host solid's subtraction: 64 cylinders cut one by one from a plate through
// AcDb3dSolid::booleanOper (the modeler's cut, then coplanar faces merged and the body renumbered),
// and the same holes made through the body constructor (a circle profile extruded and subtracted for
// each). Each is paired with the modeler's plain cut of the same shapes, run as many times right after it.
#include "BenchRatio.h"
#include "acad3dSrvImpl/CKv3dAcNativeBodyConstructor.h"

#include <benchmark/benchmark.h>

#include <Host/AcDb3dSolid.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbRegion.h>
#include <Host/Testing/SolidTesting.h>
#include <KvGeL/KvGePlane.h>
#include <KvTyp/KvTypGeometry.h>

#include <memory>
#include <vector>

namespace {

constexpr int kSide = 8;  // 8 x 8 holes

// The plate (160 x 160 x 10) and the 64 cylinders (radius 5, through the plate on a 20-unit grid).
struct PlateWork {
  std::unique_ptr<AcDb3dSolid> plate;
  std::vector<std::unique_ptr<AcDb3dSolid>> tools;
};

const PlateWork& Work() {
  static const auto* made = [] {
    auto* work = new PlateWork;
    work->plate = std::make_unique<AcDb3dSolid>();
    work->plate->kvsSetBox(AcGePoint3d(0, 0, 0), AcGePoint3d(20 * kSide, 20 * kSide, 10));
    for (int i = 0; i < kSide * kSide; ++i) {
      const AcGePoint3d centre(10 + 20 * (i % kSide), 10 + 20 * (i / kSide), -1);
      AcDbCircle circle(centre, AcGeVector3d::kZAxis, 5);
      AcDbVoidPtrArray curves, regions;
      curves.append(&circle);
      AcDbRegion::createFromCurves(curves, regions);
      auto tool = std::make_unique<AcDb3dSolid>();
      if (regions.length() == 1) tool->extrude(static_cast<AcDbRegion*>(regions[0]), 12);
      for (int r = 0; r < regions.length(); ++r) delete static_cast<AcDbRegion*>(regions[r]);
      work->tools.push_back(std::move(tool));
    }
    return work;
  }();
  return *made;
}

// The anchor: the modeler's cut alone, of the plate by every tool; its thread CPU seconds, negative when a
// cut failed.
double PlainCutSeconds(const PlateWork& work) {
  std::vector<const AcDb3dSolid*> tools;
  for (const auto& tool : work.tools) tools.push_back(tool.get());
  const double start = kvs::bench::ThreadCpuSeconds();
  const int faces = kvs::testing::host::plainCutSequence(*work.plate, tools);
  const double seconds = kvs::bench::ThreadCpuSeconds() - start;
  benchmark::DoNotOptimize(faces);
  return faces < 0 ? -1 : seconds;
}

// The anchor's row, for its own time.
void SolidPlainCut(benchmark::State& state) {
  const PlateWork& work = Work();
  for (auto _ : state) {
    if (PlainCutSeconds(work) < 0) {
      state.SkipWithError("a cut failed");
      return;
    }
  }
  kvs::bench::ReportAnchor(state);
}

// Reports the row's time against the plain cut's, run as many times right after the row's loop.
void ReportAgainstPlainCut(benchmark::State& state, const PlateWork& work, double seconds) {
  const double anchor = kvs::bench::AnchorSecondsPerIteration(state, [&] { return PlainCutSeconds(work); });
  const double perIteration = seconds / static_cast<double>(state.iterations());
  kvs::bench::ReportPairedTimes(state, perIteration, anchor, "SolidPlainCut");
}

// The host solid's subtraction, fresh copies of the plate and the tools made outside the timing (each
// subtraction empties its tool).
void SolidBooleanSubtract(benchmark::State& state) {
  const PlateWork& work = Work();
  double seconds = 0;
  for (auto _ : state) {
    AcDb3dSolid plate;
    plate.kvsSetBody(work.plate->kvsBody());
    std::vector<AcDb3dSolid> tools(work.tools.size());
    for (std::size_t i = 0; i < tools.size(); ++i) tools[i].kvsSetBody(work.tools[i]->kvsBody());
    const double start = kvs::bench::ThreadCpuSeconds();
    for (AcDb3dSolid& tool : tools)
      if (plate.booleanOper(AcDb::kBoolSubtract, &tool) != Acad::eOk)
        state.SkipWithError("a subtraction failed");
    const int faces = plate.kvsFaceCount();
    seconds += kvs::bench::ThreadCpuSeconds() - start;
    benchmark::DoNotOptimize(faces);
  }
  ReportAgainstPlainCut(state, work, seconds);
}

// The body constructor's subtraction: each hole a circle profile (two half-circle arcs) on the plane
// z = -1 extruded by 12 and subtracted from the body (AddExtrude, operation 3): region, extrusion and
// boolean inside the timing; the body and its plate made outside it.
void SolidBodyConstructorHoles(benchmark::State& state) {
  const PlateWork& work = Work();
  const KvGePlane plane(KvGePoint3d(0, 0, -1), KvGeVector3d(0, 0, 1));
  std::vector<kvsPline3d> profiles(kSide * kSide);
  for (int i = 0; i < kSide * kSide; ++i) {
    const double x = 10 + 20 * (i % kSide), y = 10 + 20 * (i / kSide);
    profiles[i].addVertex(KvGePoint3d(x - 5, y, 0), 1.0);
    profiles[i].addVertex(KvGePoint3d(x + 5, y, 0), 1.0);
    profiles[i].setClosed(true);
  }
  double seconds = 0;
  for (auto _ : state) {
    auto* body = new CKv3dAcNativeBodyConstructor;
    body->AddRef();
    auto* plate = new AcDb3dSolid;
    plate->kvsSetBody(work.plate->kvsBody());
    body->SetSolid(plate);
    const double start = kvs::bench::ThreadCpuSeconds();
    for (const kvsPline3d& profile : profiles) body->AddExtrude(plane, profile, 12, 0, 3, 1);
    const int faces = body->solid()->kvsFaceCount();
    seconds += kvs::bench::ThreadCpuSeconds() - start;
    // The plate's six faces and at least one per hole.
    if (faces < 6 + kSide * kSide) state.SkipWithError("a hole is missing");
    benchmark::DoNotOptimize(faces);
    body->Release();
  }
  ReportAgainstPlainCut(state, work, seconds);
}

}  // namespace

BENCHMARK(SolidPlainCut)->Arg(kSide * kSide)->Unit(benchmark::kMillisecond);
BENCHMARK(SolidBooleanSubtract)->Arg(kSide * kSide)->Unit(benchmark::kMillisecond);
BENCHMARK(SolidBodyConstructorHoles)->Arg(kSide * kSide)->Unit(benchmark::kMillisecond);
