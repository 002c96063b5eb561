// Geometry arrays from brace lists, for the tests' sample shapes.
#pragma once

#include <Host/AcGeArrays.h>

#include <initializer_list>

namespace kvs::testing::host {

// Keeps the order of the list and any repeated points, so index 0 is the first point given. An
// empty list gives an empty array.
inline AcGePoint3dArray Points(std::initializer_list<AcGePoint3d> points) {
  AcGePoint3dArray array;
  for (const AcGePoint3d& p : points) array.append(p);
  return array;
}

inline AcGePoint2dArray Points2d(std::initializer_list<AcGePoint2d> points) {
  AcGePoint2dArray array;
  for (const AcGePoint2d& p : points) array.append(p);
  return array;
}

// Values are appended as given, neither sorted nor merged.
inline AcGeDoubleArray Doubles(std::initializer_list<double> values) {
  AcGeDoubleArray array;
  for (double v : values) array.append(v);
  return array;
}

}  // namespace kvs::testing::host
