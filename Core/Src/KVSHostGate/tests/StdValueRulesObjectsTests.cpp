// The standard property getters of hatches, raster images, block references, viewports, regions and
// leaders.
#include "GateHostFixture.h"
#include "StdValueRulesTesting.h"

#include "EntCvt/CEntCvt.h"
#include "PropManager2/PropertyState.h"
#include "PropManager2/StdPropertyKeys.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbRasterImage.h>
#include <Host/AcDbRegion.h>
#include <Host/AcDbViewport.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::stdrules::ColorWordOf;
using kvs::testing::stdrules::ExpectRows;
using kvs::testing::stdrules::FillNames;
using kvs::testing::stdrules::FindRowGetter;

// Sets known values on hatches, raster images, block references, viewports, regions and leaders,
// and checks what the rows under each class's key read from them. The fixture fills the name lists
// in gPropertyState.stdMaps before each test, as the rows with named choices look their texts up
// there. Most checks go through ExpectRows, which compares typed texts exactly; region values go
// through Number, so that computed results can be compared with a tolerance. The entities are not
// added to a database.
class StdObjectRowsTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    StdPropertyMaps& maps = gPropertyState.stdMaps;
    FillNames(maps.hatchTypeNames, {u"User defined", u"Predefined", u"Custom"});
    FillNames(maps.shadePlotNames, {u"As displayed", u"Wireframe", u"Hidden", u"Rendered"});
    FillNames(maps.standardScaleNames, {u"Scale to fit", u"Custom"});
    FillNames(maps.leaderTypeNames, {u"Straight", u"Spline", u"Straight arrow", u"Spline arrow"});
    FillNames(maps.textPosVertNames, {u"Centered", u"Above", u"Outside"});
    maps.arrowBlockNames.RemoveAll();
    // This is a map and not a list by position. Its single entry is the name that the leader test
    // expects for a leader on which it sets no arrow block.
    maps.arrowBlockNames.SetAt(KvsStringW(), KvsStringW(u"Closed filled"));
  }
  // The number the row's getter reads (NaN when it reads no number).
  static double Number(const GUID& key, const char16_t* row, const AcDbEntity* entity) {
    const StdPropertyGetter getter = FindRowGetter(key, row);
    if (!getter) return std::numeric_limits<double>::quiet_NaN();
    KVSVariant value;
    getter(entity, value);
    return value.GetType() == KVSVariant::kKvsReal ? static_cast<double>(value) : std::numeric_limits<double>::quiet_NaN();
  }
};

// Gives the four corners in order around the rectangle, without repeating the first one at the
// end.
AcGePoint2dArray RuleRectangle(double x0, double y0, double x1, double y1) {
  AcGePoint2dArray points;
  for (const AcGePoint2d& p : {AcGePoint2d(x0, y0), AcGePoint2d(x1, y0), AcGePoint2d(x1, y1), AcGePoint2d(x0, y1)})
    points.append(p);
  return points;
}

TEST_F(StdObjectRowsTest, HatchTypePatternAndArea) {
  AcDbHatch hatch;
  ASSERT_EQ(hatch.setPattern(AcDbHatch::kPreDefined, u"ANSI31"), Acad::eOk);
  // A quarter of pi in radians; the hatch "Angle" row converts it and reads 45 degrees.
  ASSERT_EQ(hatch.setPatternAngle(0.7853981633974483), Acad::eOk);
  ASSERT_EQ(hatch.setPatternScale(2.0), Acad::eOk);
  ASSERT_EQ(hatch.setOriginPoint(AcGePoint2d(3, 4)), Acad::eOk);
  ASSERT_EQ(hatch.setAssociative(true), Acad::eOk);
  // Read before any loop is appended: without a boundary there is no area to compute, and the row
  // must give 0.
  EXPECT_EQ(kvs::testing::stdrules::ReadRow(kStdPropertyKeyHatch, u"Area", &hatch), "d:0") << "no loop";
  ASSERT_EQ(hatch.appendLoop(AcDbHatch::kExternal, RuleRectangle(0, 0, 4, 3), AcGeDoubleArray()), Acad::eOk);
  // The inner loop is a hole: 4 x 3 minus 1 x 1 gives the expected area of 11. The empty bulge
  // arrays mean that all edges are straight.
  ASSERT_EQ(hatch.appendLoop(AcDbHatch::kDefault, RuleRectangle(1, 1, 2, 2), AcGeDoubleArray()), Acad::eOk);
  ExpectRows(kStdPropertyKeyHatch, &hatch,
             {{u"Type", "s:Predefined"},
              {u"Pattern name", "s:ANSI31"},
              {u"Angle", "d:45"},
              {u"Hatch scale", "d:2"},
              {u"Origin X", "d:3"},
              {u"Origin Y", "d:4"},
              {u"Associative", "b:1"},
              {u"Double", "b:0"},
              {u"Elevation", "d:0"},
              {u"Area", "d:11"}});
  // Together with the predefined pattern above, the next two calls take the "Type" row through
  // each of the three names in the list.
  ASSERT_EQ(hatch.setPattern(AcDbHatch::kUserDefined, u"_USER"), Acad::eOk);
  ExpectRows(kStdPropertyKeyHatch, &hatch, {{u"Type", "s:User defined"}});
  ASSERT_EQ(hatch.setPattern(AcDbHatch::kCustomDefined, u"X"), Acad::eOk);
  ExpectRows(kStdPropertyKeyHatch, &hatch, {{u"Type", "s:Custom"}});
}

TEST_F(StdObjectRowsTest, ImageLevelsAndDisplayOptions) {
  AcDbRasterImage image;
  // A brightness of -5 lies below the usual range of 0 to 100. The row has to pass on the stored
  // number without clamping it.
  image.kvsSetLevelsUnchecked(-5, 60, 10);
  image.setDisplayOpt(AcDbRasterImage::kShow, true);
  image.setDisplayOpt(AcDbRasterImage::kClip, false);
  image.setDisplayOpt(AcDbRasterImage::kTransparent, true);
  ExpectRows(kStdPropertyKeyRasterImage, &image,
             {{u"Brightness", "i:-5"},
              {u"Contrast", "i:60"},
              {u"Fade", "i:10"},
              {u"Show image", "b:1"},
              {u"Show clipped", "b:0"},
              {u"Background transparency", "b:1"}});
  // Show and clip are exchanged while transparency stays on, so a row that reads a neighbouring
  // flag fails in one of the two rounds.
  image.setDisplayOpt(AcDbRasterImage::kShow, false);
  image.setDisplayOpt(AcDbRasterImage::kClip, true);
  ExpectRows(kStdPropertyKeyRasterImage, &image, {{u"Show image", "b:0"}, {u"Show clipped", "b:1"}});
}

TEST_F(StdObjectRowsTest, BlockReferenceRotationStaysInRadians) {
  AcDbBlockReference reference;
  ASSERT_EQ(reference.setPosition(AcGePoint3d(5, 6, 7)), Acad::eOk);
  ASSERT_EQ(reference.setRotation(1.5707963267948966), Acad::eOk);
  // The factors differ for each axis, so a row that reads the wrong axis cannot pass.
  ASSERT_EQ(reference.setScaleFactors(AcGeScale3d(2, 3, 4)), Acad::eOk);
  ExpectRows(kStdPropertyKeyBlockReference, &reference,
             {{u"Rotation", "d:1.5707963267948966"},
              {u"Image scale X", "d:2"},
              {u"Image scale Y", "d:3"},
              {u"Image scale Z", "d:4"},
              {u"Position Y", "d:6"},
              {u"Normal Z", "d:1"}});
}

// "Clipped" follows each clip test; "Layer property overrides" the viewport's own override state.
TEST_F(StdObjectRowsTest, ViewportClipsOverridesScaleAndShading) {
  // Each entry turns on one clip setting by itself, which shows that any one of them is enough to
  // make "Clipped" true.
  const std::vector<std::pair<const char*, std::function<void(AcDbViewport&)>>> clips = {
      {"back", [](AcDbViewport& v) { v.setBackClipOn(); }},
      {"front", [](AcDbViewport& v) { v.setFrontClipOn(); }},
      {"front at eye", [](AcDbViewport& v) { v.setFrontClipAtEyeOn(); }},
      {"non-rectangular", [](AcDbViewport& v) { v.setNonRectClipOn(); }},
  };
  for (const auto& [what, turnOn] : clips) {
    SCOPED_TRACE(what);
    // A new viewport for each case keeps the clip of an earlier case from carrying over.
    AcDbViewport viewport;
    ExpectRows(kStdPropertyKeyViewport, &viewport, {{u"Clipped", "b:0"}});
    turnOn(viewport);
    ExpectRows(kStdPropertyKeyViewport, &viewport, {{u"Clipped", "b:1"}, {u"Layer property overrides", "b:0"}});
  }
  AcDbViewport viewport;
  // The reverse of the loop above: overrides are on and no clip is set, so the two rows are shown
  // to be independent.
  viewport.kvsSetLayerOverrides(true);
  ASSERT_EQ(viewport.setShadePlot(AcDbViewport::kHidden), Acad::eOk);
  // Scale number 2 is expected as "1:1", a text that is not among the two names in
  // standardScaleNames. The list therefore serves only "Scale to fit" and "Custom", and ratios get
  // their text another way.
  ASSERT_EQ(viewport.setStandardScale(static_cast<AcDbViewport::StandardScaleType>(2)), Acad::eOk);
  viewport.setLocked();
  ExpectRows(kStdPropertyKeyViewport, &viewport,
             {{u"Layer property overrides", "b:1"},
              {u"Clipped", "b:0"},
              {u"Shade plot", "s:Hidden"},
              {u"Standart Scale", "s:1:1"},
              {u"Display locked", "b:1"},
              {u"On", "b:0"},
              {u"Width", "d:12"},
              {u"Custom scale", "d:1"}});
  // The fixture's list has no name for a visual style, and the row is expected to fall back to "As
  // displayed", not to an empty string.
  ASSERT_EQ(viewport.setShadePlot(AcDbViewport::kVisualStyle), Acad::eOk);
  ASSERT_EQ(viewport.setStandardScale(AcDbViewport::kCustomScale), Acad::eOk);
  ExpectRows(kStdPropertyKeyViewport, &viewport, {{u"Shade plot", "s:As displayed"}, {u"Standart Scale", "s:Custom"}});
}

// "Perimeter" reads the region's perimeter, not its area.
TEST_F(StdObjectRowsTest, RegionAreaAndPerimeterDiffer) {
  // Four lines form a closed 4 by 3 rectangle, with area 12 and perimeter 14. A square of side 4
  // would not do, since both its values are 16.
  AcDbLine a(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0)), b(AcGePoint3d(4, 0, 0), AcGePoint3d(4, 3, 0)),
      c(AcGePoint3d(4, 3, 0), AcGePoint3d(0, 3, 0)), d(AcGePoint3d(0, 3, 0), AcGePoint3d(0, 0, 0));
  AcDbVoidPtrArray curves, regions;
  for (AcDbLine* line : {&a, &b, &c, &d}) curves.append(line);
  ASSERT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOk);
  ASSERT_EQ(regions.length(), 1);
  // The created region belongs to the caller, while the lines stay on the stack and are only
  // pointed to by the curve array.
  std::unique_ptr<AcDbRegion> region(static_cast<AcDbRegion*>(regions[0]));
  EXPECT_NEAR(Number(kStdPropertyKeyRegion, u"Area", region.get()), 12.0, 1e-9);
  EXPECT_NEAR(Number(kStdPropertyKeyRegion, u"Perimeter", region.get()), 14.0, 1e-9);
  // A region without geometry must give a real 0 in both rows; a getter that gives no number would
  // show up as NaN.
  const AcDbRegion empty;
  EXPECT_EQ(Number(kStdPropertyKeyRegion, u"Area", &empty), 0.0);
  EXPECT_EQ(Number(kStdPropertyKeyRegion, u"Perimeter", &empty), 0.0);
}

TEST_F(StdObjectRowsTest, LeaderTypeArrowColourAndLineweight) {
  // The cases follow the order of leaderTypeNames: a spline moves one name on and an arrow head
  // two, so both together reach the fourth, "Spline arrow".
  struct Case {
    bool arrowHead, splined;
    const char* type;
  } cases[] = {
      {false, false, "s:Straight"},
      {false, true, "s:Spline"},
      {true, false, "s:Straight arrow"},
      {true, true, "s:Spline arrow"},
  };
  for (const Case& c : cases) {
    AcDbLeader leader;
    // Both switches are set explicitly in each case, so the result does not depend on the defaults
    // of a new leader.
    ASSERT_EQ(c.arrowHead ? leader.enableArrowHead() : leader.disableArrowHead(), Acad::eOk);
    ASSERT_EQ(c.splined ? leader.setToSplineLeader() : leader.setToStraightLeader(), Acad::eOk);
    ExpectRows(kStdPropertyKeyLeader, &leader, {{u"Type", c.type}});
  }
  AcDbLeader leader;
  AcCmColor red;
  red.setColorIndex(1);
  ASSERT_EQ(leader.setDimclrd(red), Acad::eOk);
  ASSERT_EQ(leader.setDimlwd(AcDb::kLnWt025), Acad::eOk);
  ASSERT_EQ(leader.setDimasz(0.18), Acad::eOk);
  ASSERT_EQ(leader.setDimgap(0.09), Acad::eOk);
  ASSERT_EQ(leader.setDimscale(4.0), Acad::eOk);
  // Only three vertical positions are filled in this fixture, so 7 lies outside the list and reads
  // as an empty string. The value 1 set further down reads "Above".
  ASSERT_EQ(leader.setDimtad(7), Acad::eOk);
  ExpectRows(kStdPropertyKeyLeader, &leader,
             {{u"Arrow", "s:Closed filled"},
              {u"Dim line color", ColorWordOf(1)},
              {u"Dim line lineweight", "i:" + std::to_string(CEntCvt::LineWeightFromAc(AcDb::kLnWt025))},
              {u"Arrow size", "d:0.18"},
              {u"Text offset", "d:0.09"},
              {u"Dim scale overall", "d:4"},
              {u"Text pos vert", "s:"},
              {u"Annotative", "b:0"}});
  ASSERT_EQ(leader.setDimtad(1), Acad::eOk);
  ExpectRows(kStdPropertyKeyLeader, &leader, {{u"Text pos vert", "s:Above"}});
}

}  // namespace KVS_UNITY_ID
}  // namespace
