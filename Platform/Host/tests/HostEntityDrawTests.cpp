// How the host's entities draw themselves through regen: the primitives of each class, block references
// drawing their block under their transform, and splines sampled within the draw's deviation.
#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcGi.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <regex>
#include <string>
#include <vector>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddRecord;
using kvs::testing::host::AppendClosed;
using kvs::testing::host::GiRecord;
using kvs::testing::host::GiRecorder;
using kvs::testing::host::idName;
using kvs::testing::host::regen;
using Strings = std::vector<std::string>;

constexpr double kPi = std::numbers::pi;
// The snapshot of a text style without a record after its size.
const std::string kPlainStyle =
    "xScale=1 oblique=0 file=\"\" bigFont=\"\" typeface=\"\" bold=0 italic=0 flags=0";

// The line with rounding noise (numbers below 1e-12 in size) written as 0.
std::string Clean(const std::string& line) {
  // Static, so the pattern is compiled once and then shared by every recorded line.
  static const std::regex noise(R"(-?\d(\.\d+)?e-(1[2-9]|[2-9]\d|\d{3}))");
  return std::regex_replace(line, noise, "0");
}

// The dump without the traits and model of each primitive.
Strings Outline(const GiRecorder& recorder) {
  Strings lines = recorder.lines();
  // A line without " | " makes find return npos, and substr then keeps it whole. That is how lines
  // such as "draw" and "popModelTransform" pass through unchanged.
  for (std::string& line : lines) line = Clean(line.substr(0, line.find(" | ")));
  return lines;
}

// The primitives' names and arguments, in call order.
Strings Primitives(const GiRecorder& recorder) {
  Strings lines;
  for (const GiRecord* record : recorder.primitives())
    lines.push_back(Clean(record->name + " " + record->args));
  return lines;
}

// Builds a polyline that the caller owns until it is appended to a database. Bulge i bends the
// segment that leaves vertex i, so on a closed polyline the last bulge belongs to the closing
// segment.
AcDbPolyline* LightweightPolyline(const std::vector<AcGePoint2d>& points, const std::vector<double>& bulges,
                                  bool closed, double elevation = 0.0) {
  auto* polyline = new AcDbPolyline;
  // The index equals the number of vertices added so far, so each call appends at the end. The
  // bulge list may be shorter than the point list: segments without an entry get 0 and stay
  // straight.
  for (std::size_t i = 0; i < points.size(); ++i)
    polyline->addVertexAt(static_cast<unsigned>(i), points[i], i < bulges.size() ? bulges[i] : 0.0, 0.0, 0.0);
  polyline->setClosed(closed);
  polyline->setElevation(elevation);
  return polyline;
}

// A text style record "Narrow" with its own font file, width factor and obliquing angle.
AcDbObjectId NarrowStyle(AcDbDatabase& db) {
  auto* style = new AcDbTextStyleTableRecord;
  // EXPECT rather than ASSERT, because a fatal gtest assertion can only stand in a function
  // returning void.
  EXPECT_EQ(style->setFileName(u"romans.shx"), Acad::eOk);
  EXPECT_EQ(style->setXScale(0.8), Acad::eOk);
  EXPECT_EQ(style->setObliquingAngle(0.25), Acad::eOk);
  return AddRecord(db, &AcDbDatabase::getTextStyleTable, style, u"Narrow");
}

// Each row builds one entity in a new database, draws it through regen and compares the recorded
// primitives as text. The traits and the model matrix are left out of that text and are checked
// separately for each primitive.
TEST(HostEntityDraw, EachClassDrawsThePrimitivesOfItsRowWithItsOwnTraits) {
  struct Row {
    const char* name;
    // The database is passed in because the text row must add its style record to the same
    // database the text goes into. The other rows ignore it.
    std::function<AcDbEntity*(AcDbDatabase&)> make;
    Strings primitives;
  } rows[] = {
      {"ellipse: the tilt turns x onto the major axis",
       [](AcDbDatabase&) {
         // The major axis (0,2,0) has length 2 and the ratio 0.5 gives a minor radius of 1, hence
         // "2 1". The axis stands a quarter turn from x, hence the tilt 1.5708.
         return new AcDbEllipse(AcGePoint3d(1, 2, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(0, 2, 0), 0.5, 0.0,
                                kPi);
       },
       {"ellipticalArc 1,2,0 0,0,1 2 1 0 3.14159 1.5708 0"}},
      // The primitive takes parameters: the angles pi/4 and 3 pi/4 off the major axis are the parameters
      // atan 2 and pi - atan 2 on an ellipse of ratio 0.5.
      {"elliptical arc off the axes",
       [](AcDbDatabase&) {
         // The tangent of the angle is divided by the ratio: tan(pi/4) / 0.5 = 2, so the start is
         // atan 2 = 1.10715. The end mirrors it, at 3.14159 - 1.10715 = 2.03444.
         return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(4, 0, 0), 0.5, kPi / 4,
                                3 * kPi / 4);
       },
       {"ellipticalArc 0,0,0 0,0,1 4 2 1.10715 2.03444 0 0"}},
      // An end angle below the start sweeps on through the major axis.
      {"elliptical arc through zero",
       [](AcDbDatabase&) {
         // The end pi/2 lies below the start pi, so a full turn is added: 1.5708 + 6.28319 =
         // 7.85398. With ratio 1 the curve is a circle and angles equal parameters. The major axis
         // points along -x, which gives the tilt 3.14159.
         return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(-3, 0, 0), 1.0, kPi,
                                kPi / 2);
       },
       {"ellipticalArc 0,0,0 0,0,1 3 3 3.14159 7.85398 3.14159 0"}},
      // Straight runs carry their segments' markers; a bulge of 1 is a half turn counter-clockwise.
      {"open lightweight polyline",
       [](AcDbDatabase&) {
         // The bulge sits on the second segment, from (2,0) to (4,0): a half circle about (3,0)
         // with radius 1, starting in direction (-1,0). It splits the straight part into two runs,
         // and the second starts at segment 3, hence marker 3.
         return LightweightPolyline({{0, 0}, {2, 0}, {4, 0}, {4, 3}}, {0, 1, 0}, false);
       },
       {"polyline 2 0,0,0 2,0,0 normal=0,0,1 marker=1", "circularArc 3,0,0 1 0,0,1 -1,0,0 3.14159 0",
        "polyline 2 4,0,0 4,3,0 normal=0,0,1 marker=3"}},
      // A negative bulge runs clockwise: the arc is drawn counter-clockwise from its other end.
      {"closed lightweight polyline at an elevation",
       [](AcDbDatabase&) {
         // The first two segments join into one run with marker 1. The third goes clockwise from
         // (2,2) to (0,2), so its arc about (1,2) is recorded starting at (0,2), in direction
         // (-1,0). The closing segment becomes a run of its own with marker 4.
         return LightweightPolyline({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {0, 0, -1, 0}, true, 5.0);
       },
       {"polyline 3 0,0,5 2,0,5 2,2,5 normal=0,0,1 marker=1", "circularArc 1,2,5 1 0,0,1 -1,0,0 3.14159 0",
        "polyline 2 0,2,5 0,0,5 normal=0,0,1 marker=4"}},
      {"closed 2D polyline",
       [](AcDbDatabase&) {
         // The last bulge bends the closing segment from (2,2) back to (0,0). That chord is
         // 2.82843 long, so the half circle about its middle (1,1) has radius 1.41421. The
         // elevation 1.0 shows up as z in every point.
         const std::vector<double> bulges = {0, 0, 1};
         return new AcDb2dPolyline(AcDb::k2dSimplePoly, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, 1.0, true, 0.0,
                                   0.0, &bulges);
       },
       {"polyline 3 0,0,1 2,0,1 2,2,1 normal=0,0,1 marker=1",
        "circularArc 1,1,1 1.41421 0,0,1 0.707107,0.707107,0 3.14159 0"}},
      {"closed 3D polyline",
       [](AcDbDatabase&) {
         // Closing repeats the first vertex, so three vertices give a polyline of four points. The
         // record shows "normal=-" where the flat polylines show 0,0,1.
         return new AcDb3dPolyline(AcDb::k3dSimplePoly, {{0, 0, 0}, {1, 0, 1}, {1, 1, 2}}, true);
       },
       {"polyline 4 0,0,0 1,0,1 1,1,2 0,0,0 normal=- marker=1"}},
      // The text's own height, width factor and obliquing replace the style's.
      {"text in a style",
       [](AcDbDatabase& db) {
         // The rotation of pi/2 turns the text direction to 0,1,0. The font file has no
         // counterpart set on the text, so romans.shx still comes from the style.
         auto* text = new AcDbText(AcGePoint3d(1, 2, 0), u"Hi", NarrowStyle(db), 2.5, kPi / 2);
         text->setWidthFactor(0.9);
         text->setOblique(0.1);
         return text;
       },
       {"text 1,2,0 0,0,1 0,1,0 \"Hi\" length=-1 raw=0 style=\"Narrow\" size=2.5 xScale=0.9 oblique=0.1 "
        "file=\"romans.shx\" bigFont=\"\" typeface=\"\" bold=0 italic=0 flags=0"}},
      {"multiline text: one text per line, format codes taken out",
       [](AcDbDatabase&) {
         auto* mtext = new AcDbMText;
         // \L switches underlining on and \P starts a new paragraph, so the drawn lines are "AB"
         // and "CDE". The first baseline lies one text height below the location, 20 - 2 = 18, and
         // the next is 5/3 of the height lower, 18 - 3.3333 = 14.6667.
         mtext->setContents(u"A\\LB\\PCDE");
         mtext->setLocation(AcGePoint3d(10, 20, 0));
         mtext->setTextHeight(2.0);
         return mtext;
       },
       {"text 10,18,0 0,0,1 1,0,0 \"AB\" length=-1 raw=1 style=\"\" size=2 " + kPlainStyle,
        "text 10,14.6667,0 0,0,1 1,0,0 \"CDE\" length=-1 raw=1 style=\"\" size=2 " + kPlainStyle}},
      // The corners come in pairs across the shape.
      {"2D solid of four corners",
       [](AcDbDatabase&) {
         // The shell keeps the corners in the order given, but the face lists them as 0,1,3,2.
         // That walks (0,0), (2,0), (2,1), (0,1) around the rectangle, where 0,1,2,3 would cross
         // over itself.
         return new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0), AcGePoint3d(0, 1, 0),
                              AcGePoint3d(2, 1, 0));
       },
       {"shell 4 0,0,0 2,0,0 0,1,0 2,1,0 faces=4,0,1,3,2 edgeData=0 faceData=0 vertexData=0 normals=1"}},
      {"2D solid of three corners",
       [](AcDbDatabase&) {
         // With the fourth corner left out, the shell has three vertices and a triangular face,
         // not a quadrilateral with a doubled corner.
         return new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0), AcGePoint3d(0, 1, 0));
       },
       {"shell 3 0,0,0 2,0,0 0,1,0 faces=3,0,1,2 edgeData=0 faceData=0 vertexData=0 normals=1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new database for each row keeps records and current settings of one row out of the next.
    AcDbDatabase db(true, true);
    AcDbEntity* entity = row.make(db);
    // The properties are set before the entity is appended, since AppendClosed hands back only an
    // id. All three values differ from a new entity's defaults, so a trait left at its default
    // would be noticed.
    entity->setColorIndex(3);
    entity->setLineWeight(AcDb::kLnWt050);
    entity->setLinetypeScale(2.0);
    const AcDbObjectId id = AppendClosed(db, entity);
    GiRecorder recorder;
    ASSERT_EQ(regen(id, recorder), Acad::eOk);
    EXPECT_EQ(Primitives(recorder), row.primitives);
    // This loop cannot pass by running over nothing: every row expects at least one primitive, so
    // an empty recording already fails the comparison above.
    for (const GiRecord* primitive : recorder.primitives()) {
      EXPECT_EQ(primitive->traits.color, 3);
      EXPECT_EQ(primitive->traits.lineWeight, AcDb::kLnWt050);
      // Neither the layer nor the linetype was set on the entity, so the traits have to show the
      // database's current ones, which it received on being appended.
      EXPECT_EQ(primitive->traits.layer, db.clayer());
      EXPECT_EQ(primitive->traits.linetype, db.celtype());
      EXPECT_EQ(primitive->traits.linetypeScale, 2.0);
      // The entity is drawn directly and not through a block reference, so no transform may be in
      // force.
      EXPECT_TRUE(primitive->model.isIdentity());
    }
  }
}

// The fill type is a state of the drawing traits, so it has to be switched on right before the
// shell and back right after it. The test looks at the neighbours of the shell line in the dump to
// prove that order.
TEST(HostEntityDraw, ASolidIsFilledWhileItsShellIsDrawn) {
  AcDbDatabase db(true, true);
  const AcDbObjectId id =
      AppendClosed(db, new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0)));
  GiRecorder recorder;
  ASSERT_EQ(regen(id, recorder), Acad::eOk);
  const Strings outline = Outline(recorder);
  const auto shell = std::find_if(outline.begin(), outline.end(),
                                  [](const std::string& line) { return line.starts_with("shell "); });
  // These two checks must stop the test, because shell - 1 and shell + 1 are read below and are
  // valid only with a line on either side.
  ASSERT_NE(shell, outline.end());
  ASSERT_TRUE(shell != outline.begin() && shell + 1 != outline.end());
  EXPECT_EQ(*(shell - 1), "fillType 1");
  EXPECT_EQ(*(shell + 1), "fillType 2");
  ASSERT_EQ(recorder.primitives("shell").size(), 1u);
  // The dump proves the order of the calls. This proves that the shell itself was recorded with
  // the fill in force.
  EXPECT_EQ(recorder.primitives("shell")[0]->traits.fillType, kAcGiFillAlways);
}

// The parabola y = x (2 - x) for x in [0, 2]: a quadratic spline over three control points.
AcDbSpline* Parabola() {
  // With these clamped knots the spline is a single Bezier arc: x = 2t and y = 4t(1 - t), which
  // gives y = x(2 - x). The test can therefore check points against a formula instead of
  // evaluating the spline.
  AcGePoint3dArray controlPoints;
  for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 0), AcGePoint3d(2, 0, 0)})
    controlPoints.append(p);
  // Three control points and degree 2 need 3 + 2 + 1 = 6 knots. Repeating each end value three
  // times makes the curve start and end on its outer control points.
  AcGeDoubleArray knots;
  for (double knot : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) knots.append(knot);
  return new AcDbSpline(2, false, false, false, controlPoints, knots, AcGeDoubleArray());
}

// Projects p onto the line through a and b and clamps the foot to the segment, so beyond an end
// the distance to that end counts. The points a and b must differ, or the division is by zero.
double DistanceToSegment(const AcGePoint3d& p, const AcGePoint3d& a, const AcGePoint3d& b) {
  const AcGeVector3d ab = b - a;
  const double t = std::clamp((p - a).dotProduct(ab) / ab.dotProduct(ab), 0.0, 1.0);
  return p.distanceTo(a + ab * t);
}

// Each row sets the recorder up for one deviation, draws the same parabola and measures how far
// the curve strays from the recorded chords.
TEST(HostEntityDraw, ASplineIsAPolylineOfPointsOnItWithinTheCurveDeviationAskedAtItsStart) {
  struct Row {
    const char* name;
    std::function<void(GiRecorder&)> program;
    double deviation;  // 0: nothing can be sampled
  } rows[] = {
      {"default deviation", [](GiRecorder&) {}, 0.01},
      {"coarse", [](GiRecorder& r) { r.setDeviation(kAcGiMaxDevForCurve, 0.2); }, 0.2},
      {"fine", [](GiRecorder& r) { r.setDeviation(kAcGiMaxDevForCurve, 1e-4); }, 1e-4},
      {"a function of the point",
       [](GiRecorder& r) {
         // Only the start of the curve answers 0.05, and any other point would answer 1.0. Holding
         // the whole curve to 0.05 shows that the answer at the start governs all of it.
         r.setDeviation(kAcGiMaxDevForCurve, [](const AcGePoint3d& p) { return p.x == 0.0 ? 0.05 : 1.0; });
       },
       0.05},
      {"no deviation", [](GiRecorder& r) { r.setDeviation(kAcGiMaxDevForCurve, 0.0); }, 0.0},
  };
  // Carries the point count from the "coarse" row to the "fine" row, so "coarse" has to stay ahead
  // of "fine" in the table.
  std::size_t coarsePoints = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbDatabase db(true, true);
    const AcDbObjectId id = AppendClosed(db, Parabola());
    GiRecorder recorder;
    row.program(recorder);
    ASSERT_EQ(regen(id, recorder), Acad::eOk);
    // The deviation is asked once per draw, even when the answer is 0 and nothing is drawn.
    ASSERT_EQ(recorder.deviationQuestions().size(), 1u);
    EXPECT_EQ(recorder.deviationQuestions()[0].type, kAcGiMaxDevForCurve);
    EXPECT_EQ(recorder.deviationQuestions()[0].point, AcGePoint3d(0, 0, 0));
    const std::vector<const GiRecord*> polylines = recorder.primitives("polyline");
    // With a deviation of 0 the draw still succeeds but records no primitive at all, so the checks
    // on points do not apply.
    if (row.deviation == 0.0) {
      EXPECT_TRUE(recorder.primitives().empty());
      continue;
    }
    ASSERT_EQ(recorder.primitives().size(), 1u);
    ASSERT_EQ(polylines.size(), 1u);
    const std::vector<AcGePoint3d>& points = polylines[0]->points;
    // Two points would be the single chord along y = 0, which misses the top of the curve at (1,1)
    // by 1. That is more than any deviation in the table.
    ASSERT_GE(points.size(), 3u);
    EXPECT_EQ(points.front(), AcGePoint3d(0, 0, 0));
    EXPECT_EQ(points.back(), AcGePoint3d(2, 0, 0));
    for (const AcGePoint3d& p : points) {
      // Checks that the samples lie on the curve itself. Points shifted off it to even out the
      // error would pass the deviation check below but fail here.
      EXPECT_NEAR(p.y, p.x * (2 - p.x), 1e-9) << p.x;
      EXPECT_EQ(p.z, 0.0);
    }
    // Every point of the curve lies within the deviation of the chord over its span.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      // Strictly growing x keeps the chords in curve order and guarantees that DistanceToSegment
      // gets two different ends.
      ASSERT_LT(points[i].x, points[i + 1].x);
      // Takes 51 places per chord, both ends included, evenly spaced in x, with y from the
      // formula.
      for (int k = 0; k <= 50; ++k) {
        const double x = points[i].x + (points[i + 1].x - points[i].x) * k / 50;
        // The small factor leaves room for rounding where a chord uses up the whole deviation.
        EXPECT_LE(DistanceToSegment(AcGePoint3d(x, x * (2 - x), 0), points[i], points[i + 1]),
                  row.deviation * 1.000001)
            << "chord " << i;
      }
    }
    if (row.deviation == 0.2) coarsePoints = points.size();
    if (row.deviation == 1e-4) {
      // The gap between curve and chord grows with the square of the chord's span. A deviation
      // 2000 times smaller thus needs about 45 times as many chords, and a factor of 4 leaves a
      // wide margin.
      EXPECT_GT(points.size(), 4 * coarsePoints);
    }
  }
}

// A block "B" of a line, an erased circle, an arc and an attribute definition.
class BlockReferenceDraw : public testing::Test {
 protected:
  // Only the line and the arc should ever be drawn. The erased circle sits between them in the
  // block, so a draw that stopped at an erased entity would lose the arc.
  void SetUp() override {
    m_block = AddRecord(m_db, &AcDbDatabase::getBlockTable, new AcDbBlockTableRecord, u"B");
    m_line = Append(m_block, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    m_circle = Append(m_block, new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 1.0));
    AcDbObject* circle = nullptr;
    // Erasing needs the circle open for write. It is closed afterwards like the other entities of
    // the block.
    ASSERT_EQ(acdbOpenObject(circle, m_circle, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(circle->erase(), Acad::eOk);
    circle->close();
    m_arc = Append(m_block, new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 1.0, 0.0, kPi / 2));
    Append(m_block, new AcDbAttributeDefinition);
  }
  // Opens the block record for write, appends the entity, and closes both again so that the next
  // call can open the same record. The database owns the entity from then on, and callers keep
  // only its id.
  AcDbObjectId Append(const AcDbObjectId& blockId, AcDbEntity* entity) {
    AcDbObject* opened = nullptr;
    EXPECT_EQ(acdbOpenObject(opened, blockId, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(AcDbBlockTableRecord::cast(opened)->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    opened->close();
    return id;
  }

  AcDbDatabase m_db{true, true};
  AcDbObjectId m_block, m_line, m_circle, m_arc;
};

TEST_F(BlockReferenceDraw, TheBlocksLiveEntitiesAreDrawnNestedUnderTheTransformThenTheAttributes) {
  auto* reference = new AcDbBlockReference(AcGePoint3d(10, 20, 0), m_block);
  // The reference is appended open because it still has to take an attribute below.
  const AcDbObjectId id = kvs::testing::host::AppendOpen(m_db, reference);
  auto* attribute = new AcDbAttribute;
  attribute->setPosition(AcGePoint3d(10, 19, 0));
  attribute->setTextString(u"V");
  AcDbObjectId attributeId;
  ASSERT_EQ(reference->appendAttribute(attributeId, attribute), Acad::eOk);
  attribute->close();
  reference->close();

  GiRecorder recorder;
  ASSERT_EQ(regen(id, recorder), Acad::eOk);
  const std::string ref = idName(id), line = idName(m_line), arc = idName(m_arc), attr = idName(attributeId);
  // One push and pop of the transform encloses all the block's entities, and each is drawn within
  // its own worldDraw. The attribute comes after the pop because its position (10,19,0) is already
  // in the drawing's coordinates. The circle and the attribute definition do not appear.
  EXPECT_EQ(Outline(recorder),
            (Strings{"worldDraw " + ref, "pushModelTransform 1,0,0,10;0,1,0,20;0,0,1,0", "draw",
                     "  worldDraw " + line, "  polyline 2 0,0,0 1,0,0 normal=0,0,1 marker=-1",
                     "  end worldDraw " + line + " true", "draw", "  worldDraw " + arc,
                     "  circularArc 0,0,0 1 0,0,1 1,0,0 1.5708 0", "  end worldDraw " + arc + " true",
                     "popModelTransform", "draw", "  worldDraw " + attr,
                     "  text 10,19,0 0,0,1 1,0,0 \"V\" length=-1 raw=0 style=\"\" size=1 " + kPlainStyle,
                     "  end worldDraw " + attr + " true", "end worldDraw " + ref + " true"}));
  const std::vector<const GiRecord*> primitives = recorder.primitives();
  ASSERT_EQ(primitives.size(), 3u);
  const AcGeMatrix3d moved = AcGeMatrix3d::translation(AcGeVector3d(10, 20, 0));
  EXPECT_EQ(primitives[0]->model, moved);
  EXPECT_EQ(primitives[1]->model, moved);
  EXPECT_TRUE(primitives[2]->model.isIdentity());
  // Opening for write is refused while an object is open elsewhere, so success here proves that
  // the draw closed the reference, both block entities and the attribute.
  for (const AcDbObjectId& drawn : {id, m_line, m_arc, attributeId}) {  // all closed again
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, drawn, AcDb::kForWrite), Acad::eOk);
    object->close();
  }
}

// A block holding a reference to itself draws its own entities once and stops there.
TEST_F(BlockReferenceDraw, ABlockReferencedInsideItselfIsNotDrawnAgain) {
  // The block now contains a reference to itself. Following it would never end, so the draw has to
  // notice that it is already inside B.
  Append(m_block, new AcDbBlockReference(AcGePoint3d(5, 0, 0), m_block));
  const AcDbObjectId id = AppendClosed(m_db, new AcDbBlockReference(AcGePoint3d(10, 20, 0), m_block));
  GiRecorder recorder;
  ASSERT_EQ(regen(id, recorder), Acad::eOk);
  EXPECT_EQ(Primitives(recorder).size(), 2u);  // the line and the arc, drawn once
  // Cutting the inner reference short must not leave a pushed transform behind, or whatever is
  // drawn next would be displaced.
  EXPECT_TRUE(recorder.transformsBalanced());
  // Drawn again, the guard has been left: the same records.
  GiRecorder again;
  // A guard left set by the first draw would make this one come out empty or shorter.
  ASSERT_EQ(regen(id, again), Acad::eOk);
  EXPECT_EQ(again.dump(), recorder.dump());
}

}  // namespace KVS_UNITY_ID
}  // namespace
