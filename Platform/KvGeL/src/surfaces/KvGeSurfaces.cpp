// The surface base and the NURBS surface's kind chain.
#include <KvGeL/KvGeCurves.h>
#include <KvGeL/KvGeSurfaces.h>

KvGeSurface::~KvGeSurface() = default;

// Matches the exact type or the general entity kind; the NURBS surface adds no kinds of its own.
bool KvGeSurface::isKindOf(std::int32_t kind) const { return kind == type() || kind == KvGe::kEntity3d; }

bool KvGeNurbSurface::isKindOf(std::int32_t kind) const { return KvGeSurface::isKindOf(kind); }

KvGeSurface& KvGeNurbSurface::transformBy(const KvGeMatrix3d& matrix) {
  // Moving the control points is enough for an affine map; knots, weights and degrees do not
  // change.
  for (KvGePoint3d& p : m_value.controlPointsRef()) p.transformBy(matrix);
  return *this;
}

bool KvGeNurbSurface::isEqualTo(const KvGeSurface& other, const KvGeTol& tol) const {
  if (other.type() != type()) return false;
  const Value& a = m_value;
  const Value& b = static_cast<const KvGeNurbSurface&>(other).m_value;
  // Weights and knots must match exactly here, unlike the curve's comparison; the tolerance
  // applies to control points alone. The size check keeps the loop below within both arrays, and
  // the type check above makes the cast valid.
  if (a.degreeInU() != b.degreeInU() || a.degreeInV() != b.degreeInV() || a.propertiesInU() != b.propertiesInU() ||
      a.propertiesInV() != b.propertiesInV() || a.numControlPointsInU() != b.numControlPointsInU() ||
      a.numControlPointsInV() != b.numControlPointsInV() || a.isNormalReversed() != b.isNormalReversed() ||
      a.weights() != b.weights() || a.knotsInU() != b.knotsInU() || a.knotsInV() != b.knotsInV() ||
      a.controlPoints().size() != b.controlPoints().size())
    return false;
  for (std::size_t i = 0; i < a.controlPoints().size(); ++i)
    if (!a.controlPoints()[i].isEqualTo(b.controlPoints()[i], tol)) return false;
  return true;
}
