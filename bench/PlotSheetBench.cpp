// Plotting a paper layout whose viewport shows a model space of lines and arcs, through the gate's
// plotter (a new plotter each time: PlotSheet, then the job's end writes the one-page PDF) against the
// host's own plot engine driven by hand for the same layout, device, medium and kind of output file
// (the recorded entities painted into the same PDF page). Each side times its whole job; the anchor runs
// as many times right after the plotter's loop. The counter "ratio" is the plotter's time over the
// engine's: what the gate adds to a plot.
#include "BenchRatio.h"
#include "BenchSupport.h"
#include "Documents/CKvDocumentManager.h"
#include "Graphics/ModelingRows.h"
#include "KVSHostGate/ModuleObjects.h"
#include "Managers/IdLinkMap.h"
#include "Plotter/KvPlotHelper.h"

#include <benchmark/benchmark.h>

#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/AcPl.h>
#include <Host/Testing/HostTesting.h>
#include <KvsPtr.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const ACHAR* kPdfDevice = u"DWG To PDF.pc3";
constexpr const ACHAR* kA4 = u"ISO_A4_(210.00_x_297.00_MM)";

// The drawing of one run: a host document whose model space holds count items, half lines and half
// arcs, in a square of side 1000, and whose paper layout has one viewport on A4 that shows it all.
struct PlotDrawing {
  AcApDocument* document = nullptr;
  AcDbDatabase* db = nullptr;
  AcDbObjectId paperLayout;
  IKvDocumentPtr top, paper;
};

bool AppendTo(const AcDbObjectId& spaceId, AcDbEntity* entity) {
  AcDbBlockTableRecord* space = nullptr;
  if (acdbOpenObject(space, spaceId, AcDb::kForWrite) != Acad::eOk) {
    delete entity;
    return false;
  }
  AcDbObjectId id;
  const bool ok = space->appendAcDbEntity(id, entity) == Acad::eOk;
  space->close();
  if (ok)
    entity->close();
  else
    delete entity;
  return ok;
}

bool FillModel(AcDbDatabase* db, std::int64_t count) {
  AcDbBlockTableRecord* model = nullptr;
  if (acdbOpenObject(model, db->modelSpaceId(), AcDb::kForWrite) != Acad::eOk) return false;
  bool ok = true;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  const double step = 1000.0 / side;
  for (std::int64_t i = 0; ok && i < count; ++i) {
    const double x = static_cast<double>(i % side) * step, y = static_cast<double>(i / side) * step;
    AcDbEntity* entity = i % 2 == 0
                             ? static_cast<AcDbEntity*>(new AcDbLine(AcGePoint3d(x, y, 0),
                                                                     AcGePoint3d(x + step * 0.8, y + step * 0.5, 0)))
                             : new AcDbArc(AcGePoint3d(x + step / 2, y + step / 2, 0), AcGeVector3d(0, 0, 1),
                                           step * 0.4, 0.0, 3.0);
    AcDbObjectId id;
    ok = model->appendAcDbEntity(id, entity) == Acad::eOk;
    if (ok)
      entity->close();
    else
      delete entity;
  }
  model->close();
  return ok;
}

bool MakeDrawing(std::int64_t count, PlotDrawing& drawing) {
  drawing.document = kvs::testing::host::openDocument();
  if (!drawing.document) return false;
  kvs::testing::host::setDocumentWriteLocks(drawing.document, 1);
  drawing.db = drawing.document->database();
  if (!FillModel(drawing.db, count)) return false;
  auto* viewport = new AcDbViewport;
  viewport->setCenterPoint(AcGePoint3d(105, 148.5, 0));
  viewport->setWidth(190);
  viewport->setHeight(190);
  viewport->setViewCenter(AcGePoint2d(500, 500));
  viewport->setViewHeight(1010);
  viewport->setOn();
  if (!AppendTo(drawing.db->paperSpaceId(), viewport)) return false;
  AcDbBlockTableRecord* paper = nullptr;
  if (acdbOpenObject(paper, drawing.db->paperSpaceId(), AcDb::kForRead) != Acad::eOk) return false;
  drawing.paperLayout = paper->getLayoutId();
  paper->close();
  drawing.top = gKvDocManager.GetOrCreateDocument(drawing.db, true);
  drawing.paper = gKvDocManager.GetSpaceDocument(drawing.db->paperSpaceId(), false);
  return drawing.top && drawing.paper && !drawing.paperLayout.isNull();
}

void DropDrawing(PlotDrawing& drawing) {
  drawing.top.Release();
  drawing.paper.Release();
  gKvDocManager.SetCurrentDocument(nullptr);
  gKvDocManager.DropAllDocuments();
  if (drawing.db) gIdsManager.PurgeDatabase(drawing.db);
  if (drawing.document) kvs::testing::host::closeDocument(drawing.document);
  drawing = PlotDrawing{};
}

// The seconds of one job of the gate's plotter, or a negative value when it failed.
double PlotWithTheGate(const PlotDrawing& drawing, const std::u16string& file) {
  ForgetLastPlotFileTick();  // the plotter waits 1.1 s between two output names of one moment
  const Clock::time_point start = Clock::now();
  MObjPtr<KvPlotHelper> plotter(new KvPlotHelper);
  bool ok = plotter->SetDevice(kPdfDevice) == S_OK && plotter->SetMedia(kA4) == S_OK &&
            plotter->SetOutputFile(file.c_str()) == S_OK && plotter->PlotSheet(drawing.paper, nullptr, 0.0, false) == S_OK;
  ok = plotter->EndPlot() == S_OK && ok;
  plotter.Release();
  return ok ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
}

// The seconds of one job of the host's engine on the same layout, or a negative value when it failed.
double PlotWithTheEngine(const PlotDrawing& drawing, const std::u16string& file) {
  const Clock::time_point start = Clock::now();
  AcPlPlotConfig* config = nullptr;
  acplPlotConfigManagerPtr()->setCurrentConfig(config, kPdfDevice);
  AcPlPlotEngine* engine = nullptr;
  if (!config || AcPlPlotFactory::createPublishEngine(engine) != Acad::eOk || !engine) {
    delete config;
    return -1;
  }
  AcPlPlotInfo info;
  info.setLayout(drawing.paperLayout);
  info.setDeviceOverride(config);
  AcPlPlotInfoValidator validator;
  validator.setMediaMatchingPolicy(AcPlPlotInfoValidator::kMatchEnabledCustom);
  validator.validate(info);
  AcPlPlotPageInfo page;
  bool ok = engine->beginPlot(nullptr) == Acad::eOk &&
            engine->beginDocument(info, drawing.document->fileName(), nullptr, 1, true, file.c_str()) == Acad::eOk;
  if (ok) {
    engine->beginPage(page, info, true);
    engine->beginGenerateGraphics();
    engine->endGenerateGraphics();
    engine->endPage();
    engine->endDocument();
  }
  ok = engine->endPlot() == Acad::eOk && ok;
  engine->destroy();
  delete config;
  return ok ? std::chrono::duration<double>(Clock::now() - start).count() : -1;
}

void PlotSheetOfLinesAndArcs(benchmark::State& state) {
  static const bool attached = [] {
    AttachModuleObjects(kModuleDataObjects);
    CreatePlotLock();
    return true;
  }();
  (void)attached;
  const std::filesystem::path folder = kvs::bench::BenchFolder("kvs-plot");
  std::filesystem::create_directories(folder);
  const std::u16string gateFile = (folder / "gate.pdf").u16string(), engineFile = (folder / "engine.pdf").u16string();

  PlotDrawing drawing;
  const kvs::bench::WarmHeap warm;
  if (!MakeDrawing(state.range(0), drawing) || PlotWithTheGate(drawing, gateFile) < 0 ||
      PlotWithTheEngine(drawing, engineFile) < 0) {
    DropDrawing(drawing);
    state.SkipWithError("the drawing could not be made or plotted");
    return;
  }
  double gateTotal = 0;
  for (auto _ : state) {
    const double seconds = PlotWithTheGate(drawing, gateFile);
    if (seconds < 0) {
      state.SkipWithError("the plotter failed");
      break;
    }
    gateTotal += seconds;
  }
  if (state.iterations() > 0 && !state.error_occurred()) {
    const double anchor =
        kvs::bench::AnchorSecondsPerIteration(state, [&] { return PlotWithTheEngine(drawing, engineFile); });
    kvs::bench::ReportPairedTimes(state, gateTotal / static_cast<double>(state.iterations()), anchor,
                                  "PlotWithTheHostEngine");
  }
  DropDrawing(drawing);
}

}  // namespace

// The argument is the count of lines and arcs in model space.
BENCHMARK(PlotSheetOfLinesAndArcs)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
