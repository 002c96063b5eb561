// The bounding block's out-of-line operations: corners, boxes, growth, swelling and transforms.
#include <KvGe/kvsBoundBlock.h>

#include <algorithm>
#include <array>

namespace {

// The eight corners base + a·dir1 + b·dir2 + c·dir3, a, b, c in {0, 1}.
std::array<KvGePoint3d, 8> Corners(const KvGePoint3d& base, const KvGeVector3d& d1, const KvGeVector3d& d2,
                                   const KvGeVector3d& d3) {
  std::array<KvGePoint3d, 8> corners;
  // Each bit of i switches one edge on: i = 5 is binary 101, giving base + d1 + d3.
  for (unsigned i = 0; i < 8; ++i) {
    KvGePoint3d p = base;
    if (i & 1) p += d1;
    if (i & 2) p += d2;
    if (i & 4) p += d3;
    corners[i] = p;
  }
  return corners;
}

void Widen(KvGePoint3d& minPoint, KvGePoint3d& maxPoint, const KvGePoint3d& p) {
  // Both points must already hold a real point of the set; starting from a default point would
  // pull that point into the box.
  for (unsigned k = 0; k < 3; ++k) {
    minPoint[k] = std::min(minPoint[k], p[k]);
    maxPoint[k] = std::max(maxPoint[k], p[k]);
  }
}

// The unit vector of axis k.
KvGeVector3d Axis(unsigned k) {
  KvGeVector3d axis;
  axis[k] = 1.0;
  return axis;
}

}  // namespace

kvsBoundBlock::kvsBoundBlock(const KvGePoint3d& p1, const KvGePoint3d& p2) { set(p1, p2); }

kvsBoundBlock::kvsBoundBlock(const KvGePoint3d& base, const KvGeVector3d& dir1, const KvGeVector3d& dir2,
                             const KvGeVector3d& dir3) {
  set(base, dir1, dir2, dir3);
}

const KvGeVector3d& kvsBoundBlock::direction(int index) const {
  // Any index other than 0 or 1 gives the third edge; there is no range check.
  if (index == 0) return m_dir1;
  if (index == 1) return m_dir2;
  return m_dir3;
}

void kvsBoundBlock::getMinMaxPoints(KvGePoint3d& minPoint, KvGePoint3d& maxPoint) const {
  // An invalid block reports two default points, which look like a real block of no size, so
  // callers must check validity themselves.
  minPoint = KvGePoint3d();
  maxPoint = KvGePoint3d();
  if (!m_bValid) return;
  minPoint = maxPoint = m_base;
  // All eight corners are needed because an oriented block's edges may point in negative or
  // slanted directions, so the base need not be the minimum.
  for (const KvGePoint3d& corner : Corners(m_base, m_dir1, m_dir2, m_dir3)) Widen(minPoint, maxPoint, corner);
}

kvsBoundBlock& kvsBoundBlock::set(const KvGePoint3d& p1, const KvGePoint3d& p2) {
  // The points may be any two opposite corners: (5,0,0) and (1,2,0) give base (1,0,0) with edges
  // of 4, 2 and 0, so edges set here never run backwards.
  KvGePoint3d minPoint = p1, maxPoint = p1;
  Widen(minPoint, maxPoint, p2);
  m_base = minPoint;
  m_dir1 = KvGeVector3d(maxPoint.x - minPoint.x, 0.0, 0.0);
  m_dir2 = KvGeVector3d(0.0, maxPoint.y - minPoint.y, 0.0);
  m_dir3 = KvGeVector3d(0.0, 0.0, maxPoint.z - minPoint.z);
  m_bOrthogonal = true;
  m_bValid = true;
  return *this;
}

kvsBoundBlock& kvsBoundBlock::set(const KvGePoint3d& base, const KvGeVector3d& dir1, const KvGeVector3d& dir2,
                                  const KvGeVector3d& dir3) {
  m_base = base;
  m_dir1 = dir1;
  m_dir2 = dir2;
  m_dir3 = dir3;
  // The edges are kept exactly as given, and the block counts as oriented even when they happen to
  // lie along the axes.
  m_bOrthogonal = false;
  m_bValid = true;
  return *this;
}

kvsBoundBlock& kvsBoundBlock::setToBox(bool orthogonal) {
  // Turning the flag on replaces a valid block by its axis-aligned bounds. Turning it off leaves
  // the edges alone and only changes how later calls such as transformBy treat them.
  if (orthogonal && m_bValid) {
    KvGePoint3d minPoint, maxPoint;
    getMinMaxPoints(minPoint, maxPoint);
    set(minPoint, maxPoint);
  }
  m_bOrthogonal = orthogonal;
  return *this;
}

kvsBoundBlock& kvsBoundBlock::extend(const KvGePoint3d& point) {
  // The set call below always marks the block orthogonal, so the flag is saved and put back. An
  // oriented block still comes out with axis-aligned edges. An invalid block becomes a block of no
  // size at the point.
  const bool orthogonal = m_bOrthogonal;
  KvGePoint3d minPoint = point, maxPoint = point;
  if (m_bValid) {
    getMinMaxPoints(minPoint, maxPoint);
    Widen(minPoint, maxPoint, point);
  }
  set(minPoint, maxPoint);
  m_bOrthogonal = orthogonal;
  return *this;
}

kvsBoundBlock& kvsBoundBlock::extend(const kvsBoundBlock& other) {
  if (!other.m_bValid) return *this;
  KvGePoint3d otherMin, otherMax;
  other.getMinMaxPoints(otherMin, otherMax);
  // The two extreme points are enough, because extending works on axis-aligned bounds.
  extend(otherMin);
  return extend(otherMax);
}

kvsBoundBlock& kvsBoundBlock::swell(double distance) {
  if (!m_bValid) return *this;
  KvGeVector3d* dirs[3] = {&m_dir1, &m_dir2, &m_dir3};
  for (unsigned k = 0; k < 3; ++k) {
    KvGeVector3d& dir = *dirs[k];
    const double length = dir.length();
    // A zero edge of an oriented block has no direction of its own; its axis serves.
    const KvGeVector3d unit = length > 0.0 ? dir / length : Axis(k);
    // Both ends move by the distance: an edge of 4 swollen by 1 becomes 6 with the base 1 further
    // back, and by -1 becomes 2. With -3 the result would be -2, so the edge collapses instead.
    const double grown = length + 2.0 * distance;
    if (grown <= 0.0) {  // shrunk past the middle: the edge collapses to its midpoint
      m_base += dir * 0.5;
      dir = KvGeVector3d();
      continue;
    }
    m_base -= unit * distance;
    dir = unit * grown;
  }
  return *this;
}

kvsBoundBlock& kvsBoundBlock::transformBy(const KvGeMatrix3d& matrix) {
  if (!m_bValid) return *this;
  // An oriented block follows the matrix exactly by moving its base and edges, with no growth.
  if (!m_bOrthogonal) {
    m_base.transformBy(matrix);
    m_dir1.transformBy(matrix);
    m_dir2.transformBy(matrix);
    m_dir3.transformBy(matrix);
    return *this;
  }
  // An orthogonal block must stay aligned to the axes, so it becomes the box around its
  // transformed corners. A unit square turned by 45 degrees gets sides of about 1.414, so repeated
  // rotations keep enlarging it.
  KvGePoint3d minPoint, maxPoint;
  bool first = true;
  for (KvGePoint3d corner : Corners(m_base, m_dir1, m_dir2, m_dir3)) {
    corner.transformBy(matrix);
    // The first transformed corner seeds both bounds, keeping the default point out of the box.
    if (first) minPoint = maxPoint = corner;
    first = false;
    Widen(minPoint, maxPoint, corner);
  }
  return set(minPoint, maxPoint);
}

KvGePoint3d kvsBoundBlock::center() const {
  if (!m_bValid) return KvGePoint3d();
  // Half the sum of the edges is the middle of the diagonal from the base, which holds for
  // oriented blocks too.
  return m_base + (m_dir1 + m_dir2 + m_dir3) * 0.5;
}
