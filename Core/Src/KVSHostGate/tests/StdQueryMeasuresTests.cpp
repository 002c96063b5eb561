// The property getters' measures: curve ends, length and area, an arc's total angle by ANGBASE and
// ANGDIR, a 2D polyline's global width, a spline's fit tangents, a raster image's placement, name and
// file, and a viewport's scale and plot shading texts.
#include "GateHostFixture.h"

#include "PropManager2/CurveImageQueries.h"
#include "PropManager2/PropertyState.h"

#include <Host/AcBase.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcEd.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbRasterImage.h>
#include <Host/AcDbViewport.h>
#include <Host/AcDbWipeout.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

constexpr double kPi = std::numbers::pi;

// Converts the getter's wide text to UTF-8, so that the checks compare plain narrow literals and a
// failure prints readable text.
std::string MeasureText(const KvsStringW& text) {
  return kvs::standin::ToUtf8(text.GetString());
}

// EXPECT checks do not stop the helper, so one wrong coordinate still lets the other two be
// compared and reported.
void ExpectPoint(const AcGePoint3d& point, double x, double y, double z) {
  EXPECT_DOUBLE_EQ(point.x, x);
  EXPECT_DOUBLE_EQ(point.y, y);
  EXPECT_DOUBLE_EQ(point.z, z);
}

// Shared by the measure tests. The arc test relies on SetAngles, because its expected angles
// depend on the drawing's angle settings as well as on the arc.
class MeasureQueryTest : public kvs::testing::gate::GateHostTest {
 protected:
  // ANGBASE and ANGDIR of the working drawing.
  static void SetAngles(double base, bool clockwise) {
    // The type tag has to match the union member that is filled: RTREAL goes with rreal and
    // RTSHORT with rint. The same buffer serves both calls, so the tag is set again before the
    // second one. A failed ASSERT leaves just this helper, not the test that called it.
    resbuf value{};
    value.restype = RTREAL;
    value.resval.rreal = base;
    ASSERT_EQ(acedSetVar(u"ANGBASE", &value), RTNORM);
    value.restype = RTSHORT;
    value.resval.rint = clockwise ? 1 : 0;
    ASSERT_EQ(acedSetVar(u"ANGDIR", &value), RTNORM);
  }
};

// What the host answers; a curve that answers nothing leaves zeros.
TEST_F(MeasureQueryTest, CurveEndsLengthAndArea) {
  // The ends differ by 3 in x and 4 in y, so the expected length is exactly 5. A line encloses
  // nothing, hence area 0.
  AcDbLine line(AcGePoint3d(1, 1, 0), AcGePoint3d(4, 5, 0));
  ExpectPoint(GetCurveStartPoint(&line), 1, 1, 0);
  ExpectPoint(GetCurveEndPoint(&line), 4, 5, 0);
  EXPECT_DOUBLE_EQ(GetCurveLength(&line), 5.0);
  EXPECT_EQ(GetCurveArea(&line), 0.0);

  // Radius 2 gives pi * 2 * 2 = 4 pi.
  AcDbCircle circle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 2.0);
  EXPECT_DOUBLE_EQ(GetCurveArea(&circle), 4.0 * kPi);
  EXPECT_EQ(GetCurveLength(&circle), 0.0) << "the host measures no length along a circle";

  AcDbSpline spline;
  ExpectPoint(GetCurveStartPoint(&spline), 0, 0, 0);
  ExpectPoint(GetCurveEndPoint(&spline), 0, 0, 0);
  EXPECT_EQ(GetCurveLength(&spline), 0.0);
  EXPECT_EQ(GetCurveArea(&spline), 0.0);
}

TEST_F(MeasureQueryTest, ArcTotalAngleByAngleBaseAndDirection) {
  // The expected angles follow end - start - base, brought into the range up to 2 pi. "with a
  // base" is pi/2 - pi/4 = pi/4. "below 0" is pi/2 - pi = -pi/2, which becomes 3 pi/2. "clockwise"
  // turns pi/2 into 2 pi - pi/2 = 3 pi/2. "2 pi stays" is pi/2 + 3 pi/2 = 2 pi, which must not
  // wrap round to 0.
  struct Case {
    const char* what;
    double start, end, base;
    bool clockwise;
    double angle;
  } cases[] = {
      {"plain", 0.0, kPi / 2, 0.0, false, kPi / 2},
      {"with a base", 0.0, kPi / 2, kPi / 4, false, kPi / 4},
      {"clockwise", 0.0, kPi / 2, 0.0, true, 3 * kPi / 2},
      {"below 0", kPi / 2, kPi, kPi, false, 3 * kPi / 2},
      {"2 pi stays", 0.0, kPi / 2, -3 * kPi / 2, false, 2 * kPi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both variables are set in each pass, so no case inherits the base or direction of the case
    // before it.
    SetAngles(c.base, c.clockwise);
    const AcDbObjectId id = Append(new AcDbArc(AcGePoint3d(), AcGeVector3d(0, 0, 1), 1.0, c.start, c.end));
    AcDbArc* arc = nullptr;
    ASSERT_EQ(acdbOpenObject(arc, id, AcDb::kForRead), Acad::eOk);
    // The values come from sums of rounded multiples of pi, so a small tolerance replaces exact
    // equality.
    EXPECT_NEAR(GetArcTotalAngle(arc), c.angle, 1e-12);
    arc->close();
  }
}

// The vertices' widths: one shared width, any difference gives 0; a vertex that does not open is skipped.
TEST_F(MeasureQueryTest, PolylineGlobalWidth) {
  // Each pair holds a vertex's start and end width. With the first vertex {1, 5} broken, the
  // expected width is 3, so the shared width has to come from the first vertex that opens and not
  // from index 0. With the middle {3, 3} broken, the remaining vertices agree on 2.
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> widths;
    int broken;  // index of a vertex that does not open, -1 none
    double width;
  } cases[] = {
      {"shared", {{2, 2}, {2, 2}, {2, 2}}, -1, 2.0},
      {"one vertex tapers", {{2, 2}, {2, 3}, {2, 2}}, -1, 0.0},
      {"vertices differ", {{2, 2}, {3, 3}}, -1, 0.0},
      {"the differing vertex does not open", {{2, 2}, {3, 3}, {2, 2}}, 1, 2.0},
      {"the first vertex does not open", {{1, 5}, {3, 3}, {3, 3}}, 0, 3.0},
      {"no vertices", {}, -1, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* polyline = new AcDb2dPolyline;
    std::vector<AcDbObjectId> vertices;
    const AcDbObjectId id = Append(polyline);
    AcDb2dPolyline* open = nullptr;
    // Appending vertices changes the polyline, so it is opened for write here and closed again
    // before the read-only open that the query uses.
    ASSERT_EQ(acdbOpenObject(open, id, AcDb::kForWrite), Acad::eOk);
    for (const auto& [start, end] : c.widths) {
      // The count of vertices made so far serves as the x coordinate, which places them at 0, 1, 2
      // and keeps them apart.
      auto* vertex = new AcDb2dVertex(AcGePoint3d(static_cast<double>(vertices.size()), 0, 0), 0.0, start, end);
      AcDbObjectId vertexId;
      ASSERT_EQ(open->appendVertex(vertexId, vertex), Acad::eOk);
      // appendVertex hands the vertex to the polyline but leaves it open. It has to be closed
      // here, or the query could not open it for reading.
      vertex->close();
      vertices.push_back(vertexId);
    }
    open->close();
    // The failure is tied to one vertex id, so the polyline itself still opens below. Later cases
    // make new vertices with new ids and are not touched by it.
    if (c.broken >= 0) kvs::testing::host::failOpen(vertices[static_cast<std::size_t>(c.broken)], Acad::eWasOpenForWrite);
    ASSERT_EQ(acdbOpenObject(open, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(Get2dPolylineGlobalWidth(open), c.width);
    open->close();
  }
}

TEST_F(MeasureQueryTest, SplineFitTangents) {
  AcGePoint3dArray points;
  for (const double x : {0.0, 1.0, 2.0, 3.0}) points.append(AcGePoint3d(x, x * x, 0));
  // The two tangents point along different axes, so a getter that mixed up start and end would
  // fail.
  AcDbSpline withTangents(points, AcGeVector3d(1, 0, 0), AcGeVector3d(0, 1, 0));
  AcDbSpline withoutTangents(points);
  AcDbSpline nurbs;
  const AcGeVector3d start = GetSplineFitTangent(&withTangents, true), end = GetSplineFitTangent(&withTangents, false);
  EXPECT_EQ(start, AcGeVector3d(1, 0, 0));
  EXPECT_EQ(end, AcGeVector3d(0, 1, 0));
  // A spline fitted without tangents and a spline without fit data both have to give the zero
  // vector.
  EXPECT_EQ(GetSplineFitTangent(&withoutTangents, true), AcGeVector3d());
  EXPECT_EQ(GetSplineFitTangent(&nurbs, false), AcGeVector3d());
}

TEST_F(MeasureQueryTest, ImagePlacement) {
  AcDbRasterImage image;
  // The second and third arguments are the image's width and height vectors. Their lengths 4 and 3
  // are the expected sizes, and the width vector points along -Y, so the rotation is 3 pi/2 rather
  // than -pi/2.
  ASSERT_TRUE(image.setOrientation(AcGePoint3d(1, 2, 3), AcGeVector3d(0, -4, 0), AcGeVector3d(3, 0, 0)));
  ExpectPoint(GetImagePosition(&image), 1, 2, 3);
  EXPECT_DOUBLE_EQ(GetImageWidth(&image), 4.0);
  EXPECT_DOUBLE_EQ(GetImageHeight(&image), 3.0);
  EXPECT_DOUBLE_EQ(GetImageRotation(&image), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(GetImageScale(&image), 4.0) << "an image without a definition is one pixel wide";

  AcDbWipeout wipeout;
  // The width vector (5, 5, 0) gives a rotation of pi/4. Its length is about 7.07, yet the
  // expected scale is 1, so a wipeout's scale does not follow its size.
  ASSERT_TRUE(wipeout.setOrientation(AcGePoint3d(), AcGeVector3d(5, 5, 0), AcGeVector3d(-5, 5, 0)));
  EXPECT_DOUBLE_EQ(GetImageRotation(&wipeout), kPi / 4);
  EXPECT_EQ(GetImageScale(&wipeout), 1.0);
}

TEST_F(MeasureQueryTest, ImageNameAndFile) {
  AcDbRasterImage image;
  EXPECT_EQ(MeasureText(GetImageName(&image)), "") << "no image dictionary";

  AcDbObjectId dictionaryId, definitionId;
  // The steps below build on each other: first a dictionary without a link from the image, then
  // the link, then a definition that does not open.
  ASSERT_EQ(AcDbRasterImageDef::createImageDictionary(m_db, dictionaryId), Acad::eOk);
  {
    AcDbDictionary* dictionary = nullptr;
    ASSERT_EQ(acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite), Acad::eOk);
    auto* definition = new AcDbRasterImageDef;
    ASSERT_EQ(definition->setSourceFileName(u"C:\\images\\plan.png"), Acad::eOk);
    // The key "PLAN" differs from the file name "plan.png", so the name check below shows that the
    // name comes from the dictionary key and not from the path.
    ASSERT_EQ(dictionary->setAt(u"PLAN", definition, definitionId), Acad::eOk);
    // Both objects are closed before the queries run, because an object still open for write
    // cannot be opened for reading.
    definition->close();
    dictionary->close();
  }
  EXPECT_EQ(MeasureText(GetImageName(&image)), "") << "no definition";
  EXPECT_EQ(MeasureText(GetImagePath(&image)), "");
  ASSERT_EQ(image.setImageDefId(definitionId), Acad::eOk);
  EXPECT_EQ(MeasureText(GetImageName(&image)), "PLAN");
  EXPECT_EQ(MeasureText(GetImagePath(&image)), "C:\\images\\plan.png");
  // The path is stored in the definition, so it turns empty once the definition cannot be opened,
  // although the image still refers to it.
  kvs::testing::host::failOpen(definitionId, Acad::eWasOpenForWrite);
  EXPECT_EQ(MeasureText(GetImagePath(&image)), "");
}

TEST_F(MeasureQueryTest, ViewportScaleTexts) {
  // The texts for values 0 and 1 are taken from this list in the order added. The ratio and inch
  // texts are not added here, so the getter has to supply them itself.
  StdPropertyNameList& names = gPropertyState.stdMaps.standardScaleNames;
  names.Add(KvsStringW(u"Scaled to fit"));
  names.Add(KvsStringW(u"Custom"));
  // The position in the array is the numeric scale value: 0 is "Scaled to fit", 13 is "1:100". The
  // uneven blanks around "=" are part of the expected text. The last entry, 35, expects an empty
  // text.
  const char* const texts[] = {
      "Scaled to fit", "Custom",       "1:1",         "1:2",         "1:4",         "1:5",
      "1:8",           "1:10",         "1:16",        "1:20",        "1:30",        "1:40",
      "1:50",          "1:100",        "2:1",         "4:1",         "8:1",         "10:1",
      "100:1",         "1/128\"= 1'",  "1/64\"= 1'",  "1/32\"= 1'",  "1/16\"= 1'",  "3/32\"= 1'",
      "1/8\" = 1'",    "3/16\"= 1'",   "1/4\" = 1'",  "3/8\" = 1'",  "1/2\" = 1'",  "3/4\" = 1'",
      "1\" = 1'",      "1 1/2\"= 1'",  "3\" = 1'",    "6\" = 1'",    "1' = 1'",     ""};
  // The upper bound is the last index of texts, so the two have to change together.
  for (int value = 0; value <= 35; ++value) {
    SCOPED_TRACE(value);
    AcDbViewport viewport;
    ASSERT_EQ(viewport.setStandardScale(static_cast<AcDbViewport::StandardScaleType>(value)), Acad::eOk);
    EXPECT_EQ(MeasureText(GetViewportScaleName(&viewport)), texts[value]);
  }
}

TEST_F(MeasureQueryTest, ShadePlotTexts) {
  StdPropertyNameList& names = gPropertyState.stdMaps.shadePlotNames;
  // The order matters, because the plot type's number is the index into this list.
  for (const char16_t* name : {u"As displayed", u"Wireframe", u"Hidden", u"Rendered"}) names.Add(KvsStringW(name));
  // Types 4 and 7 lie past the four names and have to fall back to the first one, "As displayed".
  const std::pair<int, const char*> cases[] = {
      {0, "As displayed"}, {1, "Wireframe"}, {2, "Hidden"}, {3, "Rendered"}, {4, "As displayed"}, {7, "As displayed"}};
  for (const auto& [type, text] : cases) {
    SCOPED_TRACE(type);
    AcDbViewport viewport;
    ASSERT_EQ(viewport.setShadePlot(static_cast<AcDbViewport::ShadePlotType>(type)), Acad::eOk);
    EXPECT_EQ(MeasureText(GetShadePlotName(&viewport)), text);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
