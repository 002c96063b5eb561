// The arc-length dimension's world drawing: the dimension arc and its ends, the arrowheads, the
// extension lines, the text's turn and the arc symbol, over a table of geometries and variables.
#include "GateHostFixture.h"

#include "Dimensions/KvArcDimension.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcGe.h>
#include <Host/Testing/GiRecorder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

constexpr double kPi = std::numbers::pi;
constexpr double kTol = 1e-9;

AcCmColor ArcDimColour(Adesk::UInt16 index) {
  AcCmColor colour;
  colour.setColorIndex(index);
  return colour;
}

struct ArcDimDeleter {
  void operator()(AcDbObject* object) const { delete object; }
};
using ArcDimPtr = std::unique_ptr<KvArcDimension, ArcDimDeleter>;

AcGePoint3d OnCircleAt(double radius, double degrees) {
  const double a = degrees * kPi / 180.0;
  return AcGePoint3d(radius * std::cos(a), radius * std::sin(a), 0.0);
}

double Wrapped(double angle) {
  while (angle <= -kPi) angle += 2 * kPi;
  while (angle > kPi) angle -= 2 * kPi;
  return angle;
}

AcGePoint3d WorldOf(const kvs::testing::host::GiRecord& record, std::size_t i = 0) {
  return AcGePoint3d(record.points[i]).transformBy(record.model);
}

class ArcDimDrawTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    KvArcDimension::rxInit();
  }

  // The dimension about the origin with P1 at 90 degrees and P2 at 0 degrees on radius 10, its arc
  // point at 45 degrees on the radius given; arrows 1, extension 0.5, gap 0.25, text 2.
  static ArcDimPtr Made(double arcPointRadius = 10.0, double p1Degrees = 90.0) {
    ArcDimPtr dim(new KvArcDimension);
    dim->setCenterPoint(AcGePoint3d(0, 0, 0));
    dim->setXLine1Point(OnCircleAt(10, p1Degrees));
    dim->setXLine2Point(OnCircleAt(10, 0));
    dim->setArcPoint(OnCircleAt(arcPointRadius, p1Degrees / 2));
    dim->setDimasz(1.0);
    dim->setDimexe(0.5);
    dim->setDimgap(0.25);
    dim->setDimtxt(2.0);
    dim->setDimscale(1.0);
    dim->setTextPosition(OnCircleAt(12, p1Degrees / 2));
    return dim;
  }

  // A block of one circle of radius 1 at its origin.
  AcDbObjectId CircleBlock(const ACHAR* name) {
    auto* record = new AcDbBlockTableRecord;
    const AcDbObjectId id = AddRecord(&AcDbDatabase::getBlockTable, record, name);
    Append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0), id);
    return id;
  }
};

// What a drawing recorded, sorted out.
struct ArcDimDrawing {
  const kvs::testing::host::GiRecord* arc = nullptr;     // the dimension arc (inside its draw)
  const kvs::testing::host::GiRecord* symbol = nullptr;  // the three-point arc symbol
  std::vector<const kvs::testing::host::GiRecord*> lines;   // the scratch line's draws, in order
  std::vector<const kvs::testing::host::GiRecord*> arrows;  // default arrowheads
  std::vector<const kvs::testing::host::GiRecord*> blockCircles;
  const kvs::testing::host::GiRecord* text = nullptr;
};

ArcDimDrawing Sorted(const kvs::testing::host::GiRecorder& recorder) {
  ArcDimDrawing out;
  for (const auto* r : recorder.primitives()) {
    if (r->name == "circularArc" && r->points.size() == 3)
      out.symbol = r;
    else if (r->name == "circularArc")
      out.arc = r;
    else if (r->name == "polyline")
      out.lines.push_back(r);
    else if (r->name == "shell")
      out.arrows.push_back(r);
    else if (r->name == "circle")
      out.blockCircles.push_back(r);
    else if (r->name == "text" && !out.text)
      out.text = r;
  }
  return out;
}

// The dimension arc at the larger of the radius and the arc point's distance, its ends on lines through
// P1 and P2 parallel to the bisector; the default arrowheads at the ends, turned along the arc; the
// extension lines from P2 and P1 past the ends by DIMEXE along the bisector, swapped above pi; DIMSE1
// and DIMSE2 hide the line from P2 and from P1.
TEST_F(ArcDimDrawTest, ArcEndsArrowheadsAndExtensionLines) {
  struct Row {
    const char* what;
    double arcPointRadius;
    double p1Degrees;
    bool se1, se2;
    double radius;
    bool swapped;
  } rows[] = {
      {"on the arc", 10, 90, false, false, 10, false},
      {"arc point farther out", 15, 90, false, false, 15, false},
      {"more than pi", 10, 200, false, false, 10, true},
      {"DIMSE1", 10, 90, true, false, 10, false},
      {"DIMSE2", 10, 90, false, true, 10, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ArcDimPtr dim = Made(row.arcPointRadius, row.p1Degrees);
    dim->setDimse1(row.se1);
    dim->setDimse2(row.se2);
    dim->setDimclrd(ArcDimColour(2));
    dim->setDimclre(ArcDimColour(3));
    kvs::testing::host::GiRecorder recorder;
    recorder.drawPasses(*dim);
    const ArcDimDrawing drawn = Sorted(recorder);
    ASSERT_NE(drawn.arc, nullptr) << recorder.dump();
    EXPECT_TRUE(WorldOf(*drawn.arc).isEqualTo(AcGePoint3d(0, 0, 0)));
    EXPECT_NEAR(drawn.arc->values[0], row.radius, kTol);
    EXPECT_EQ(drawn.arc->traits.color, 2);
    // The ends lie on lines through P1 and P2 along the bisector; E2 is the one by P2 (by P1 above pi).
    const AcGeVector3d start = drawn.arc->vectors[1];
    const double sweep = drawn.arc->values[1];
    const double startAngle = std::atan2(start.y, start.x);
    const AcGePoint3d ends[2] = {OnCircleAt(row.radius, startAngle * 180 / kPi),
                                 OnCircleAt(row.radius, (startAngle + sweep) * 180 / kPi)};
    const AcGePoint3d p1 = OnCircleAt(10, row.p1Degrees), p2 = OnCircleAt(10, 0);
    const AcGePoint3d middle((p1.x + p2.x) / 2, (p1.y + p2.y) / 2, 0);
    const double theta = std::atan2(middle.y, middle.x);
    const AcGeVector3d bisector(std::cos(theta), std::sin(theta), 0);
    const auto onLine = [&](const AcGePoint3d& e, const AcGePoint3d& p) {
      return (e - p).crossProduct(bisector).length() < 1e-9;
    };
    const int byP2 = onLine(ends[0], p2) ? 0 : 1;
    ASSERT_TRUE(onLine(ends[byP2], p2));
    ASSERT_TRUE(onLine(ends[1 - byP2], p1));
    const AcGePoint3d nearP2 = ends[byP2], nearP1 = ends[1 - byP2];
    const AcGePoint3d e2 = row.swapped ? nearP1 : nearP2, e1 = row.swapped ? nearP2 : nearP1;
    const bool startsAtE2 = ends[0].isEqualTo(e2);
    // The arc runs through the arc point.
    const double toArcPoint = std::fmod(row.p1Degrees / 2 * kPi / 180 - startAngle + 4 * kPi, 2 * kPi);
    EXPECT_LE(toArcPoint, sweep + 1e-9);

    // Default arrowheads: tip at E2 then E1, their bodies along the arc towards each other.
    ASSERT_EQ(drawn.arrows.size(), 2u);
    const double w = 0.8 * 1.0 / row.radius;
    const double phi = std::atan2(e2.y, e2.x), psi = std::atan2(e1.y, e1.x);
    const double rotations[2] = {startsAtE2 ? phi - kPi / 2 + w : phi + kPi / 2 - w,
                                 startsAtE2 ? psi + kPi / 2 - w : psi - kPi / 2 + w};
    const AcGePoint3d tips[2] = {e2, e1};
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(drawn.arrows[i]->points[0].isEqualTo(tips[i]));
      EXPECT_NEAR(Wrapped(std::atan2(drawn.arrows[i]->points[1].y - tips[i].y, drawn.arrows[i]->points[1].x - tips[i].x) -
                          (rotations[i] + kPi + 0.165806)),
                  0.0, 1e-9);
      EXPECT_EQ(drawn.arrows[i]->traits.color, 2);
    }

    // Extension lines.
    // Extension lines: from P2 and from P1 to the end beside each, past it by DIMEXE along the bisector.
    std::vector<std::pair<AcGePoint3d, AcGePoint3d>> expected;
    if (!row.se1) expected.push_back({p2, nearP2 + bisector * 0.5});
    if (!row.se2) expected.push_back({p1, nearP1 + bisector * 0.5});
    ASSERT_EQ(drawn.lines.size(), expected.size()) << recorder.dump();
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_TRUE(WorldOf(*drawn.lines[i], 0).isEqualTo(expected[i].first)) << i;
      EXPECT_TRUE(WorldOf(*drawn.lines[i], 1).isEqualTo(expected[i].second)) << i;
      EXPECT_EQ(drawn.lines[i]->traits.color, 3);
    }
  }
}

// DIMBLK2 is drawn at E2 and DIMBLK1 at E1, scaled by the arrow size.
TEST_F(ArcDimDrawTest, ArrowBlocksTakeTheirSides) {
  const AcDbObjectId one = CircleBlock(u"ONE");
  ArcDimPtr dim = Made();
  dim->setDimblk1(one);
  kvs::testing::host::GiRecorder recorder;
  recorder.drawPasses(*dim);
  ArcDimDrawing drawn = Sorted(recorder);
  ASSERT_EQ(drawn.blockCircles.size(), 1u);
  ASSERT_EQ(drawn.arrows.size(), 1u) << "a null DIMBLK2 is the default arrowhead";
  EXPECT_TRUE(drawn.arrows[0]->points[0].isEqualTo(OnCircleAt(10, 0))) << "at E2";
  EXPECT_TRUE(WorldOf(*drawn.blockCircles[0]).isEqualTo(OnCircleAt(10, 90))) << "DIMBLK1 at E1";

  dim->setDimblk2(one);
  dim->setDimblk1(AcDbObjectId());
  dim->setDimasz(2.0);
  recorder.clear();
  recorder.drawPasses(*dim);
  drawn = Sorted(recorder);
  ASSERT_EQ(drawn.blockCircles.size(), 1u);
  EXPECT_TRUE(WorldOf(*drawn.blockCircles[0]).isEqualTo(OnCircleAt(10, 0))) << "DIMBLK2 at E2";
  const AcGePoint3d rim = AcGePoint3d(drawn.blockCircles[0]->points[0] + AcGeVector3d(1, 0, 0))
                              .transformBy(drawn.blockCircles[0]->model);
  EXPECT_NEAR(rim.distanceTo(OnCircleAt(10, 0)), 2.0, kTol) << "scaled by the arrow size";
}

// The text: above the centre turned by alpha - pi/2; below it turned readable by alpha + pi/2, except
// with DIMGAP 0, where it stays upside down; DIMTMOVE keeps it horizontal with an underline and a leader
// from the arc's middle. The arc symbol is a three-point arc above the text in DIMCLRT.
TEST_F(ArcDimDrawTest, TextTurnsSymbolAndMovedText) {
  struct Row {
    const char* what;
    AcGePoint3d position;
    double gap;
    int tmove;
    double turnFromAlpha;  // the text direction's angle minus alpha; NaN: horizontal
  } rows[] = {
      {"above", AcGePoint3d(5, 8, 0), 0.25, 0, -kPi / 2},
      {"below with a gap", AcGePoint3d(5, -8, 0), 0.25, 0, kPi / 2},
      {"below without a gap", AcGePoint3d(5, -8, 0), 0.0, 0, -kPi / 2},
      {"moved", AcGePoint3d(5, 8, 0), 0.25, 1, std::nan("")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ArcDimPtr dim = Made();
    dim->setTextPosition(row.position);
    dim->setDimgap(row.gap);
    dim->setDimtmove(row.tmove);
    dim->setDimclrt(ArcDimColour(5));
    dim->setDimclrd(ArcDimColour(2));
    kvs::testing::host::GiRecorder recorder;
    recorder.drawPasses(*dim);
    const ArcDimDrawing drawn = Sorted(recorder);
    ASSERT_NE(drawn.text, nullptr) << recorder.dump();
    ASSERT_NE(drawn.symbol, nullptr);
    EXPECT_EQ(drawn.symbol->traits.color, 5);
    EXPECT_EQ(drawn.text->traits.color, 5);
    const AcGeVector3d direction = AcGeVector3d(drawn.text->vectors[1]).transformBy(drawn.text->model);
    const AcGePoint3d location = row.position + AcGeVector3d(0, row.gap, 0);
    const double alpha = std::atan2(location.y, location.x);
    if (std::isnan(row.turnFromAlpha)) {
      EXPECT_TRUE(direction.normal().isEqualTo(AcGeVector3d::kXAxis));
      ASSERT_EQ(drawn.lines.size(), 4u) << "two extension lines, the underline and the leader";
      const auto* underline = drawn.lines[2];
      const auto* leader = drawn.lines[3];
      EXPECT_EQ(underline->traits.color, 2);
      EXPECT_NEAR(underline->points[0].y, underline->points[1].y, kTol);
      EXPECT_TRUE(leader->points[0].isEqualTo(OnCircleAt(10, 45))) << "from the arc's middle";
      EXPECT_TRUE(leader->points[1].isEqualTo(underline->points[1]));
      // The symbol above the text, level.
      EXPECT_NEAR(drawn.symbol->points[0].y, drawn.symbol->points[2].y, kTol);
      EXPECT_GT(drawn.symbol->points[1].y, drawn.symbol->points[0].y);
    } else {
      const double turn = Wrapped(std::atan2(direction.y, direction.x) - alpha);
      EXPECT_NEAR(turn, row.turnFromAlpha, 1e-9);
      EXPECT_EQ(drawn.lines.size(), 2u);
      // The symbol turned with the text: its chord along the text direction.
      const AcGeVector3d chord = drawn.symbol->points[2] - drawn.symbol->points[0];
      EXPECT_NEAR(chord.normal().crossProduct(direction.normal()).length(), 0.0, 1e-9);
    }
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
