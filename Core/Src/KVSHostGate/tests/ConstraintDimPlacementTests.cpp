// The placement of new constraint dimensions: the aligned, rotated, fixed-rotated, radial, diametric and
// angular forms with their refusals, the normal and text rotation of a tilted plane, and the style of a
// dimension given none.
#include "ConstraintTestFixture.h"

#include "Constraints2d/ConstraintDimPlacement.h"

#include <Host/AcDbSymbolTables.h>
#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::ConstraintTest;
using testing::HasSubstr;
constexpr double kPi = 3.141592653589793;
const double kR2 = std::sqrt(2.0);

class ConstraintDimPlacementTest : public ConstraintTest {
 protected:
  static std::string Text(const AcGePoint3d& p) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.4f, %.4f, %.4f)", p.x + 0.0, p.y + 0.0, p.z + 0.0);
    return buffer;
  }
  static std::string Text(double x, double y, double z = 0) { return Text(AcGePoint3d(x, y, z)); }
  static AcGePoint3d P(double x, double y) { return AcGePoint3d(x, y, 0); }
};

// The normal is the image of Z; the text rotation turns from the normal's own X axis to the image of X.
TEST_F(ConstraintDimPlacementTest, NormalAndTextRotation) {
  struct Row {
    const char* name;
    AcGeMatrix3d matrix;
    AcGeVector3d normal;
    double rotation;
  };
  const AcGeMatrix3d turned = AcGeMatrix3d::rotation(kPi / 6, AcGeVector3d::kZAxis);
  const Row rows[] = {
      {"identity", AcGeMatrix3d(), AcGeVector3d::kZAxis, 0.0},
      {"turned in the plane", turned, AcGeVector3d::kZAxis, kPi / 6},
      {"tilted upright", AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kXAxis) * turned, AcGeVector3d(0, -1, 0),
       kPi / 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcGeVector3d normal;
    double rotation = -1;
    dimNormalAndTextRotation(row.matrix, normal, rotation);
    EXPECT_TRUE(normal.isEqualTo(row.normal)) << normal.x << " " << normal.y << " " << normal.z;
    EXPECT_NEAR(rotation, row.rotation, 1e-12);
  }
}

// Aligned and fixed-rotated dimensions: the line a tenth of the distance off (plus half the offset
// across the axis for a fixed direction).
TEST_F(ConstraintDimPlacementTest, AlignedAndFixedRotated) {
  auto aligned = std::make_unique<AcDbAlignedDimension>();
  ASSERT_EQ(placeAlignedDim(aligned.get(), AcGeMatrix3d(), P(0, 0), P(10, 0)), Acad::eOk);
  EXPECT_EQ(Text(aligned->dimLinePoint()), Text(5, -1));
  EXPECT_EQ(Text(aligned->textPosition()), Text(5, -1));
  EXPECT_EQ(Text(aligned->xLine2Point()), Text(10, 0));

  const double f = 0.1 * std::sqrt(104.0);
  struct Row {
    const char* name;
    AcGeVector3d direction;
    std::string dimLine;
    double rotation;
  };
  const Row rows[] = {
      {"horizontal", AcGeVector3d(1, 0, 0), Text(5, 1 + f + 1), 0.0},
      {"vertical", AcGeVector3d(0, -1, 0), Text(5 + f + 5, 1), 3 * kPi / 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto rotated = std::make_unique<AcDbRotatedDimension>();
    ASSERT_EQ(placeFixedRotatedDim(rotated.get(), AcGeMatrix3d(), P(0, 0), P(10, 2), row.direction), Acad::eOk);
    EXPECT_EQ(Text(rotated->dimLinePoint()), row.dimLine);
    EXPECT_EQ(Text(rotated->textPosition()), row.dimLine);
    EXPECT_NEAR(rotated->rotation(), row.rotation, 1e-12);
  }
}

// Rotated dimensions between two items: feet, the line's offset towards the far end, a foot off its
// segment moved to the end; two points refused.
TEST_F(ConstraintDimPlacementTest, RotatedBetweenItems) {
  struct Row {
    const char* name;
    AcGePoint3d p, q, r, s;
    std::string xLine1, xLine2, dimLine;
    double rotation;
  };
  const Row rows[] = {
      {"two segments", P(0, 0), P(10, 0), P(2, 5), P(12, 5), Text(6, 0), Text(6, 5), Text(7, 2.5), kPi / 2},
      {"a point and a segment", P(3, 4), P(3, 4), P(0, 0), P(10, 0), Text(3, 4), Text(3, 0), Text(2, 2), kPi / 2},
      {"a foot off the segment", P(15, 4), P(15, 4), P(0, 0), P(10, 0), Text(15, 4), Text(10, 0), Text(16, 2),
       kPi / 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto dim = std::make_unique<AcDbRotatedDimension>();
    ASSERT_EQ(placeRotatedDim(dim.get(), AcGeMatrix3d(), row.p, row.q, row.r, row.s), Acad::eOk);
    EXPECT_EQ(Text(dim->xLine1Point()), row.xLine1);
    EXPECT_EQ(Text(dim->xLine2Point()), row.xLine2);
    EXPECT_EQ(Text(dim->dimLinePoint()), row.dimLine);
    EXPECT_NEAR(dim->rotation(), row.rotation, 1e-12);
  }
  auto dim = std::make_unique<AcDbRotatedDimension>();
  const AcGePoint3d before = dim->dimLinePoint();
  const std::size_t lines = MonitorLines().size();
  EXPECT_EQ(placeRotatedDim(dim.get(), AcGeMatrix3d(), P(1, 1), P(1, 1), P(4, 4), P(4, 4)), 3);
  EXPECT_TRUE(Logged("RETERRIF3 marco, expr: fPt1 && fPt2 "));
  EXPECT_EQ(MonitorLines().size(), lines + 1);
  EXPECT_EQ(Text(dim->dimLinePoint()), Text(before));
}

// Radial and diametric dimensions: the chord at the first diagonal that meets the arc, else the arc's
// middle; a diametric far chord that would miss a short arc changes places with the chord.
TEST_F(ConstraintDimPlacementTest, RadialAndDiametric) {
  const AcGeCircArc3d circle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2);
  auto radial = std::make_unique<AcDbRadialDimension>();
  ASSERT_EQ(placeRadialOrDiametricDim(radial.get(), AcGeMatrix3d(), circle), Acad::eOk);
  EXPECT_EQ(Text(radial->chordPoint()), Text(kR2, kR2));
  EXPECT_EQ(Text(radial->center()), Text(0, 0));
  EXPECT_EQ(Text(radial->textPosition()), Text(2.4 / kR2, 2.4 / kR2));
  EXPECT_DOUBLE_EQ(radial->leaderLength(), 0.4);

  AcGeCircArc3d small(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2);
  small.setAngles(0.1, 0.3);
  ASSERT_EQ(placeRadialOrDiametricDim(radial.get(), AcGeMatrix3d(), small), Acad::eOk);
  EXPECT_EQ(Text(radial->chordPoint()), Text(2 * std::cos(0.2), 2 * std::sin(0.2)));
  EXPECT_DOUBLE_EQ(radial->extArcEndAngle(), 0.3);

  AcGeCircArc3d quarter(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2);
  quarter.setAngles(0, kPi / 2);
  auto diametric = std::make_unique<AcDbDiametricDimension>();
  ASSERT_EQ(placeRadialOrDiametricDim(diametric.get(), AcGeMatrix3d(), quarter), Acad::eOk);
  EXPECT_EQ(Text(diametric->chordPoint()), Text(-kR2, -kR2));
  EXPECT_EQ(Text(diametric->farChordPoint()), Text(kR2, kR2));
  EXPECT_EQ(Text(diametric->textPosition()), Text(-2.4 / kR2, -2.4 / kR2));

  EXPECT_EQ(placeRadialOrDiametricDim(nullptr, AcGeMatrix3d(), circle), 3);
}

// Angular dimensions: the arc point of each sector, parallel legs centred between their starts, and
// the refusals (an unknown sector silently, a zero-length leg with its line).
TEST_F(ConstraintDimPlacementTest, Angular) {
  const double a = 5 / kR2;
  struct Row {
    const char* name;
    int sector;
    std::string arcPoint, line1Start;
  };
  const Row rows[] = {
      {"sector 0", 0, Text(a, a), Text(0, 0)},
      {"sector 1", 1, Text(a, -a), Text(0, 10)},
      {"sector 2", 2, Text(-a, a), Text(0, 0)},
      {"sector 3", 3, Text(a, a), Text(0, 0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto dim = std::make_unique<AcDb2LineAngularDimension>();
    ASSERT_EQ(placeAngularDim(dim.get(), AcGeMatrix3d(), row.sector, 5, P(0, 0), P(10, 0), P(0, 0), P(0, 10)),
              Acad::eOk);
    EXPECT_EQ(Text(dim->arcPoint()), row.arcPoint);
    EXPECT_EQ(Text(dim->textPosition()), row.arcPoint);
    EXPECT_EQ(Text(dim->xLine1Start()), row.line1Start);
  }
  auto threePoint = std::make_unique<AcDb3PointAngularDimension>();
  ASSERT_EQ(placeAngularDim(threePoint.get(), AcGeMatrix3d(), 0, 5, P(1, 1), P(11, 1), P(1, 1), P(1, 11)), Acad::eOk);
  EXPECT_EQ(Text(threePoint->centerPoint()), Text(1, 1));
  EXPECT_EQ(Text(threePoint->xLine2Point()), Text(1, 11));
  EXPECT_EQ(Text(threePoint->arcPoint()), Text(1 + a, 1 + a));

  auto parallel = std::make_unique<AcDb2LineAngularDimension>();
  ASSERT_EQ(placeAngularDim(parallel.get(), AcGeMatrix3d(), 0, 3, P(0, 0), P(10, 0), P(0, 5), P(10, 5)), Acad::eOk);
  EXPECT_EQ(Text(parallel->arcPoint()), Text(3, 2.5)) << "the centre is (0, 2.5)";

  auto refused = std::make_unique<AcDb2LineAngularDimension>();
  std::size_t lines = MonitorLines().size();
  EXPECT_EQ(placeAngularDim(refused.get(), AcGeMatrix3d(), 4, 5, P(0, 0), P(10, 0), P(0, 0), P(0, 10)), 34);
  EXPECT_EQ(MonitorLines().size(), lines);
  EXPECT_EQ(placeAngularDim(refused.get(), AcGeMatrix3d(), 0, 5, P(2, 2), P(2, 2), P(0, 0), P(0, 10)), 34);
  EXPECT_TRUE(Logged("RETERRIF3 marco, expr: l_vdir1.isZeroLength() "));
  EXPECT_EQ(Text(refused->arcPoint()), Text(AcGePoint3d())) << "left as it was";
}

// A point or radius that is not finite gives values the host refuses: the placement is refused (the
// caller drops the new dimension) rather than answered as placed.
TEST_F(ConstraintDimPlacementTest, ValuesTheHostRefusesRefuseThePlacement) {
  const double nan = std::nan("");
  const AcGeMatrix3d I;
  struct Row {
    const char* name;
    std::function<Acad::ErrorStatus()> place;
    int refused;
  };
  const Row rows[] = {
      {"aligned", [&] { return placeAlignedDim(std::make_unique<AcDbAlignedDimension>().get(), I, P(0, 0), P(nan, 0)); },
       3},
      {"fixed rotated",
       [&] {
         return placeFixedRotatedDim(std::make_unique<AcDbRotatedDimension>().get(), I, P(0, 0), P(nan, 2),
                                     AcGeVector3d(1, 0, 0));
       },
       3},
      {"rotated",
       [&] {
         return placeRotatedDim(std::make_unique<AcDbRotatedDimension>().get(), I, P(0, 0), P(10, 0), P(0, 5),
                                P(nan, 5));
       },
       3},
      {"angular with a radius that is not a number",
       [&] {
         return placeAngularDim(std::make_unique<AcDb3PointAngularDimension>().get(), I, 0, nan, P(0, 0), P(10, 0),
                                P(0, 0), P(0, 10));
       },
       34},
      {"2-line angular with a radius that is not a number",
       [&] {
         return placeAngularDim(std::make_unique<AcDb2LineAngularDimension>().get(), I, 0, nan, P(0, 0), P(10, 0),
                                P(0, 0), P(0, 10));
       },
       34},
      {"radial about a centre that is not a number",
       [&] {
         return placeRadialOrDiametricDim(std::make_unique<AcDbRadialDimension>().get(), I,
                                          AcGeCircArc3d(P(nan, 0), AcGeVector3d::kZAxis, 2));
       },
       3},
      {"diametric about a centre that is not a number",
       [&] {
         return placeRadialOrDiametricDim(std::make_unique<AcDbDiametricDimension>().get(), I,
                                          AcGeCircArc3d(P(nan, 0), AcGeVector3d::kZAxis, 2));
       },
       3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(static_cast<int>(row.place()), row.refused);
  }
}

// The style of a dimension given none: the first record not erased; null on an empty table.
TEST_F(ConstraintDimPlacementTest, FirstDimStyle) {
  AcDbDimStyleTable* table = nullptr;
  ASSERT_EQ(m_db->getDimStyleTable(table, AcDb::kForWrite), Acad::eOk);
  auto* second = new AcDbDimStyleTableRecord;
  second->setName(u"Second");
  AcDbObjectId secondId;
  ASSERT_EQ(table->add(secondId, second), Acad::eOk);
  second->close();
  table->close();
  const AcDbObjectId first = firstDimStyleId(m_db);
  ASSERT_FALSE(first.isNull());
  ASSERT_NE(first, secondId);
  Erase(first);
  EXPECT_EQ(firstDimStyleId(m_db), secondId);
  Erase(secondId);
  EXPECT_TRUE(firstDimStyleId(m_db).isNull());
  EXPECT_TRUE(firstDimStyleId(nullptr).isNull());
}

}  // namespace KVS_UNITY_ID
}  // namespace
