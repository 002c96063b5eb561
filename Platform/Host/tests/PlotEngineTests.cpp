// The plot engine's job: its call order, the job log with each page's effective settings, its refusals,
// the factory's failures, cancelled sheets and previews.
#include <Host/AcPl.h>
#include <Host/Testing/PlotTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include "PlotTestScene.h"

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::host::plotscene;
using Lines = std::vector<std::string>;

Lines PlotLog() { return kvs::testing::journal("host.plot").lines(); }

// Cancels the sheet (or the whole plot) from the page given on (1 the first).
struct CancellingSink : AcPlPlotProgress {
  // The engine asks once for each sheet, and the query count serves as the sheet number. With
  // m_sheetFrom = 2 the first query gives 1 >= 2, false, and the second 2 >= 2, true, as does any
  // later one.
  bool isSheetCancelled() const override { return ++m_sheetQueries >= m_sheetFrom; }
  bool isPlotCancelled() const override { return ++m_plotQueries >= m_plotFrom; }
  // 1000 is far above the number of queries made here, so by default nothing is cancelled.
  int m_sheetFrom = 1000, m_plotFrom = 1000;
  mutable int m_sheetQueries = 0, m_plotQueries = 0;
};

class PlotEngine : public PlotScene {};

// Runs one whole job and compares the complete log. The page line must show the overrides and not
// the layout's own settings, with the medium settled by the validator.
TEST_F(PlotEngine, FullOrderIsLoggedWithTheEffectiveSettings) {
  ASSERT_EQ(AcPlPlotFactory::createPublishEngine(m_engine), Acad::eOk);
  ASSERT_NE(m_engine, nullptr);
  AcPlPlotConfig* printer = nullptr;
  ASSERT_TRUE(acplPlotConfigManagerPtr()->setCurrentConfig(printer, kPrinter));
  auto overrides = Settings(kA3, AcDbPlotSettings::k90degrees);
  // The area is set before the type becomes kWindow, since plotting a window needs one. Both show
  // in the log, as "type=4 window=0,0,100,50".
  ASSERT_EQ(m_validator->setPlotWindowArea(overrides.get(), 0, 0, 100, 50), Acad::eOk);
  ASSERT_EQ(m_validator->setPlotType(overrides.get(), AcDbPlotSettings::kWindow), Acad::eOk);
  // The standard scale is switched off and a custom one given; the log then names it "custom:2/1".
  ASSERT_EQ(m_validator->setUseStandardScale(overrides.get(), false), Acad::eOk);
  ASSERT_EQ(m_validator->setCustomPrintScale(overrides.get(), 2, 1), Acad::eOk);
  ASSERT_EQ(m_validator->setPlotOrigin(overrides.get(), -5, -7), Acad::eOk);
  ASSERT_EQ(m_validator->setCurrentStyleSheet(overrides.get(), u"Black Ink.ctb"), Acad::eOk);

  AcPlPlotProgress sink;
  AcPlPlotInfo info;
  info.setLayout(m_layout);
  info.setOverrideSettings(overrides.get());
  info.setDeviceOverride(printer);
  // The configuration is the test's to delete, and the plot information must go on working without
  // it: the device is still named in the page line.
  delete printer;
  AcPlPlotInfoValidator validator;
  // The A3 asked for does not exist on this printer, so validation has to choose another medium
  // for validate to succeed.
  ASSERT_EQ(validator.setMediaMatchingPolicy(2), Acad::eOk);
  EXPECT_EQ(validator.validate(info), Acad::eOk);
  overrides.reset();  // the plot information keeps its own copy

  // Only the job itself is to be compared, so lines from the preparation are dropped.
  kvs::testing::journal("host.plot").clear();
  EXPECT_EQ(m_engine->beginPlot(&sink), Acad::eOk);
  EXPECT_EQ(m_engine->beginDocument(info, u"Drawing1.dwg", nullptr, 1, false, u""), Acad::eOk);
  AcPlPlotPageInfo page;
  EXPECT_EQ(m_engine->beginPage(page, info, true), Acad::eOk);
  EXPECT_EQ(page.entityCount(), 2);
  EXPECT_EQ(m_engine->beginGenerateGraphics(), Acad::eOk);
  EXPECT_EQ(m_engine->endGenerateGraphics(), Acad::eOk);
  EXPECT_EQ(m_engine->endPage(), Acad::eOk);
  EXPECT_EQ(m_engine->endDocument(), Acad::eOk);
  EXPECT_EQ(m_engine->endPlot(), Acad::eOk);
  // The engine is given back by destroy() and not by delete. The member is then cleared so that no
  // stale pointer is left in the fixture.
  m_engine->destroy();
  m_engine = nullptr;
  // The printer has no A3: the medium matched is its first.
  EXPECT_EQ(PlotLog(),
            (Lines{"beginPlot publish", "beginDocument Drawing1.dwg copies=1 toFile=0 file=",
                   "beginPage device=Office Laser 2400 media=ISO_A4_(210.00_x_297.00_MM) units=1 rotation=1 type=4 "
                   "window=0,0,100,50 scale=custom:2/1 origin=-5,-7 centred=0 styleSheet=Black Ink.ctb "
                   "lineweights=1 file= copies=1 entities=2 last=1",
                   "beginGenerateGraphics", "endGenerateGraphics", "endPage", "endDocument no file", "endPlot",
                   "destroy"}));
  // Impossible start values show that the range is written by the call. The finished job leaves
  // the position at the upper end, 100.
  int low = -1, high = -1;
  sink.getPlotProgressRange(low, high);
  EXPECT_EQ(high, 100);
  EXPECT_EQ(sink.plotProgressPos(), 100);
  EXPECT_EQ(kvs::testing::host::plotEnginesLeft(), 0);
}

TEST_F(PlotEngine, EachStepOutOfOrderIsMisuse) {
  using E = AcPlPlotEngine;
  AcPlPlotInfo info;
  info.setLayout(m_layout);
  AcPlPlotPageInfo page;
  // A step's index is its place in the correct order, so after `done` steps the next right one is
  // steps[done]. The loops below depend on that.
  const std::vector<std::function<void(E&)>> steps = {
      [](E& e) { e.beginPlot(nullptr); },
      [&](E& e) { e.beginDocument(info, u"Drawing1"); },
      [&](E& e) { e.beginPage(page, info, true); },
      [](E& e) { e.beginGenerateGraphics(); },
      [](E& e) { e.endGenerateGraphics(); },
      [](E& e) { e.endPage(); },
      [](E& e) { e.endDocument(); },
      [](E& e) { e.endPlot(); },
  };
  // After each prefix of the order, every step but the next one is misuse and changes nothing, except
  // those the order allows there too: after begin plot its end (a job of no document), after begin
  // document its end (a document of no page), after end page a new page, after end document a new
  // document. The right step still follows.
  const std::set<std::pair<std::size_t, std::size_t>> alsoAllowed = {{1, 7}, {2, 6}, {6, 2}, {7, 1}};
  // There are 8 times 8 pairs. Without the 8 right steps and the 4 in alsoAllowed, 52 wrong ones
  // are tried.
  for (std::size_t done = 0; done < steps.size(); ++done) {
    for (std::size_t wrong = 0; wrong < steps.size(); ++wrong) {
      const bool allowed = wrong == done || alsoAllowed.count({done, wrong}) != 0;
      if (allowed) continue;
      SCOPED_TRACE("after " + std::to_string(done) + " steps, step " + std::to_string(wrong));
      // Each pair gets a fresh engine, brought to its state by the first `done` steps, so one
      // refusal cannot influence the next.
      ASSERT_EQ(AcPlPlotFactory::createPublishEngine(m_engine), Acad::eOk);
      for (std::size_t i = 0; i < done; ++i) steps[i](*m_engine);
      EXPECT_THROW(steps[wrong](*m_engine), kvs::testing::StandInMisuse);
      EXPECT_EQ(kvs::testing::misuseLog().size(), 1u);
      // Empties the misuse log, so the check at the end of the round sees only what the remaining
      // steps add.
      kvs::testing::acknowledgeMisuse();
      // Carries on from the step that was due. If the refused call had moved the engine's state,
      // one of these would be misuse in turn.
      for (std::size_t i = done; i < steps.size(); ++i) steps[i](*m_engine);
      m_engine->destroy();
      m_engine = nullptr;
      EXPECT_TRUE(kvs::testing::misuseLog().empty());
    }
  }
  // Destroying an open job is misuse, logged as the engine goes.
  ASSERT_EQ(AcPlPlotFactory::createPublishEngine(m_engine), Acad::eOk);
  m_engine->beginPlot(nullptr);
  // Only the log tells of this misuse: destroy() still finishes and does not throw, unlike the
  // wrong steps above.
  m_engine->destroy();
  m_engine = nullptr;
  EXPECT_EQ(kvs::testing::misuseLog().size(), 1u);
  kvs::testing::acknowledgeMisuse();
}

TEST_F(PlotEngine, BeginDocumentRefusesLongPathsAndFaultsAndTheJobStaysOpen) {
  ASSERT_EQ(AcPlPlotFactory::createPublishEngine(m_engine), Acad::eOk);
  ASSERT_EQ(m_engine->beginPlot(nullptr), Acad::eOk);
  AcPlPlotInfo info;
  info.setLayout(m_layout);
  const std::u16string folder = kvs::testing::scratch().u16string() + u"/";
  // The filler brings the whole path to an exact length, with 4 for ".pdf". A folder of 40
  // characters takes 216 fillers: 40 + 216 + 4 = 260, the longest accepted path; one more is
  // refused.
  const std::u16string at260 = folder + std::u16string(260 - folder.size() - 4, u'n') + u".pdf";
  const std::u16string at261 = folder + std::u16string(261 - folder.size() - 4, u'n') + u".pdf";
  EXPECT_EQ(m_engine->beginDocument(info, u"D", nullptr, 1, true, at261.c_str()), Acad::ePlotPathTooLong);
  // Not plotting to a file, the name does not count.
  EXPECT_EQ(m_engine->beginDocument(info, u"D", nullptr, 1, false, at261.c_str()), Acad::eOk);
  EXPECT_EQ(m_engine->endDocument(), Acad::eOk);
  EXPECT_EQ(m_engine->beginDocument(info, u"D", nullptr, 1, true, at260.c_str()), Acad::eOk);
  EXPECT_EQ(m_engine->endDocument(), Acad::eOk);
  // With the limit at 20 even a short file name is refused, because the scratch folder counts
  // towards the length.
  kvs::testing::host::setPlotPathLimit(20);
  EXPECT_EQ(m_engine->beginDocument(info, u"D", nullptr, 1, true, (folder + u"a.pdf").c_str()),
            Acad::ePlotPathTooLong);
  // The limit is put back before the fault is armed, so the next refusal comes from the fault and
  // not from the length.
  kvs::testing::host::setPlotPathLimit(260);
  kvs::testing::faults().failNth("host.plot.beginDocument", 1, Acad::eFileAccessErr);
  EXPECT_EQ(m_engine->beginDocument(info, u"D", nullptr, 1, true, (folder + u"a.pdf").c_str()),
            Acad::eFileAccessErr);
  // Ending the plot straight after a refused document is accepted, so the refusal opened no
  // document and left the job as it was.
  EXPECT_EQ(m_engine->endPlot(), Acad::eOk);
  EXPECT_FALSE(std::filesystem::exists(kvs::testing::scratch() / "a.pdf"));
}

TEST_F(PlotEngine, FactoryFailsWith527OrGivesNoEngine) {
  struct Case {
    std::int64_t status;
    bool preview;
  };
  // Status 0 is the awkward case: the factory answers success and still gives no engine. A caller
  // must test the pointer as well as the status.
  for (const Case& c : {Case{527, false}, Case{0, false}, Case{527, true}, Case{0, true}}) {
    SCOPED_TRACE(std::to_string(c.status) + (c.preview ? " preview" : " publish"));
    kvs::testing::faults().failNth("host.plot.factory", 1, c.status);
    // A non-null start value that is never followed, so that null shows the factory cleared it.
    AcPlPlotEngine* engine = reinterpret_cast<AcPlPlotEngine*>(8);
    const Acad::ErrorStatus status =
        c.preview ? AcPlPlotFactory::createPreviewEngine(engine, 1) : AcPlPlotFactory::createPublishEngine(engine);
    EXPECT_EQ(status, static_cast<Acad::ErrorStatus>(c.status));
    EXPECT_EQ(engine, nullptr);
  }
  // Each fault was good for one call and has been used up, so the factory works again.
  ASSERT_EQ(AcPlPlotFactory::createPreviewEngine(m_engine, 1), Acad::eOk);
  EXPECT_TRUE(m_engine->isPreview());
}

// Plots the same two sheets in each row and changes only when the sink cancels. The file exists
// only if at least one page was written, the plot was not cancelled and the job is no preview.
TEST_F(PlotEngine, CancelledSheetsWriteNoPageAndPreviewsNoFile) {
  struct Case {
    const char* name;
    bool preview;
    int sheetFrom, plotFrom;
    const char* end;  // the end document's log line
    bool file;
  };
  const Case cases[] = {
      {"plotted", false, 1000, 1000, "wrote 2 page(s)", true},
      {"second sheet cancelled", false, 2, 1000, "wrote 1 page(s)", true},
      {"every sheet cancelled", false, 1, 1000, "no file", false},
      {"plot cancelled", false, 1000, 2, "no file", false},
      {"preview", true, 1000, 1000, "no file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = kvs::testing::scratch() / (std::string(c.name) + ".pdf");
    ASSERT_EQ(c.preview ? AcPlPlotFactory::createPreviewEngine(m_engine, 1)
                        : AcPlPlotFactory::createPublishEngine(m_engine),
              Acad::eOk);
    CancellingSink sink;
    // With sheetFrom 2 the first sheet is written and the second dropped, giving one page. With
    // plotFrom 2 the first sheet passes as well, but cancelling the plot drops the whole file.
    sink.m_sheetFrom = c.sheetFrom;
    sink.m_plotFrom = c.plotFrom;
    ASSERT_EQ(m_engine->beginPlot(&sink), Acad::eOk);
    // Cleared after beginPlot, so the log holds only the document, and its last line is the one
    // for the end of the document.
    kvs::testing::journal("host.plot").clear();
    EXPECT_EQ(PlotDocument(file.u16string(), {nullptr, nullptr}), Acad::eOk);
    // The sink is asked about both sheets in each row, even when the first was cancelled.
    EXPECT_EQ(sink.m_sheetQueries, 2);
    const Lines log = PlotLog();
    ASSERT_FALSE(log.empty());
    // rfind with position 0 compares the beginning of the line only, so anything logged after the
    // expected words is allowed.
    EXPECT_EQ(log.back().rfind(std::string("endDocument ") + c.end, 0), 0u) << log.back();
    EXPECT_EQ(std::filesystem::exists(file), c.file);
    m_engine->endPlot();
    m_engine->destroy();
    m_engine = nullptr;
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
