// Writing the platform dimension's record into a host dimension: each class's geometry, the plane and
// text position, the refusals, and the record that leaves variables and text to the host.
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvDbDimension.h"
#include "Dimensions/KvDbDimensionExchange.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"

#include "BaseStylesFixture.h"
#include "GateHostFixture.h"

#include <Host/AcDbDimensions.h>
#include <Host/AcDbXdata.h>
#include <KvxCtl/Testing/DimensionDouble.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

constexpr double kPi = std::numbers::pi;

// The text carries the stream's default six significant digits. That is enough for failure
// messages and for the state comparisons further down, whose values differ by far more.
std::string Show(const AcGePoint3d& p) {
  std::ostringstream out;
  out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return out.str();
}

// Compares a host point with a platform point by distance, so the two point types need no common
// operator. A NaN coordinate makes the distance NaN, which is not below the limit, so it fails as
// well.
void ExpectPoint(const AcGePoint3d& actual, const KvGePoint3d& expected, const char* what) {
  EXPECT_LE(actual.distanceTo(AcGePoint3d(expected.x, expected.y, expected.z)), 1e-9)
      << what << ": " << Show(actual) << " instead of (" << expected.x << ", " << expected.y << ", "
      << expected.z << ")";
}


// Holds a platform dimension double whose record the tests fill, hand to KvDbDimension::set and
// look at again afterwards, since set also changes the record. The host dimensions are made by
// each test with new and are never appended to a database.
class DimensionSetTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    // The module's own dimension classes are registered with the host runtime before a test
    // creates an object of them. The base SetUp must come first, as it prepares the host these
    // calls register with.
    KvHugeRadius::rxInit();
    KvOffsetDimension::rxInit();
    KvArcDimension::rxInit();
    ASSERT_EQ(kvs::testing::makeTestDimension(kvs::testing::gate::NewWorkId(), &m_holder), S_OK);
    m_sink = m_holder->dimension();
  }
  void TearDown() override {
    // Gives back the reference makeTestDimension handed out, while the host environment of the
    // base class still stands. m_sink must not be used after this.
    m_holder->Release();
    GateHostTest::TearDown();
  }

  KvDimensionData& Data() { return m_sink->record; }
  // Replaces the whole record, including its list of calls. The answers of the double beside the
  // record (kind, sidesExchangedAnswer, offsetData) and the holder's m_dimScale stay, so a test
  // that changes them between rows must set them itself.
  void Reset() { m_sink->record = kvs::testing::TestDimensionRecord(); }
  // The conversion to IKvObject goes through the IKvEntity base, so set receives the same pointer
  // a caller holding the entity would pass and has to reach the record from there.
  IKvObject* Sink() { return static_cast<IKvEntity*>(m_sink); }
  // The journal gathers lines from every host dimension written in the test, including
  // arrangements made by the test itself. Clear it right before the call whose writes are to be
  // compared.
  std::vector<std::string> Writes() { return kvs::testing::journal("host.dim").lines(); }

  kvs::testing::gate::ScopedBaseStyles m_styles;
  // An owned reference, released in TearDown. Its m_dimScale is the platform's dimension scale,
  // which reaches the host as DIMSCALE and is not part of the record.
  kvs::testing::TestDimensionHolder* m_holder = nullptr;
  // Taken from the holder and not released here; it is used only as long as the holder is
  // referenced.
  kvs::testing::TestDimension* m_sink = nullptr;
};

// The record fields a class holds, which a read after the write gives back.
enum Held : unsigned {
  kFirst = 0x1,
  kSecond = 0x2,
  kLine = 0x4,
  kCentre = 0x8,
  kDirection = 0x10,
  kSecondStart = 0x20,
  // The flags are single bits so that rows can combine them: the three points give 0x7, and with
  // the centre kAngular is 0xF.
  kPoints = kFirst | kSecond | kLine,
  kAngular = kPoints | kCentre,
};

// One class of host dimension. The function make returns a new object the test takes ownership of,
// fill changes a freshly reset record, and check gets both the dimension and the record because
// set may rewrite either.
struct SetRow {
  const char* name;
  std::function<AcDbDimension*()> make;
  std::function<void(KvDimensionData&)> fill;
  std::function<void(AcDbDimension&, KvDimensionData&)> check;
  unsigned held = 0;  // 0: no read-back row
  HRESULT result = S_OK;
};

// Fills the three points every row starts from.
void Points(KvDimensionData& d, KvGePoint3d first, KvGePoint3d second, KvGePoint3d line,
            KvGePoint3d centre = {}) {
  d.xLine1Point = first;
  d.xLine2Point = second;
  d.dimLinePoint = line;
  // A row that gives no centre writes the origin here; the field is not left as it was.
  d.centerPoint = centre;
}

// Both table tests below run over these rows: one checks what set wrote, the other reads it back
// where held is not 0. A new row therefore needs held bits only for fields that survive the way
// through its host class.
std::vector<SetRow> SetRows() {
  using R = AcDbRotatedDimension;
  return {
      {"rotated: points, oblique, rotation from the direction", [] { return new R; },
       [](KvDimensionData& d) {
         Points(d, {0, 0, 0}, {10, 5, 0}, {0, 10, 0});
         // The direction stands 90 degrees from the x axis, so the rotation checked below is pi/2.
         // The extension points are not level with each other, which shows that the rotation does
         // not come from them.
         d.direction = {0, 1, 0};
         d.obliqueAngle = 0.3;
       },
       [](AcDbDimension& dim, KvDimensionData&) {
         auto& r = static_cast<R&>(dim);
         ExpectPoint(r.xLine1Point(), {0, 0, 0}, "first");
         ExpectPoint(r.xLine2Point(), {10, 5, 0}, "second");
         ExpectPoint(r.dimLinePoint(), {0, 10, 0}, "dimension line");
         EXPECT_NEAR(r.rotation(), kPi / 2, 1e-12);
         EXPECT_EQ(r.oblique(), 0.3);
       },
       kPoints | kDirection},
      {"rotated under a normal of -z: the rotation through the inverse ECS", [] { return new R; },
       [](KvDimensionData& d) {
         Points(d, {0, 0, -2}, {10, 0, -2}, {0, 5, -2});
         d.textPosition = {5, 6, -2};  // in the plane: a read projects onto the plane through it
         // For a normal of (0, 0, -1) the arbitrary axis rule takes world y cross normal as the
         // ECS x axis, which is (-1, 0, 0). World +x therefore lies at 180 degrees in the plane,
         // and the elevation is (-2) * (-1) = 2.
         d.normal = {0, 0, -1};
         d.direction = {1, 0, 0};
       },
       [](AcDbDimension& dim, KvDimensionData&) {
         // Half a turn may come out as pi or -pi, which are the same direction, so only the size
         // is compared.
         EXPECT_NEAR(std::fabs(static_cast<R&>(dim).rotation()), kPi, 1e-12) << "ECS x is world -x";
         EXPECT_EQ(dim.elevation(), 2.0);
         EXPECT_EQ(dim.normal(), AcGeVector3d(0, 0, -1));
       },
       kPoints | kDirection},
      {"rotated with an ordinate kind: the ordinate layout in the record", [] { return new R; },
       [](KvDimensionData& d) {
         Points(d, {0, 0, 0}, {10, 0, 0}, {0, 5, 0});
         d.kind = 0x40 | 17;
         // Starts at 1 so that the 0 expected below can only come from the ordinate layout.
         d.dimtad = 1;
         d.dimtxt = 2.5;
       },
       [](AcDbDimension& dim, KvDimensionData& d) {
         // The layout is put into the record first and the variables are copied from the record
         // afterwards, so the record and the host must agree on DIMSAH, DIMTAD 0 and DIMJUST 4.
         EXPECT_TRUE(d.hasDimFlag(KVS_DIMFLAG_SAH));
         EXPECT_EQ(d.dimtad, 0);
         EXPECT_EQ(d.dimjust, 4);
         EXPECT_TRUE(dim.dimsah()) << "written by the variables";
         EXPECT_EQ(dim.dimtad(), 0);
         EXPECT_EQ(dim.dimjust(), 4);
       }},
      {"aligned", [] { return new AcDbAlignedDimension; },
       [](KvDimensionData& d) {
         // The dimension line point is square to the measured line, 3 * (-4) + 4 * 3 = 0, and 5
         // units away from the first point.
         Points(d, {0, 0, 0}, {3, 4, 0}, {-4, 3, 0});
         d.obliqueAngle = 0.2;
       },
       [](AcDbDimension& dim, KvDimensionData&) {
         auto& a = static_cast<AcDbAlignedDimension&>(dim);
         ExpectPoint(a.xLine1Point(), {0, 0, 0}, "first");
         ExpectPoint(a.xLine2Point(), {3, 4, 0}, "second");
         ExpectPoint(a.dimLinePoint(), {-4, 3, 0}, "dimension line");
         EXPECT_EQ(a.oblique(), 0.2);
       },
       kPoints},
      {"jogged radius: the computed chord and jog in the host and the record",
       [] { return new KvHugeRadius; },
       [](KvDimensionData& d) {
         Points(d, {10, 0, 0}, {5, 0, 0}, {1, 0, 0},
                {0, 0, 0});  // override centre too near: turned 90 degrees
         d.extArcStartAngle = 0.5;
         d.extArcEndAngle = 1.5;
       },
       [](AcDbDimension& dim, KvDimensionData& d) {
         auto& h = static_cast<KvHugeRadius&>(dim);
         ExpectPoint(h.chordPoint(), {0, 10, 0}, "chord");
         // The setters keep their limits: the computed override centre lies nearer the centre than
         // the arrow size (DIMASZ 2.5) and is refused, so the default stays; the jog, with the text wider
         // than the radius leaves room for, is lowered to U = 10 - t - 3.125 below 0.
         ExpectPoint(h.jogPoint(), {0.9375, -2.125, 0}, "jog");
         ExpectPoint(h.center(), {0, 0, 0}, "centre");
         // The computed override centre is 1.875 from the centre, less than the arrow size of 2.5.
         // The host refuses it and still shows (1, 1, 0), yet set answers S_OK for this row.
         ExpectPoint(h.overrideCenter(), {1, 1, 0}, "override centre");
         EXPECT_EQ(h.referenceAxis(), AcGeVector3d(1, 0, 0));
         EXPECT_EQ(h.extArcStartAngle(), 0.5);
         EXPECT_EQ(h.extArcEndAngle(), 1.5);
         ExpectPoint(AcGePoint3d(d.xLine1Point.x, d.xLine1Point.y, 0), {0, 10, 0},
                     "the record's first point");
         // The record keeps the computed position even though the host did not take it, so the two
         // differ after set. That is why the held bits leave out the dimension line point and the
         // second point.
         ExpectPoint(AcGePoint3d(d.dimLinePoint.x, d.dimLinePoint.y, 0), {1.875, 0, 0},
                     "the record's override");
       },
       kFirst | kCentre | kDirection},  // the setters move the jog and override centre
      {"radial: chord, centre, text position and the leader past the chord",
       [] { return new AcDbRadialDimension; },
       [](KvDimensionData& d) {
         Points(d, {5, 0, 0}, {5, 0, 0}, {15, 0, 0}, {0, 0, 0});
         d.textPosition = {15, 0, 0};
       },
       [](AcDbDimension& dim, KvDimensionData&) {
         auto& r = static_cast<AcDbRadialDimension&>(dim);
         ExpectPoint(r.chordPoint(), {5, 0, 0}, "chord");
         ExpectPoint(r.center(), {0, 0, 0}, "centre");
         EXPECT_FALSE(r.isUsingDefaultTextPosition());
         ExpectPoint(r.textPosition(), {15, 0, 0}, "text");
         // The text is 15 from the centre and the chord point 5, so the leader is the 10 units by
         // which the text lies beyond the chord.
         EXPECT_EQ(r.leaderLength(), 10.0);
       },
       kAngular},
      {"diametric without a measured circle: the chord as it stands, text inside without a leader",
       [] { return new AcDbDiametricDimension; },
       [](KvDimensionData& d) {
         Points(d, {5, 0, 0}, {-5, 0, 0}, {0, 0, 0});
         d.textPosition = {1, 2, 0};
       },
       [](AcDbDimension& dim, KvDimensionData&) {
         auto& r = static_cast<AcDbDiametricDimension&>(dim);
         ExpectPoint(r.chordPoint(), {5, 0, 0}, "chord");
         ExpectPoint(r.farChordPoint(), {-5, 0, 0}, "far chord");
         ExpectPoint(r.textPosition(), {1, 2, 0}, "text");
         // The text is sqrt(1 + 4), about 2.24, from the middle of the chord and the radius is 5.
         // It lies inside the circle, so there is no length to lead out.
         EXPECT_EQ(r.leaderLength(), 0.0);
       },
       kFirst | kSecond | kCentre},
      {"two-line angular, constraint-driven: the four raw points and the arc point",
       [] {
         auto* dim = new AcDb2LineAngularDimension;
         // The host side and the record are both marked as constraint-driven here; the next row
         // has neither mark and gets no geometry.
         dim->setConstraintDynamic(true);
         return dim;
       },
       [](KvDimensionData& d) {
         // The record's first and second points become the ends of the two lines, the dimension
         // line point the arc point, and the centre the start of the first line. The second line's
         // start has a field of its own.
         Points(d, {10, 0, 0}, {0, 10, 0}, {3, 3, 0}, {2, 0, 0});
         d.secondLineStart = {0, 2, 0};
         d.constraintDriven = 1;
       },
       [](AcDbDimension& dim, KvDimensionData&) {
         auto& t = static_cast<AcDb2LineAngularDimension&>(dim);
         ExpectPoint(t.xLine1Start(), {2, 0, 0}, "first start");
         ExpectPoint(t.xLine1End(), {10, 0, 0}, "first end");
         ExpectPoint(t.xLine2Start(), {0, 2, 0}, "second start");
         ExpectPoint(t.xLine2End(), {0, 10, 0}, "second end");
         ExpectPoint(t.arcPoint(), {3, 3, 0}, "arc");
       },
       kAngular | kSecondStart},
      {"two-line angular, not constraint-driven: no geometry written",
       [] { return new AcDb2LineAngularDimension; },
       [](KvDimensionData& d) {
         Points(d, {10, 0, 0}, {0, 10, 0}, {3, 3, 0}, {2, 0, 0});
       },
       [](AcDbDimension& dim, KvDimensionData&) {
         auto& t = static_cast<AcDb2LineAngularDimension&>(dim);
         // A new two-line dimension has its points at the origin while the record's differ, so
         // zeros show that nothing was written. The call still answers S_OK.
         ExpectPoint(t.xLine1End(), {0, 0, 0}, "first end");
         ExpectPoint(t.arcPoint(), {0, 0, 0}, "arc");
       }},
      {"the module's arc length", [] { return new KvArcDimension; },
       [](KvDimensionData& d) {
         Points(d, {10, 0, 0}, {0, 10, 0}, {8, 8, 0}, {0, 0, 0});
       },
       [](AcDbDimension& dim, KvDimensionData&) {
         auto& a = static_cast<KvArcDimension&>(dim);
         ExpectPoint(a.centerPoint(), {0, 0, 0}, "centre");
         ExpectPoint(a.xLine1Point(), {10, 0, 0}, "first");
         ExpectPoint(a.xLine2Point(), {0, 10, 0}, "second");
         ExpectPoint(a.arcPoint(), {8, 8, 0}, "arc");
       },
       kAngular},
      {"three-point angular, arc between the points: no exchange",
       [] { return new AcDb3PointAngularDimension; },
       [](KvDimensionData& d) {
         Points(d, {10, 0, 0}, {0, 10, 0}, {7, 7, 0}, {0, 0, 0});
       },
       [](AcDbDimension& dim, KvDimensionData&) {
         auto& a = static_cast<AcDb3PointAngularDimension&>(dim);
         ExpectPoint(a.centerPoint(), {0, 0, 0}, "centre");
         ExpectPoint(a.xLine1Point(), {10, 0, 0}, "first");
         ExpectPoint(a.xLine2Point(), {0, 10, 0}, "second");
         ExpectPoint(a.arcPoint(), {7, 7, 0}, "arc");
       },
       kAngular},
      {"ordinate on X", [] { return new AcDbOrdinateDimension; },
       [](KvDimensionData& d) {
         // The record's first point becomes the origin, the second the defining point and the
         // dimension line point the end of the leader. The direction only chooses the axis.
         Points(d, {0, 0, 0}, {7, 3, 0}, {7, 10, 0});
         d.direction = {1, 0, 0};
       },
       [](AcDbDimension& dim, KvDimensionData&) {
         auto& o = static_cast<AcDbOrdinateDimension&>(dim);
         ExpectPoint(o.origin(), {0, 0, 0}, "origin");
         ExpectPoint(o.definingPoint(), {7, 3, 0}, "defining");
         ExpectPoint(o.leaderEndPoint(), {7, 10, 0}, "leader end");
         EXPECT_TRUE(o.isUsingXAxis());
       },
       kPoints | kDirection},
      {"ordinate on Y", [] { return new AcDbOrdinateDimension; },
       [](KvDimensionData& d) {
         Points(d, {0, 0, 0}, {7, 3, 0}, {12, 3, 0});
         // Length 2 on purpose: the direction chooses the axis without being a unit vector. The
         // read-back test normalizes both sides for the same reason.
         d.direction = {0, 2, 0};
       },
       [](AcDbDimension& dim, KvDimensionData&) {
         EXPECT_TRUE(static_cast<AcDbOrdinateDimension&>(dim).isUsingYAxis());
       },
       kPoints | kDirection},
      {"ordinate along neither axis keeps its axis", [] { return new AcDbOrdinateDimension; },
       [](KvDimensionData& d) {
         Points(d, {0, 0, 0}, {7, 3, 0}, {12, 3, 0});
         // Pointing against the y axis counts as neither axis, so the host keeps what it had,
         // which is X for a new ordinate dimension. Such a direction has no place in the host,
         // hence no read-back.
         d.direction = {0, -1, 0};
       },
       [](AcDbDimension& dim, KvDimensionData&) {
         EXPECT_TRUE(static_cast<AcDbOrdinateDimension&>(dim).isUsingXAxis());
       }},
      {"host arc length", [] { return new AcDbArcDimension; },
       [](KvDimensionData& d) {
         Points(d, {10, 0, 0}, {0, 10, 0}, {8, 8, 0}, {0, 0, 0});
       },
       [](AcDbDimension& dim, KvDimensionData&) {
         auto& a = static_cast<AcDbArcDimension&>(dim);
         ExpectPoint(a.centerPoint(), {0, 0, 0}, "centre");
         ExpectPoint(a.xLine1Point(), {10, 0, 0}, "first");
         ExpectPoint(a.xLine2Point(), {0, 10, 0}, "second");
         ExpectPoint(a.arcPoint(), {8, 8, 0}, "arc");
       },
       kAngular},
      {"a class outside the table", [] { return new AcDbRadialDimensionLarge; }, [](KvDimensionData&) {},
       [](AcDbDimension&, KvDimensionData&) {}, 0, E_FAIL},
  };
}

TEST_F(DimensionSetTest, EachClassTakesTheRecordsGeometry) {
  for (const SetRow& row : SetRows()) {
    SCOPED_TRACE(row.name);
    Reset();
    row.fill(Data());
    std::unique_ptr<AcDbDimension> dim(row.make());
    // The class outside the table is expected to answer E_FAIL; its check is empty, so calling it
    // afterwards does no harm.
    ASSERT_EQ(KvDbDimension::set(dim.get(), Sink()), row.result);
    row.check(*dim, Data());
  }
}

// A read of a fresh dimension written from a record gives back the geometry its class holds.
TEST_F(DimensionSetTest, GetAfterSetGivesBackTheRecordsGeometry) {
  for (const SetRow& row : SetRows()) {
    if (!row.held) continue;
    SCOPED_TRACE(row.name);
    Reset();
    row.fill(Data());
    std::unique_ptr<AcDbDimension> dim(row.make());
    ASSERT_EQ(KvDbDimension::set(dim.get(), Sink()), S_OK);
    // The copy is taken after set, not after fill, because set can change the record. For the
    // jogged radius the first point goes in as (10, 0, 0) and stands at (0, 10, 0) afterwards,
    // which is what the host holds.
    const kvs::testing::TestDimensionRecord written = m_sink->record;
    // With the record back at its defaults, a value that matches afterwards must have come from
    // the host dimension.
    Reset();
    // The reset also clears the constraint mark, which the two-line angular row needs for its
    // geometry to be exchanged, so it is carried over to the read.
    Data().constraintDriven = written.constraintDriven;
    ASSERT_EQ(KvDbDimension::get(Sink(), dim.get()), S_OK);
    const KvDimensionData& read = Data();
    const auto expectSame = [](const KvGePoint3d& a, const KvGePoint3d& b, const char* what) {
      EXPECT_LE(a.distanceTo(b), 1e-9) << what;
    };
    if (row.held & kFirst) expectSame(read.xLine1Point, written.xLine1Point, "first");
    if (row.held & kSecond) expectSame(read.xLine2Point, written.xLine2Point, "second");
    if (row.held & kLine) expectSame(read.dimLinePoint, written.dimLinePoint, "dimension line");
    if (row.held & kCentre) expectSame(read.centerPoint, written.centerPoint, "centre");
    if (row.held & kSecondStart)
      expectSame(read.secondLineStart, written.secondLineStart, "second line start");
    if (row.held & kDirection) {
      // Only the direction is compared, not its length: a record written with (0, 2, 0) may come
      // back as a unit vector.
      EXPECT_LE((read.direction.normal() - written.direction.normal()).length(), 1e-9) << "direction";
    }
  }
}

// A jogged radius that keeps its override centre and jog as given, except that writing the override
// centre moves the jog (the real one's limits move it too).
class MovingJogRadius : public KvHugeRadius {
 public:
  AcGePoint3d overrideCenter() const override { return m_override; }
  Acad::ErrorStatus setOverrideCenter(const AcGePoint3d& point) override {
    m_override = point;
    // Moves the jog away to a spot 3 below the new override centre, so a jog that set does not
    // write again afterwards ends in the wrong place and the test sees it.
    m_jog = point + AcGeVector3d(0, -3, 0);
    return Acad::eOk;
  }
  AcGePoint3d jogPoint() const override { return m_jog; }
  Acad::ErrorStatus setJogPoint(const AcGePoint3d& point) override {
    m_jog = point;
    return Acad::eOk;
  }

  AcGePoint3d m_override{1, 1, 0};
  AcGePoint3d m_jog;
};

// The jog is compared with what the override centre's write left: a dimension whose jog stood where the
// record puts it before that write moved it still ends with its jog there.
TEST_F(DimensionSetTest, AJoggedRadiusTakesItsJogAfterTheOverrideCentreMovedIt) {
  const auto fill = [](KvDimensionData& d) { Points(d, {10, 0, 0}, {5, 0, 0}, {20, 6, 0}, {0, 0, 0}); };
  Reset();
  fill(Data());
  MovingJogRadius first;
  ASSERT_EQ(KvDbDimension::set(&first, Sink()), S_OK);
  // After the first run the record holds the computed jog in its second point and the computed
  // override centre in its dimension line point. These are the targets for the second dimension.
  const KvGePoint3d jog = Data().xLine2Point;
  const KvGePoint3d overrideCentre = Data().dimLinePoint;
  ExpectPoint(first.jogPoint(), jog, "jog");

  MovingJogRadius second;
  // The jog already stands at its target before set begins. If set compared it before writing the
  // override centre, it would find nothing to do, and the jog would stay 3 below the override
  // centre.
  second.m_jog = AcGePoint3d(jog.x, jog.y, jog.z);
  Reset();
  fill(Data());
  ASSERT_EQ(KvDbDimension::set(&second, Sink()), S_OK);
  ExpectPoint(second.overrideCenter(), overrideCentre, "override centre");
  ExpectPoint(second.jogPoint(), jog, "jog");
}

TEST_F(DimensionSetTest, PlaneAndTextPosition) {
  struct Row {
    const char* name;
    std::uint32_t flags;
    KvGePoint3d textPosition;
    bool byDefault;
  } rows[] = {
      {"a set position", 0, {4, 5, 1}, false},
      {"bit 0x8000 keeps the default position", KVS_DIMDATA_DEFAULT_TEXT_POSITION, {4, 5, 1}, true},
      {"a position at the origin is the default", 0, {0, 0, 0}, true},
  };
  // A normal that is not an axis makes the elevation depend on two coordinates, (y + z) / sqrt(2).
  const KvGeVector3d tilted = KvGeVector3d(0, 1, 1).normal();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    // The three candidates give different elevations: the extension points 0, the text position (5
    // + 1) / sqrt(2) and the dimension line point (3 + 4) / sqrt(2). The check below can thus tell
    // which point set used.
    Points(Data(), {0, 0, 0}, {10, 0, 0}, {0, 3, 4});
    Data().normal = tilted;
    Data().dataFlags = row.flags;
    Data().textPosition = row.textPosition;
    Data().arrow2Flipped = 1;
    AcDbAlignedDimension dim;
    // Gives the dimension a text position of its own first, so the rows that expect the default
    // show that set brings it back and does not merely leave it.
    dim.setTextPosition({9, 9, 9});
    ASSERT_EQ(KvDbDimension::set(&dim, Sink()), S_OK);
    EXPECT_EQ(dim.isUsingDefaultTextPosition(), row.byDefault);
    if (!row.byDefault) ExpectPoint(dim.textPosition(), row.textPosition, "text");
    EXPECT_NEAR(dim.elevation(), 7.0 / std::sqrt(2.0), 1e-12)
        << "the signed distance of the dimension line point";
    EXPECT_TRUE(dim.normal().isEqualTo(AcGeVector3d(tilted.x, tilted.y, tilted.z)));
    EXPECT_FALSE(dim.arrowFirstIsFlipped());
    EXPECT_TRUE(dim.arrowSecondIsFlipped());
  }
}

TEST_F(DimensionSetTest, RotationsAreWrittenOnlyBeyondTheirTolerance) {
  AcDbRotatedDimension dim;
  dim.setTextRotation(1.0);
  dim.setHorizontalRotation(2.0);
  Points(Data(), {0, 0, 0}, {10, 0, 0}, {0, 5, 0});
  // Differs from the host's 1.0 by 0.00005, which is within the tolerance, so the host must keep
  // exactly 1.0. The horizontal rotation differs by 0.5 and is written.
  Data().textRotation = 1.0 + 5e-5;
  Data().horizontalRotation = 2.5;
  ASSERT_EQ(KvDbDimension::set(&dim, Sink()), S_OK);
  EXPECT_EQ(dim.textRotation(), 1.0);
  EXPECT_EQ(dim.horizontalRotation(), 2.5);
}

TEST_F(DimensionSetTest, ThreePointAngularSidesAndJust) {
  struct Row {
    const char* name;
    KvGePoint3d arcPoint;
    std::uint32_t flags;
    bool sidesExchanged;
    std::int32_t hostJust;
    bool exchanges;
    std::int32_t recordJust, writtenJust;
  } rows[] = {
      {"no exchange, ordinate layout: the first arrow's kind",
       {7, 7, 0},
       KVS_DIMDATA_ORDINATE_LAYOUT,
       false,
       0,
       false,
       3,
       3},
      {"exchange, ordinate layout: the second arrow's kind",
       {-7, -7, 0},
       KVS_DIMDATA_ORDINATE_LAYOUT,
       false,
       0,
       true,
       3,
       3},
      {"exchange with the sides exchanged: the first arrow's kind",
       {-7, -7, 0},
       KVS_DIMDATA_ORDINATE_LAYOUT,
       true,
       0,
       true,
       4,
       4},
      {"no ordinate layout, host DIMJUST above 2 becomes 0", {7, 7, 0}, 0, false, 3, false, 0, 3},
      {"no ordinate layout, host DIMJUST 2 stays", {7, 7, 0}, 0, false, 2, false, 5, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    // The extension points lie at 0 and 90 degrees from the centre. An arc point at (7, 7) is
    // between them at 45 degrees and needs no exchange; (-7, -7) is at 225 degrees, outside, and
    // makes set exchange the sides.
    Points(Data(), {10, 0, 0}, {0, 10, 0}, row.arcPoint, {0, 0, 0});
    Data().dataFlags = row.flags;
    // None of the values set computes here is 5, so a 5 in the record afterwards means the field
    // was not touched, as in the last row.
    Data().dimjust = 5;
    Data().dimblk1Arrow = 1;   // closed: 3 before the exchange
    Data().dimblk2Arrow = 12;  // open: 3 after it
    m_sink->kind = kvs::testing::KvsDimensionKind(5);
    m_sink->sidesExchangedAnswer = row.sidesExchanged;
    AcDb3PointAngularDimension dim;
    dim.setDimjust(row.hostJust);
    kvs::testing::journal("kvxctl.samples").clear();
    // Only the geometry: the variables would write the record's DIMJUST again.
    Data().dataFlags |= KVS_DIMDATA_HOST_KEEPS_TEXT;
    // S_FALSE is the answer for a record that leaves variables and text to the host: the geometry
    // was written and set stopped there.
    ASSERT_EQ(KvDbDimension::set(&dim, Sink()), S_FALSE);
    EXPECT_EQ(m_sink->record.calls,
              row.exchanges ? std::vector<std::string>{"exchangeSides"} : std::vector<std::string>{});
    // The exchange is temporary. Whatever the row, the record's points must stand in their first
    // order once set returns.
    ExpectPoint(AcGePoint3d(Data().xLine1Point.x, Data().xLine1Point.y, 0), {10, 0, 0}, "exchanged back");
    EXPECT_EQ(Data().dimjust, row.recordJust);
    // In the ordinate rows the host gets the value computed for the record. In the other two it
    // keeps its own DIMJUST, even where the record was brought to 0 because the host's 3 is above
    // 2.
    EXPECT_EQ(dim.dimjust(), row.writtenJust);
    if (row.flags & KVS_DIMDATA_ORDINATE_LAYOUT) {
      EXPECT_TRUE(Data().hasDimFlag(KVS_DIMFLAG_SAH));
      EXPECT_EQ(Data().dimtad, 0);
    }
  }
  m_sink->kind = kvs::testing::KvsDimensionKind(1);
  m_sink->sidesExchangedAnswer = false;
}

// A record that notes its points when asked to exchange its sides, behind a bare platform dimension.
class PointsAtExchange final : public KvDimensionData {
 public:
  void updateMeasurement() override {}
  // Does not exchange anything; it keeps a copy of both points as they stand at the moment of the
  // call, which cannot be told from the record after set.
  void exchangeSides() override { seen.push_back({xLine1Point, xLine2Point}); }
  std::vector<std::pair<KvGePoint3d, KvGePoint3d>> seen;
};
// Offers the record and nothing else, neither an entity nor a dimension kind, so the test also
// shows that set manages with this interface alone.
class RecordOnly final : public IKvDimensionData {
 public:
  KvDimensionData* data() override { return &record; }
  PointsAtExchange record;
};

TEST_F(DimensionSetTest, TheSidesAreExchangedWhileThePointsStandExchanged) {
  RecordOnly sink;
  // The sink stands on the stack, so the test's own reference has to keep the count above zero
  // while set takes and releases references.
  sink.AddRef();  // held by the test
  Points(sink.record, {10, 0, 0}, {0, 10, 0}, {-7, -7, 0}, {0, 0, 0});
  sink.record.dataFlags = KVS_DIMDATA_HOST_KEEPS_TEXT;
  AcDb3PointAngularDimension dim;
  ASSERT_EQ(KvDbDimension::set(&dim, static_cast<IKvDimensionData*>(&sink)), S_FALSE);
  ASSERT_EQ(sink.record.seen.size(), 1u);
  // At the call the points were swapped: the record's second point (0, 10, 0) stood first and (10,
  // 0, 0) second.
  EXPECT_LE(sink.record.seen[0].first.distanceTo({0, 10, 0}), 1e-12);
  EXPECT_LE(sink.record.seen[0].second.distanceTo({10, 0, 0}), 1e-12);
  EXPECT_LE(sink.record.xLine1Point.distanceTo({10, 0, 0}), 1e-12) << "exchanged back";
  ExpectPoint(dim.xLine1Point(), {10, 0, 0}, "first written before the exchange");
}

// An offset dimension takes its own data back from the platform offset dimension, the factor as DIMLFAC
// and DIMALTF; without that interface it is written as an aligned dimension.
TEST_F(DimensionSetTest, AnOffsetDimensionTakesItsDataFromThePlatformOffsetDimension) {
  kvs::testing::TestOffsetDimensionData& platform = m_sink->offsetData;
  platform.flags = KvOffsetDimension::kReverseArrows;
  platform.offsetDistance = 2.5;
  platform.firstTangent = {1, 0, 0};
  platform.secondTangent = {0, 1, 0};
  platform.firstOrigin = {1, 1, 0};
  platform.secondOrigin = {9, 1, 0};
  platform.firstEnd = {1, 3, 0};
  platform.textBase = {5, 3, 0};
  platform.secondEnd = {9, 3, 0};
  platform.measuredLength = 8.0;
  platform.geometry.startParameter = 0.5;
  platform.geometry.endParameter = 1.5;
  // The record's points differ from the platform's origins, (4, 0, 0) against (9, 1, 0) for the
  // second, so the checks can tell which source was used.
  Points(Data(), {0, 0, 0}, {4, 0, 0}, {0, 2, 0});
  Data().dimlfac = Data().dimaltf = 2.0;
  Data().direction = {0, 1, 0};
  Data().obliqueAngle = 0.1;
  Data().dataFlags = KVS_DIMDATA_HOST_KEEPS_TEXT;

  // The kind decides whether the double answers as an offset dimension. This one does; the kind
  // set in the second half does not, although offsetData stays filled.
  m_sink->kind = kvs::testing::KvsDimensionKind(0xA);
  std::unique_ptr<KvOffsetDimension> dim(new KvOffsetDimension);
  ASSERT_EQ(KvDbDimension::set(dim.get(), Sink()), S_FALSE);
  EXPECT_EQ(dim->offsetDistance(), 2.5);
  EXPECT_EQ(dim->flags(), KvOffsetDimension::kReverseArrows);
  EXPECT_EQ(dim->measuredLength(), 8.0);
  EXPECT_EQ(dim->startParameter(), 0.5);
  EXPECT_EQ(dim->endParameter(), 1.5);
  EXPECT_EQ(dim->secondTangent().y, 1.0);
  EXPECT_EQ(dim->textBasePoint().x, 5.0);
  // The record leaves the variables to the host, and yet DIMLFAC and DIMALTF arrive: for an offset
  // dimension they are written with its own data as the factor, not by the variables step.
  EXPECT_EQ(dim->factor(), 2.0);
  EXPECT_EQ(dim->dimlfac(), 2.0);
  EXPECT_EQ(dim->dimaltf(), 2.0);
  EXPECT_EQ(dim->referenceAxis().y, 1.0);
  ExpectPoint(dim->xLine1Point(), {1, 1, 0}, "first origin");
  ExpectPoint(dim->xLine2Point(), {9, 1, 0}, "second origin");
  ExpectPoint(dim->dimLinePoint(), {1, 3, 0}, "first dimension line end");
  EXPECT_EQ(dim->oblique(), 0.1);

  m_sink->kind = kvs::testing::KvsDimensionKind(1);
  // A new object is needed, since the first one already holds the platform's values and the
  // default offset distance of 0 could not be seen on it.
  dim.reset(new KvOffsetDimension);
  ASSERT_EQ(KvDbDimension::set(dim.get(), Sink()), S_FALSE);
  ExpectPoint(dim->xLine2Point(), {4, 0, 0}, "the record's second point");
  EXPECT_EQ(dim->offsetDistance(), 0.0);
}

// With 0x2000 the geometry steps run and set stops: no variable, no text; a second set writes nothing.
TEST_F(DimensionSetTest, HostKeepsVariablesAndText) {
  AcDbRotatedDimension dim;
  dim.setDimensionText(u"host text");
  // The dimension line point has z = 1, so the elevation changes and is written. The first
  // extension point equals that of a new dimension and therefore does not appear among the writes.
  Points(Data(), {0, 0, 0}, {10, 0, 0}, {0, 5, 1});
  Data().dataFlags = KVS_DIMDATA_HOST_KEEPS_TEXT;
  Data().dimasz = 7.0;
  Data().valueText = u"12";
  Data().lastHostText = u"old";
  m_holder->m_dimScale = 2.0;
  kvs::testing::journal("host.dim").clear();
  ASSERT_EQ(KvDbDimension::set(&dim, Sink()), S_FALSE);
  // The order matters: the elevation and DIMSCALE come before the points. DIMSCALE comes from the
  // holder and belongs to these steps, while the record's DIMASZ of 7 must not appear.
  EXPECT_THAT(Writes(), ::testing::ElementsAre("set new elevation", "set new DIMSCALE", "set new xLine2Point",
                                               "set new dimLinePoint"));
  ACHAR* text = dim.dimensionText();
  EXPECT_EQ(std::u16string(text), u"host text");
  // The host hands out a copy of the text from its own heap, which the caller must free with
  // acutDelString and not with delete.
  acutDelString(text);
  EXPECT_EQ(Data().lastHostText, KvsStringW(u"old"));
  EXPECT_TRUE(Data().hasDataFlag(KVS_DIMDATA_HOST_KEEPS_TEXT));
  kvs::testing::journal("host.dim").clear();
  // The host now holds every value of the record, and set writes only what differs, so the journal
  // stays empty.
  ASSERT_EQ(KvDbDimension::set(&dim, Sink()), S_FALSE);
  EXPECT_THAT(Writes(), ::testing::IsEmpty());
}

TEST_F(DimensionSetTest, Refusals) {
  AcDbRotatedDimension dim;
  EXPECT_EQ(KvDbDimension::set(nullptr, Sink()), E_INVALIDARG);
  EXPECT_EQ(KvDbDimension::set(&dim, nullptr), E_INVALIDARG);
  // The double now answers no record when asked for it. This is refused like a null argument and
  // before anything is written to the host.
  m_sink->answersData = false;
  kvs::testing::journal("host.dim").clear();
  EXPECT_EQ(KvDbDimension::set(&dim, Sink()), E_INVALIDARG);
  EXPECT_THAT(Writes(), ::testing::IsEmpty());
  m_sink->answersData = true;
}

// The values of a rotated dimension that set writes, as one text to compare.
std::string RotatedState(const AcDbRotatedDimension& dim) {
  std::ostringstream out;
  out << Show(dim.xLine1Point()) << Show(dim.xLine2Point()) << Show(dim.dimLinePoint()) << " rotation "
      << dim.rotation() << " oblique " << dim.oblique() << " elevation " << dim.elevation() << " normal "
      << dim.normal().x << "," << dim.normal().y << "," << dim.normal().z << " text at "
      << Show(dim.textPosition()) << (dim.isUsingDefaultTextPosition() ? " by default" : " set")
      << " rotations " << dim.textRotation() << "/" << dim.horizontalRotation() << " DIMSCALE " << dim.dimscale()
      << " DIMASZ " << dim.dimasz() << " DIMTXT " << dim.dimtxt() << " DIMLFAC " << dim.dimlfac()
      << " DIMTMOVE " << dim.dimtmove();
  ACHAR* text = dim.dimensionText();
  // Copies the characters one by one into narrow ones, which is enough for the plain ASCII texts
  // used here.
  out << " text " << std::string(text, text + std::char_traits<ACHAR>::length(text));
  acutDelString(text);
  return out.str();
}

// A value the host refuses, at each stage of set, answers E_FAIL and puts back every value the host
// took before it: the host dimension is left as it was. Each row's changes alone are written (S_OK),
// so the rows show values taken and put back.
TEST_F(DimensionSetTest, ARefusedValueFailsAndLeavesTheHostDimensionAsItWas) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Row {
    const char* name;
    std::function<void()> spoil;
  };
  const Row rows[] = {
      {"a NaN dimension line point: its elevation after the text position",
       [this, nan] { Data().dimLinePoint = {nan, 0, 0}; }},
      {"the platform's infinite dimension scale", [this, inf] { m_holder->m_dimScale = inf; }},
      {"a NaN direction: the rotation after the points",
       [this, nan] { Data().direction = {nan, 1, 0}; }},
      {"an infinite text rotation after the geometry",
       [this, inf] { Data().textRotation = inf; }},
      {"a NaN DIMTXT after DIMASZ", [this, nan] { Data().dimtxt = nan; }},
      {"a NaN DIMLFAC after the text and DIMTMOVE", [this, nan] { Data().dimlfac = nan; }},
  };
  const auto fill = [this] {
    // Every run starts from a full refill, as set changes the record and a row spoils it. The
    // scale is set below because it belongs to the holder, and the infinite one would otherwise
    // pass on to the next row.
    Reset();
    Points(Data(), {1, 2, 0}, {11, 2, 0}, {1, 7, 0});
    Data().textPosition = {6, 8, 0};
    Data().direction = {0, 1, 0};
    Data().textRotation = 0.5;
    Data().dimasz = 4.0;
    Data().dimtxt = 3.0;
    Data().dimtmove = 2;
    Data().dimlfac = 2.0;
    Data().valueText = u"12";
    m_holder->m_dimScale = 3.0;
  };
  const auto made = [] {
    auto dim = std::make_unique<AcDbRotatedDimension>();
    EXPECT_EQ(dim->setXLine2Point(AcGePoint3d(10, 0, 0)), Acad::eOk);
    EXPECT_EQ(dim->setDimLinePoint(AcGePoint3d(0, 5, 0)), Acad::eOk);
    EXPECT_EQ(dim->setDimensionText(u"host"), Acad::eOk);
    return dim;
  };
  // The state of an untouched dimension. Each row makes its own from the same recipe, so this one
  // text serves as the expected state for them all.
  const std::string before = RotatedState(*made());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fill();
    std::unique_ptr<AcDbRotatedDimension> healthy = made();
    ASSERT_EQ(KvDbDimension::set(healthy.get(), Sink()), S_OK);
    // Without this control a set that wrote nothing at all would pass the test, as the state would
    // then be unchanged for the wrong reason.
    ASSERT_NE(RotatedState(*healthy), before);

    fill();
    row.spoil();
    std::unique_ptr<AcDbRotatedDimension> dim = made();
    EXPECT_EQ(KvDbDimension::set(dim.get(), Sink()), KVS_E_DIM_VALUE_REFUSED);
    EXPECT_EQ(RotatedState(*dim), before);
  }
}

// A variable the host refuses puts back what the geometry steps wrote before it: the elevation, the
// ordinate layout's DIMJUST and the offset dimension's own members.
TEST_F(DimensionSetTest, ARefusedVariablePutsBackTheElevationTheJustAndTheOffsetMembers) {
  using Make = std::function<std::unique_ptr<AcDbDimension>()>;
  using State = std::function<std::string(const AcDbDimension&)>;
  // Runs the same record twice, once as filled and once with a refused DIMTXT, and compares only
  // the part of the state under test. The first run proves that this part is really written, so
  // the second shows it being put back.
  const auto check = [this](const char* name, const std::function<void()>& fill, const Make& make,
                            const State& state) {
    SCOPED_TRACE(name);
    fill();
    std::unique_ptr<AcDbDimension> healthy = make();
    const std::string before = state(*healthy);
    // Accepts S_FALSE as well as S_OK, since only success matters here.
    ASSERT_TRUE(SUCCEEDED(KvDbDimension::set(healthy.get(), Sink())));
    ASSERT_NE(state(*healthy), before) << "the value is written";
    fill();
    // The variables are written after the geometry steps, so the refusal comes when the value
    // under test is already in the host. It relies on fill leaving KVS_DIMDATA_HOST_KEEPS_TEXT
    // unset, or set would stop before reaching DIMTXT.
    Data().dimtxt = std::nan("");
    std::unique_ptr<AcDbDimension> dim = make();
    EXPECT_EQ(KvDbDimension::set(dim.get(), Sink()), KVS_E_DIM_VALUE_REFUSED);
    EXPECT_EQ(state(*dim), before);
  };

  check(
      "the elevation",
      [this] {
        Reset();
        // The elevation goes from 0 to (3 + 4) / sqrt(2), about 4.95, before the text height is
        // refused.
        Points(Data(), {0, 0, 0}, {10, 0, 0}, {0, 3, 4});
        Data().normal = KvGeVector3d(0, 1, 1).normal();
      },
      [] { return std::make_unique<AcDbAlignedDimension>(); },
      [](const AcDbDimension& dim) { return std::to_string(dim.elevation()); });

  check(
      "the ordinate layout's DIMJUST",
      [this] {
        Reset();
        Points(Data(), {10, 0, 0}, {0, 10, 0}, {7, 7, 0}, {0, 0, 0});
        Data().dataFlags = KVS_DIMDATA_ORDINATE_LAYOUT;
        // The same arrows and arc point as in the test of the sides: no exchange takes place, and
        // the first arrow's kind gives DIMJUST 3.
        Data().dimblk1Arrow = 1;
        Data().dimblk2Arrow = 12;
        m_sink->kind = kvs::testing::KvsDimensionKind(5);
      },
      [] { return std::make_unique<AcDb3PointAngularDimension>(); },
      [](const AcDbDimension& dim) { return std::to_string(dim.dimjust()); });

  check(
      "the offset dimension's members",
      [this] {
        Reset();
        kvs::testing::TestOffsetDimensionData& platform = m_sink->offsetData;
        platform.flags = KvOffsetDimension::kReverseArrows;
        platform.offsetDistance = 2.5;
        platform.measuredLength = 8.0;
        Points(Data(), {0, 0, 0}, {4, 0, 0}, {0, 2, 0});
        Data().dimlfac = Data().dimaltf = 2.0;
        m_sink->kind = kvs::testing::KvsDimensionKind(0xA);
      },
      [] { return std::make_unique<KvOffsetDimension>(); },
      [](const AcDbDimension& dim) {
        // The cast holds because the make function of this check creates nothing but
        // KvOffsetDimension objects.
        const auto& offset = static_cast<const KvOffsetDimension&>(dim);
        std::ostringstream out;
        out << offset.offsetDistance() << " " << offset.measuredLength() << " " << offset.flags() << " "
            << offset.factor();
        return out.str();
      });
  m_sink->kind = kvs::testing::KvsDimensionKind(1);
}

}  // namespace KVS_UNITY_ID
}  // namespace
