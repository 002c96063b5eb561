// Tests of the native view's transforms, camera, sizes, window, colour and graphics item, and of the
// document that makes it.
#include "NativeViewFixture.h"

#include "Documents/CKvDocument.h"
#include "GraphicsManager/KvDbGraphicsContainer3.h"
#include "GateUtils/WorldSizes.h"
#include <Host/AcEd.h>

#include <KvTyp/Testing/KvTypPainterTesting.h>
#include <KvsHostBridge.h>

#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;
using kvs::testing::gate::NativeViewTest;

// Device coordinates are 32-bit, so these two limits are what out-of-range values are expected to
// saturate to in the tests below.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Device (x, y) to world (ox + size x, oy - size y, 0): device y runs downwards.
AcGeMatrix3d PixelToWorld(double size, double ox = 0.0, double oy = 0.0) {
  // A default-constructed matrix is the identity, so z and the bottom row pass through unchanged
  // and only the four terms below need setting. With size 0.5 and origin (10, 20), pixel (100,
  // 100) lands at world (60, -30).
  AcGeMatrix3d matrix;
  matrix(0, 0) = size;
  matrix(1, 1) = -size;
  matrix(0, 3) = ox;
  matrix(1, 3) = oy;
  return matrix;
}

// Compares entry by entry with an absolute tolerance. The checks are non-fatal, so one run reports
// each differing entry as row,column.
void ExpectNear(const KvGeMatrix3d& actual, const KvGeMatrix3d& expected, double tolerance = 1e-9) {
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << r << "," << c;
}

// Rounding behaves like floor(value + 0.5): 10.5 gives 11 and -0.5 gives 0, while -0.51 falls to
// -1. 2147483646.6 reaches kMax by ordinary rounding, whereas 1e12 and the infinities are clamped.
// NaN has no nearest integer and must give 0.
TEST(NativeViewRounding, HalvesRoundUpAndTheRangeSaturates) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    double value;
    std::int32_t device;
  } rows[] = {{10.5, 11},         {-0.5, 0},          {-0.51, -1},        {2.4999, 2},     {1e12, kMax},
              {-1e12, kMin},      {2147483646.6, kMax}, {-2147483648.4, kMin}, {inf, kMax}, {-inf, kMin},
              {nan, 0}};
  for (const Row& row : rows) EXPECT_EQ(KvRoundToDevice(row.value), row.device) << row.value;
}

// At one unit a pixel the device y is just the negated world y, and rounding follows the flip:
// world y 0.5 becomes -0.5 and then 0, while -10.5 becomes 10.5 and then 11. World z plays no part
// in the result, as the row with z = 7 shows.
TEST_F(NativeViewTest, WithoutAGraphicsViewTheHostsMappingGivesTheTransforms) {
  kvs::testing::host::setPixelToWorld(PixelToWorld(1.0));
  struct Row {
    KvGePoint3d world;
    std::int32_t x, y;
  } rows[] = {{{10.5, 0.5, 0.0}, 11, 0}, {{-0.5, -10.5, 0.0}, 0, 11}, {{3e9, -3e9, 0.0}, kMax, kMax},
              {{-3e9, 3e9, 7.0}, kMin, kMin}};
  for (const Row& row : rows) {
    // No row expects -7, so a coordinate that tfmW2DC leaves unwritten fails the comparison.
    POINT device{-7, -7};
    EXPECT_EQ(m_view->tfmW2DC(row.world, device), S_OK);
    EXPECT_EQ(device.x, row.x) << row.world.x;
    EXPECT_EQ(device.y, row.y) << row.world.y;
  }

  // Half a world unit a pixel, device origin at world (10, 20): a round trip lands within a pixel.
  kvs::testing::host::setPixelToWorld(PixelToWorld(0.5, 10.0, 20.0));
  KvGeMatrix3d toDevice, toWorld;
  ASSERT_EQ(m_view->getWorldToDC(toDevice), S_OK);
  ASSERT_EQ(m_view->getDCToWorld(toWorld), S_OK);
  ExpectNear(toDevice * toWorld, KvGeMatrix3d());
  // Undoes the mapping by hand: x is (60 - 10) / 0.5 = 100 and y is (20 - (-30)) / 0.5 = 100.
  EXPECT_EQ(KvGePoint3d(60.0, -30.0, 0.0).transformBy(toDevice), KvGePoint3d(100.0, 100.0, 0.0));
  for (const KvGePoint3d& world : {KvGePoint3d(10.3, 19.9, 0.0), KvGePoint3d(-41.13, 77.77, 0.0)}) {
    POINT device{};
    KvGePoint3d back;
    ASSERT_EQ(m_view->tfmW2DC(world, device), S_OK);
    ASSERT_EQ(m_view->tfmDC2W(device, back), S_OK);
    // Rounding moves a point by at most half a pixel, which is 0.25 world units here. For x = 10.3
    // the device value 0.6 rounds to 1 and comes back as 10.5, off by 0.2.
    EXPECT_LE(std::fabs(back.x - world.x), 0.25);
    EXPECT_LE(std::fabs(back.y - world.y), 0.25);
    EXPECT_EQ(back.z, 0.0);
  }
  // Working without a graphics view is a normal case for the transforms, so it must leave no
  // warning behind.
  EXPECT_TRUE(MonitorLines().empty());
}

TEST_F(NativeViewTest, AViewsMatricesAreComposedWithItsDepthTermForcedToOne) {
  AcGsView& view = ModelView(AcGiVisualStyle::kGouraud);
  AcGeMatrix3d viewing = AcGeMatrix3d::translation(AcGeVector3d(1.0, 2.0, 3.0));
  AcGeMatrix3d projection;
  projection(0, 0) = 2.0;
  projection(1, 1) = 3.0;
  projection(2, 2) = 5.0;
  // An off-diagonal term that feeds depth into x. It has to survive, which shows that only the (2,
  // 2) entry is overridden and that the projection is not otherwise simplified.
  projection(0, 2) = 0.5;
  AcGeMatrix3d screen = AcGeMatrix3d::scaling(10.0);
  screen(0, 3) = 400.0;
  screen(1, 3) = 300.0;
  view.kvsSetMatrices(viewing, projection, screen);

  KvGeMatrix3d expectedProjection = ac2kv(projection);
  expectedProjection(2, 2) = 1.0;
  KvGeMatrix3d toDevice, toWorld;
  ASSERT_EQ(m_view->getWorldToDC(toDevice), S_OK);
  // The rightmost matrix applies first: viewing, then projection, then screen. The world origin
  // goes to (1, 2, 3), then to (3.5, 6, 3) with the depth term at 1 instead of 5, and finally to
  // (435, 360, 30).
  ExpectNear(toDevice, ac2kv(screen) * expectedProjection * ac2kv(viewing));
  ASSERT_EQ(m_view->getDCToWorld(toWorld), S_OK);
  ExpectNear(toWorld * toDevice, KvGeMatrix3d());
}

TEST_F(NativeViewTest, In2DWireframeTheDeviceAxesComeFromTheHostsMapping) {
  AcGsView& view = ModelView(AcGiVisualStyle::k2DWireframe);
  // The scalings by 7 are decoys: if any of the view's own matrices entered the result, the points
  // below would miss the host's mapping.
  view.kvsSetMatrices(AcGeMatrix3d::scaling(7.0), AcGeMatrix3d::scaling(7.0), AcGeMatrix3d::scaling(7.0));
  const AcGeMatrix3d pixelToWorld = PixelToWorld(0.25, -3.0, 8.0);
  kvs::testing::host::setPixelToWorld(pixelToWorld);
  // The device plane maps as the host maps it; depth runs along x × y.
  KvGeMatrix3d toDevice, toWorld;
  ASSERT_EQ(m_view->getWorldToDC(toDevice), S_OK);
  ASSERT_EQ(m_view->getDCToWorld(toWorld), S_OK);
  for (const KvGePoint3d& device : {KvGePoint3d(3.0, 4.0, 0.0), KvGePoint3d(-250.0, 1e4, 0.0)}) {
    const KvGePoint3d world = KvGePoint3d(device).transformBy(ac2kv(pixelToWorld));
    EXPECT_TRUE(KvGePoint3d(world).transformBy(toDevice).isEqualTo(device)) << device.x;
    EXPECT_TRUE(KvGePoint3d(device).transformBy(toWorld).isEqualTo(world)) << device.x;
  }
  // One step in depth is the cross product of the device axes in world space: (0.25, 0, 0) × (0,
  // -0.25, 0) = (0, 0, -0.0625), added to the origin (-3, 8, 0). The sign is negative because
  // device y runs downwards.
  EXPECT_TRUE(KvGePoint3d(0.0, 0.0, 1.0).transformBy(toWorld).isEqualTo(KvGePoint3d(-3.0, 8.0, -0.0625)));
}

TEST_F(NativeViewTest, AMappingThatCollapsesTheDeviceGivesNoMatrix) {
  AcGeMatrix3d flat;
  // With a zero y scale every device row maps to world y = 0, so the matrix is singular and has no
  // inverse. Both directions must then fail, including device to world, which could be read
  // without inverting.
  flat(1, 1) = 0.0;
  kvs::testing::host::setPixelToWorld(flat);
  KvGeMatrix3d matrix;
  EXPECT_EQ(m_view->getWorldToDC(matrix), E_FAIL);
  EXPECT_EQ(m_view->getDCToWorld(matrix), E_FAIL);
  POINT device{};
  EXPECT_EQ(m_view->tfmW2DC(KvGePoint3d(1.0, 1.0, 0.0), device), E_FAIL);
  EXPECT_TRUE(Logged("ERROR(80004005) 'ERRRET2 marco, expr:getWorldToDC(tfm_DC2Wld_mm) '"));
}

TEST_F(NativeViewTest, TheCameraOfTheCurrentGraphicsView) {
  KvGePoint3d position, target;
  KvGeVector3d up;
  // Starts at the opposite of the expected value, as unitWidth below starts at 0, so the checks
  // prove that getCamera writes these defaults even when it fails.
  bool perspective = true;
  double unitWidth = 0.0;
  // Without a view.
  EXPECT_EQ(m_view->getCamera(position, target, up, perspective, unitWidth), E_FAIL);
  EXPECT_FALSE(perspective);
  EXPECT_EQ(unitWidth, 1.0);
  EXPECT_EQ(m_view->setCamera(position, target, up, false, 1.0), E_FAIL);
  EXPECT_THAT(MonitorLines(), ElementsAre("WARNING(80004005) 'RETWARNIF marco, expr: !pGsV '",
                                          "WARNING(80004005) 'RETWARNIF marco, expr: !pGsV '"));

  AcGsView& view = ModelView();
  // The rectangle is 800 pixels wide and 600 high, with the larger y given first. The unit widths
  // and field sizes expected below derive from these extents.
  view.kvsSetViewport(AcGsDCRect(AcGsDCPoint(100, 600), AcGsDCPoint(900, 0)));
  view.setView(AcGePoint3d(1.0, 2.0, 10.0), AcGePoint3d(1.0, 2.0, 0.0), AcGeVector3d(0.0, 1.0, 0.0), 16.0, 12.0);
  struct Row {
    bool perspective;
    // A parallel view reports world units per pixel, here 16 / 800 = 0.02. A perspective view has
    // no single such scale and reports 0.
    double unitWidth;
  } rows[] = {{false, 16.0 / 800.0}, {true, 0.0}};
  for (const Row& row : rows) {
    view.kvsSetPerspective(row.perspective);
    ASSERT_EQ(m_view->getCamera(position, target, up, perspective, unitWidth), S_OK);
    EXPECT_EQ(position, KvGePoint3d(1.0, 2.0, 10.0));
    EXPECT_EQ(target, KvGePoint3d(1.0, 2.0, 0.0));
    EXPECT_EQ(up, KvGeVector3d(0.0, 1.0, 0.0));
    EXPECT_EQ(perspective, row.perspective);
    EXPECT_EQ(unitWidth, row.unitWidth);
  }

  // A perspective camera is refused before any view is touched; a parallel one sizes the field from the
  // device rectangle.
  const int setViews = view.kvsSetViewCount();
  EXPECT_EQ(m_view->setCamera(KvGePoint3d(0.0, 0.0, 5.0), KvGePoint3d(), KvGeVector3d(0.0, 1.0, 0.0), true, 0.5),
            E_NOTIMPL);
  EXPECT_EQ(view.kvsSetViewCount(), setViews);
  ASSERT_EQ(m_view->setCamera(KvGePoint3d(3.0, 4.0, 5.0), KvGePoint3d(3.0, 4.0, 0.0), KvGeVector3d(1.0, 0.0, 0.0),
                              false, 0.05),
            S_OK);
  EXPECT_EQ(view.kvsSetViewCount(), setViews + 1);
  EXPECT_EQ(view.position(), AcGePoint3d(3.0, 4.0, 5.0));
  EXPECT_EQ(view.target(), AcGePoint3d(3.0, 4.0, 0.0));
  EXPECT_EQ(view.upVector(), AcGeVector3d(1.0, 0.0, 0.0));
  // The field is the unit width times the device extents: 0.05 × 800 = 40 and 0.05 × 600 = 30.
  EXPECT_DOUBLE_EQ(view.fieldWidth(), 40.0);
  EXPECT_DOUBLE_EQ(view.fieldHeight(), 30.0);
  // The last row above left the view in perspective, so this shows that setCamera switches it to
  // parallel.
  EXPECT_FALSE(view.isPerspective());
}

TEST_F(NativeViewTest, ApertureSizeIsAperturePixelsOfTheDocumentViewsPixelSize) {
  kvs::testing::host::setPixelToWorld(PixelToWorld(0.5));
  struct Row {
    std::int32_t aperture;
    double size;
  } rows[] = {{50, 25.0}, {10, 5.0}, {1, 0.5}};
  for (const Row& row : rows) {
    resbuf value{};
    value.restype = RTSHORT;
    value.resval.rint = static_cast<Adesk::Int16>(row.aperture);
    ASSERT_EQ(acedSetVar(u"APERTURE", &value), RTNORM);
    EXPECT_DOUBLE_EQ(m_view->getApertureSize(KvGePoint3d(4.0, 5.0, 0.0)), row.size) << row.aperture;
  }
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  // With no working database the size falls back to 1.0 instead of reporting an error.
  EXPECT_EQ(m_view->getApertureSize(KvGePoint3d()), 1.0);
}

TEST_F(NativeViewTest, TheDocumentMakesANativeView) {
  IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(m_db, true);
  ASSERT_TRUE(!!document);
  IKvsNativeViewPtr view;
  ASSERT_EQ(document->CreateView(view), S_OK);
  EXPECT_NE(dynamic_cast<CKvsNativeView*>(view.p), nullptr);
  // Empties the pointer first, so that finding it null after the failed call shows that CreateView
  // handed nothing out.
  view.Release();
  kvs::testing::failNthAllocation(1);
  EXPECT_EQ(document->CreateView(view), E_OUTOFMEMORY);
  kvs::testing::faults().clear();
  EXPECT_FALSE(view.p);
}

TEST_F(NativeViewTest, WindowAndContrastingColour) {
  EXPECT_EQ(m_view->getViewHWND(), nullptr);
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(m_view->getViewHWND(), kvs::testing::host::documentWindow(document));
  kvs::testing::host::closeDocument(document);
  acdbHostApplicationServices()->setWorkingDatabase(m_db);

  // The expected colours are the byte-wise complements of these two: 0x102030 gives 0xEFDFCF and
  // 0xF0E0D0 gives 0x0F1F2F. The second applies only in paper space itself, TILEMODE 0 with CVPORT
  // 1; a model viewport opened inside a layout, CVPORT 2, still uses the first.
  kvs::testing::host::setDisplayColors(0x102030, 0xF0E0D0);
  struct Row {
    int tilemode, cvport;
    COLORREF colour;
  } rows[] = {{1, 1, 0xEFDFCF}, {0, 2, 0xEFDFCF}, {0, 1, 0x0F1F2F}};
  for (const Row& row : rows) {
    SetVariable(u"TILEMODE", row.tilemode);
    SetVariable(u"CVPORT", row.cvport);
    EXPECT_EQ(m_view->getBlackWhiteColor(), row.colour) << row.tilemode << " " << row.cvport;
  }
  kvs::testing::faults().failAlways("host.displayColors");
  // When the display colours can't be read the result is 0, which is black as a COLORREF.
  EXPECT_EQ(m_view->getBlackWhiteColor(), 0u);
  kvs::testing::faults().clear();

  EXPECT_EQ(m_view->setViewRenderMode(3), E_NOTIMPL);
  EXPECT_TRUE(Logged("ERROR(80004001) 'RETERR marco'"));
}

kvsGeomEntArray Points(int count) {
  kvsGeomEntArray list;
  for (int i = 0; i < count; ++i) list.Add(KvsEntityGeometry(KvGePoint3d(i, 0.0, 0.0)));
  return list;
}

// The view's item lives in the current document's graphics container: made, replaced and emptied by
// update, removed with the view; the container goes with its last item.
TEST_F(NativeViewTest, UpdateMakesReplacesAndRemovesTheGraphicsItem) {
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  const HWND window = kvs::testing::host::documentWindow(document);
  // The view's item in the container; null when there is none.
  const auto item = [this]() -> const KvGraphicsItem* {
    KvDbGraphicsContainer3* container = gpKvGraphicsContainerManager->GetContainer(false);
    if (!container) return nullptr;
    // A negative index means the container exists but holds no item with this id. The lookup runs
    // anew on each call because update may replace the item or drop the whole container.
    const int index = container->FindLast(m_view->ItemId());
    return index < 0 ? nullptr : &container->Items()[static_cast<std::size_t>(index)];
  };
  // The steps depend on each other. Replacing keeps id 1, emptying resets the id to 0, and a
  // second empty update has nothing to remove and so must not redraw. The last step gets id 2, so
  // a removed item's id is not handed out again.
  struct Step {
    int count;          // geometry items the painters draw
    std::uint32_t item; // the view's item afterwards
    bool redrawn;       // the host display was updated
  } steps[] = {{2, 1, true}, {1, 1, true}, {0, 0, true}, {0, 0, false}, {3, 2, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.count);
    kvs::testing::kvtyp::setEntitiesToDraw(window, Points(step.count));
    // Cleared before each update so that the display check sees only what this step caused.
    kvs::testing::journal("host.gfx").clear();
    ASSERT_EQ(m_view->update(), S_OK);
    EXPECT_EQ(m_view->ItemId(), step.item);
    if (step.item != 0) {
      ASSERT_NE(item(), nullptr);
      // The second step expects 1 and not 3, so new geometry replaces the old instead of being
      // added to it.
      EXPECT_EQ(item()->geometry.GetSize(), step.count);
    } else {
      EXPECT_EQ(gpKvGraphicsContainerManager->GetContainer(false), nullptr) << "gone with its last item";
    }
    EXPECT_EQ(Gfx(), step.redrawn ? std::vector<std::string>{"updateDisplay"} : std::vector<std::string>{});
  }
  // The view is released while its document is still open, because the container is looked up for
  // the current document. The item lambda reads m_view and must not be called after this.
  m_view.Release();
  EXPECT_EQ(gpKvGraphicsContainerManager->GetContainer(false), nullptr) << "the destroyed view's item is gone";
  kvs::testing::host::closeDocument(document);
}

}  // namespace KVS_UNITY_ID
}  // namespace
