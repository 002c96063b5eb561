// The dimension entity helpers, and the measured value of host dimensions with its text.
#include "Dimensions/DimensionHelpers.h"
#include "Dimensions/DimensionMeasurement.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"

#include "GateHostFixture.h"

#include <Host/AcAp.h>
#include <Host/AcDbDimensions.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Strings.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;

constexpr double kPi = std::numbers::pi;

std::string Utf8(const KvsStringW& text) { return kvs::standin::ToUtf8(text.GetString()); }

// When a is greater than b the range runs upward from a, over the full turn, to b: 5.5..0.5 holds
// 6.0 and 0.2 but not 3.0. Both bounds count as inside, so a range with a equal to b still holds
// that one angle.
TEST(DimensionHelpers, IsAngleBetweenTakesBoundsAndTheWrap) {
  struct Case {
    double x, a, b;
    bool inside;
  } cases[] = {
      {6.0, 5.5, 0.5, true},  {0.2, 5.5, 0.5, true},  {3.0, 5.5, 0.5, false},  // through the wrap
      {5.5, 5.5, 0.5, true},  {0.5, 5.5, 0.5, true},                           // its bounds
      {1.0, 0.5, 2.0, true},  {3.0, 0.5, 2.0, false}, {0.2, 0.5, 2.0, false},  // a <= b
      {0.5, 0.5, 2.0, true},  {2.0, 0.5, 2.0, true},  {1.0, 1.0, 1.0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsAngleBetween(c.x, c.a, c.b), c.inside) << c.x << " in " << c.a << ".." << c.b;
}

// Exact comparison is used where the helper must give a particular value, and a tolerance only
// where trigonometry brings in rounding.
TEST(DimensionHelpers, PlaneGeometry) {
  // The direction along -x lies at pi, never -pi, also from just below the axis.
  EXPECT_EQ(AngleXY(AcGePoint3d(1, 1, 0), AcGePoint3d(0, 1, 0)), kPi);
  // The y difference here is negative zero, for which std::atan2 gives -pi. The case above
  // subtracts 1 from 1 and gets positive zero, so only this one shows the sign being normalized.
  EXPECT_EQ(AngleXY(AcGePoint3d(0, 0, 0), AcGePoint3d(-1, -0.0, 0)), kPi);
  // The points differ by 10 in z, yet the answer is straight down in the plane: z takes no part in
  // the angle.
  EXPECT_DOUBLE_EQ(AngleXY(AcGePoint3d(0, 0, 5), AcGePoint3d(0, -2, -5)), -kPi / 2);
  // A 3-4-5 triangle in x and y; counting the z difference of 10 would give about 11.18.
  EXPECT_DOUBLE_EQ(DistanceXY(AcGePoint3d(1, 1, 7), AcGePoint3d(4, 5, -3)), 5.0);
  const AcGePoint3d polar = PolarPointXY(AcGePoint3d(1, 2, 9), kPi / 2, 3);
  // In double precision cos(kPi / 2) is about 6e-17 rather than 0, and three times that is enough
  // to move x off 1.0 by its last bit.
  EXPECT_NEAR(polar.x, 1.0, 1e-15);
  EXPECT_DOUBLE_EQ(polar.y, 5.0);
  EXPECT_EQ(polar.z, 0.0);  // the base's z is dropped
  EXPECT_EQ(MidPoint(AcGePoint3d(1, 2, 3), AcGePoint3d(3, 6, -3)), AcGePoint3d(2, 4, 0));
}

// Asking before and after the change shows that the point is looked up on each call and not kept
// from the first one.
TEST(DimensionHelpers, LocaleDecimalPointFollowsTheFormatter) {
  EXPECT_EQ(LocaleDecimalPoint(), u'.');
  kvs::standin::SetDecimalPoint(u',');
  EXPECT_EQ(LocaleDecimalPoint(), u',');
}

// GoogleTest does not allow TEST and TEST_F under one suite name, so the tests that need the host
// set up get a suite of their own.
class DimensionHelpersHost : public kvs::testing::gate::GateHostTest {};

// A text variable and an unreadable one both answer 0.0, so a caller cannot tell either from a
// variable that really holds 0.
TEST_F(DimensionHelpersHost, GetSysVarRealReadsRealsAndShorts) {
  EXPECT_EQ(GetSysVarReal(u"TEXTSIZE"), 2.5);
  EXPECT_EQ(GetSysVarReal(u"LUPREC"), 4.0);     // a short, converted
  EXPECT_EQ(GetSysVarReal(u"CLAYER"), 0.0);     // a text
  EXPECT_EQ(GetSysVarReal(u"NOSUCHVAR"), 0.0);  // cannot be read
}

// The answer follows the current document: null before one is opened, that document's manager
// while it is open, and null again after it closes.
TEST_F(DimensionHelpersHost, CurrentTransactionManagerIsTheCurrentDocumentsOne) {
  EXPECT_EQ(CurrentTransactionManager(), nullptr);
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(CurrentTransactionManager(), document->database()->transactionManager());
  // The equality above would also hold if both sides were null, so the pointer is checked on its
  // own.
  EXPECT_NE(CurrentTransactionManager(), nullptr);
  kvs::testing::host::closeDocument(document);
  EXPECT_EQ(CurrentTransactionManager(), nullptr);
}

TEST(DimensionHelpers, DrawDefaultArrowIsOneFilledShell) {
  kvs::testing::host::GiRecorder recorder;
  // The color is set before drawing so that the 3s expected in the edge and face data can be
  // traced to the traits current at the call.
  recorder.worldDraw().subEntityTraits().setColor(3);
  DrawDefaultArrow(&recorder.worldDraw(), AcGePoint3d(1, 2, 5), kPi / 2, 2.0);

  const auto shells = recorder.primitives("shell");
  ASSERT_EQ(shells.size(), 1u);
  const auto& shell = *shells[0];
  ASSERT_EQ(shell.points.size(), 3u);
  EXPECT_EQ(shell.points[0], AcGePoint3d(1, 2, 5));  // the tip keeps its z; the others lie at 0
  // This is the length of a slanted side, 2 / 0.984808 or about 2.0309. Projected on the axis with
  // cos(0.165806), about 0.9863, it gives about 2.003, hence the 0.004 allowed further down.
  const double side = 2.0 / 0.984808;
  for (int i : {1, 2}) {
    // The arrow points along pi / 2, so its body lies the opposite way from the tip, at pi / 2 +
    // pi = 1.5 pi. The two back corners open by 0.165806 radians to either side, the positive side
    // first.
    const double angle = 1.5 * kPi + (i == 1 ? 0.165806 : -0.165806);
    EXPECT_TRUE(shell.points[i].isEqualTo(
        AcGePoint3d(1 + side * std::cos(angle), 2 + side * std::sin(angle), 0), AcGeTol()))
        << i;
  }
  // The divisor is cos(10°) while the half angle is 9.5°, so the length along the axis is size within 0.2%.
  EXPECT_NEAR(AcGePoint3d(1, 2, 0).distanceTo(MidPoint(shell.points[1], shell.points[2])), 2.0, 0.004);
  // A shell's face list gives the number of vertices of a face and then their indices: one
  // triangle over points 0, 1 and 2.
  EXPECT_THAT(shell.faceList, ElementsAre(3, 0, 1, 2));
  EXPECT_EQ(shell.traits.fillType, kAcGiFillAlways);
  ASSERT_TRUE(shell.edgeData && shell.faceData);
  EXPECT_THAT(shell.edgeData->colors, ElementsAre(3, 3, 3));
  EXPECT_THAT(shell.faceData->colors, ElementsAre(3));
  // Filling must not leak into whatever is drawn next. Two fill type calls are expected, one to
  // turn filling on and one to put the former value back.
  EXPECT_EQ(recorder.worldDraw().subEntityTraits().fillType(), kAcGiFillNever);
  EXPECT_EQ(recorder.traitCalls("fillType"), 2u);
}

// ---- Host dimensions ----

using Dimension = std::unique_ptr<AcDbDimension>;

// A rotated dimension along x measuring `length` (its extension points also differ in y).
Dimension Rotated(double length) {
  // The dimension is never added to a database, so the returned pointer owns it and deletes it.
  auto* dim = new AcDbRotatedDimension;
  dim->setXLine1Point(AcGePoint3d(0, 0, 0));
  // The 3 in y catches a measurement taken straight between the points: for a length of 12.5 that
  // would be about 12.85.
  dim->setXLine2Point(AcGePoint3d(length, 3, 0));
  dim->setDimLinePoint(AcGePoint3d(0, 5, 0));
  return Dimension(dim);
}

Dimension Aligned(double length) {
  auto* dim = new AcDbAlignedDimension;
  dim->setXLine1Point(AcGePoint3d(1, 1, 0));
  // (0.6, 0.8) is a unit vector, so the points lie exactly `length` apart: 0.5 gives an offset of
  // (0.3, 0.4).
  dim->setXLine2Point(AcGePoint3d(1 + length * 0.6, 1 + length * 0.8, 0));
  dim->setDimLinePoint(AcGePoint3d(0, 3, 0));
  return Dimension(dim);
}

// A three-point angular dimension about the origin opening by `degrees`.
Dimension ThreePoint(double degrees) {
  auto* dim = new AcDb3PointAngularDimension;
  const double angle = degrees * kPi / 180;
  dim->setCenterPoint(AcGePoint3d(0, 0, 0));
  dim->setXLine1Point(AcGePoint3d(2, 0, 0));
  dim->setXLine2Point(AcGePoint3d(2 * std::cos(angle), 2 * std::sin(angle), 0));
  // The arc point sits on the bisector, inside the opening, so the dimension measures `degrees`
  // and not the rest of the turn. For 44.6 it lies at 22.3 degrees.
  dim->setArcPoint(AcGePoint3d(3 * std::cos(angle / 2), 3 * std::sin(angle / 2), 0));
  return Dimension(dim);
}

Dimension TwoLine() {
  auto* dim = new AcDb2LineAngularDimension;
  dim->setXLine1Start(AcGePoint3d(0, 0, 0));
  dim->setXLine1End(AcGePoint3d(2, 0, 0));
  dim->setXLine2Start(AcGePoint3d(0, 0, 0));
  dim->setXLine2End(AcGePoint3d(0, 2, 0));
  // The lines run along x and y from a shared start, and (1, 1) picks the quarter between them,
  // giving 90 degrees.
  dim->setArcPoint(AcGePoint3d(1, 1, 0));
  return Dimension(dim);
}

Dimension Radial() {
  auto* dim = new AcDbRadialDimension;
  dim->setCenter(AcGePoint3d(1, 1, 0));
  // The offset from the center is (3, 4), so the radius is 5.
  dim->setChordPoint(AcGePoint3d(4, 5, 0));
  return Dimension(dim);
}

Dimension Diametric() {
  auto* dim = new AcDbDiametricDimension;
  dim->setChordPoint(AcGePoint3d(0, 0, 0));
  dim->setFarChordPoint(AcGePoint3d(6, 8, 0));
  return Dimension(dim);
}

Dimension Ordinate(bool xAxis) {
  auto* dim = new AcDbOrdinateDimension;
  dim->setOrigin(AcGePoint3d(1, 1, 0));
  // Relative to the origin the point lies at (3, 6). The two differ so that a mix-up of the axes
  // shows.
  dim->setDefiningPoint(AcGePoint3d(4, 7, 0));
  dim->setLeaderEndPoint(AcGePoint3d(4, 9, 0));
  xAxis ? dim->useXAxis() : dim->useYAxis();
  return Dimension(dim);
}

// A quarter arc of radius 2: its length is pi.
Dimension ArcLength() {
  auto* dim = new AcDbArcDimension;
  dim->setCenterPoint(AcGePoint3d(0, 0, 0));
  dim->setXLine1Point(AcGePoint3d(2, 0, 0));
  dim->setXLine2Point(AcGePoint3d(0, 2, 0));
  dim->setArcPoint(AcGePoint3d(std::sqrt(2.0), std::sqrt(2.0), 0));
  return Dimension(dim);
}

TEST(DimensionMeasurement, ValueAndTextOverTheHostClasses) {
  struct Case {
    const char* name;
    std::function<Dimension()> make;
    std::function<void(AcDbDimension&)> vars;  // the dimension's own variables
    char16_t localePoint;
    // The value stays unrounded whatever the text shows, as in 12.5 with the text "13". Angular
    // dimensions give it in degrees.
    double value;
    const char* text;
  };
  const auto none = [](AcDbDimension&) {};
  // Linear rows take their decimals from DIMDEC and zero suppression from DIMZIN, where 4 drops
  // the leading zero and 8 the trailing ones. Angular rows use DIMADEC and DIMAZIN, whose bits are
  // 1 for leading and 2 for trailing. Dropping trailing zeros also drops a point left bare, so
  // 12.00 becomes "12". In the locale rows the formatter writes a comma, which must still come out
  // as the dimension's own separator.
  const Case cases[] = {
      {"rotated DIMDEC 0 (rounded)", [] { return Rotated(12.5); }, [](AcDbDimension& d) { d.setDimdec(0); }, u'.',
       12.5, "13"},
      {"rotated DIMDEC 1", [] { return Rotated(12.5); }, [](AcDbDimension& d) { d.setDimdec(1); }, u'.', 12.5,
       "12.5"},
      {"rotated DIMDEC 2 (default)", [] { return Rotated(12.5); }, none, u'.', 12.5, "12.50"},
      {"rotated DIMDEC 3", [] { return Rotated(12.5); }, [](AcDbDimension& d) { d.setDimdec(3); }, u'.', 12.5,
       "12.500"},
      {"DIMZIN 0x8 trailing zeros", [] { return Rotated(12.5); },
       [](AcDbDimension& d) { d.setDimdec(3), d.setDimzin(8); }, u'.', 12.5, "12.5"},
      {"DIMZIN 0x8 then the point", [] { return Rotated(12); }, [](AcDbDimension& d) { d.setDimzin(8); }, u'.',
       12, "12"},
      {"leading zero kept", [] { return Aligned(0.5); }, none, u'.', 0.5, "0.50"},
      {"DIMZIN 0x4 leading zero", [] { return Aligned(0.5); }, [](AcDbDimension& d) { d.setDimzin(4); }, u'.',
       0.5, ".50"},
      {"DIMZIN 0x4 keeps a zero value", [] { return Rotated(0.2); },
       [](AcDbDimension& d) { d.setDimdec(0), d.setDimzin(4); }, u'.', 0.2, "0"},
      {"DIMDSEP comma", [] { return Rotated(12.5); }, [](AcDbDimension& d) { d.setDimdsep(u','); }, u'.', 12.5,
       "12,50"},
      {"locale comma to DIMDSEP", [] { return Rotated(12.5); }, none, u',', 12.5, "12.50"},
      {"locale comma, leading zero", [] { return Aligned(0.5); }, [](AcDbDimension& d) { d.setDimzin(4); }, u',',
       0.5, ".50"},
      {"radial", Radial, none, u'.', 5, "5.00"},
      {"diametric", Diametric, none, u'.', 10, "10.00"},
      {"ordinate x", [] { return Ordinate(true); }, none, u'.', 3, "3.00"},
      {"ordinate y", [] { return Ordinate(false); }, none, u'.', 6, "6.00"},
      {"arc length", ArcLength, [](AcDbDimension& d) { d.setDimdec(4); }, u'.', kPi, "3.1416"},
      {"three-point DIMADEC 0", [] { return ThreePoint(44.6); }, none, u'.', 44.6, "45"},
      {"three-point DIMADEC 2", [] { return ThreePoint(44.6); }, [](AcDbDimension& d) { d.setDimadec(2); }, u'.',
       44.6, "44.60"},
      {"DIMAZIN 0x2", [] { return ThreePoint(44.6); },
       [](AcDbDimension& d) { d.setDimadec(3), d.setDimazin(2); }, u'.', 44.6, "44.6"},
      {"DIMAZIN 0x2 then the point", [] { return ThreePoint(90); },
       [](AcDbDimension& d) { d.setDimadec(2), d.setDimazin(2); }, u'.', 90, "90"},
      {"angular leading zero", [] { return ThreePoint(0.5); }, [](AcDbDimension& d) { d.setDimadec(2); }, u'.',
       0.5, "0.50"},
      {"DIMAZIN 0x1", [] { return ThreePoint(0.5); },
       [](AcDbDimension& d) { d.setDimadec(2), d.setDimazin(1); }, u'.', 0.5, ".50"},
      {"angular ignores DIMZIN and DIMDEC", [] { return ThreePoint(0.5); },
       [](AcDbDimension& d) { d.setDimadec(2), d.setDimzin(12), d.setDimdec(0); }, u'.', 0.5, "0.50"},
      {"two-line", TwoLine, [](AcDbDimension& d) { d.setDimadec(1), d.setDimdsep(u','); }, u'.', 90, "90,0"},
      // One rounding rule for every precision: half away from zero (an exact binary tie too).
      {"tie at one decimal", [] { return Rotated(1.25); }, [](AcDbDimension& d) { d.setDimdec(1); }, u'.',
       1.25, "1.3"},
      {"DIMADEC -1 takes DIMDEC", [] { return ThreePoint(30.25); },
       [](AcDbDimension& d) { d.setDimadec(-1), d.setDimdec(2); }, u'.', 30.25, "30.25"},
      {"DIMDSEP a digit keeps the point", [] { return Rotated(12.5); },
       [](AcDbDimension& d) { d.setDimdsep(u'5'); }, u'.', 12.5, "12.50"},
      // Rounded to an integer, a value beyond the integer range saturates.
      {"saturated", [] { return Rotated(1e300); }, [](AcDbDimension& d) { d.setDimdec(0); }, u'.', 1e300,
       "2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::standin::SetDecimalPoint(c.localePoint);
    Dimension dim = c.make();
    c.vars(*dim);
    // The tolerance grows with the value, since near 1e300 neighboring doubles lie far more than
    // 1e-9 apart; below 1 it stays at 1e-9.
    EXPECT_NEAR(KvGetDimMeasurement(dim.get()), c.value, 1e-9 * std::max(1.0, std::fabs(c.value)));
    // The text and the value start with contents no row expects, so an output left unwritten fails
    // the comparison.
    KvsStringW text(u"old");
    double value = -1;
    KvGetDimMeasurementText(text, dim.get(), value);
    EXPECT_EQ(Utf8(text), c.text);
    EXPECT_NEAR(value, c.value, 1e-9 * std::max(1.0, std::fabs(c.value)));
  }
  // The decimal point is global and outlives the loop. The last row happens to use '.', but a row
  // with another point placed there would otherwise affect later tests.
  kvs::standin::SetDecimalPoint(u'.');
}

// The module's own dimensions: the arc length (formatted as an angular dimension, by DIMADEC), the
// offset dimension's factor times its measured length (negative: 0 and no text), the jogged radius's
// radius.
TEST_F(DimensionHelpersHost, ModuleDimensionsMeasureThemselves) {
  // The classes' runtime descriptors must be registered before objects of these classes are made
  // and identified.
  KvArcDimension::rxInit();
  KvOffsetDimension::rxInit();
  KvHugeRadius::rxInit();
  const auto arc = [] {
    auto* dim = new KvArcDimension;
    dim->setCenterPoint(AcGePoint3d(0, 0, 0));
    dim->setXLine1Point(AcGePoint3d(2, 0, 0));
    dim->setXLine2Point(AcGePoint3d(0, 2, 0));
    dim->setArcPoint(AcGePoint3d(std::sqrt(2.0), std::sqrt(2.0), 0));
    // Two decimals through DIMADEC give "3.14"; the host's own arc length dimension in the table
    // above is formatted by DIMDEC instead.
    dim->setDimadec(2);
    return Dimension(dim);
  };
  // Its host parent measures 3 between its extension points.
  const auto offset = [](double factor) {
    // The factor is captured by value because the returned maker runs after this call has ended.
    return [factor] {
      auto* dim = new KvOffsetDimension;
      dim->setXLine1Point(AcGePoint3d(0, 0, 0));
      dim->setXLine2Point(AcGePoint3d(3, 0, 0));
      dim->setMeasuredLength(3.0);
      // With factor 2 the result is 6, which cannot be confused with the host parent's 3. With
      // factor -2 the product would be -6, which is reported as 0 with the text emptied.
      dim->setFactor(factor);
      return Dimension(dim);
    };
  };
  const auto huge = [] {
    auto* dim = new KvHugeRadius;
    dim->setCenter(AcGePoint3d(1, 1, 0));
    dim->setChordPoint(AcGePoint3d(4, 5, 0));
    // The override center lies only about 1.41 from the chord point, so the expected 5 shows that
    // the radius is taken from the true center.
    dim->setOverrideCenter(AcGePoint3d(3, 4, 0));
    return Dimension(dim);
  };
  struct Case {
    const char* name;
    std::function<Dimension()> make;
    double value;
    const char* text;
  } cases[] = {
      {"quarter arc of radius 2", arc, kPi, "3.14"},  {"offset, factor 2", offset(2.0), 6.0, "6.00"},
      {"offset, factor 0", offset(0.0), 0.0, "0.00"}, {"offset, factor -2", offset(-2.0), 0.0, ""},
      {"jogged radius", huge, 5.0, "5.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dimension dim = c.make();
    KvsStringW text(u"old");
    double value = -1;
    KvGetDimMeasurementText(text, dim.get(), value);
    EXPECT_NEAR(value, c.value, 1e-12);
    EXPECT_EQ(Utf8(text), c.text);
    // Only positive results are compared with the plain measuring function; for factors 0 and -2
    // this test fixes just the text function's answers.
    if (c.value > 0) {
      EXPECT_NEAR(KvGetDimMeasurement(dim.get()), c.value, 1e-12);
    }
  }
}

class DimensionTextTest : public kvs::testing::gate::GateHostTest {};

TEST_F(DimensionTextTest, UserTextAroundTheMeasurement) {
  KvsStringW text(u"old");
  // A null dimension gives 0.0, clears the caller's text and logs one error line carrying
  // E_INVALIDARG (80070057) and the failed expression, which is compared character for character.
  EXPECT_EQ(GetDimensionText(nullptr, text), 0.0);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_THAT(MonitorLines(), ElementsAre("ERROR(80070057) 'RETERRIF3 marco, expr: !pOdDim '"));

  // Empty user text means the measurement alone. Otherwise only the first <> is replaced, and text
  // without one, even a single space, is shown as it stands.
  struct Case {
    const char16_t* user;
    const char* text;
  } cases[] = {
      {u"", "12.50"},
      {u"a<>b", "a12.50b"},
      {u"<> and <>", "12.50 and <>"},
      {u"no placeholder", "no placeholder"},
      {u" ", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.user));
    Dimension dim = Rotated(12.5);
    ASSERT_EQ(dim->setDimensionText(c.user), Acad::eOk);
    // The measurement is returned even when the text does not show it. The text variable is shared
    // by the rows, so each call must also replace what the one before left.
    EXPECT_EQ(GetDimensionText(dim.get(), text), 12.5);
    EXPECT_EQ(Utf8(text), c.text);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
