// The walk of a repeated shape along its base curve.
#include "GateUtils/RepeatedShapeWalk.h"

#include <cmath>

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

RepeatedShapeWalk KvWalkRepeatedShape(const kvsRepeatedShape& shape, double length, bool withShapes, bool dashing) {
  RepeatedShapeWalk walk;
  if (!withShapes && !dashing) return walk;
  const double step = shape.rLineLength + shape.rSpaceLength;
  for (double s = 0.0; s < shape.rShapeOffset + length; s += step) {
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
