// The two-line angular dimension's centre and points, free of host objects.
#include "Dimensions/KvDbDimensionExchange.h"

namespace kvdim {

TwoLineAngularOut ComputeTwoLineAngular(const TwoLineAngularIn& in) {
  TwoLineAngularOut out;
  out.dimLinePoint = in.arcPoint;
  return out;
}

}  // namespace kvdim
