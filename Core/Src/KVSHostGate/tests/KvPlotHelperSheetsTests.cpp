// The document plotter's sheet preparation: model-space areas cut into sheet windows, the media's
// sizes, sheet layouts set up for a frame, and sheets made for frames through the native gate's viewport
// contour.
#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbViewport.h>
#include <Host/Testing/PlotTesting.h>
#include <IKvNativeGate.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <KvxCtl/Testing/ViewportSamples.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Programs.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>
#include <ikavrix.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "BaseStylesFixture.h"
#include "EntCvt/CEntCvtFillers.h"
#include "IGate/CKvNativeGate.h"
#include "Managers/IdLinkMap.h"
#include "PlotterFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::kA3;
using kvs::testing::gate::kA4;
using kvs::testing::gate::kBrokenDevice;
namespace fs = std::filesystem;

// Corners (x0, y0, x1, y1) of a block in the drawing plane.
std::vector<double> Corners(const kvsBoundBlock& block) {
  // The z values are dropped. The order low x, low y, high x, high y is relied on by the expected
  // tiles and by the tests that index gView->shown.
  KvGePoint3d low, high;
  block.getMinMaxPoints(low, high);
  return {low.x, low.y, high.x, high.y};
}

// The ASSERT on the count leaves this helper, not the calling test, and keeps the loops from
// indexing past a shorter list. Each row must hold four values.
void ExpectCorners(const std::vector<std::vector<double>>& actual, const std::vector<std::vector<double>>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i)
    for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(actual[i][k], expected[i][k], 1e-9) << "tile " << i << " value " << k;
}

// The native gate of the test: records each viewport contour and answers as set.
struct ContourRecordingGate : IKvNativeGate {
  // One recorded call. The sheet id stays at its default when the caller passes no document.
  struct Call {
    std::vector<std::vector<double>> vertices;  // x, y of each vertex
    bool closed = false;
    KvGePoint2d centre;
    double factor = 0;
    kvsWorkID sheet;
  };
  // The call is recorded before the answer is given, so a refused contour still counts in calls.
  // The id is handed out even when result is a failure code.
  HRESULT CreateViewportContour(const kvsPline3d& contour, const KvGePoint2d& modelPoint, double scale,
                                kvsWorkID* id, IKvDocument* document) override {
    Call call;
    for (int i = 0; i < contour.numVerts(); ++i) call.vertices.push_back({contour.vertexAt(i).x, contour.vertexAt(i).y});
    call.closed = contour.isClosedLogically();
    call.centre = modelPoint;
    call.factor = scale;
    if (document) call.sheet = document->getWorkID();
    calls.push_back(call);
    if (id) *id = answerId;
    return result;
  }
  std::vector<Call> calls;
  HRESULT result = S_OK;
  // Made once per gate, so each contour of a test gets the same id.
  kvsWorkID answerId = kvs::testing::gate::NewWorkId();
};

// The sheet's view: records what it is asked to show.
struct RecordingView : IKvsNativeView {
  // Each call overwrites the last one, so shown holds the latest bound, whereas updates keeps
  // adding up until a test sets it back to 0.
  HRESULT makeBoundVisible(const kvsBoundBlock& bound, double factor) override {
    shown = Corners(bound);
    shownFactor = factor;
    return S_OK;
  }
  HRESULT update() override {
    ++updates;
    return S_OK;
  }
  std::vector<double> shown;
  double shownFactor = 0;
  int updates = 0;
};
// At namespace scope because the hook set in SetUp is a lambda without captures and could not
// reach a member of the fixture.
MObjPtr<RecordingView> gView;

// Puts the recording gate and the recording view in place of the program's own around each test,
// so that CreateSheet can be checked by what it asks of them. Both replaced values are global and
// have to be put back.
class SheetsTest : public kvs::testing::gate::PlotterTest {
 protected:
  void SetUp() override {
    PlotterTest::SetUp();
    m_previousGate = gpKvNativeGate;
    gpKvNativeGate = &m_gate;
    gView = MObjPtr<RecordingView>(new RecordingView);
    // Any view a document asks for through the hook is the one recording view, so updates counts
    // over all sheets made in a test.
    m_previousHook = CKvDocument::SetCreateViewHook([](CKvDocument&, IKvsNativeViewPtr& view) {
      view = gView.p;
      return S_OK;
    });
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the hook goes first, so that no document can be handed
    // gView after it has been released.
    CKvDocument::SetCreateViewHook(m_previousHook);
    gView.Release();
    gpKvNativeGate = m_previousGate;
    PlotterTest::TearDown();
  }
  // Runs SplitIntoSheets, checks its answer and returns the tiles as corners. A wrong answer is
  // reported but does not stop the test, so the tiles are still compared.
  std::vector<std::vector<double>> Split(const kvsBoundBlock* window, IKvDocument* document, int ignoreMargins,
                                         double scale, HRESULT expected) {
    KvsArray<kvsBoundBlock> sheets;
    // The array starts with a leftover box. It would show up among the tiles if SplitIntoSheets
    // added to the array instead of refilling it, and an empty result after a failure proves that
    // the array was cleared.
    sheets.Add(Box(-1, -1, 1, 1));
    EXPECT_EQ(m_plotter->SplitIntoSheets(sheets, window, document, ignoreMargins, scale), expected);
    std::vector<std::vector<double>> tiles;
    for (std::int32_t i = 0; i < sheets.GetSize(); ++i) tiles.push_back(Corners(sheets[i]));
    return tiles;
  }
  // The space document of a named layout of the drawing.
  IKvDocumentPtr LayoutDocument(const ACHAR* name) const {
    AcDbObjectId layoutId;
    AcDbDictionary* layouts = nullptr;
    if (acdbOpenObject(layouts, m_drawing->layoutDictionaryId(), AcDb::kForRead) != Acad::eOk) return {};
    // The status is not checked: an unknown name leaves layoutId null, the open below then fails
    // and the answer is an empty pointer. Tests use this to show that no sheet was made.
    layouts->getAt(name, layoutId);
    layouts->close();
    AcDbLayout* layout = nullptr;
    if (acdbOpenObject(layout, layoutId, AcDb::kForRead) != Acad::eOk) return {};
    // Read before the close, since the layout must not be used once it is closed.
    const AcDbObjectId record = layout->getBlockTableRecordId();
    layout->close();
    return gKvDocManager.GetSpaceDocument(record, false);
  }
  // The layout of the drawing's paper space, open for read (the caller closes it).
  AcDbLayout* PaperLayout() const {
    // Goes from the paper space's block table record to its layout. The caller has to close the
    // layout before the plotter can open it for writing, and should check it for null first.
    AcDbBlockTableRecord* paper = nullptr;
    EXPECT_EQ(acdbOpenObject(paper, m_drawing->paperSpaceId(), AcDb::kForRead), Acad::eOk);
    const AcDbObjectId layoutId = paper->getLayoutId();
    paper->close();
    AcDbLayout* layout = nullptr;
    EXPECT_EQ(acdbOpenObject(layout, layoutId, AcDb::kForRead), Acad::eOk);
    return layout;
  }

  ContourRecordingGate m_gate;
  IKvNativeGate* m_previousGate = nullptr;
  CKvDocument::CreateViewHook m_previousHook = nullptr;
};

// ---- SplitIntoSheets -------------------------------------------------------------------------------

TEST_F(SheetsTest, AreasAreCutIntoSheetWindows) {
  kvs::testing::gate::ScopedBaseStyles styles;
  // Matters to the case with scale 0, which has to give the same tiles as the case with scale 2.
  // The other cases pass their own scale.
  ASSERT_EQ(gpKvStyleManager->SetCurrentScale(2.0, true), S_OK);
  struct Case {
    const char* name;
    std::vector<double> window;
    int ignoreMargins;
    double scale;
    std::vector<std::vector<double>> tiles;
  };
  // A4 is 210 x 297. For 1000 x 300, upright paper needs 5 columns and, with 3 of the 300 left
  // out, 1 row; turned paper would need 4 x 2. For 590 x 400, upright needs 3 x 2 = 6 sheets and
  // turned 2 x 2 = 4, so the paper is turned. With margins the sheet is 199 x 281, and 398 / 199
  // gives exactly 2 columns. At scale 2 the turned sheet covers 594 x 420, so 2 sheets do instead
  // of 3 upright.
  const Case cases[] = {
      {"one row of five, the last 1 % of the height left out",
       {0, 0, 1000, 300},
       1,
       1.0,
       {{0, 0, 210, 297}, {210, 0, 420, 297}, {420, 0, 630, 297}, {630, 0, 840, 297}, {840, 0, 1000, 297}}},
      {"fits upright", {5, 5, 105, 205}, 1, 1.0, {{5, 5, 105, 205}}},
      {"fits only turned", {0, 0, 250, 150}, 1, 1.0, {{0, 0, 250, 150}}},
      {"fewer sheets turned",
       {0, 0, 590, 400},
       1,
       1.0,
       {{0, 0, 297, 210}, {297, 0, 590, 210}, {0, 210, 297, 400}, {297, 210, 590, 400}}},
      {"margins subtracted", {0, 0, 398, 200}, 0, 1.0, {{0, 0, 199, 200}, {199, 0, 398, 200}}},
      {"scale 2 doubles the paper", {0, 0, 1000, 300}, 1, 2.0, {{0, 0, 594, 300}, {594, 0, 1000, 300}}},
      {"scale 0 takes the current scale", {0, 0, 1000, 300}, 1, 0.0, {{0, 0, 594, 300}, {594, 0, 1000, 300}}},
      {"zero width: one column", {0, 0, 0, 700}, 1, 1.0, {{0, 0, 0, 297}, {0, 297, 0, 594}, {0, 594, 0, 700}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const kvsBoundBlock window = Box(c.window[0], c.window[1], c.window[2], c.window[3]);
    // Tiles run along x first, then up in y, and the last ones end at the window's edge instead of
    // at a full sheet: 840 to 1000 in the first case.
    ExpectCorners(Split(&window, m_model, c.ignoreMargins, c.scale, S_OK), c.tiles);
  }
}

TEST_F(SheetsTest, WithoutAWindowTheSpacesEntitiesAreTheArea) {
  // An empty space has nothing to plot.
  EXPECT_TRUE(Split(nullptr, m_model, 1, 1.0, E_FAIL).empty());
  // The two lines span 10 to 110 in x and 0 to 50 in y, which together make the expected tile.
  // Neither line gives it alone.
  Append(new AcDbLine(AcGePoint3d(10, 0, 0), AcGePoint3d(110, 0, 0)), m_drawing->modelSpaceId());
  Append(new AcDbLine(AcGePoint3d(10, 0, 0), AcGePoint3d(10, 50, 0)), m_drawing->modelSpaceId());
  // If erased entities counted, the area would reach to 5000 and be cut into many sheets.
  Erase(Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5000, 5000, 0)), m_drawing->modelSpaceId()));
  ExpectCorners(Split(nullptr, m_model, 1, 1.0, S_OK), {{10, 0, 110, 50}});
}

TEST_F(SheetsTest, APaperLayoutAnswersItsAreaSwollenByTheScale) {
  const kvsBoundBlock window = Box(0, 0, 100, 50);
  // On a paper layout nothing is cut: the window comes back as one tile, grown on each side by the
  // scale, so 0 - 2 = -2 and 100 + 2 = 102. S_FALSE tells this apart from a real split.
  ExpectCorners(Split(&window, m_paper, 1, 2.0, S_FALSE), {{-2, -2, 102, 52}});
}

TEST_F(SheetsTest, SplittingRefusesWhatItCannotCut) {
  const kvsBoundBlock window = Box(0, 0, 100, 50);
  auto* orphanParent = new CKvDocument;  // a top document without drawing
  orphanParent->m_idDocument = kvs::testing::gate::NewWorkId();
  IKvDocumentPtr heldParent(static_cast<IKvDocument*>(orphanParent));
  // Registered so that the layout made below can find its parent through m_idTop. The search for a
  // drawing then ends at a parent that has none.
  ASSERT_EQ(gpKvObjManager->RegisterObject(orphanParent), S_OK);
  auto* noDrawing = new CKvDocument;
  noDrawing->m_bLayout = true;
  noDrawing->m_idDocument = kvs::testing::gate::NewWorkId();
  noDrawing->m_idTop = orphanParent->m_idDocument;
  IKvDocumentPtr heldLayout(static_cast<IKvDocument*>(noDrawing));

  // Each refusal has its own code: a top document is the wrong type, while a layout without a
  // drawing and a missing plot validator are unexpected states.
  EXPECT_TRUE(Split(&window, m_top, 1, 1.0, DISP_E_TYPEMISMATCH).empty());
  EXPECT_TRUE(Split(&window, noDrawing, 1, 1.0, E_UNEXPECTED).empty());
  kvs::testing::host::setPlotValidatorMissing(true);
  EXPECT_TRUE(Split(&window, m_model, 1, 1.0, E_UNEXPECTED).empty());
  kvs::testing::host::setPlotValidatorMissing(false);
  kvs::testing::host::failOpen(m_drawing->modelSpaceId(), Acad::eWasErased);
  // Passes no window on purpose, because it is the search for the space's extents that has to open
  // the model space.
  EXPECT_TRUE(Split(nullptr, m_model, 1, 1.0, E_FAIL).empty());
  kvs::testing::faults().clear();
  // Paper whose margins leave no room would give endless tiles; without the margins it cuts.
  kvs::testing::host::setPlotPaperMargins(110, 5, 110, 5);
  // Margins of 110 on both sides of paper 210 wide leave 210 - 220 = -10, so no column could ever
  // move forward.
  EXPECT_TRUE(Split(&window, m_model, 0, 1.0, E_FAIL).empty());
  ExpectCorners(Split(&window, m_model, 1, 1.0, S_OK), {{0, 0, 100, 50}});
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  // With neither a document nor a working database there is no drawing to work on. The database is
  // set back right after, as the rest of the test and the teardown may need it.
  EXPECT_TRUE(Split(&window, nullptr, 1, 1.0, E_INVALIDARG).empty());
  acdbHostApplicationServices()->setWorkingDatabase(m_drawing);
  // Taken out of the registry while heldParent still holds the document, so the registry keeps no
  // entry for it after the test.
  gpKvObjManager->UnregisterObject(orphanParent->m_idDocument);
}

// An area whose extents are not finite, or that would need more than 10,000 sheets, is refused (and
// logged) with no tile: a window in the wrong units, one stray entity far from the rest, a NaN corner.
TEST_F(SheetsTest, AreasNotFiniteOrOfTooManySheetsAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // At 1e12 wide even turned A4 would need over 3 billion columns. The NaN corner needs a check of
  // its own, since every ordered comparison with NaN is false and a simple upper bound would not
  // catch it.
  const kvsBoundBlock wide = Box(0, 0, 1e12, 100), notANumber = Box(nan, 0, 100, 100);
  const struct {
    const char* name;
    const kvsBoundBlock* window;
  } rows[] = {
      {"a window 1e12 wide", &wide},
      {"a NaN corner", &notANumber},
      // With the stray entity below, the space's extents need 142 x 101 sheets on A4 either way round.
      {"a stray entity far out", nullptr},
  };
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(100, 50, 0)), m_drawing->modelSpaceId());
  // This one tiny line stretches the extents to 30001 both ways. Less 1 %, 29,700.99 is left:
  // 141.4 widths of 210 and 100.003 heights of 297, rounded up to 142 x 101 = 14,342 sheets, above
  // the bound of 10,000.
  Append(new AcDbLine(AcGePoint3d(30000, 30000, 0), AcGePoint3d(30001, 30001, 0)), m_drawing->modelSpaceId());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The log is compared by its length before and after, so each row has to add a text of its own
    // and cannot pass on an earlier row's entry.
    const std::size_t logged = m_monitor.texts().size();
    EXPECT_TRUE(Split(row.window, m_model, 1, 1.0, E_FAIL).empty());
    EXPECT_GT(m_monitor.texts().size(), logged) << "logged";
  }
  // Below the bound the same space is cut: the stray entity alone fits on one sheet.
  const kvsBoundBlock near = Box(30000, 30000, 30001, 30001);
  // With a window given, the far extents of the space no longer matter, so the same drawing that
  // was refused above is cut.
  ExpectCorners(Split(&near, m_model, 1, 1.0, S_OK), {{30000, 30000, 30001, 30001}});
}

// ---- GetMediaSizes ---------------------------------------------------------------------------------

TEST_F(SheetsTest, MediaSizesInTheDevicesOrder) {
  KvsArray<KvsStringW> names;
  KvsArray<KvGeVector2d> sizes;
  ASSERT_EQ(m_plotter->GetMediaSizes(names, sizes), S_OK);
  ASSERT_EQ(names.GetSize(), 5);
  ASSERT_EQ(sizes.GetSize(), 5);
  // Names and sizes belong together by index: entry 1 is A3 here and 297 x 420 in the table below.
  EXPECT_EQ(std::u16string(names[1].GetString()), kA3);
  const double expected[5][2] = {{210, 297}, {297, 420}, {420, 594}, {594, 841}, {841, 1189}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(sizes[i].x, expected[i][0]) << i;
    EXPECT_EQ(sizes[i].y, expected[i][1]) << i;
  }
  ASSERT_EQ(m_plotter->SetDevice(kBrokenDevice), S_OK);
  // Both arrays still hold the five entries of the first call, so the zero sizes below prove that
  // a failure clears them.
  EXPECT_EQ(m_plotter->GetMediaSizes(names, sizes), E_FAIL);
  EXPECT_EQ(names.GetSize(), 0);
  EXPECT_EQ(sizes.GetSize(), 0);
  EXPECT_TRUE(Logged("ERRRET marco"));
}

// ---- SetupSheetLayout ------------------------------------------------------------------------------

TEST_F(SheetsTest, TheSheetLayoutTakesTheMediumThatFitsTheFrame) {
  const WCHAR* kA2 = u"ISO_A2_(420.00_x_594.00_MM)";
  struct Case {
    const char* name;
    std::vector<const WCHAR*> media;
    std::vector<std::pair<double, double>> sizes;
    std::vector<double> frame;
    const WCHAR* chosen;
    int rotation;
    std::vector<double> window;
  };
  // The passed sizes serve to choose the medium, while the plot window is the chosen medium's real
  // paper. In the 1e100 case A3 is listed as 1e101 square, yet the window is 297 x 420. Among
  // equal sizes a later one replaces an earlier one, and when nothing fits, A2 is found in the
  // middle of the list, so the order does not decide there.
  const Case cases[] = {
      {"the smallest that fits", {kA4, kA3, kA2}, {{210, 297}, {297, 420}, {420, 594}}, {0, 0, 200, 280}, kA4, 0,
       {0, 0, 210, 297}},
      {"a wide frame turns the paper", {kA4, kA3, kA2}, {{210, 297}, {297, 420}, {420, 594}}, {0, 0, 400, 250}, kA2,
       1, {0, 0, 420, 594}},
      {"the last of equal ones", {kA3, kA4}, {{210, 297}, {210, 297}}, {0, 0, 100, 150}, kA4, 0, {0, 0, 210, 297}},
      {"none fits: the closest", {kA4, kA2, kA3}, {{210, 297}, {420, 594}, {297, 420}}, {0, 0, 1000, 1200}, kA2, 0,
       {0, 0, 420, 594}},
      {"none closer than 1e100: the first", {kA3, kA4}, {{1e101, 1e101}, {2e101, 2e101}}, {0, 0, 10, 20}, kA3, 0,
       {0, 0, 297, 420}},
      {"a square frame counts as wide", {kA4}, {{210, 297}}, {0, 0, 100, 100}, kA4, 1, {0, 0, 210, 297}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two arrays run in parallel: sizes[i] is the size of names[i], and SetupSheetLayout
    // refuses arrays of different lengths.
    KvsArray<KvsStringW> names;
    KvsArray<KvGeVector2d> sizes;
    for (std::size_t i = 0; i < c.media.size(); ++i) {
      names.Add(KvsStringW(c.media[i]));
      sizes.Add(KvGeVector2d(c.sizes[i].first, c.sizes[i].second));
    }
    const kvsBoundBlock frame = Box(c.frame[0], c.frame[1], c.frame[2], c.frame[3]);
    // All cases set up the same paper layout, so each call has to overwrite the medium, rotation
    // and window left by the case before.
    ASSERT_EQ(m_plotter->SetupSheetLayout(m_paper, u"DWG To PDF.pc3", names, sizes, frame), S_OK);
    AcDbLayout* layout = PaperLayout();
    ASSERT_NE(layout, nullptr);
    const ACHAR* medium = nullptr;
    layout->getCanonicalMediaName(medium);
    // Compared before the close below, because the string belongs to the layout.
    EXPECT_EQ(std::u16string(medium), c.chosen);
    // Rotation 1 is a quarter turn (k90degrees) and 0 is upright.
    EXPECT_EQ(layout->plotRotation(), c.rotation);
    EXPECT_EQ(layout->plotType(), AcDbPlotSettings::kWindow);
    // Started at -1 so that values the layout never filled in cannot pass for the expected zeros.
    double x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    layout->getPlotWindowArea(x0, y0, x1, y1);
    EXPECT_EQ((std::vector<double>{x0, y0, x1, y1}), c.window);
    double ox = -1, oy = -1;
    layout->getPlotOrigin(ox, oy);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
    EXPECT_TRUE(layout->plotCentered());
    EXPECT_TRUE(layout->useStandardScale());
    EXPECT_EQ(layout->stdScaleType(), AcDbPlotSettings::k1_1);
    // A layout left open for read would keep the next case from opening it for writing.
    layout->close();
  }
}

TEST_F(SheetsTest, SheetLayoutArguments) {
  KvsArray<KvsStringW> names;
  // shortSizes stays empty against one name, which makes the lengths differ.
  KvsArray<KvGeVector2d> sizes, shortSizes;
  names.Add(KvsStringW(kA4));
  sizes.Add(KvGeVector2d(210, 297));
  const kvsBoundBlock frame = Box(0, 0, 10, 10);
  // Each refused call changes one argument of an otherwise good set, so the answer can be put down
  // to that argument.
  EXPECT_EQ(m_plotter->SetupSheetLayout(nullptr, u"DWG To PDF.pc3", names, sizes, frame), E_INVALIDARG);
  EXPECT_EQ(m_plotter->SetupSheetLayout(m_paper, nullptr, names, sizes, frame), E_INVALIDARG);
  EXPECT_EQ(m_plotter->SetupSheetLayout(m_paper, u"DWG To PDF.pc3", names, shortSizes, frame), E_INVALIDARG);
  EXPECT_EQ(m_plotter->SetupSheetLayout(m_paper, u"DWG To PDF.pc3", names, sizes, kvsBoundBlock()), E_INVALIDARG);
  kvs::testing::host::setPlotValidatorMissing(true);
  // All arguments are good here, so E_FAIL comes from the missing validator and differs from the
  // E_INVALIDARG above.
  EXPECT_EQ(m_plotter->SetupSheetLayout(m_paper, u"DWG To PDF.pc3", names, sizes, frame), E_FAIL);
  kvs::testing::host::setPlotValidatorMissing(false);
}

// ---- CreateSheet -----------------------------------------------------------------------------------

TEST_F(SheetsTest, AModelFrameGetsANewSheetWithOneViewportContour) {
  // A4 printable 199 x 281 (margins 5, 7, 6, 9); the frame is 1000 x 1400 drawing units.
  struct Case {
    const char* name;
    std::vector<double> frame;
    double scale;
    std::vector<std::vector<double>> contour;
    double centreX, centreY, factor;
  };
  // Filling the printable height, 281 / 1400 would make the frame 200.7 wide, over the 199 there
  // is. At 278.3 / 1400 it is 198.8 wide and fits.
  const double fitFactor = 278.3 / 1400;  // found at the fourth trial step
  // Half of the room left over on each axis, about 0.1 in x and 1.35 in y, which centres the
  // fitted frame on the printable area. At a fixed scale the rectangle starts at 0, 0 instead.
  const double shiftX = (199 - 1000 * fitFactor) / 2, shiftY = (281 - 1400 * fitFactor) / 2;
  const Case cases[] = {
      {"fit: the factor found within the trial steps",
       {0, 0, 1000, 1400},
       0.0,
       {{shiftX, shiftY}, {shiftX + 1000 * fitFactor, shiftY}, {shiftX + 1000 * fitFactor, shiftY + 1400 * fitFactor},
        {shiftX, shiftY + 1400 * fitFactor}},
       500,
       700,
       fitFactor},
      {"fit: none fits, the best smaller factor (turned paper)",
       {0, 0, 1000, 100},
       0.0,
       {{0, 35.95}, {281, 35.95}, {281, 64.05}, {0, 64.05}},
       500,
       50,
       0.281},
      {"1:10: the printable rectangle", {0, 0, 1000, 1400}, 10.0, {{0, 0}, {100, 0}, {100, 140}, {0, 140}}, 500, 700,
       0.1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new name, as CreateSheet refuses one already taken. The single digit is
    // enough for up to nine cases.
    const std::u16string name = u"Plan" + std::u16string(1, char16_t(u'0' + ++n));
    // The gate and the view keep their records across cases, so they are emptied for the counts
    // below to be those of this case.
    m_gate.calls.clear();
    gView->updates = 0;
    const kvsBoundBlock frame = Box(c.frame[0], c.frame[1], c.frame[2], c.frame[3]);
    ASSERT_EQ(m_plotter->CreateSheet(m_model, frame, c.scale, KvsStringW(name.c_str())), S_OK);
    IKvDocumentPtr sheet = LayoutDocument(name.c_str());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(m_gate.calls.size(), 1u);
    const auto& call = m_gate.calls[0];
    ASSERT_EQ(call.vertices.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(call.vertices[i][0], c.contour[i][0], 1e-9) << i;
      EXPECT_NEAR(call.vertices[i][1], c.contour[i][1], 1e-9) << i;
    }
    EXPECT_TRUE(call.closed);
    // The centre is in model units, the middle of the frame, while the contour's vertices are in
    // sheet units. The factor leads from one to the other: 1000 x 0.1 = 100.
    EXPECT_NEAR(call.centre.x, c.centreX, 1e-9);
    EXPECT_NEAR(call.centre.y, c.centreY, 1e-9);
    EXPECT_NEAR(call.factor, c.factor, 1e-9);
    // The contour has to go into the new sheet, not into the model space that the frame came from.
    EXPECT_EQ(call.sheet, sheet->getWorkID());
    ASSERT_EQ(gView->shown.size(), 4u);
    // Values 0 and 3 are the left and top edges, compared with the contour's first and third
    // vertices: the view is made to show the new viewport.
    EXPECT_NEAR(gView->shown[0], c.contour[0][0], 1e-9);
    EXPECT_NEAR(gView->shown[3], c.contour[2][1], 1e-9);
    EXPECT_EQ(gView->shownFactor, 0.75);
    EXPECT_EQ(gView->updates, 1);
  }
}

// With the native gate's own contour operation, the new sheet holds one viewport through the frame: the
// printable rectangle at 1:10, showing the frame's centre, clipped by the outline's polyline in the
// sheet and locked.
TEST_F(SheetsTest, AModelFrameGetsItsViewportThroughTheGatesOwnContourOperation) {
  using kvs::testing::TestPolyline;
  CKvNativeGate gate;
  // The gate is a local of this test, so the global pointer has to leave it before the test ends.
  gpKvNativeGate = &gate;
  kvs::testing::registerViewportSamples();
  std::vector<TestPolyline*> outlines;  // one reference each, released at the end
  // The object manager's add: the outline's host polyline in the sheet, whose work id the outline takes.
  kvs::testing::kvtyp::objManager().setAddObjectHandler([&](IKvObject* object) -> HRESULT {
    auto* outline = dynamic_cast<TestPolyline*>(object);
    // Objects other than outlines are accepted and left alone, so that adding them does not fail
    // CreateSheet.
    if (!outline) return S_OK;
    IKvDocumentPtr sheet = LayoutDocument(u"Plan");
    if (!sheet) return E_FAIL;
    auto* host = new AcDbPolyline;
    EXPECT_EQ(kvs::gate::FillPolyline(host, outline->contour), S_OK);
    // The host polyline has to be in the drawing before it has an object id to map. This mapping
    // also lets the check of the clip entity below get from the outline back to the host polyline.
    outline->m_ID = gIdsManager.getKvsIdByAcadId(Append(host, AsDocument(sheet)->tableRecordId()), true);
    kvs::testing::kvtyp::objManager().RegisterObject(outline);
    outline->AddRef();
    outlines.push_back(outline);
    return S_OK;
  });
  const HRESULT made = m_plotter->CreateSheet(m_model, Box(0, 0, 1000, 1400), 10.0, KvsStringW(u"Plan"));
  // The handler holds references to this test's locals. It and the gate are taken out before the
  // first ASSERT, which could leave the test early and let both dangle.
  kvs::testing::kvtyp::objManager().setAddObjectHandler({});
  gpKvNativeGate = &m_gate;
  ASSERT_EQ(made, S_OK);
  ASSERT_EQ(outlines.size(), 1u);

  IKvDocumentPtr sheet = LayoutDocument(u"Plan");
  ASSERT_TRUE(sheet);
  AcDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(acdbOpenObject(space, AsDocument(sheet)->tableRecordId(), AcDb::kForRead), Acad::eOk);
  // The ids are copied and the space closed before the entities are opened one by one.
  const auto ids = space->kvsEntityIds();
  space->close();
  int clipped = 0;
  for (const AcDbObjectId& id : ids) {
    AcDbViewport* viewport = nullptr;
    // The sheet also holds the outline's polyline, which does not open as a viewport and is passed
    // over.
    if (acdbOpenObject(viewport, id, AcDb::kForRead) != Acad::eOk) continue;
    // A viewport without a clipping outline is not the one made for the frame and is not counted.
    if (viewport->isNonRectClipOn()) {
      ++clipped;
      EXPECT_NEAR(viewport->width(), 100, 1e-9);
      EXPECT_NEAR(viewport->height(), 140, 1e-9);
      // The centre on the sheet is half of 100 x 140, while the view centre is the middle of the
      // frame in model units.
      EXPECT_NEAR(viewport->centerPoint().x, 50, 1e-9);
      EXPECT_NEAR(viewport->centerPoint().y, 70, 1e-9);
      EXPECT_NEAR(viewport->viewCenter().x, 500, 1e-9);
      EXPECT_NEAR(viewport->viewCenter().y, 700, 1e-9);
      EXPECT_NEAR(viewport->customScale(), 0.1, 1e-12);
      EXPECT_TRUE(viewport->isLocked());
      EXPECT_TRUE(viewport->isOn());
      EXPECT_EQ(viewport->nonRectClipEntityId(), gIdsManager.getIdByKvsId(outlines[0]->getWorkID()));
    }
    viewport->close();
  }
  EXPECT_EQ(clipped, 1);
  for (TestPolyline* outline : outlines) outline->Release();
}

TEST_F(SheetsTest, ObjectsTheListingFindsOnTheNewSheetAreErasedFirst) {
  auto* stale = new kvs::testing::TestFormat;
  stale->m_ID = kvs::testing::gate::NewWorkId();
  ASSERT_EQ(gpKvObjManager->RegisterObject(static_cast<IKvEntity*>(stale)), S_OK);
  // Placed from 0, 0 to 1, 1 so that the listing on the new sheet comes upon it.
  kvs::testing::kvtyp::objManager().placeObject(stale->m_ID, kvs::testing::CLSID_TestFormat, KvGePoint3d(0, 0, 0),
                                                KvGePoint3d(1, 1, 0));
  // Emptied after the preparation, so that the journals hold what CreateSheet itself causes.
  kvs::testing::journal("kvxctl.samples").clear();
  kvs::testing::journal("kvtyp.objmgr").clear();
  ASSERT_EQ(m_plotter->CreateSheet(m_model, Box(0, 0, 100, 140), 0.0, KvsStringW(u"Plan")), S_OK);
  EXPECT_EQ(kvs::testing::journal("kvxctl.samples").lines(), (std::vector<std::string>{"TestFormat.erase"}));
  std::vector<std::string> queries;
  for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
    if (line.rfind("ListObjects", 0) == 0) queries.push_back(line);
  // Exactly one listing is expected for the whole call.
  EXPECT_EQ(queries, (std::vector<std::string>{"ListObjects 12 0 0 1"}));

  // The name is taken now: a warning, and nothing more is made.
  m_gate.calls.clear();
  EXPECT_EQ(m_plotter->CreateSheet(m_model, Box(0, 0, 100, 140), 0.0, KvsStringW(u"Plan")), E_INVALIDARG);
  EXPECT_TRUE(Logged("Sheet [Plan] exists"));
  EXPECT_TRUE(m_gate.calls.empty());
}

TEST_F(SheetsTest, APaperFrameBecomesItsLayoutsPlotWindow) {
  // The order matters: the pass at scale 0 makes the layout current, which is why the second pass
  // gets S_FALSE.
  for (const double scale : {0.0, 2.0}) {
    SCOPED_TRACE(scale);
    // The layout's activation is the last step: S_FALSE once it is current already.
    const HRESULT hr = m_plotter->CreateSheet(m_paper, Box(10, 20, 110, 170), scale, KvsStringW(u"ignored"));
    ASSERT_EQ(hr, scale == 0.0 ? S_OK : S_FALSE);
    AcDbLayout* layout = PaperLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->plotType(), AcDbPlotSettings::kWindow);
    double x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    layout->getPlotWindowArea(x0, y0, x1, y1);
    // The frame itself is the window here, unlike a sheet made for a model frame, whose window is
    // the medium's paper.
    EXPECT_EQ((std::vector<double>{x0, y0, x1, y1}), (std::vector<double>{10, 20, 110, 170}));
    // Scale 0 means fit to the paper and centre; a given scale goes with 1:1 and no centring.
    EXPECT_EQ(layout->stdScaleType(), scale == 0.0 ? AcDbPlotSettings::kScaleToFit : AcDbPlotSettings::k1_1);
    EXPECT_EQ(layout->plotCentered(), scale == 0.0);
    double ox = -1, oy = -1;
    layout->getPlotOrigin(ox, oy);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
    EXPECT_TRUE(layout->printLineweights());
    layout->close();
  }
  EXPECT_TRUE(m_gate.calls.empty()) << "no contour on a paper layout";
}

TEST_F(SheetsTest, CreateSheetFailures) {
  // A good frame, so the refusals that use it come from the other arguments.
  const kvsBoundBlock frame = Box(0, 0, 100, 140);
  EXPECT_EQ(m_plotter->CreateSheet(nullptr, frame, 0.0, KvsStringW(u"A")), E_FAIL);
  EXPECT_EQ(m_plotter->CreateSheet(m_model, kvsBoundBlock(), 0.0, KvsStringW(u"A")), E_FAIL);
  EXPECT_EQ(m_plotter->CreateSheet(m_top, frame, 0.0, KvsStringW(u"A")), E_FAIL) << "a top document has no parent";
  // A frame that is a point or a line (no side above the tolerance) in fit mode or at a scale: no sheet.
  for (const kvsBoundBlock& flat : {Box(5, 5, 5, 5), Box(0, 5, 100, 5), Box(5, 0, 5, 140),
                                    Box(0, 0, 100, 0.0001), Box(0, 0, 0.00005, 140)}) {
    for (const double scale : {0.0, 2.0}) {
      // The same name is used throughout: a sheet made by mistake would be found by the check
      // below.
      EXPECT_EQ(m_plotter->CreateSheet(m_model, flat, scale, KvsStringW(u"Flat")), E_FAIL);
      EXPECT_FALSE(LayoutDocument(u"Flat")) << "no sheet made";
    }
  }
  EXPECT_TRUE(m_gate.calls.empty()) << "no contour";

  // The contour refused.
  m_gate.result = static_cast<HRESULT>(0x80041234u);
  // The gate's failure code comes back unchanged, and the view is not updated once the contour has
  // failed.
  EXPECT_EQ(m_plotter->CreateSheet(m_model, frame, 0.0, KvsStringW(u"B")), static_cast<HRESULT>(0x80041234u));
  EXPECT_TRUE(Logged("ERRBREAK marco"));
  EXPECT_EQ(gView->updates, 0);
  // Set back so that the failure below cannot come from the gate.
  m_gate.result = S_OK;

  // The drawing cannot be activated (another one is active and the host throws).
  ASSERT_NE(kvs::testing::host::openDocument(), nullptr);
  // The newly opened document is the active one while the working database is the test's drawing,
  // so CreateSheet has to switch documents and meets the fault there.
  acdbHostApplicationServices()->setWorkingDatabase(m_drawing);
  m_gate.calls.clear();
  kvs::testing::faults().failAlways("host.activateDocument");
  EXPECT_EQ(m_plotter->CreateSheet(m_model, frame, 0.0, KvsStringW(u"C")), E_UNEXPECTED);
  kvs::testing::faults().clear();
  EXPECT_TRUE(m_gate.calls.empty());
  EXPECT_FALSE(LayoutDocument(u"C")) << "no sheet made";
}

// ---- From frame to page ----------------------------------------------------------------------------

TEST_F(SheetsTest, AModelFrameMadeIntoASheetPlotsAsOnePageOfTheChosenMedium) {
  ASSERT_EQ(m_plotter->SetMedia(kA3), S_OK);
  ASSERT_EQ(m_plotter->CreateSheet(m_model, Box(0, 0, 1000, 700), 0.0, KvsStringW(u"Plan")), S_OK);
  IKvDocumentPtr sheet = LayoutDocument(u"Plan");
  ASSERT_TRUE(sheet);
  // Something on the sheet to plot (the recording gate made no viewport).
  Append(new AcDbLine(AcGePoint3d(10, 10, 0), AcGePoint3d(200, 150, 0)), AsDocument(sheet)->tableRecordId());
  const fs::path file = kvs::testing::scratch() / "sheet.pdf";
  m_plotter->SetOutputFile(KvsStringW(file.u16string().c_str()));
  ASSERT_EQ(m_plotter->PlotSheet(sheet, nullptr, 0.0, false), S_OK);
  ASSERT_EQ(m_plotter->EndPlot(), S_OK);
  // The file written has a time in front of the name passed to SetOutputFile, so it is looked for
  // under that longer name.
  const fs::path written = kvs::testing::scratch() / "12-00-00 - sheet.pdf";
  const auto run = kvs::testing::runProgram("/usr/bin/pdfinfo", {written.string()});
  ASSERT_TRUE(run.started) << "pdfinfo is missing (Debian package poppler-utils)";
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::istringstream lines(run.output);
  std::string line;
  int pages = 0;
  double width = 0, height = 0;
  while (std::getline(lines, line)) {
    // The label is 6 characters long, and std::stoi skips the blanks after it.
    if (line.rfind("Pages:", 0) == 0) pages = std::stoi(line.substr(6));
    // A blank in the format matches any run of blanks, and a line that does not match leaves both
    // values alone. Without a size line they stay 0 and the checks below fail.
    std::sscanf(line.c_str(), "Page size: %lf x %lf", &width, &height);
  }
  EXPECT_EQ(pages, 1);
  // In points of 1/72 inch: 297 / 25.4 x 72 = 841.9 and 420 / 25.4 x 72 = 1190.6.
  EXPECT_NEAR(width, 841.9, 0.5);  // A3, 297 x 420 mm
  EXPECT_NEAR(height, 1190.6, 0.5);
}

// ---- The chosen device, medium and style sheet -------------------------------------------------------

// Each use of the chosen settings fails when the host refuses one it writes, and writes only its own:
// the paper queries the device and medium, a paper layout's plot the style sheet too, and a new layout
// (a model window's temporary one, a model frame's sheet) also the medium by its canonical name.
TEST_F(SheetsTest, ARefusedDeviceMediumOrStyleSheetFailsOnlyWhereItIsWritten) {
  ASSERT_EQ(m_plotter->SetStyleSheet(u"Black Ink.ctb"), S_OK);
  const kvsBoundBlock frame = Box(0, 0, 1000, 1400);
  // Gives each run of the last use a new sheet name. With a repeated name CreateSheet would answer
  // E_INVALIDARG, which would look like the refused setting.
  int sheet = 0;
  struct Use {
    const char* name;
    std::function<HRESULT()> run;
  };
  const Use uses[] = {
      {"paper size",
       [&] {
         double width = 0, height = 0;
         return m_plotter->GetPaperSize(width, height);
       }},
      {"split",
       [&] {
         KvsArray<kvsBoundBlock> sheets;
         return m_plotter->SplitIntoSheets(sheets, &frame, m_model, 0, 1.0);
       }},
      {"paper layout plot", [&] { return m_plotter->PlotSheet(m_paper, nullptr, 1.0, false); }},
      {"model window plot", [&] { return m_plotter->PlotSheet(m_model, &frame, 1.0, false); }},
      {"model frame sheet",
       [&] {
         KvsStringW name;
         name.Format(u"Sheet %d", ++sheet);
         return m_plotter->CreateSheet(m_model, frame, 0.0, name);
       }},
  };
  struct Row {
    const char* setter;
    // True where the use has to fail because it writes the refused setting.
    bool fails[5];  // by use, in the order above
  };
  const Row rows[] = {
      {"setPlotCfgName", {true, true, true, true, true}},
      {"setCanonicalMediaName", {false, false, false, true, true}},
      {"setCurrentStyleSheet", {false, false, true, true, true}},
  };
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < std::size(uses); ++i) {
      SCOPED_TRACE(std::string(row.setter) + " refused, " + uses[i].name);
      // The fault is tied to one setter, so the host still accepts the other settings. It is
      // cleared before EndPlot, which has to succeed after a failed use as well.
      kvs::testing::faults().failAlways("host.validator", Acad::eInvalidInput, row.setter);
      const HRESULT hr = uses[i].run();
      kvs::testing::faults().clear();
      // Tested with FAILED, so S_FALSE counts as success. EndPlot then keeps a plot begun by one
      // use from reaching into the next.
      EXPECT_EQ(FAILED(hr), row.fails[i]) << std::hex << hr;
      EXPECT_EQ(m_plotter->EndPlot(), S_OK);
    }
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
