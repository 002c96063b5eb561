// The walk of a repeated shape along its base curve.
#include "GateUtils/RepeatedShapeWalk.h"

#include <cmath>
#include <limits>

bool KvBoundedCurveLength(const KvGeCurve3d& curve, double& length) {
  KvGeInterval interval(kRepeatedShapeParamTol);
  curve.getInterval(interval);
  const bool bounded = interval.isBoundedBelow() && interval.isBoundedAbove();
  length = bounded ? curve.length(interval.lowerBound(), interval.upperBound()) : 0.0;
  return bounded && std::isfinite(length);
}

double KvParamAtLength(const KvGeCurve3d& curve, double length) {
  KvGeInterval interval(kRepeatedShapeParamTol);
  curve.getInterval(interval);
  return curve.paramAtLength(interval.lowerBound(), std::max(0.0, length), true);
}

double KvRepeatedShapeWalkEnd(const kvsRepeatedShape& shape, double length, bool withShapes, bool dashing) {
  const double end = shape.rShapeOffset + length;
  double touching = -std::numeric_limits<double>::infinity();
  if (withShapes) touching = length - shape.rShapeOffset;
  if (dashing) touching = std::max(touching, length);
  // A NaN offset keeps its NaN end: such a walk takes no step.
  return touching < end ? touching : end;
}

RepeatedShapeWalk KvWalkRepeatedShape(const kvsRepeatedShape& shape, double length, bool withShapes,
                                      bool dashing) {
  RepeatedShapeWalk walk;
  if (!withShapes && !dashing) return walk;
  const double step = shape.rLineLength + shape.rSpaceLength;
  const double end = KvRepeatedShapeWalkEnd(shape, length, withShapes, dashing);
  for (double s = 0.0; s < end; s += step) {
    // A step too small to change s at its size would not advance.
    if (s + step == s) break;
    if (withShapes && s + shape.rShapeOffset < length) walk.positions.push_back(s + shape.rShapeOffset);
    if (dashing) {
      walk.dashLengths.push_back(s);
      walk.dashLengths.push_back(std::min(s + shape.rLineLength, length));
    }
  }
  return walk;
}
