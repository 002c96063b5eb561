// The unknown point of both name families: every coordinate the largest double. A point is unknown
// when all three are; a point with a coordinate that is not a number is not.
#pragma once

#include <GeoCore/GePoint3d.h>

#include <limits>

namespace kvs::standin {

template <class Tag>
void GeSetPointToUnknown(GePoint3d<Tag>& point) {
  point.x = point.y = point.z = std::numeric_limits<double>::max();
}

template <class Tag>
bool GeIsPointUnknown(const GePoint3d<Tag>& point) {
  constexpr double kMax = std::numeric_limits<double>::max();
  return point.x == kMax && point.y == kMax && point.z == kMax;
}

}  // namespace kvs::standin
