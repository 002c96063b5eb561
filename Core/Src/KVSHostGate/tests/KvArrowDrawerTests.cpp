// Tests of the arrowhead drawer: the shapes of every kind at a tip off the origin along a slanted
// direction, the second size of the stroke kinds, the tick flag, the kinds that draw nothing, and the fill
// type and edge and face data of filled shapes.
#include "EntCvt/CEntCvt.h"
#include "GateHostFixture.h"
#include "KVSEntity/KvDrawers.h"

#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/GiRecorder.h>
#include <KvTyp/Testing/KvTypTesting.h>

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
const AcGePoint3d kTip(2.0, 1.0, 0.5);
const double kAngle = std::atan2(1.0, 2.0);  // the direction (2, 1, 7): its z does not count
constexpr double kSize = 2.0;
constexpr double kSecond = 0.5;

bool Near(const AcGePoint3d& a, const AcGePoint3d& b, double tol) {
  return a.distanceTo(b) < tol;
}

AcGePoint3d P(const AcGePoint3d& p, double angle, double d) {
  return {p.x + d * std::cos(angle), p.y + d * std::sin(angle), p.z};
}

// A primitive as expected: its name, its points, and for a circle its radius; filled shells are framed by
// the fill type always and never.
struct Shape {
  std::string name;
  std::vector<AcGePoint3d> points;
  double radius = 0.0;
  bool filled = false;
};

Shape Line(const AcGePoint3d& a, const AcGePoint3d& b) {
  return {"polyline", {a, b}};
}
Shape Filled(std::vector<AcGePoint3d> points) {
  return {"shell", std::move(points), 0.0, true};
}
Shape Outline(std::vector<AcGePoint3d> points) {
  points.push_back(points.front());
  return {"polyline", std::move(points)};
}

class ArrowDrawerTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    CEntCvt::ResetCaches();
    m_layer = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"ARROWS");
    kvs::testing::host::GiTraits traits;
    traits.color = 3;
    traits.trueColor.setColorIndex(3);
    traits.layer = m_layer;
    m_recorder.setInitialTraits(traits);
  }
  void TearDown() override {
    CEntCvt::ResetCaches();
    GateHostTest::TearDown();
  }

  static kvsArrow Arrow(std::int32_t kind, double second = 0.0) {
    kvsArrow arrow;
    arrow.position = KvGePoint3d(kTip.x, kTip.y, kTip.z);
    arrow.direction = KvGeVector3d(2.0, 1.0, 7.0);
    arrow.kind = kind;
    arrow.size = kSize;
    arrow.size2 = second;
    return arrow;
  }

  // Draws the arrow and compares the primitives and the fill type calls with the shapes.
  void ExpectShapes(const kvsArrow& arrow, const std::vector<Shape>& shapes) {
    m_recorder.clear();
    EXPECT_TRUE(KvDrawArrow(arrow, &m_recorder.worldDraw(), m_db, 0x8000));
    const std::vector<const GiRecord*> primitives = m_recorder.primitives();
    ASSERT_EQ(primitives.size(), shapes.size());
    std::vector<std::string> fills;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      SCOPED_TRACE(i);
      const Shape& shape = shapes[i];
      const GiRecord& record = *primitives[i];
      EXPECT_EQ(record.name, shape.name);
      ASSERT_EQ(record.points.size(), shape.points.size());
      for (std::size_t k = 0; k < shape.points.size(); ++k) {
        EXPECT_TRUE(Near(record.points[k], shape.points[k], 1e-6))
            << k << ": " << record.points[k].x << "," << record.points[k].y << "," << record.points[k].z;
      }
      if (shape.name == "circle") {
        EXPECT_DOUBLE_EQ(record.values.at(0), shape.radius);
        EXPECT_TRUE(record.vectors.at(0).isEqualTo(AcGeVector3d(0, 0, 1)));
      }
      EXPECT_EQ(record.traits.fillType, shape.filled ? kAcGiFillAlways : kAcGiFillNever);
      if (shape.filled) fills.insert(fills.end(), {"1", "2"});
      if (shape.name == "shell") {
        const std::size_t n = shape.points.size();
        std::vector<Adesk::Int32> face{static_cast<Adesk::Int32>(n)};
        for (std::size_t k = 0; k < n; ++k) face.push_back(static_cast<Adesk::Int32>(k));
        EXPECT_EQ(record.faceList, face);
        ASSERT_TRUE(record.edgeData && record.faceData);
        EXPECT_EQ(record.edgeData->colors, std::vector<short>(n, 3));
        EXPECT_EQ(record.edgeData->layers, std::vector<AcDbObjectId>(n, m_layer));
        EXPECT_EQ(record.faceData->colors, std::vector<short>(1, 3));
        EXPECT_EQ(record.faceData->layers, std::vector<AcDbObjectId>(1, m_layer));
      }
    }
    EXPECT_EQ(m_recorder.traitValues("fillType"), fills);
  }

  GiRecorder m_recorder;
  AcDbObjectId m_layer;
};

TEST_F(ArrowDrawerTest, EveryKindDrawsItsShape) {
  const double a = kAngle;
  const double side = kSize / 0.984808;
  const AcGePoint3d arrowLeft = P(kTip, a + 0.165806, side);
  const AcGePoint3d arrowRight = P(kTip, a - 0.165806, side);
  const double g = kSize / 0.866025;
  const AcGePoint3d c0 = P(kTip, a + kPi / 2, g / 2);
  const AcGePoint3d c1 = P(c0, a - 0.523599, g);
  const AcGePoint3d c2 = P(c1, a - 2.617994, g);
  const AcGePoint3d tick1 = P(kTip, a + kPi / 4, kSize * 0.707107);
  const AcGePoint3d tick2 = P(kTip, a - 3 * kPi / 4, kSize * 0.707107);
  const AcGePoint3d armLeft = P(kTip, a + kPi / 4, kSize / 0.707107);
  const AcGePoint3d armRight = P(kTip, a - kPi / 4, kSize / 0.707107);
  const AcGePoint3d inner = P(kTip, a, kSecond / 0.707107);
  const AcGePoint3d bar = P(kTip, a, kSecond);
  const AcGePoint3d barLeft = P(bar, a + kPi / 2, kSize / 2);
  const AcGePoint3d barRight = P(bar, a - kPi / 2, kSize / 2);
  const AcGePoint3d tipBarLeft = P(kTip, a + kPi / 2, kSize / 2);
  const AcGePoint3d tipBarRight = P(kTip, a - kPi / 2, kSize / 2);
  struct Row {
    std::int32_t kind;
    double second;
    std::vector<Shape> shapes;
  };
  const Row rows[] = {
      {0, 0.0, {}},
      {1, 0.0, {Filled({kTip, arrowLeft, arrowRight})}},
      {2, 0.0, {{"circle", {kTip}, kSize / 2, true}}},
      {3, 0.0, {Line(tick1, tick2)}},
      {3,
       kSecond,
       {Filled({P(tick1, a + 3 * kPi / 4, kSecond / 2), P(tick2, a + 3 * kPi / 4, kSecond / 2),
                P(tick2, a - kPi / 4, kSecond / 2), P(tick1, a - kPi / 4, kSecond / 2)})}},
      {4, 0.0, {Filled({c0, c1, c2})}},
      {5, 0.0, {Line(kTip, arrowLeft), Line(kTip, arrowRight)}},
      {6, 0.0, {Filled({kTip, P(kTip, a + 0.174533, side), P(kTip, a, kSize)})}},
      {8, 0.0, {Line(kTip, armLeft), Line(kTip, armRight)}},
      {8,
       kSecond,
       {Filled({kTip, inner, P(armLeft, a - kPi / 4, kSecond), armLeft}),
        Filled({kTip, inner, P(armRight, a + kPi / 4, kSecond), armRight})}},
      {9, 0.0, {Filled({kTip, P(kTip, a - 0.174533, side), P(kTip, a, kSize)})}},
      {10, 0.0, {Outline({kTip, arrowLeft, arrowRight})}},
      {11, 0.0, {Outline({c0, c1, c2})}},
      {12, 0.0, {{"circle", {kTip}, kSize / 2}}},
      {13, 0.0, {Line(tipBarLeft, tipBarRight)}},
      {13, kSecond, {Filled({barLeft, barRight, P(barRight, a, kSecond), P(barLeft, a, kSecond)})}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("kind " + std::to_string(row.kind) + " second " + std::to_string(row.second));
    ExpectShapes(Arrow(row.kind, row.second), row.shapes);
  }
}

TEST_F(ArrowDrawerTest, KindsOutsideTheTableDrawNothingAndAnswerFalse) {
  for (const std::int32_t kind : {7, 14, -1, 1000}) {
    SCOPED_TRACE(kind);
    m_recorder.clear();
    EXPECT_FALSE(KvDrawArrow(Arrow(kind), &m_recorder.worldDraw(), m_db, 0x8000));
    EXPECT_TRUE(m_recorder.records().empty());
  }
}

TEST_F(ArrowDrawerTest, TheTickFlagTurnsTheObliqueStrokeByAQuarter) {
  kvs::testing::kvtyp::defParams().setParam(6244, 1);
  const double a = kAngle + kPi / 2;
  ExpectShapes(Arrow(3),
               {Line(P(kTip, a + kPi / 4, kSize * 0.707107), P(kTip, a - 3 * kPi / 4, kSize * 0.707107))});
  // The bar keeps its direction.
  ExpectShapes(Arrow(13), {Line(P(kTip, kAngle + kPi / 2, 1.0), P(kTip, kAngle - kPi / 2, 1.0))});
}

}  // namespace KVS_UNITY_ID
}  // namespace
