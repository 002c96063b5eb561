// The document plotter's plot job: PlotSheet's failures and the job's state after each, the settings a
// page is plotted with, temporary layouts for model-space windows, and output file names.
#include <Host/AcDbDictionary.h>
#include <Host/AcDbViewport.h>
#include <Host/AcEd.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/PlotTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/LocalTime.h>
#include <Windows/Testing/Clock.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PlotterFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::kA4;
using kvs::testing::gate::kPdfDevice;
namespace fs = std::filesystem;

class PlotSheetTest : public kvs::testing::gate::PlotterTest {
 protected:
  // The layout of a name in the drawing; null when none.
  AcDbObjectId LayoutNamed(const ACHAR* name) const {
    AcDbObjectId id;
    AcDbDictionary* layouts = nullptr;
    if (acdbOpenObject(layouts, m_drawing->layoutDictionaryId(), AcDb::kForRead) != Acad::eOk) return id;
    layouts->getAt(name, id);
    layouts->close();
    return id;
  }
  // The viewport in the space of the named layout, read into the outputs; false when there is none.
  bool ReadViewport(const ACHAR* layoutName, AcGePoint3d& centre, double& width, double& height,
                    AcGePoint2d& viewCentre, double& viewHeight, bool& on) const {
    AcDbLayout* layout = nullptr;
    if (acdbOpenObject(layout, LayoutNamed(layoutName), AcDb::kForRead) != Acad::eOk) return false;
    const AcDbObjectId recordId = layout->getBlockTableRecordId();
    layout->close();
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, recordId, AcDb::kForRead) != Acad::eOk) return false;
    AcDbBlockTableRecordIterator* it = nullptr;
    record->newIterator(it);
    bool found = false;
    for (; it && !it->done() && !found; it->step()) {
      AcDbEntity* entity = nullptr;
      if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
      if (auto* viewport = AcDbViewport::cast(entity)) {
        centre = viewport->centerPoint();
        width = viewport->width();
        height = viewport->height();
        viewCentre = viewport->viewCenter();
        viewHeight = viewport->viewHeight();
        on = viewport->isOn();
        found = true;
      }
      entity->close();
    }
    delete it;
    record->close();
    return found;
  }
  // The files the engine began documents with.
  static std::vector<std::string> DocumentFiles() {
    std::vector<std::string> files;
    for (const std::string& text : Entries("host.plot", "beginDocument")) {
      const std::string file = Setting(text, "file");
      files.push_back(file.substr(0, file.find(" refused ")));
    }
    return files;
  }
  static short ShortVariable(const ACHAR* name) {
    resbuf value{};
    EXPECT_EQ(acedGetVar(name, &value), RTNORM);
    return value.resval.rint;
  }
  // A hand-made layout document of no drawing, whose parent is the object registered under parentId.
  static IKvDocumentPtr StrayLayout(const kvsWorkID& ownId, const kvsWorkID& parentId) {
    auto* made = new CKvDocument;
    made->m_bLayout = true;
    made->m_idDocument = ownId;
    made->m_idTop = parentId;
    return IKvDocumentPtr(static_cast<IKvDocument*>(made));
  }
};

TEST_F(PlotSheetTest, FailuresAndThePlotJobAfterEach) {
  const kvsWorkID strayTopId = kvs::testing::gate::NewWorkId(), strayId = kvs::testing::gate::NewWorkId();
  auto* strayTop = new CKvDocument;  // a top document without drawing
  strayTop->m_idDocument = strayTopId;
  IKvDocumentPtr strayTopHeld(static_cast<IKvDocument*>(strayTop));
  ASSERT_EQ(gpKvObjManager->RegisterObject(strayTop), S_OK);
  IKvDocumentPtr orphan = StrayLayout(kvs::testing::gate::NewWorkId(), kvsWorkID());
  IKvDocumentPtr ownParent = StrayLayout(strayId, strayId);
  ASSERT_EQ(gpKvObjManager->RegisterObject(ownParent), S_OK);
  IKvDocumentPtr noDrawing = StrayLayout(kvs::testing::gate::NewWorkId(), strayTopId);
  const std::string folder = (kvs::testing::scratch() / "out").string();

  struct Case {
    const char* name;
    std::function<HRESULT()> plot;
    HRESULT result;
    int enginesAfter;  // 1: the plot job stays open
  };
  const Case cases[] = {
      {"no document and none current",
       [&] {
         m_plotter->PlotSheet(m_top, nullptr, 0.0, false);  // the job started with a drawing at hand
         acdbHostApplicationServices()->setWorkingDatabase(nullptr);
         const HRESULT hr = m_plotter->PlotSheet(nullptr, nullptr, 0.0, false);
         acdbHostApplicationServices()->setWorkingDatabase(m_drawing);
         return hr;
       },
       E_INVALIDARG, 1},
      {"a top document", [&] { return m_plotter->PlotSheet(m_top, nullptr, 0.0, false); }, DISP_E_TYPEMISMATCH, 1},
      {"no parent", [&] { return m_plotter->PlotSheet(orphan, nullptr, 0.0, false); }, DISP_E_TYPEMISMATCH, 1},
      {"its own parent", [&] { return m_plotter->PlotSheet(ownParent, nullptr, 0.0, false); }, DISP_E_TYPEMISMATCH,
       1},
      {"parent without drawing", [&] { return m_plotter->PlotSheet(noDrawing, nullptr, 0.0, false); }, E_POINTER, 1},
      {"the factory refuses",
       [&] {
         kvs::testing::faults().failAlways("host.plot.factory", Acad::ePlotNotAllowed);
         return m_plotter->PlotSheet(m_paper, nullptr, 0.0, false);
       },
       E_ACCESSDENIED, 0},
      {"the factory makes no engine",
       [&] {
         kvs::testing::faults().failAlways("host.plot.factory", 0);
         return m_plotter->PlotSheet(m_paper, nullptr, 0.0, false);
       },
       E_FAIL, 0},
      {"a paper layout twice in one job",
       [&] {
         EXPECT_EQ(m_plotter->PlotSheet(m_paper, nullptr, 0.0, false), S_OK);
         return m_plotter->PlotSheet(m_paper, nullptr, 0.0, false);
       },
       E_ACCESSDENIED, 0},
      {"no temporary layout",
       [&] {
         kvs::testing::faults().failAlways("host.layout.create", Acad::eInvalidInput);
         const kvsBoundBlock window = Box(0, 0, 10, 10);
         return m_plotter->PlotSheet(m_model, &window, 0.0, false);
       },
       E_ACCESSDENIED, 0},
      {"the temporary layout's viewport refused",
       [&] {
         kvs::testing::faults().failAlways("host.append", Acad::eInvalidInput, "AcDbBlockTableRecord");
         const kvsBoundBlock window = Box(0, 0, 10, 10);
         return m_plotter->PlotSheet(m_model, &window, 0.0, false);
       },
       E_ACCESSDENIED, 0},
      {"no output folder",
       [&] {
         m_plotter->SetOutputFile(KvsStringW(kvs::testing::gate::PlotterTest::Path("out/a.pdf").c_str()));
         kvs::testing::faults().failAlways("win.shell.createDirectory", 5);
         return m_plotter->PlotSheet(m_paper, nullptr, 0.0, false);
       },
       E_FAIL, 1},
      {"the output file cannot be written",
       [&] {
         // A folder stands where the file goes: the name carries the time of this call (no wait).
         ForgetLastPlotFileTick();
         SYSTEMTIME now{};
         GetLocalTime(&now);
         char stamp[32];
         std::snprintf(stamp, sizeof stamp, "%02d-%02d-%02d - ", now.wHour, now.wMinute, now.wSecond);
         fs::create_directories(kvs::testing::scratch() / "blocked" / (std::string(stamp) + "a.pdf"));
         m_plotter->SetOutputFile(KvsStringW(kvs::testing::gate::PlotterTest::Path("blocked/a.pdf").c_str()));
         return m_plotter->PlotSheet(m_paper, nullptr, 0.0, false);
       },
       E_FAIL, 1},
      {"begin document refused after the one shortening",
       [&] {
         m_plotter->SetOutputFile(KvsStringW(kvs::testing::gate::PlotterTest::Path("a long file name.pdf").c_str()));
         kvs::testing::host::setPlotPathLimit(5);
         return m_plotter->PlotSheet(m_paper, nullptr, 0.0, false);
       },
       E_FAIL, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::journal("host.plot").clear();
    EXPECT_EQ(c.plot(), c.result);
    EXPECT_EQ(kvs::testing::host::plotEnginesLeft(), c.enginesAfter);
    EXPECT_EQ(PlotLockDepth(), 0);
    kvs::testing::faults().clear();
    kvs::testing::host::setPlotPathLimit(260);
    m_plotter->SetOutputFile(KvsStringW());
    EXPECT_TRUE(LayoutNamed(u"kvtmp-1").isNull()) << "no temporary layout stays";
    if (c.result == E_FAIL && c.enginesAfter == 1) {
      const auto documents = Entries("host.plot", "beginDocument");
      if (std::string(c.name) == "the output file cannot be written") {
        ASSERT_EQ(documents.size(), 1u);
        const auto ends = Entries("host.plot", "endDocument");
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].rfind("cannot write ", 0), 0u) << ends[0];
        EXPECT_TRUE(Logged("m_engine->endDocument() != Acad::eOk"));
      } else if (std::string(c.name) == "no output folder") {
        EXPECT_TRUE(documents.empty()) << "nothing is sent to the engine";
        EXPECT_TRUE(Logged("[00000005]: ")) << "the shell's code and its text";
        EXPECT_TRUE(Logged(" \"" + folder + "/\""));
      } else {
        ASSERT_EQ(documents.size(), 2u);
        EXPECT_NE(documents[1].find("refused 365"), std::string::npos);
      }
    }
    EXPECT_EQ(m_plotter->EndPlot(), S_OK);
  }
  // After the job ended, the paper layout plots again.
  EXPECT_EQ(m_plotter->PlotSheet(m_paper, nullptr, 0.0, false), S_OK);
  gpKvObjManager->UnregisterObject(strayTopId);
  gpKvObjManager->UnregisterObject(strayId);
}

// A page step the engine refuses closes the page and then its document (each close that is still due),
// answers E_FAIL with the refusal logged and writes no file; the job's next sheet plots in a document
// of its own.
TEST_F(PlotSheetTest, ARefusedPageStepClosesThePageAndItsDocument) {
  const std::string refused = " refused " + std::to_string(Acad::eInvalidInput);
  struct Row {
    const char* step;
    std::vector<std::string> log;  // from the page begun to the job's next document
  };
  const Row rows[] = {
      {"beginGenerateGraphics", {"beginGenerateGraphics" + refused, "endPage", "endDocument no file"}},
      {"endGenerateGraphics",
       {"beginGenerateGraphics", "endGenerateGraphics" + refused, "endPage", "endDocument no file"}},
      {"endPage",
       {"beginGenerateGraphics", "endGenerateGraphics", "endPage" + refused, "endDocument no file"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    kvs::testing::journal("host.plot").clear();
    kvs::testing::faults().failNth(std::string("host.plot.") + row.step, 1, Acad::eInvalidInput);
    EXPECT_EQ(m_plotter->PlotSheet(m_paper, nullptr, 0.0, false), E_FAIL);
    EXPECT_TRUE(Logged(std::string("RETERRIF marco, expr: m_engine->") + row.step + "() != Acad::eOk "));
    const kvsBoundBlock window = Box(0, 0, 10, 10);
    EXPECT_EQ(m_plotter->PlotSheet(m_model, &window, 0.0, false), S_OK);
    EXPECT_EQ(m_plotter->EndPlot(), S_OK);
    kvs::testing::faults().clear();
    EXPECT_EQ(kvs::testing::host::plotEnginesLeft(), 0);

    std::vector<std::string> log;
    bool inPage = false;
    for (const std::string& line : kvs::testing::journal("host.plot").lines()) {
      if (line.rfind("beginDocument", 0) == 0 && inPage) break;
      if (inPage) log.push_back(line);
      if (line.rfind("beginPage", 0) == 0) inPage = true;
    }
    EXPECT_EQ(log, row.log);
    EXPECT_EQ(Entries("host.plot", "beginDocument").size(), 2u);
    EXPECT_EQ(Entries("host.plot", "endDocument").size(), 2u);
  }
}

TEST_F(PlotSheetTest, PagesArePlottedWithTheSettingsTheCallAsksFor) {
  struct Case {
    const char* name;
    bool model;
    std::vector<double> window;  // empty: none
    double scale;
    bool originAtCorner;
    const WCHAR* styleSheet;
    std::string rotation, type, windowText, scaleText, origin, styleText;
  };
  const Case cases[] = {
      {"wide window on upright paper, origin at the corner", false, {0, 0, 100, 50}, 1.0, true, u"", "1", "4",
       "0,0,100,50", "custom:1/1", "-5,-7", ""},
      {"upright window, custom scale", false, {10, 20, 60, 120}, 2.5, false, u"Black Ink.ctb", "0", "4",
       "10,20,60,120", "custom:2.5/1", "0,0", "Black Ink.ctb"},
      {"no window, scale 0", false, {}, 0.0, true, u"", "0", "1", "0,0,0,0", "standard:0", "0,0", ""},
      {"temporary layout", true, {0, 0, 100, 50}, 1.0, false, u"", "1", "5", "0,0,0,0", "standard:16", "0,0", ""},
      {"temporary layout, scale 0", true, {0, 0, 50, 100}, 0.0, false, u"", "0", "5", "0,0,0,0", "standard:0",
       "0,0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_plotter->SetStyleSheet(c.styleSheet);
    const kvsBoundBlock window =
        c.window.empty() ? kvsBoundBlock() : Box(c.window[0], c.window[1], c.window[2], c.window[3]);
    ASSERT_EQ(m_plotter->PlotSheet(c.model ? m_model : m_paper, c.window.empty() ? nullptr : &window, c.scale,
                                   c.originAtCorner),
              S_OK);
    const std::string page = LastPage();
    EXPECT_EQ(Setting(page, "device"), "DWG To PDF.pc3");
    EXPECT_EQ(Setting(page, "media"), "ISO_A4_(210.00_x_297.00_MM)");
    EXPECT_EQ(Setting(page, "rotation"), c.rotation);
    EXPECT_EQ(Setting(page, "type"), c.type);
    EXPECT_EQ(Setting(page, "window"), c.windowText);
    EXPECT_EQ(Setting(page, "scale"), c.scaleText);
    EXPECT_EQ(Setting(page, "origin"), c.origin);
    EXPECT_EQ(Setting(page, "centred"), "0");
    EXPECT_EQ(Setting(page, "styleSheet"), c.styleText);
    EXPECT_EQ(m_plotter->EndPlot(), S_OK);
  }
  EXPECT_EQ(ShortVariable(u"BACKGROUNDPLOT"), 1);
  EXPECT_EQ(ShortVariable(u"PROXYNOTICE"), 0);
  resbuf lcscale{};
  ASSERT_EQ(acedGetVar(u"LCSCALE", &lcscale), RTNORM);
  EXPECT_EQ(lcscale.resval.rreal, 1.0);
}

TEST_F(PlotSheetTest, AModelWindowPlotsThroughATemporaryLayoutOfItsProportions) {
  // A4 is 210 x 297 with margins 5, 7, 6, 9 (left, bottom, right, top); turned, the margins turn too.
  struct Case {
    const char* name;
    std::vector<double> window;
    double scale;
    double centreX, centreY, width, height, viewX, viewY, viewHeight;
  };
  const double tallWidth = 281.0 / 3010.0 * 1010.0;  // 281 mm printable, in the window's proportion
  const Case cases[] = {
      {"fit, wide window on turned paper", {0, 0, 100, 50}, 0.0, 50.5, 25.5, 101, 51, 50, 25, 51 * 1.005},
      {"fit, upright window", {10, 10, 60, 110}, 0.0, 25.5, 50.5, 51, 101, 35, 60, 101 * 1.005},
      {"1:10, tall window cut to the paper", {0, 0, 1000, 3000}, 10.0, tallWidth / 2, 140.5, tallWidth, 281,
       (tallWidth / 2 - 0.5) * 10, 1400, 2810},
      {"1:10, wide window on turned paper", {100, 200, 1100, 700}, 10.0, 50.5, 25.5, 101, 51, 100 + 500, 200 + 250,
       510},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const kvsBoundBlock window = Box(c.window[0], c.window[1], c.window[2], c.window[3]);
    ASSERT_EQ(m_plotter->PlotSheet(m_model, &window, c.scale, false), S_OK);
    AcGePoint3d centre;
    AcGePoint2d viewCentre;
    double width = 0, height = 0, viewHeight = 0;
    bool on = false;
    ASSERT_TRUE(ReadViewport(u"kvtmp-1", centre, width, height, viewCentre, viewHeight, on));
    EXPECT_NEAR(centre.x, c.centreX, 1e-9);
    EXPECT_NEAR(centre.y, c.centreY, 1e-9);
    EXPECT_NEAR(width, c.width, 1e-9);
    EXPECT_NEAR(height, c.height, 1e-9);
    EXPECT_NEAR(viewCentre.x, c.viewX, 1e-9);
    EXPECT_NEAR(viewCentre.y, c.viewY, 1e-9);
    EXPECT_NEAR(viewHeight, c.viewHeight, 1e-9);
    EXPECT_TRUE(on);
    // The next job's first plot of the drawing deletes the layout again (it holds no sheet frame).
    EXPECT_EQ(m_plotter->EndPlot(), S_OK);
  }
}

TEST_F(PlotSheetTest, TemporaryLayoutsWithoutASheetFrameGoAtTheFirstPlotOfTheDrawing) {
  kvs::testing::host::addPaperLayout(m_drawing, u"kvtmp-1");
  kvs::testing::host::addPaperLayout(m_drawing, u"kvtmp-2");
  kvs::testing::host::addPaperLayout(m_drawing, u"kvtmp-x");
  const kvsBoundBlock window = Box(0, 0, 10, 10);
  kvs::testing::journal("kvtyp.objmgr").clear();
  ASSERT_EQ(m_plotter->PlotSheet(m_model, &window, 0.0, false), S_OK);
  EXPECT_TRUE(LayoutNamed(u"kvtmp-2").isNull()) << "deleted";
  EXPECT_FALSE(LayoutNamed(u"kvtmp-1").isNull()) << "made again for this plot";
  EXPECT_FALSE(LayoutNamed(u"kvtmp-x").isNull()) << "not a reserved name";
  std::vector<std::string> queries;
  for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
    if (line.rfind("ListObjects", 0) == 0) queries.push_back(line);
  EXPECT_EQ(queries, (std::vector<std::string>{"ListObjects 12 1 0 0", "ListObjects 12 1 0 0"}))
      << "one query of the sheet-frame class per temporary layout";

  // Later plots of the job keep them: the next free name follows.
  ASSERT_EQ(m_plotter->PlotSheet(m_model, &window, 0.0, false), S_OK);
  EXPECT_FALSE(LayoutNamed(u"kvtmp-2").isNull());

  // A new job: the listing finds a sheet frame, so every temporary layout stays.
  EXPECT_EQ(m_plotter->EndPlot(), S_OK);
  kvs::testing::kvtyp::objManager().placeObject(kvs::testing::gate::NewWorkId(), CLSID_KvSheetFrame,
                                                KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0));
  ASSERT_EQ(m_plotter->PlotSheet(m_model, &window, 0.0, false), S_OK);
  EXPECT_FALSE(LayoutNamed(u"kvtmp-1").isNull());
  EXPECT_FALSE(LayoutNamed(u"kvtmp-2").isNull());
  EXPECT_FALSE(LayoutNamed(u"kvtmp-3").isNull());
}

TEST_F(PlotSheetTest, OutputNamesCarryTheTimeAndNeverRepeat) {
  kvs::testing::host::addPaperLayout(m_drawing, u"Layout2");
  kvs::testing::host::addPaperLayout(m_drawing, u"Layout3");
  IKvDocumentPtr second = gKvDocManager.GetSpaceDocument(
      [&] {
        AcDbLayout* layout = nullptr;
        EXPECT_EQ(acdbOpenObject(layout, LayoutNamed(u"Layout2"), AcDb::kForRead), Acad::eOk);
        const AcDbObjectId record = layout->getBlockTableRecordId();
        layout->close();
        return record;
      }(),
      false);
  ASSERT_TRUE(second);
  const std::string folder = (kvs::testing::scratch() / "plots").string() + "/";
  m_plotter->SetOutputFile(KvsStringW(kvs::testing::gate::PlotterTest::Path("plots/a.pdf").c_str()));
  const std::int64_t start = kvs::testing::clock().now();

  // Within one job: the second name waits 1.1 s, and so does a third right after it.
  ASSERT_EQ(m_plotter->PlotSheet(m_paper, nullptr, 0.0, false), S_OK);
  ASSERT_EQ(m_plotter->PlotSheet(second, nullptr, 0.0, false), S_OK);
  const kvsBoundBlock window = Box(0, 0, 10, 10);
  ASSERT_EQ(m_plotter->PlotSheet(m_model, &window, 0.0, false), S_OK);
  EXPECT_GE(kvs::testing::clock().now() - start, 2200);
  // Two jobs in the same second, the first ended by a change to preview: the names differ too.
  EXPECT_EQ(m_plotter->SetPreview(1), S_OK);
  ASSERT_EQ(m_plotter->PlotSheet(m_paper, nullptr, 0.0, false), S_OK);
  EXPECT_EQ(DocumentFiles(), (std::vector<std::string>{folder + "12-00-00 - a.pdf", folder + "12-00-01 - a.pdf",
                                                       folder + "12-00-02 - a.pdf", folder + "12-00-03 - a.pdf"}));
  EXPECT_TRUE(fs::exists(folder + "12-00-00 - a.pdf"));
  EXPECT_TRUE(fs::exists(folder + "12-00-02 - a.pdf"));
  EXPECT_TRUE(Logged("Plotting ")) << "the page's line";

  // No path: no file.
  EXPECT_EQ(m_plotter->SetPreview(0), S_OK);
  m_plotter->SetOutputFile(KvsStringW());
  kvs::testing::journal("host.plot").clear();
  ASSERT_EQ(m_plotter->PlotSheet(m_paper, nullptr, 0.0, false), S_OK);
  EXPECT_EQ(Entries("host.plot", "beginDocument"), (std::vector<std::string>{"Drawing1.dwg copies=1 toFile=0 file="}));
  EXPECT_EQ(Entries("host.plot", "endDocument"), (std::vector<std::string>{"no file"}));
}

TEST_F(PlotSheetTest, APathTooLongIsRetriedOnceWithTheNameCut) {
  const std::string folder = kvs::testing::scratch().string() + "/";
  const std::string longPath = folder + "12-00-00 - a rather long name.pdf";
  m_plotter->SetOutputFile(KvsStringW(kvs::testing::gate::PlotterTest::Path("a rather long name.pdf").c_str()));
  kvs::testing::host::setPlotPathLimit(static_cast<int>(folder.size()) + 12);
  ASSERT_EQ(m_plotter->PlotSheet(m_paper, nullptr, 0.0, false), S_OK);
  const std::string shortPath = folder + "12-00-00.pdf";
  EXPECT_EQ(DocumentFiles(), (std::vector<std::string>{longPath, shortPath}));
  EXPECT_TRUE(Logged("File path \"" + longPath + "\" is too long. Trimmed to \"" + shortPath + "\""));
  EXPECT_TRUE(fs::exists(shortPath));
}

}  // namespace KVS_UNITY_ID
}  // namespace
