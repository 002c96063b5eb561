// The curve-surface intersection: the modeler intersects its forms of the curve and the surface; each
// point is taken back to the host curve's parameter and the host surface's parameters and kept only
// when both put it where the modeler found it (inside the curve's range and the surface's envelope).
#include <Host/AcGeCurveSurfInt.h>
#include <Host/Testing/SolidTesting.h>

#include <GeomAPI_IntCS.hxx>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "solid/SolidGeometry.h"
#include "solid/SolidShape.h"

namespace {

namespace solid = kvs::standin::host::solid;

// The index whose point cannot be evaluated (the test control), -1 for none.
int g_failedIndex = -1;

// How far a point taken back may lie from the modeler's: at least this much.
constexpr double kMinAcceptance = 1e-6;
// Measured in the host curve's own parameter, so it means radians on an arc and a fraction of the
// length on a segment.
constexpr double kParamSlack = 1e-9;

}  // namespace

// Overrides the global index for the lifetime of this object. The destructor puts the previous
// value back, so nested objects must end in reverse order of creation.
kvs::testing::host::FailedCurveSurfIntPoint::FailedCurveSurfIntPoint(int index) : m_previous(g_failedIndex) {
  g_failedIndex = index;
}
kvs::testing::host::FailedCurveSurfIntPoint::~FailedCurveSurfIntPoint() {
  g_failedIndex = m_previous;
}

AcGeCurveSurfInt::~AcGeCurveSurfInt() = default;

// Keeps its own copies of both inputs, which the later getters build on. Old hits are cleared
// first, so every early return leaves a count of zero.
AcGeCurveSurfInt& AcGeCurveSurfInt::set(const AcGeCurve3d& curve, const AcGeSurface& surface,
                                        const AcGeTol& tol) {
  m_curve.reset(static_cast<AcGeCurve3d*>(curve.copy()));
  m_surface.reset(static_cast<AcGeSurface*>(surface.copy()));
  m_tol = tol;
  m_hits.clear();
  // A tolerance of 1e-10 is raised to 1e-6, while one of 1e-4 is used as it is.
  const double accept = std::max(tol.equalPoint(), kMinAcceptance);
  try {
    const solid::ModelerCurve mc = solid::ToModelerCurve(*m_curve);
    const Handle(Geom_Surface) ms = solid::ToModelerSurface(*m_surface);
    if (mc.curve.IsNull() || ms.IsNull()) return *this;
    GeomAPI_IntCS intersection(mc.curve, ms);
    if (!intersection.IsDone()) return *this;
    for (int i = 1; i <= intersection.NbPoints(); ++i) {
      double u = 0.0, v = 0.0, w = 0.0;
      // The modeler gives the surface's u and v first and the curve's w last. Its u and v go
      // unused because the host surface may be parametrized differently; paramOf finds them again
      // from the point.
      intersection.Parameters(i, u, v, w);
      const AcGePoint3d point = solid::ToPoint(intersection.Point(i));
      // On a segment of length 4 the modeler measures distance, so w = 2 with scale 0.25 and no
      // offset becomes the host parameter 0.5.
      double param = mc.scale * w + mc.offset;
      if (mc.angular) {
        // Brings the angle into the turn starting at lower. fmod keeps the sign, hence the second
        // step: with lower = 270 degrees and param = 90, the remainder -180 gives 90 again, and
        // adding a turn gives 450, inside an arc from 270 to 450.
        param = mc.lower + std::fmod(param - mc.lower, 2.0 * std::numbers::pi);
        if (param < mc.lower) param += 2.0 * std::numbers::pi;
      }
      if ((mc.boundedBelow && param < mc.lower - kParamSlack) ||
          (mc.boundedAbove && param > mc.upper + kParamSlack))
        continue;
      if (m_curve->evalPoint(param).distanceTo(point) > accept) continue;
      const AcGePoint2d surfaceParam = m_surface->paramOf(point, tol);
      if (m_surface->evalPoint(surfaceParam).distanceTo(point) > accept) continue;
      // Duplicates are judged by position alone, so a curve passing twice through one point of the
      // surface gives one hit with the parameter found first.
      const bool seen = std::any_of(m_hits.begin(), m_hits.end(), [&](const Hit& hit) {
        return hit.point.distanceTo(point) <= tol.equalPoint();
      });
      if (!seen) m_hits.push_back(Hit{param, surfaceParam, point});
    }
  } catch (...) {
    // Hits gathered before an exception are dropped too, so a partial result does not show.
    m_hits.clear();
  }
  return *this;
}

int AcGeCurveSurfInt::numIntPoints(AcGe::AcGeIntersectError& err) const {
  err = AcGe::kXXOk;
  return static_cast<int>(m_hits.size());
}

AcGe::AcGeIntersectError AcGeCurveSurfInt::Check(int index) const {
  // The range test comes first, so the test control only affects an index that has a hit; its
  // resting value of -1 matches none.
  if (index < 0 || index >= static_cast<int>(m_hits.size())) return AcGe::kXXIndexOutOfRange;
  if (index == g_failedIndex) return AcGe::kXXUnknown;
  return AcGe::kXXOk;
}

AcGePoint3d AcGeCurveSurfInt::intPoint(int index, AcGe::AcGeIntersectError& err) const {
  err = Check(index);
  return err == AcGe::kXXOk ? m_hits[static_cast<std::size_t>(index)].point : AcGePoint3d();
}

void AcGeCurveSurfInt::getIntParams(int index, double& curveParam, AcGePoint2d& surfaceParam,
                                    AcGe::AcGeIntersectError& err) const {
  err = Check(index);
  // On an error both outputs keep the caller's values, unlike intPoint, which returns a default
  // point.
  if (err != AcGe::kXXOk) return;
  curveParam = m_hits[static_cast<std::size_t>(index)].curveParam;
  surfaceParam = m_hits[static_cast<std::size_t>(index)].surfaceParam;
}

void AcGeCurveSurfInt::getPointOnCurve(int index, AcGePointOnCurve3d& pointOnCurve,
                                       AcGe::AcGeIntersectError& err) const {
  err = Check(index);
  if (err == AcGe::kXXOk)
    pointOnCurve = AcGePointOnCurve3d(*m_curve, m_hits[static_cast<std::size_t>(index)].curveParam);
}

void AcGeCurveSurfInt::getPointOnSurface(int index, AcGePointOnSurface& pointOnSurface,
                                         AcGe::AcGeIntersectError& err) const {
  err = Check(index);
  if (err == AcGe::kXXOk)
    pointOnSurface = AcGePointOnSurface(*m_surface, m_hits[static_cast<std::size_t>(index)].surfaceParam);
}
