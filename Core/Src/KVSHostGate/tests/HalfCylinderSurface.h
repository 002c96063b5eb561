// A NURBS surface the host's intersection takes, shaped as a half cylinder, for the intersection tests.
#pragma once

#include <KvGeL/KvGeSurfaces.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kvs::testing::gate {

// The half cylinder x² + y² = 1, y ≥ 0, 0 ≤ z ≤ 2 as a rational NURBS surface (u round the half circle
// from x = 1 to x = -1, v up), its normals pointing away from the axis.
inline KvGeNurbSurface HalfCylinder() {
  using Value = KvGeNurbSurface::Value;
  const double w = std::sqrt(0.5);
  const double circle[5][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
  std::vector<KvGePoint3d> points;
  std::vector<double> weights;
  for (const double z : {0.0, 2.0})
    for (int i = 0; i < 5; ++i) {
      points.emplace_back(circle[i][0], circle[i][1], z);
      weights.push_back(i % 2 ? w : 1.0);
    }
  KvGeNurbSurface surface;
  const int props = Value::kOpen | Value::kRational;
  EXPECT_EQ(surface.value().set(2, 1, props, props, 5, 2, points, weights, {0, 0, 0, 0.5, 0.5, 1, 1, 1},
                                {0, 0, 1, 1}),
            kvs::standin::GeNurbsStatus::kOk);
  return surface;
}

}  // namespace kvs::testing::gate
