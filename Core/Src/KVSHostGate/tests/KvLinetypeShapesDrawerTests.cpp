// Tests of the linetype-shape drawer: the dash modes over an arc and a polyline, the shapes' frames and
// flags, a position without a derivative, and the guards that keep a degenerate pattern from looping.
#include "EntCvt/CEntCvt.h"
#include "KVSEntity/KvGeometryRenderer.h"
#include "KVSEntity/KvTextHatchShapeDrawers.h"

#include "GateHostFixture.h"

#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::GiRecord;
using kvs::testing::host::GiRecorder;

constexpr double kPi = std::numbers::pi;
constexpr double kRadius = 20.0 / kPi;  // the half circle is 20 long

// Both bases are 20 long: a half circle about the origin from (R, 0), and an L from the origin to (10, 0)
// and up to (10, 10).
KvsEntityGeometry Arc() {
  return KvsEntityGeometry(
      KvGeCircArc3d(KvGePoint3d(), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), kRadius, 0.0, kPi));
}
KvsEntityGeometry Corner() {
  kvsPline3d polyline;
  polyline.addVertex(KvGePoint3d(0, 0, 0));
  polyline.addVertex(KvGePoint3d(10, 0, 0));
  polyline.addVertex(KvGePoint3d(10, 10, 0));
  return KvsEntityGeometry(polyline);
}

// A shape of one point one unit to the left of the curve (local Y).
kvsRepeatedShape Shape(const KvsEntityGeometry& base, double line, double space, double offset = 1.0) {
  kvsRepeatedShape shape;
  shape.base = base;
  shape.rLineLength = line;
  shape.rSpaceLength = space;
  shape.rShapeOffset = offset;
  shape.shape.Add(KvsEntityGeometry(KvGePoint3d(0, 1, 0)));
  return shape;
}

class KvLinetypeShapesDrawerTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
  }

  void Draw(const kvsRepeatedShape& shape) {
    m_gi.clear();
    KvDrawLinetypeShapes(shape, &m_gi.worldDraw(), 1.0, nullptr, m_db);
    EXPECT_TRUE(m_gi.transformsBalanced());
  }
  // The shapes drawn (one-point polylines), in world coordinates.
  std::vector<AcGePoint3d> Shapes() const {
    std::vector<AcGePoint3d> points;
    for (const GiRecord* record : m_gi.primitives("polyline"))
      if (record->points.size() == 1) points.push_back(AcGePoint3d(record->points[0]).transformBy(record->model));
    return points;
  }
  // The lengths of the curve pieces drawn: each arc, and each run of joined segments.
  std::vector<double> Pieces() const {
    std::vector<double> lengths;
    AcGePoint3d last;
    bool open = false;
    for (const GiRecord* record : m_gi.primitives()) {
      if (record->name == "circularArc") {
        lengths.push_back(record->values.at(0) * record->values.at(1));
        open = false;
      } else if (record->name == "polyline" && record->points.size() == 2) {
        const double length = record->points[0].distanceTo(record->points[1]);
        if (open && record->points[0].distanceTo(last) < 1e-9)
          lengths.back() += length;
        else
          lengths.push_back(length);
        last = record->points[1];
        open = true;
      }
    }
    return lengths;
  }

  GiRecorder m_gi;
};

// Dash modes over both bases: (5, 0) the whole curve and its shapes, (5, 3) dashes of 5 with the last
// cut at the end and a shape every 8, (0, 3) only shapes every 3; each shape one unit to the left of
// the curve at its position.
TEST_F(KvLinetypeShapesDrawerTest, DashesAndShapesAlongArcAndPolyline) {
  // A point at a length along each base, and one unit to its left.
  auto onArc = [](double length) {
    const double angle = length / kRadius;
    return AcGePoint3d((kRadius - 1.0) * std::cos(angle), (kRadius - 1.0) * std::sin(angle), 0.0);
  };
  // On the corner vertex the frame is the second segment's (the one the vertex starts).
  auto onCorner = [](double length) {
    return length < 10.0 ? AcGePoint3d(length, 1.0, 0.0) : AcGePoint3d(9.0, length - 10.0, 0.0);
  };
  struct Row {
    const char* name;
    bool arc;
    double line, space;
    std::vector<double> pieces;
    std::vector<double> shapes;  // lengths along the base
    double offset = 1.0;
  };
  const Row rows[] = {
      {"arc (5, 0)", true, 5, 0, {20}, {1, 6, 11, 16}},
      {"arc (5, 3)", true, 5, 3, {5, 5, 4}, {1, 9, 17}},
      {"arc (0, 3)", true, 0, 3, {}, {1, 4, 7, 10, 13, 16, 19}},
      {"polyline (5, 0)", false, 5, 0, {20}, {1, 6, 11, 16}},
      {"polyline (5, 3)", false, 5, 3, {5, 5, 4}, {1, 9, 17}},
      {"polyline (0, 3)", false, 0, 3, {}, {1, 4, 7, 10, 13, 16, 19}},
      // A far start offset places no shape and keeps the dashes (the periods past the end are not walked).
      {"arc (5, 3) offset 1e12", true, 5, 3, {5, 5, 4}, {}, 1e12},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Draw(Shape(row.arc ? Arc() : Corner(), row.line, row.space, row.offset));
    const std::vector<double> pieces = Pieces();
    ASSERT_EQ(pieces.size(), row.pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) EXPECT_NEAR(pieces[i], row.pieces[i], 1e-6) << i;
    const std::vector<AcGePoint3d> shapes = Shapes();
    ASSERT_EQ(shapes.size(), row.shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      const AcGePoint3d expected = row.arc ? onArc(row.shapes[i]) : onCorner(row.shapes[i]);
      EXPECT_LT(shapes[i].distanceTo(expected), 1e-6) << i;
    }
  }
}

// A shape list whose items leave colour, lineweight and linetype unset keeps the traits of the repeated
// shape (no setter runs); one with a colour of its own sets it.
TEST_F(KvLinetypeShapesDrawerTest, UnsetShapesKeepTheTraits) {
  kvsRepeatedShape shape = Shape(Arc(), 0, 10);
  Draw(shape);
  ASSERT_EQ(Shapes().size(), 2u);
  EXPECT_EQ(m_gi.traitCalls("trueColor") + m_gi.traitCalls("color"), 0u);
  shape.shape[0].setColor(0x0000FF);
  Draw(shape);
  ASSERT_EQ(Shapes().size(), 2u);
  EXPECT_EQ(m_gi.primitives("polyline")[0]->traits.trueColor, CEntCvt::ColorToAcEntityColor(0x0000FF));
}

// A position where the curve has no derivative (a zero-length first segment) is reported and skipped;
// the others are drawn.
TEST_F(KvLinetypeShapesDrawerTest, PositionWithoutDerivativeIsSkipped) {
  kvsPline3d polyline;
  polyline.addVertex(KvGePoint3d(0, 0, 0));
  polyline.addVertex(KvGePoint3d(0, 0, 0));
  polyline.addVertex(KvGePoint3d(10, 0, 0));
  Draw(Shape(KvsEntityGeometry(polyline), 0, 4, 0.0));
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: !derivs.length() "));
  const std::vector<AcGePoint3d> shapes = Shapes();
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_LT(shapes[0].distanceTo(AcGePoint3d(4, 1, 0)), 1e-6);
  EXPECT_LT(shapes[1].distanceTo(AcGePoint3d(8, 1, 0)), 1e-6);
}

// The guards: no base curve and a pattern of two lengths below 0.0001 report and draw nothing; a
// period that does not advance (5, -5) draws the curve once without dashes or shapes; a pattern far
// too dense for its curve draws the plain curve. Each would loop without its guard.
TEST_F(KvLinetypeShapesDrawerTest, DegeneratePatternsEndAtOnce) {
  kvsRepeatedShape noCurve = Shape(KvsEntityGeometry(), 5, 3);
  Draw(noCurve);
  EXPECT_TRUE(m_gi.primitives().empty());
  EXPECT_TRUE(Logged("RETERRIF3VOID marco, expr: !pCurve "));

  for (const KvsEntityGeometry& base : {Arc(), Corner()}) {
    Draw(Shape(base, 0.00005, 0.00005));
    EXPECT_TRUE(m_gi.primitives().empty());
    EXPECT_TRUE(Logged("RETERRIF3VOID marco, expr: shape.rLineLength < DEF_TOL && shape.rSpaceLength < DEF_TOL "));

    Draw(Shape(base, 5, -5));
    EXPECT_TRUE(Shapes().empty());
    ASSERT_EQ(Pieces().size(), 1u);
    EXPECT_NEAR(Pieces()[0], 20.0, 1e-6);
  }

  // Five million periods of 0.0002 along a line 1000 long.
  Draw(Shape(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(), KvGePoint3d(1000, 0, 0))), 0.0001, 0.0001));
  EXPECT_TRUE(Shapes().empty());
  ASSERT_EQ(Pieces().size(), 1u);
  EXPECT_NEAR(Pieces()[0], 1000.0, 1e-6);
}

}  // namespace KVS_UNITY_ID
}  // namespace
