// The graphics views by viewport number, the device <-> world conversion of window 0, the display pause
// and colours, and visual style objects.
#include <Host/AcDbVisualStyle.h>
#include <Host/AcEd.h>
#include <Host/AcGs.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/ViewTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EntityRecordDamage.h"
#include "HostTestObjects.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::addGsView;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The limits come from std::int32_t and not from long, whose width differs between platforms, so
// the expected clamp is 2147483647 or -2147483648 on each of them.
constexpr long kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr long kMinInt = std::numeric_limits<std::int32_t>::min();

// Reads the journal again on each call, so a later call also sees the lines added since. The tests
// compare the whole list, so one more journalled call between their steps breaks them.
std::vector<std::string> Gfx() { return kvs::testing::journal("host.gfx").lines(); }

TEST(HostGraphicsView, AViewportNumberHasAViewOnlyWhileATestKeepsOne) {
  EXPECT_EQ(acgsGetGsView(2, true), nullptr);  // never made on request
  AcGsView& view = addGsView(2);
  // Adding a number twice gives the view already there and does not replace it, so earlier
  // pointers to it still match.
  EXPECT_EQ(&addGsView(2), &view);
  EXPECT_EQ(acgsGetGsView(2, false), &view);
  EXPECT_EQ(acgsGetGsView(3, false), nullptr);

  EXPECT_EQ(view.position(), AcGePoint3d(0, 0, 1));
  EXPECT_EQ(view.upVector(), AcGeVector3d(0, 1, 0));
  EXPECT_FALSE(view.isPerspective());
  EXPECT_TRUE(view.visualStyle().isNull());
  AcGsDCRect rect;
  view.getViewport(rect);
  EXPECT_EQ(rect, AcGsDCRect(AcGsDCPoint(0, 0), AcGsDCPoint(800, 600)));

  // Three different matrices, so that a setter or getter that mixes two of them up shows.
  const AcGeMatrix3d viewing = AcGeMatrix3d::translation(AcGeVector3d(1, 2, 3));
  const AcGeMatrix3d projection = AcGeMatrix3d::scaling(2.0);
  const AcGeMatrix3d screen = AcGeMatrix3d::scaling(400.0);
  view.kvsSetMatrices(viewing, projection, screen);
  view.kvsSetViewport(AcGsDCRect(AcGsDCPoint(0, 300), AcGsDCPoint(400, 0)));
  EXPECT_EQ(view.viewingMatrix(), viewing);
  EXPECT_EQ(view.projectionMatrix(), projection);
  EXPECT_EQ(view.screenMatrix(), screen);

  // The negative height is kept as given: it comes back as -30 here and stands as -30 in the
  // journal.
  view.setView(AcGePoint3d(5, 5, 10), AcGePoint3d(5, 5, 0), AcGeVector3d(0, 1, 0), 40, -30);
  EXPECT_EQ(view.target(), AcGePoint3d(5, 5, 0));
  EXPECT_EQ(view.fieldWidth(), 40);
  EXPECT_EQ(view.fieldHeight(), -30);
  EXPECT_EQ(view.viewingMatrix(), viewing);  // the camera alone changes
  view.setView(AcGePoint3d(0, 0, 1), AcGePoint3d(), AcGeVector3d(1, 0, 0), 1, 1, AcGsView::kPerspective);
  EXPECT_TRUE(view.isPerspective());
  // Setting the matrices and the viewport above counts as no setView, and neither leaves a journal
  // line. The first call names no projection and is written as parallel.
  EXPECT_EQ(view.kvsSetViewCount(), 2);
  EXPECT_THAT(Gfx(), testing::ElementsAre("setView 5,5,10 5,5,0 0,1,0 40 -30 parallel",
                                          "setView 0,0,1 0,0,0 1,0,0 1 1 perspective"));

  kvs::testing::host::removeGsView(2);
  EXPECT_EQ(acgsGetGsView(2, true), nullptr);
}

// The mapping set here runs from pixel to world, so the way from world to pixel needs its inverse.
// In the flipped case world (6, 99) gives x = (6 - 5) * 10 = 10 and y = (100 - 99) * 10 = 10.
TEST(HostGraphicsView, PixelAndWorldOfWindowZeroFollowTheSetMapping) {
  AcGeMatrix3d flip;  // device y grows downwards: world = (x / 10 + 5, 100 - y / 10)
  flip(0, 0) = 0.1;
  flip(0, 3) = 5;
  flip(1, 1) = -0.1;
  flip(1, 3) = 100;
  struct Case {
    const char* what;
    AcGeMatrix3d mapping;
    AcGePoint3d world;
    // Rounding is floor(v + 0.5): 10.5 gives 11, -0.5 gives 0 and -10.5 gives -10, where rounding
    // away from zero would give -1 and -11. With the 1e-8 scale, 1e3 becomes 1e11 and is clamped.
    // A NaN in x makes y 0 as well, although the world y is 7.
    long x, y;  // the world point's pixel
  } cases[] = {
      {"identity", AcGeMatrix3d(), {10.5, -0.5, 0}, 11, 0},
      {"halves round up", AcGeMatrix3d(), {-10.5, 2.4999, 0}, -10, 2},
      {"flipped and scaled", flip, {6, 99, 0}, 10, 10},
      {"beyond the 32-bit range", AcGeMatrix3d::scaling(1e-8), {1e3, -1e3, 0}, kMaxInt, kMinInt},
      {"not a number (it spreads through the matrix)", AcGeMatrix3d(), {kNaN, 7, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvs::testing::host::setPixelToWorld(c.mapping);
    const ads_point world = {c.world.x, c.world.y, c.world.z};
    // No case expects -99, so a call that returns true without writing the pixel is caught.
    CPoint pixel(-99, -99);
    ASSERT_TRUE(acedCoordFromWorldToPixel(0, world, pixel));
    EXPECT_EQ(pixel.x, c.x);
    EXPECT_EQ(pixel.y, c.y);
    // A clamped or NaN point has lost its position, so there is nothing to compare on the way
    // back.
    if (c.x == kMaxInt || std::isnan(c.world.x)) continue;
    ads_point back = {0, 0, 0};
    ASSERT_TRUE(acedCoordFromPixelToWorld(0, pixel, back));  // within a pixel of where it started
    // Rounding moves a point by half a pixel at most, and 10.5 to 11 is exactly half, hence the
    // "or equal" below. One size serves both axes because each mapping that gets here scales x and
    // y by the same amount; a case with unequal scales would need one size per axis.
    const double pixelSize = std::abs(c.mapping(0, 0));
    EXPECT_LE(std::abs(back[0] - c.world.x), pixelSize / 2);
    EXPECT_LE(std::abs(back[1] - c.world.y), pixelSize / 2);
  }

  ads_point world = {1, 2, 3};
  CPoint pixel(4, 5);
  // Window 0 alone has a mapping here; the other numbers are refused in both directions.
  EXPECT_FALSE(acedCoordFromPixelToWorld(1, pixel, world));
  EXPECT_FALSE(acedCoordFromWorldToPixel(2, world, pixel));
  kvs::testing::host::setPixelToWorld(AcGeMatrix3d::scaling(0.0));
  EXPECT_FALSE(acedCoordFromWorldToPixel(0, world, pixel));  // a singular mapping has no inverse
  // Still the 4 from before the refused calls: a failed conversion leaves the caller's pixel
  // alone.
  EXPECT_EQ(pixel.x, 4);
  // Pixel to world applies the mapping directly and needs no inverse, so the singular one still
  // works: 4 * 0 = 0.
  EXPECT_TRUE(acedCoordFromPixelToWorld(0, pixel, world));
  EXPECT_EQ(world[0], 0.0);
}

TEST(HostGraphicsView, DisplayPausesNestAndAnOpenPauseFailsTheEndCheck) {
  EXPECT_FALSE(acedIsUpdateDisplayPaused());
  EXPECT_EQ(acedUpdateDisplayPause(true), Acad::eOk);
  EXPECT_EQ(acedUpdateDisplayPause(true), Acad::eOk);
  EXPECT_EQ(acedUpdateDisplayPause(false), Acad::eOk);
  // Two pauses and one resume leave one open, so the display is still paused.
  EXPECT_TRUE(acedIsUpdateDisplayPaused());
  // The end checks return their messages, so they can be run in mid-test. The number at the end of
  // the message is the pauses still open, here 2 - 1 = 1.
  EXPECT_THAT(kvs::testing::runEndChecks(),
              testing::Contains(testing::HasSubstr("host.displayPause: display updates paused 1")));
  EXPECT_EQ(acedUpdateDisplayPause(false), Acad::eOk);
  EXPECT_FALSE(acedIsUpdateDisplayPaused());
  const auto counts = kvs::testing::host::displayPauses();
  // These are totals of the calls made, not the current depth; only the open count falls back to
  // 0.
  EXPECT_EQ(counts.paused, 2);
  EXPECT_EQ(counts.resumed, 2);
  EXPECT_EQ(counts.open, 0);
  EXPECT_THAT(Gfx(), testing::ElementsAre("updateDisplayPause 1", "updateDisplayPause 1", "updateDisplayPause 0",
                                          "updateDisplayPause 0"));
  acedUpdateDisplay();
  EXPECT_EQ(Gfx().back(), "updateDisplay");

  // A resume without an open pause throws and is not counted, so the total below stays at 2.
  EXPECT_THROW(acedUpdateDisplayPause(false), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();
  EXPECT_EQ(kvs::testing::host::displayPauses().resumed, 2);
}

TEST(HostGraphicsView, DisplayColoursAreSettableAndCanBeUnreadable) {
  AcColorSettings colors;
  ASSERT_TRUE(acedGetCurrentColors(&colors));
  EXPECT_EQ(colors.dwGfxModelBkColor, 0x000000u);
  EXPECT_EQ(colors.dwGfxLayoutBkColor, 0xFFFFFFu);
  kvs::testing::host::setDisplayColors(0x332211, 0xF0F0F0);
  ASSERT_TRUE(acedGetCurrentColors(&colors));
  EXPECT_EQ(colors.dwGfxModelBkColor, 0x332211u);
  EXPECT_EQ(colors.dwGfxLayoutBkColor, 0xF0F0F0u);
  EXPECT_FALSE(acedGetCurrentColors(nullptr));

  kvs::testing::faults().failAlways("host.displayColors");
  // 1 and 2 differ from the defaults and from the colours set above, so a write before the failure
  // would show.
  AcColorSettings untouched{1, 2};
  EXPECT_FALSE(acedGetCurrentColors(&untouched));
  EXPECT_EQ(untouched.dwGfxModelBkColor, 1u);
  EXPECT_EQ(untouched.dwGfxLayoutBkColor, 2u);
}

TEST(HostVisualStyle, TypeAndTraitsAreSettableFiledAndAStyleCanBeUnreadable) {
  AcDbDatabase db(true, true);
  // Made with new because AddClosed hands it to the database near the end of the test.
  auto* style = new AcDbVisualStyle;
  EXPECT_EQ(style->type(), AcGiVisualStyle::kCustom);
  EXPECT_EQ(style->faceStyle().lightingModel(), AcGiFaceStyle::kPhong);
  EXPECT_EQ(style->edgeStyle().edgeModel(), AcGiEdgeStyle::kIsolines);
  EXPECT_EQ(style->edgeStyle().edgeStyles(), AcGiEdgeStyle::kVisible);

  // The trait objects take the bad values; the refusal comes when the style is given them. The two
  // edge styles have one wrong part each, so the check of the model and that of the flags are
  // tested apart.
  AcGiFaceStyle badFace;
  badFace.setLightingModel(static_cast<AcGiFaceStyle::LightingModel>(4));
  AcGiEdgeStyle badModel, badStyles;
  badModel.setEdgeModel(static_cast<AcGiEdgeStyle::EdgeModel>(3));
  badStyles.setEdgeStyles(0x10);
  EXPECT_EQ(style->setType(static_cast<AcGiVisualStyle::Type>(11)), Acad::eInvalidInput);
  EXPECT_EQ(style->setType(static_cast<AcGiVisualStyle::Type>(-1)), Acad::eInvalidInput);
  EXPECT_EQ(style->setFaceStyle(badFace), Acad::eInvalidInput);
  EXPECT_EQ(style->setEdgeStyle(badModel), Acad::eInvalidInput);
  EXPECT_EQ(style->setEdgeStyle(badStyles), Acad::eInvalidInput);
  EXPECT_EQ(style->type(), AcGiVisualStyle::kCustom);

  // Each value differs from the default checked above, so a field lost in filing shows up as its
  // default in the copy.
  AcGiFaceStyle face;
  face.setLightingModel(AcGiFaceStyle::kInvisible);
  AcGiEdgeStyle edge;
  edge.setEdgeModel(AcGiEdgeStyle::kFacetEdges);
  edge.setEdgeStyles(AcGiEdgeStyle::kSilhouette | AcGiEdgeStyle::kObscured);
  ASSERT_EQ(style->setType(AcGiVisualStyle::kShaded), Acad::eOk);
  ASSERT_EQ(style->setFaceStyle(face), Acad::eOk);
  ASSERT_EQ(style->setEdgeStyle(edge), Acad::eOk);
  // The style must come out of this with its traits intact, as the round trip below writes them.
  kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(db, *style);

  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, &db);
  ASSERT_EQ(style->dwgOutFields(&filer), Acad::eOk);
  AcDbVisualStyle copy;
  // One filer serves for writing and reading; without the rewind the read would start behind the
  // last item written.
  filer.rewind();
  ASSERT_EQ(copy.dwgInFields(&filer), Acad::eOk);
  EXPECT_EQ(copy.type(), AcGiVisualStyle::kShaded);
  EXPECT_EQ(copy.faceStyle(), face);
  EXPECT_EQ(copy.edgeStyle(), edge);

  const AcDbObjectId id = kvs::testing::host::AddClosed(&db, style);
  AcDbVisualStyle* opened = nullptr;
  ASSERT_EQ(acdbOpenObject(opened, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(opened->type(), AcGiVisualStyle::kShaded);
  opened->close();
  // The failure is tied to this one id: the layer table below is still reached and gives its own
  // error, for being of another class.
  kvs::testing::host::failOpen(id, Acad::eWasErased);
  EXPECT_EQ(acdbOpenObject(opened, id, AcDb::kForRead), Acad::eWasErased);
  EXPECT_EQ(acdbOpenObject(opened, db.layerTableId(), AcDb::kForRead), Acad::eNotThatKindOfClass);
}

}  // namespace KVS_UNITY_ID
}  // namespace
