// The jogged radius dimension's override centre and jog limits, its placement of both, and its text.
#include "HugeRadiusFixture.h"

#include <Host/AcDbText.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::HugeRadiusPtr;

class HugeRadiusJogTest : public kvs::testing::gate::HugeRadiusTest {};

bool AllFinite(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The unit vector across k towards the point.
AcGeVector3d Towards(const AcGeVector3d& k, const AcGePoint3d& point) {
  AcGeVector3d across = point.asVector() - k * point.asVector().dotProduct(k);
  return across.normalize();
}

// Points along +y from the true centre (radius 10, arrow 1, gap 0.5, text 1, so the text band e is 1).
// The override centre is pulled by its distance c: beyond 2o to 2o, between o and 2o - G to 2o - G,
// between G and o to G, else left; the chord point turns by asin(1 / distance) towards -x (the point's
// x is not above 0); the jog's distance from the centre is held between L and U.
TEST_F(HugeRadiusJogTest, OverrideCentreIsPulledAndTheJogClamped) {
  const double o = 10.0, t = WidthOf(u"R10", 1.0);
  ASSERT_GT(t, 0.0);
  ASSERT_LT(t, 2.0) << "the rows' distances assume a narrow text";
  const auto G = [&](double c) { return std::fabs((o - (3.0 + t)) / std::cos(std::asin(1.0 / c))); };
  enum Jog { kUnchanged, kLow, kHigh, kKept };
  struct Row {
    const char* what;
    AcGePoint3d point;
    AcGePoint3d jog;      // before
    double distance;      // of the new override centre; 0 when nothing changes
    Jog rule;
  } rows[] = {
      {"the same point", {3, 1, 0}, {6, 0.5, 0}, 0, kUnchanged},
      {"closer than the arrow", {0, 0.5, 0}, {6, 0.5, 0}, 0, kUnchanged},
      {"beyond twice the radius", {0, 25, 0}, {0.1, 0.1, 0}, 20.0, kLow},
      {"beyond twice the radius, jog past U", {0, 25, 0}, {0, 19.9, 0}, 20.0, kHigh},
      {"between o and 2o - G", {0, 11, 0}, {0.1, 0.1, 0}, 2 * o - G(11.0), kLow},
      {"between G and o", {0, 9, 0}, {0.1, 0.1, 0}, G(9.0), kLow},
      {"below G, jog raised to L", {0, 4, 0}, {0.1, 0.1, 0}, 4.0, kLow},
      {"below G, jog lowered to U", {0, 4, 0}, {0, 9.9, 0}, 4.0, kHigh},
      {"below G, jog kept", {0, 4, 0}, {-0.3, 5.8, 0}, 4.0, kKept},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    HugeRadiusPtr dim = Sample();
    Load(*dim, AcGePoint3d(3, 1, 0), row.jog);
    ASSERT_EQ(dim->setOverrideCenter(row.point), Acad::eOk);
    if (row.rule == kUnchanged) {
      EXPECT_TRUE(dim->overrideCenter().isEqualTo(AcGePoint3d(3, 1, 0)));
      EXPECT_TRUE(dim->jogPoint().isEqualTo(row.jog));
      EXPECT_TRUE(dim->chordPoint().isEqualTo(AcGePoint3d(10, 0, 0)));
      continue;
    }
    const double c = row.distance, phi = std::asin(1.0 / c);
    EXPECT_TRUE(dim->overrideCenter().isEqualTo(AcGePoint3d(0, c, 0))) << dim->overrideCenter().y;
    const AcGeVector3d k(-std::sin(phi), std::cos(phi), 0.0);
    EXPECT_TRUE(dim->chordPoint().isEqualTo(AcGePoint3d::kOrigin + k * o)) << "on the turned direction";
    const double L = 1.5 + (o > c ? c * std::cos(phi) : t + o);
    const double U = (o > c ? o - t : c * std::cos(phi)) - 1.5;
    const double m = row.jog.asVector().length();
    const double jog = row.rule == kLow ? L : row.rule == kHigh ? U : m;
    const AcGePoint3d expected = AcGePoint3d::kOrigin + k * jog + Towards(k, AcGePoint3d(0, c, 0)) * 0.5;
    EXPECT_TRUE(dim->jogPoint().isEqualTo(expected)) << dim->jogPoint().x << "," << dim->jogPoint().y;
  }
}

// A text band wider than the point's distance leaves everything as it was, with nothing undefined.
TEST_F(HugeRadiusJogTest, APointInsideTheTextBandChangesNothing) {
  HugeRadiusPtr dim = Sample();
  dim->setDimtxt(30.0);  // e = 15.5 > c = 12
  ASSERT_EQ(dim->setOverrideCenter(AcGePoint3d(0, 12, 0)), Acad::eOk);
  EXPECT_TRUE(dim->overrideCenter().isEqualTo(AcGePoint3d(3, 1, 0)));
  EXPECT_TRUE(dim->jogPoint().isEqualTo(AcGePoint3d(6, 0.5, 0)));
  EXPECT_TRUE(dim->chordPoint().isEqualTo(AcGePoint3d(10, 0, 0)));
  // A pull to a distance inside the band keeps its angle defined.
  dim->setDimtxt(1.0);
  dim->setDimgap(9.0);  // e = 9.5; the point at 25 is pulled to 20
  ASSERT_EQ(dim->setOverrideCenter(AcGePoint3d(0, 25, 0)), Acad::eOk);
  EXPECT_TRUE(AllFinite(dim->overrideCenter()));
  EXPECT_TRUE(AllFinite(dim->jogPoint()));
  EXPECT_TRUE(AllFinite(dim->chordPoint()));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(dim->setOverrideCenter(AcGePoint3d(nan, 0, 0)), Acad::eInvalidInput);
  EXPECT_EQ(dim->setJogPoint(AcGePoint3d(0, nan, 0)), Acad::eInvalidInput);
  EXPECT_TRUE(AllFinite(dim->overrideCenter()));
}

// The jog goes where the 45 degree jog line through the point crosses the radial line (x axis), held
// between D = h + |B - C| and U = o - t - h (h = 1.5), and sits half the band (0.5) beside it.
TEST_F(HugeRadiusJogTest, JogPointIsHeldBetweenTheArrowAndTheText) {
  const double t = WidthOf(u"R10", 1.0);
  const double D = 1.5 + std::sqrt(10.0), U = 10.0 - t - 1.5;
  ASSERT_LT(D, 6.0);
  ASSERT_GT(U, 6.0);
  struct Row {
    const char* what;
    AcGePoint3d point;
    double distance;
  } rows[] = {
      {"below D", {2, 0.5, 0}, D},
      {"between", {6.5, 0.5, 0}, 6.0},
      {"beyond U", {9.5, 0.5, 0}, U},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    HugeRadiusPtr dim = Sample();
    ASSERT_EQ(dim->setJogPoint(row.point), Acad::eOk);
    EXPECT_TRUE(dim->jogPoint().isEqualTo(AcGePoint3d(row.distance, 0.5, 0))) << dim->jogPoint().x;
    EXPECT_TRUE(dim->overrideCenter().isEqualTo(AcGePoint3d(3, 1, 0)));
  }
}

// placeOverrideCenter stores the override centre, then the jog where the jog line through the point a
// third of the way towards the chord point meets the radial line.
TEST_F(HugeRadiusJogTest, PlaceOverrideCenterPutsTheJogAThirdOfTheWay) {
  HugeRadiusPtr dim = Sample();
  ASSERT_EQ(dim->placeOverrideCenter(AcGePoint3d(0, 2, 0)), Acad::eOk);
  const AcGePoint3d B = dim->overrideCenter(), A = dim->chordPoint();
  ASSERT_TRUE(B.isEqualTo(AcGePoint3d(0, 2, 0)));
  const AcGePoint3d third = B + (A - B) * KvHugeRadius::kJogShare;
  AcGeVector3d u = A.asVector();
  u.normalize();
  // The override centre lies right of the radial line, so the text reads against u and the jog line
  // turns -45 degrees from it.
  const double r = -std::numbers::pi / 4;
  const AcGeVector3d j(u.x * std::cos(r) - u.y * std::sin(r), u.x * std::sin(r) + u.y * std::cos(r), 0.0);
  // The crossing with the radial line through the origin: third + j s with (third + j s) x u = 0.
  const double s = -(third.x * u.y - third.y * u.x) / (j.x * u.y - j.y * u.x);
  const double along = (third + j * s).asVector().dotProduct(u);
  ASSERT_GT(along, 1.5 + 2.0) << "beyond the override centre and the arrow";
  EXPECT_NEAR(dim->jogPoint().asVector().dotProduct(u), along, 1e-9);
  EXPECT_NEAR(dim->jogPoint().asVector().dotProduct(Towards(u, B)), 0.5, 1e-9);
}

// The text: "R" and the measurement for an empty user text, in place of "<>", or the user text as it
// stands; bottom left along the direction when the side lies to its left, else bottom right along -d.
TEST_F(HugeRadiusJogTest, PlaceTextContentAndSide) {
  struct Row {
    const char* what;
    const ACHAR* user;
    AcGeVector3d direction, side;
    const ACHAR* contents;
    AcDbMText::AttachmentPoint attachment;
    AcGeVector3d textDirection;
  } rows[] = {
      {"empty", u"", {1, 0, 0}, {0, 1, 0}, u"R10", AcDbMText::kBottomLeft, {1, 0, 0}},
      {"placeholder", u"Radius <> approx.", {1, 0, 0}, {0, 1, 0}, u"Radius R10 approx.", AcDbMText::kBottomLeft,
       {1, 0, 0}},
      {"no placeholder", u"far arc", {1, 0, 0}, {0, 1, 0}, u"far arc", AcDbMText::kBottomLeft, {1, 0, 0}},
      {"side to the right", u"", {0, 2, 0}, {1, 0, 0}, u"R10", AcDbMText::kBottomRight, {0, -1, 0}},
      {"no direction", u"", {0, 0, 0}, {0, -1, 0}, u"R10", AcDbMText::kBottomRight, {-1, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    HugeRadiusPtr dim = Sample();
    dim->setDimscale(2.0);
    dim->setDimensionText(row.user);
    ASSERT_EQ(dim->placeText(AcGePoint3d(4, 1, 0), row.direction, row.side), Acad::eOk);
    const AcDbMText& text = dim->scratchText();
    EXPECT_EQ(std::u16string(text.kvsContents()), std::u16string(row.contents));
    EXPECT_EQ(text.attachment(), row.attachment);
    EXPECT_TRUE(text.direction().isEqualTo(row.textDirection));
    EXPECT_TRUE(text.location().isEqualTo(AcGePoint3d(4, 1, 0)));
    EXPECT_EQ(text.textHeight(), 2.0);
  }
  // DIMSCALE 0: the height is left as it was.
  HugeRadiusPtr dim = Sample();
  dim->setDimscale(0.0);
  ASSERT_EQ(dim->placeText(AcGePoint3d(4, 1, 0), AcGeVector3d::kXAxis, AcGeVector3d::kYAxis), Acad::eOk);
  EXPECT_EQ(dim->scratchText().textHeight(), 0.0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
