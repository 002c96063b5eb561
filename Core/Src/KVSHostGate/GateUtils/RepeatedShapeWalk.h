// The walk of a repeated shape along its base curve, shared by its drawing and its explode: the curve's
// length, the lengths at which the shape is placed, and the dashes cut from the curve.
#pragma once

#include <KvTyp/KvTypGeometry.h>

#include <algorithm>
#include <memory>
#include <vector>

// Parameter tolerance of the curve walk.
inline constexpr double kRepeatedShapeParamTol = 1e-12;

// The length of a bounded curve; false for a curve without two ends or with an infinite length.
bool KvBoundedCurveLength(const KvGeCurve3d& curve, double& length);

// The curve's parameter at a length from its start (lengths outside are clamped to the curve).
double KvParamAtLength(const KvGeCurve3d& curve, double length);

// What the walk collects along a curve of the given length, one period (line + space) at a time from
// 0 to the shape offset + length: with withShapes, the lengths where the shape stands (offset + s, while
// before the end); with dashing, each dash as its start and end length (the end clamped to the curve).
// The walk stops at the last period that can still touch the curve (see KvRepeatedShapeWalkEnd), so a
// far start offset costs no more than offset 0. The caller has refused periods that would not advance.
struct RepeatedShapeWalk {
  std::vector<double> positions;
  std::vector<double> dashLengths;
};
RepeatedShapeWalk KvWalkRepeatedShape(const kvsRepeatedShape& shape, double length, bool withShapes, bool dashing);

// Where the walk stops (periods start below it): offset + length, but no further than the last period
// that places a shape (length - offset) or starts a dash (length). Periods past that collect only
// lengths beyond the curve's end, which draw nothing.
double KvRepeatedShapeWalkEnd(const kvsRepeatedShape& shape, double length, bool withShapes, bool dashing);

// Cuts the curve at each collected length after the first in turn and hands onDash the pieces that end
// at the second, fourth, ... length (the dashes); the others are gaps. Stops when nothing is left.
template <class OnDash>
void KvForEachDash(const KvGeCurve3d& curve, const std::vector<double>& lengths, OnDash&& onDash) {
  std::unique_ptr<KvGeCurve3d> rest(curve.copy());
  double restStart = lengths.empty() ? 0.0 : lengths.front();
  for (std::size_t cut = 1; cut < lengths.size() && rest; ++cut) {
    KvGeCurve3d* piece = nullptr;
    KvGeCurve3d* after = nullptr;
    const double local = lengths[cut] - restStart;
    if (local > kRepeatedShapeParamTol) {
      rest->getSplitCurves(KvParamAtLength(*rest, local), piece, after);
    } else {
      // Nothing lies between the last cut and this one: the whole rest stays.
      after = rest->copy();
    }
    const std::unique_ptr<KvGeCurve3d> first(piece);
    rest.reset(after);
    restStart = std::max(restStart, lengths[cut]);
    if (cut % 2 == 1 && first) onDash(first.get());
  }
}
