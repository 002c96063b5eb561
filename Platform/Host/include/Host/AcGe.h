// The host's geometry values: 3D and 2D points and vectors, the 4x4 matrix and the tolerance, with the
// host's global tolerance.
#pragma once

#include <GeoCore/Ge.h>

#include <cmath>

using AcGePoint3d = kvs::standin::GePoint3d<kvs::standin::AcGeTag>;
using AcGeVector3d = kvs::standin::GeVector3d<kvs::standin::AcGeTag>;
using AcGePoint2d = kvs::standin::GePoint2d<kvs::standin::AcGeTag>;
using AcGeVector2d = kvs::standin::GeVector2d<kvs::standin::AcGeTag>;
using AcGeMatrix3d = kvs::standin::GeMatrix3d<kvs::standin::AcGeTag>;
using AcGeTol = kvs::standin::GeTol<kvs::standin::AcGeTag>;

// AcGeContext::gTol: the host's global tolerance (1e-10 for points and vectors), the default of every
// tolerance argument; one object per process.
using AcGeContext = kvs::standin::GeContext<kvs::standin::AcGeTag>;

// Scale factors along x, y and z (1 each at first).
class AcGeScale3d {
 public:
  AcGeScale3d() = default;
  explicit AcGeScale3d(double factor) : sx(factor), sy(factor), sz(factor) {}
  AcGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}
  bool operator==(const AcGeScale3d& other) const = default;
  // The three factors equal within the tolerance's equalPoint (the global tolerance by default).
  bool isProportional(const AcGeTol& tol = AcGeContext::gTol) const {
    const double e = tol.equalPoint();
    return std::fabs(sx - sy) <= e && std::fabs(sx - sz) <= e && std::fabs(sy - sz) <= e;
  }

  double sx = 1.0;
  double sy = 1.0;
  double sz = 1.0;
};
