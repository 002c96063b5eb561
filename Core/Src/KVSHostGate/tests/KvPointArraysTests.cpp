// The host-to-platform tolerance and the 2D point and point-array conversions.
#include <KvsHostBridge.h>
#include <gtest/gtest.h>

#include "KVSHostGate/KvPointArrays.h"

namespace {
namespace KVS_UNITY_ID {

TEST(KvPointArrays, ToleranceTakesBothHostValues) {
  AcGeTol host;
  // The two values differ, so a conversion that used one for both, or swapped them, would fail.
  host.setEqualPoint(1e-3);
  host.setEqualVector(2e-6);
  const KvGeTol tol = ac2kv(host);
  EXPECT_EQ(tol.equalPoint(), 1e-3);
  EXPECT_EQ(tol.equalVector(), 2e-6);
}

TEST(KvPointArrays, SinglePoints) {
  // The 3D point loses its z: 7 has no place in the result.
  EXPECT_EQ(KvPoint2dOf(AcGePoint3d(1.5, -2, 7)), KvGePoint2d(1.5, -2));
  EXPECT_EQ(ac2kv(AcGePoint2d(3, 4)), KvGePoint2d(3, 4));
  EXPECT_EQ(kv2ac(KvGePoint2d(-3, 4)), AcGePoint2d(-3, 4));
}

// Each result is replaced whole: a longer one shrinks, an empty source empties it.
TEST(KvPointArrays, ArraysEmptyAndFilled) {
  KvsArray<KvGePoint2d> platform;
  AcGePoint2dArray host;
  // A point left over from before must be gone after converting an empty source.
  host.append(AcGePoint2d(9, 9));
  KvToHostPoints(platform, host);
  EXPECT_EQ(host.length(), 0);

  platform.Add(KvGePoint2d(1, 2));
  platform.Add(KvGePoint2d(3, 4));
  platform.Add(KvGePoint2d(-5, 6));
  KvToHostPoints(platform, host);
  ASSERT_EQ(host.length(), 3);
  EXPECT_EQ(host[0], AcGePoint2d(1, 2));
  EXPECT_EQ(host[2], AcGePoint2d(-5, 6));

  KvsArray<KvGePoint3d> points;
  // Four points are put in and three come back, so the array has to shrink.
  points.Add(KvGePoint3d(7, 7, 7));
  points.Add(KvGePoint3d(7, 7, 7));
  points.Add(KvGePoint3d(7, 7, 7));
  points.Add(KvGePoint3d(7, 7, 7));
  KvFromHostPoints(host, points);
  ASSERT_EQ(points.GetSize(), 3);
  // The z of 0 shows that the old (7, 7, 7) is overwritten whole, not only in x and y.
  EXPECT_EQ(points[0], KvGePoint3d(1, 2, 0));
  EXPECT_EQ(points[1], KvGePoint3d(3, 4, 0));
  EXPECT_EQ(points[2], KvGePoint3d(-5, 6, 0));

  // The empty source reduces the three points to none.
  KvFromHostPoints(AcGePoint2dArray(), points);
  EXPECT_EQ(points.GetSize(), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
