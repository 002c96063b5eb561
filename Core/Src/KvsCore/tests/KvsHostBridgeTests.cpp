// Conversions between the platform's geometry values and the host's: copies and views of one memory.
#include <KvsHostBridge.h>

#include <gtest/gtest.h>

#include <type_traits>

namespace {
namespace KVS_UNITY_ID {

// The value forms answer new values, the reference forms the argument itself.
static_assert(std::is_same_v<decltype(kv2ac(std::declval<const KvGePoint3d&>())), AcGePoint3d>);
// A changeable argument selects the reference form; the const one above and the temporary below
// get a new value, so no reference to a temporary is handed out.
static_assert(std::is_same_v<decltype(kv2ac(std::declval<KvGePoint3d&>())), AcGePoint3d&>);
static_assert(std::is_same_v<decltype(ac2kv(std::declval<AcGeVector3d>())), KvGeVector3d>);
// The view keeps the constness of its argument and makes no copy.
static_assert(std::is_same_v<decltype(AsKvGe(std::declval<const AcGeMatrix3d&>())), const KvGeMatrix3d&>);
// The two sides stay distinct types.
static_assert(!std::is_same_v<AcGePoint3d, KvGePoint3d> && !std::is_convertible_v<AcGePoint3d, KvGePoint3d>);

// All sixteen elements differ, so a mix-up of rows and columns shows: (1, 2) is 6.25 but (2, 1) is
// 9.25. The values are exact in binary, so they can be compared with EXPECT_EQ.
KvGeMatrix3d SampleMatrix() {
  KvGeMatrix3d m;
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) m(r, c) = r * 4.0 + c + 0.25;
  return m;
}

TEST(KvsHostBridge, ValueFormsRoundTrip) {
  // 1e300 does not fit a float, nor does the 1e-300 below, so a conversion that narrowed on the
  // way would fail. The sources are const, which selects the value forms.
  const KvGePoint3d p(1.5, -2.25, 1e300);
  const KvGeVector3d v(-0.0, 3.0, -7.125);
  const KvGePoint2d p2(4.0, -5.5);
  const KvGeVector2d v2(1e-300, 8.0);
  const KvGeMatrix3d m = SampleMatrix();

  const AcGePoint3d hp = kv2ac(p);
  EXPECT_EQ(hp.x, 1.5);
  EXPECT_EQ(hp.y, -2.25);
  EXPECT_EQ(hp.z, 1e300);
  const KvGePoint3d p1 = ac2kv(hp);
  EXPECT_EQ(p1.x, p.x);
  EXPECT_EQ(p1.y, p.y);
  EXPECT_EQ(p1.z, p.z);
  const KvGeVector3d vv = ac2kv(kv2ac(v));
  EXPECT_EQ(vv.x, v.x);
  EXPECT_EQ(vv.y, v.y);
  EXPECT_EQ(vv.z, v.z);
  const KvGePoint2d pp2 = ac2kv(kv2ac(p2));
  EXPECT_EQ(pp2.x, p2.x);
  EXPECT_EQ(pp2.y, p2.y);
  const KvGeVector2d vv2 = ac2kv(kv2ac(v2));
  EXPECT_EQ(vv2.x, v2.x);
  EXPECT_EQ(vv2.y, v2.y);
  const AcGeMatrix3d hm = kv2ac(m);
  const KvGeMatrix3d mm = ac2kv(hm);
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) {
      // The host's matrix is checked by itself too: two conversions that both transposed would
      // cancel out in the round trip.
      EXPECT_EQ(hm(r, c), m(r, c));
      EXPECT_EQ(mm(r, c), m(r, c));
    }
}

TEST(KvsHostBridge, ReferenceFormsSeeTheSameMemory) {
  KvGePoint3d p(1, 2, 3);
  AcGePoint3d& hp = kv2ac(p);
  // Compared as void pointers because the two point types are unrelated.
  EXPECT_EQ(static_cast<void*>(&hp), static_cast<void*>(&p));
  // Writes go both ways, first through the host's name and then through the platform's, and each
  // must be seen by the other.
  hp.y = 20;
  EXPECT_EQ(p.y, 20.0);
  p.z = 30;
  EXPECT_EQ(hp.z, 30.0);

  AcGeVector3d hv(4, 5, 6);
  ac2kv(hv).x = 40;
  EXPECT_EQ(hv.x, 40.0);
  // normalize() runs on the view but must change hv itself, then (40, 5, 6). The small tolerance
  // allows for rounding.
  AsKvGe(hv).normalize();
  EXPECT_NEAR(hv.length(), 1.0, 1e-15);

  AcGePoint2d hp2(1, 2);
  ac2kv(hp2).y = -2;
  EXPECT_EQ(hp2.y, -2.0);
  KvGeVector2d v2(3, 4);
  kv2ac(v2).x = -3;
  EXPECT_EQ(v2.x, -3.0);

  // A matrix changed through its other name: the host's view sees the platform's translation.
  KvGeMatrix3d m;
  AcGeMatrix3d& hm = kv2ac(m);
  // Goes through two conversions and must still reach m. The translation sits in column 3, so m(2,
  // 3) is 3 and the point's z becomes 1 + 3 = 4.
  ac2kv(hm).setToTranslation(KvGeVector3d(1, 2, 3));
  EXPECT_EQ(m(2, 3), 3.0);
  const AcGePoint3d moved = hm * AcGePoint3d(1, 1, 1);
  EXPECT_EQ(moved.z, 4.0);
  const AcGeMatrix3d& constHost = hm;
  // Equal addresses prove that even the const view is m itself and not a copy with equal elements.
  EXPECT_EQ(&AsKvGe(constHost), &m);
}

TEST(KvsHostBridge, ToleranceTakesBothValues) {
  KvGeTol tol;
  // The two tolerances differ so that a conversion which swapped them would fail.
  tol.setEqualPoint(1e-4);
  tol.setEqualVector(1e-5);
  const AcGeTol host = kv2ac(tol);
  EXPECT_EQ(host.equalPoint(), 1e-4);
  EXPECT_EQ(host.equalVector(), 1e-5);
  const KvGeTol back = ac2kv(host);
  EXPECT_EQ(back.equalPoint(), 1e-4);
  EXPECT_EQ(back.equalVector(), 1e-5);
}

// Both forms of the polar point, with the host form the same numbers as the platform one.
TEST(KvsHostBridge, PolarPointBothForms) {
  const double pi = 3.141592653589793;
  struct Case {
    double cx, cy, angle, distance;
    double x, y;
  };
  // Angles are in radians from the X axis: from (1, 2) at pi / 2 with distance 3 the point is (1 +
  // 0, 2 + 3) = (1, 5).
  const Case cases[] = {
      {0, 0, 0, 5, 5, 0},
      {1, 2, pi / 2, 3, 1, 5},
      {1, 2, pi, 3, -2, 2},
      {-4, 1, -pi / 2, 2, -4, -1},
      {3, 3, pi / 4, 0, 3, 3},
      {0, 0, pi / 3, -2, -1, -1.7320508075688772},  // a negative distance points back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cx << " " << c.cy << " " << c.angle << " " << c.distance);
    // Starts at values no case expects, so a coordinate left unwritten is noticed.
    KvGePoint2d kv(9, 9);
    PolarPoint(kv, c.cx, c.cy, c.angle, c.distance);
    EXPECT_NEAR(kv.x, c.x, 1e-12);
    EXPECT_NEAR(kv.y, c.y, 1e-12);
    AcGePoint2d ac(9, 9);
    PolarPoint(ac, c.cx, c.cy, c.angle, c.distance);
    // Exact, unlike the checks above: both forms must give identical numbers, not just close ones.
    EXPECT_EQ(ac.x, kv.x);
    EXPECT_EQ(ac.y, kv.y);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
