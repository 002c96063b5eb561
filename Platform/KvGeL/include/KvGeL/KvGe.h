// The platform's geometry values: 3D and 2D points and vectors, the 4x4 matrix and the tolerance,
// with the global tolerance and the default tolerance of the platform's callers.
#pragma once

#include <GeoCore/Ge.h>

// The export attribute of KvGeL's compiled operations (also of classes the core headers declare and
// KvGeL implements), so callers built with hidden visibility still bind to them.
#define KVS_KVGEL_API __attribute__((visibility("default")))

using KvGePoint3d = kvs::standin::GePoint3d<kvs::standin::KvGeTag>;
using KvGeVector3d = kvs::standin::GeVector3d<kvs::standin::KvGeTag>;
using KvGePoint2d = kvs::standin::GePoint2d<kvs::standin::KvGeTag>;
using KvGeVector2d = kvs::standin::GeVector2d<kvs::standin::KvGeTag>;
using KvGeMatrix3d = kvs::standin::GeMatrix3d<kvs::standin::KvGeTag>;
using KvGeTol = kvs::standin::GeTol<kvs::standin::KvGeTag>;

// KvGeContext::gTol: the platform's global tolerance (1e-10 for points and vectors), the default of
// every tolerance argument; one object per process.
using KvGeContext = kvs::standin::GeContext<kvs::standin::KvGeTag>;

// The tolerance the platform's callers pass where they give none of their own.
inline constexpr double DEF_TOL = 0.0001;
