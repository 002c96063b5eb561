// The platform polyline: vertices, bulges and segment curves, and the polyline as a curve (kvsPline3dShape.cpp:
// its planes, area, orientation and sample points).
#include <KvTyp/KvTypGeometry.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "geometry/KvGeomData.h"

using kvs::standin::KvPlineData;
using kvs::standin::KvPlineVertex;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The circular arc from p0 to p1 with the bulge about the normal (counter-clockwise for a positive one).
KvGeCircArc3d BulgeArc(const KvGePoint3d& p0, const KvGePoint3d& p1, double bulge,
                       const KvGeVector3d& normal) {
  // The chord length and the bulge are both divisors below, so the points must differ and the
  // bulge must not be 0; getSegmentCurve() answers those cases with a line first.
  const KvGeVector3d chord = p1 - p0;
  const double c = chord.length();
  const KvGeVector3d perp = normal.crossProduct(chord / c);
  // The bulge is the tangent of a quarter of the sweep. For a chord from (0, 0) to (2, 0) about Z,
  // bulge 1 puts the centre on the chord at (1, 0), a half circle; bulge 0.5 puts it 2 * 0.75 / 2
  // = 0.75 to the left, with radius 1.25.
  const KvGePoint3d center = p0 + chord * 0.5 + perp * (c * (1.0 - bulge * bulge) / (4.0 * bulge));
  const double sweep = 4.0 * std::atan(std::fabs(bulge));
  // The sweep is kept positive, so a negative bulge is expressed by turning the axis; the centre
  // has already changed sides through the sign of the divisor.
  const KvGeVector3d axis = bulge > 0.0 ? normal : -normal;
  // Pointing the reference axis at p0 makes angle 0 the start point.
  const KvGeVector3d ref = p0 - center;
  return KvGeCircArc3d(center, axis, ref, ref.length(), 0.0, sweep);
}

// The bulge of a circular arc about the normal (0 when its plane is not the normal's).
double ArcBulge(const KvGeCircArc3d& arc, const KvGeVector3d& normal) {
  // The inverse of BulgeArc: a half circle gives tan(pi / 4) = 1. The sign comes from whether the
  // arc's normal points to the same side as the given one.
  const double quarter = std::tan((arc.endAng() - arc.startAng()) / 4.0);
  const double side = arc.normal().dotProduct(normal);
  return side >= 0.0 ? quarter : -quarter;
}

// The two unit axes of the plane with the normal.
void PlaneAxes(const KvGeVector3d& normal, KvGeVector3d& x, KvGeVector3d& y) {
  // The order of the products makes x cross y equal the normal; transformBy() relies on that to
  // rebuild the normal from the transformed axes.
  x = normal.perpVector().normal();
  y = normal.crossProduct(x).normal();
}

}  // namespace

kvsPline3d::kvsPline3d() : m_pData(new KvPlineData) {}

// Each polyline owns its data block, so a copy gets one of its own.
kvsPline3d::kvsPline3d(const kvsPline3d& other)
    : KvGeCurve3d(other), m_pData(new KvPlineData(*other.m_pData)) {}

kvsPline3d::~kvsPline3d() {
  delete m_pData;
}

kvsPline3d& kvsPline3d::operator=(const kvsPline3d& other) {
  if (this != &other) *m_pData = *other.m_pData;
  return *this;
}

void kvsPline3d::set(const KvsArray<KvGePoint3d>& points, const KvsArray<double>& bulges,
                     const KvGeVector3d& normal) {
  clear();
  // Set after clear(), which replaces the whole data block and would overwrite it. Missing bulges
  // count as 0 and surplus ones are ignored.
  m_pData->normal = normal.normal();
  for (int i = 0; i < points.GetSize(); ++i) addVertex(points[i], i < bulges.GetSize() ? bulges[i] : 0.0);
}

void kvsPline3d::clear() {
  *m_pData = KvPlineData();
}

int kvsPline3d::addVertex(const KvGePoint3d& point, double bulge) {
  KvPlineVertex vertex;
  vertex.point = point;
  vertex.bulge = bulge;
  m_pData->vertices.push_back(std::move(vertex));
  return numVerts() - 1;
}

int kvsPline3d::addVertex(const KvGePoint3d& point, double bulge, const KvGeVector3d& axis, double tol) {
  // The bulge is given as seen along axis; when that opposes the polyline's normal, the same arc
  // has the opposite sign here.
  const double measured = m_pData->normal.dotProduct(axis) < 0.0 ? -bulge : bulge;
  const int last = numVerts() - 1;
  // A point within tol of the last vertex adds none. It hands its bulge to that vertex, for the
  // segment that will start there, and the existing index is returned.
  if (last >= 0 && vertexAt(last).distanceTo(point) <= tol) {
    setBulgeAt(last, measured);
    return last;
  }
  return addVertex(point, measured);
}

// A segment's bulge, widths and curve live on its start vertex and go with it. The segment before
// now runs to the following vertex with its own bulge.
void kvsPline3d::removeVertexAt(int index) {
  if (index < 0 || index >= numVerts()) return;
  m_pData->vertices.erase(m_pData->vertices.begin() + index);
}

bool kvsPline3d::setSegmentCurve(int index, const KvGeCurve3d& curve) {
  if (index < 0 || index >= numSegments()) return false;
  KvPlineVertex& vertex = m_pData->vertices[index];
  // The remainder wraps the closing segment of a closed polyline round to vertex 0.
  KvPlineVertex& next = m_pData->vertices[(index + 1) % numVerts()];
  KvGePoint3d start;
  KvGePoint3d end;
  // Curves without both ends, such as infinite lines, cannot lie between two vertices.
  if (!curve.hasStartPoint(start) || !curve.hasEndPoint(end)) return false;
  switch (curve.type()) {
    case KvGe::kLineSeg3d:
      vertex.curve.reset();
      vertex.bulge = 0.0;
      break;
    case KvGe::kCircArc3d:
      // An arc is stored as a bulge alone and rebuilt from it by getSegmentCurve(), so any earlier
      // curve has to go.
      vertex.curve.reset();
      vertex.bulge = ArcBulge(static_cast<const KvGeCircArc3d&>(curve), m_pData->normal);
      break;
    case KvGe::kEllipArc3d:
    case KvGe::kNurbCurve3d:
      // These kinds cannot be expressed by a bulge, so the vertex keeps its own copy of the curve.
      vertex.curve.reset(curve.copy());
      vertex.bulge = 0.0;
      break;
    default:
      return false;
  }
  // The vertices move to the curve's ends, which also moves the adjoining ends of the neighbouring
  // segments. This follows the switch so that a refused kind changes nothing.
  vertex.point = start;
  next.point = end;
  return true;
}

bool kvsPline3d::appendSegment(const KvGeCurve3d& curve, double tol) {
  KvGePoint3d start;
  KvGePoint3d end;
  if (!curve.hasStartPoint(start) || !curve.hasEndPoint(end)) return false;
  KvGeTol tolerance;
  tolerance.setEqualPoint(tol);
  // A gap of up to tol is accepted; setSegmentCurve() then closes it by moving the shared vertex
  // to the curve's start.
  if (numVerts() > 0 && !vertexAt(numVerts() - 1).isEqualTo(start, tolerance)) return false;
  // All work is done on a copy, so a curve that is refused leaves this polyline untouched.
  kvsPline3d trial(*this);
  if (trial.numVerts() == 0) trial.addVertex(start);
  trial.setClosed(false);
  trial.addVertex(end);
  // The new segment starts at the last vertex but one: with 3 vertices before, there are now 4 and
  // the segment's index is 2.
  if (!trial.setSegmentCurve(trial.numVerts() - 2, curve)) return false;
  trial.setClosed(isClosedLogically());
  *this = trial;
  return true;
}

bool kvsPline3d::prependSegment(const KvGeCurve3d& curve, double tol) {
  KvGePoint3d start;
  KvGePoint3d end;
  if (!curve.hasStartPoint(start) || !curve.hasEndPoint(end)) return false;
  KvGeTol tolerance;
  tolerance.setEqualPoint(tol);
  if (numVerts() > 0 && !vertexAt(0).isEqualTo(end, tolerance)) return false;
  kvsPline3d trial(*this);
  if (trial.numVerts() == 0) trial.addVertex(end);
  KvPlineVertex first;
  first.point = start;
  // Inserting in front raises the index of each existing vertex and segment by one. The new vertex
  // has just a position; setSegmentCurve(0) gives it its bulge or curve.
  trial.m_pData->vertices.insert(trial.m_pData->vertices.begin(), std::move(first));
  trial.setClosed(false);
  if (!trial.setSegmentCurve(0, curve)) return false;
  trial.setClosed(isClosedLogically());
  *this = trial;
  return true;
}

namespace {

// The segment curve run backwards: the elliptical arc by turning its minor axis and mirroring the
// parameters, the NURBS by reversing its definition.
KvGeCurve3d* ReversedCurve(const KvGeCurve3d& curve) {
  if (curve.type() == KvGe::kEllipArc3d) {
    const auto& e = static_cast<const KvGeEllipArc3d&>(curve);
    // With the minor axis turned, the point at -a is the old point at a. An arc from 0 to pi/2
    // becomes -pi/2 to 0, which starts at the old end.
    return new KvGeEllipArc3d(e.center(), e.majorAxis(), -e.minorAxis(), e.majorRadius(), e.minorRadius(),
                              -e.endAng(), -e.startAng());
  }
  // The cast holds because setSegmentCurve() stores elliptical arcs and NURBS curves and no other
  // kind.
  const auto& c = static_cast<const KvGeNurbCurve3d&>(curve);
  std::vector<KvGePoint3d> points(c.controlPoints().rbegin(), c.controlPoints().rend());
  std::vector<double> weights(c.weights().rbegin(), c.weights().rend());
  std::vector<double> knots;
  // Negating the knots as they are read backwards keeps them ascending: 0, 0, 1, 1 becomes -1, -1,
  // 0, 0.
  for (auto k = c.knots().rbegin(); k != c.knots().rend(); ++k) knots.push_back(-*k);
  return new KvGeNurbCurve3d(c.degree(), knots, points, weights, c.isPeriodic());
}

}  // namespace

void kvsPline3d::reverse() {
  std::vector<KvPlineVertex>& v = m_pData->vertices;
  const int n = numVerts();
  if (n < 2) return;
  // Parameter t becomes numSegments() - t. An open polyline runs its vertices backwards; a closed one
  // keeps its first vertex and runs the others backwards.
  const bool closed = isClosedLogically();
  std::vector<KvPlineVertex> reversed(n);
  for (int k = 0; k < n; ++k) {
    // For 4 vertices the sources are 3, 2, 1, 0 when open and 0, 3, 2, 1 when closed.
    const int from = closed ? (n - k) % n : n - 1 - k;
    reversed[k].point = v[from].point;
    reversed[k].persistentData = v[from].persistentData;
  }
  const int segments = numSegments();
  for (int i = 0; i < segments; ++i) {
    // Segment data moves separately from the points, because a segment's start vertex becomes its
    // end. With 3 segments, segment 0 becomes segment 2.
    const int target = segments - 1 - i;
    // Travelled the other way about the same normal, an arc turns in the opposite sense; for the
    // same reason the start and end widths change places.
    reversed[target].bulge = -v[i].bulge;
    reversed[target].startWidth = v[i].endWidth;
    reversed[target].endWidth = v[i].startWidth;
    if (v[i].curve) reversed[target].curve.reset(ReversedCurve(*v[i].curve));
  }
  v = std::move(reversed);
}

int kvsPline3d::numVerts() const {
  return static_cast<int>(m_pData->vertices.size());
}

KvGePoint3d kvsPline3d::vertexAt(int index) const {
  // A bad index yields a default point rather than an error, so callers that must tell the two
  // apart have to check numVerts().
  if (index < 0 || index >= numVerts()) return KvGePoint3d();
  return m_pData->vertices[index].point;
}

void kvsPline3d::setVertexAt(int index, const KvGePoint3d& point) {
  if (index >= 0 && index < numVerts()) m_pData->vertices[index].point = point;
}

double kvsPline3d::bulgeAt(int index) const {
  if (index < 0 || index >= numVerts()) return 0.0;
  return m_pData->vertices[index].bulge;
}

double kvsPline3d::bulgeAt(int index, const KvGeVector3d& axis) const {
  const double bulge = bulgeAt(index);
  // Gives the sign as seen along axis, matching the addVertex() overload that takes one.
  return m_pData->normal.dotProduct(axis) < 0.0 ? -bulge : bulge;
}

void kvsPline3d::setBulgeAt(int index, double bulge) {
  if (index < 0 || index >= numVerts()) return;
  m_pData->vertices[index].bulge = bulge;
  // A stored curve takes precedence over the bulge in segmentType() and getSegmentCurve(), so the
  // new bulge would have no effect if it stayed.
  m_pData->vertices[index].curve.reset();
}

void kvsPline3d::getWidthsAt(int index, double& startWidth, double& endWidth) const {
  // Zeroed first, so a bad index still leaves defined values in both outputs.
  startWidth = endWidth = 0.0;
  if (index < 0 || index >= numVerts()) return;
  startWidth = m_pData->vertices[index].startWidth;
  endWidth = m_pData->vertices[index].endWidth;
}

void kvsPline3d::setWidthsAt(int index, double startWidth, double endWidth) {
  if (index < 0 || index >= numVerts()) return;
  m_pData->vertices[index].startWidth = startWidth;
  m_pData->vertices[index].endWidth = endWidth;
}

std::int32_t kvsPline3d::vertexPersistentData(int index) const {
  if (index < 0 || index >= numVerts()) return -1;
  return m_pData->vertices[index].persistentData;
}

void kvsPline3d::setVertexPersistentData(int index, std::int32_t data) {
  if (index >= 0 && index < numVerts()) m_pData->vertices[index].persistentData = data;
}

const KvGeVector3d& kvsPline3d::normal() const {
  return m_pData->normal;
}
void kvsPline3d::setNormal(const KvGeVector3d& normal) {
  // Kept at unit length because BulgeArc() uses it to place arc centres. Bulges are not adjusted,
  // so reversing the normal swings each arc to the other side of its chord.
  m_pData->normal = normal.normal();
}
double kvsPline3d::constantWidth() const {
  return m_pData->constantWidth;
}
void kvsPline3d::setConstantWidth(double width) {
  m_pData->constantWidth = width;
}
bool kvsPline3d::isClosedLogically() const {
  return m_pData->closed;
}
void kvsPline3d::setClosed(bool closed) {
  // Closing adds a segment from the last vertex to the first, using the bulge, widths and curve
  // stored on the last vertex.
  m_pData->closed = closed;
}
std::int32_t kvsPline3d::userData() const {
  return m_pData->userData;
}
void kvsPline3d::setUserData(std::int32_t data) {
  m_pData->userData = data;
}

int kvsPline3d::numSegments() const {
  const int n = numVerts();
  if (n < 2) return 0;
  // Four vertices make 3 segments when open and 4 when closed; two vertices make 2 when closed,
  // out and back.
  return m_pData->closed ? n : n - 1;
}

std::int32_t kvsPline3d::segmentType(int index) const {
  if (index < 0 || index >= numSegments()) return kLineSeg;
  const KvPlineVertex& vertex = m_pData->vertices[index];
  // Looked at before the bulge, which is 0 on a vertex that setSegmentCurve() gave a curve.
  if (vertex.curve) return vertex.curve->type() == KvGe::kEllipArc3d ? kEllipSeg : kSplineSeg;
  return vertex.bulge != 0.0 ? kArcSeg : kLineSeg;
}

// Returns a new curve that the caller must delete, or null for a bad index.
KvGeCurve3d* kvsPline3d::getSegmentCurve(int index) const {
  if (index < 0 || index >= numSegments()) return nullptr;
  const KvPlineVertex& vertex = m_pData->vertices[index];
  const KvGePoint3d& next = m_pData->vertices[(index + 1) % numVerts()].point;
  if (vertex.curve) return vertex.curve->copy();
  // Coinciding ends give a line of no length even with a bulge, since BulgeArc() would divide by
  // the chord length.
  if (vertex.bulge == 0.0 || vertex.point.isEqualTo(next)) return new KvGeLineSeg3d(vertex.point, next);
  return new KvGeCircArc3d(BulgeArc(vertex.point, next, vertex.bulge, m_pData->normal));
}

namespace {

bool HasSegmentOfType(const kvsPline3d& pline, std::int32_t type) {
  for (int i = 0; i < pline.numSegments(); ++i)
    if (pline.segmentType(i) == type) return true;
  return false;
}

}  // namespace

bool kvsPline3d::hasArcs() const {
  return HasSegmentOfType(*this, kArcSeg);
}

bool kvsPline3d::hasEllipses() const {
  return HasSegmentOfType(*this, kEllipSeg);
}

bool kvsPline3d::hasSplines() const {
  return HasSegmentOfType(*this, kSplineSeg);
}

int kvsPline3d::getNearestSegment(const KvGePoint3d& point) const {
  int best = -1;
  double bestDistance = std::numeric_limits<double>::max();
  std::vector<KvGePoint3d> samples;
  for (int i = 0; i < numSegments(); ++i) {
    std::unique_ptr<KvGeCurve3d> segment(getSegmentCurve(i));
    // Lines are measured exactly below, so their samples go unused; other kinds are measured to
    // the nearest of their samples, which makes the distance approximate.
    segment->samplePoints(segment->type() == KvGe::kLineSeg3d ? 1 : 64, samples);
    double distance = std::numeric_limits<double>::max();
    if (segment->type() == KvGe::kLineSeg3d) {
      const auto& line = static_cast<const KvGeLineSeg3d&>(*segment);
      const KvGeVector3d d = line.direction();
      const double t = d.isZeroLength()
                           ? 0.0
                           : std::clamp((point - line.startPoint()).dotProduct(d) / d.lengthSqrd(), 0.0, 1.0);
      distance = point.distanceTo(line.evalPoint(t));
    } else {
      for (const KvGePoint3d& p : samples) distance = std::min(distance, point.distanceTo(p));
    }
    // The strict comparison lets the first of equally near segments win, for example at a shared
    // vertex.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

KvGeCurve3d& kvsPline3d::transformBy(const KvGeMatrix3d& matrix) {
  KvGeVector3d x;
  KvGeVector3d y;
  // The axes come from the old normal, so this has to precede its replacement.
  PlaneAxes(m_pData->normal, x, y);
  const KvGeVector3d tx = KvGeVector3d(x).transformBy(matrix);
  const KvGeVector3d ty = KvGeVector3d(y).transformBy(matrix);
  // A mirror keeps the arcs' sense by turning the normal with the plane's axes.
  m_pData->normal = tx.crossProduct(ty).normal();
  for (KvPlineVertex& vertex : m_pData->vertices) {
    vertex.point.transformBy(matrix);
    if (vertex.curve) vertex.curve->transformBy(matrix);
  }
  // Widths are single numbers, so they take the stretch of one axis of the plane. A matrix that
  // flattens that axis to nothing leaves them as they are.
  const double stretch = tx.length();
  if (stretch > 0.0) {
    m_pData->constantWidth *= stretch;
    for (KvPlineVertex& vertex : m_pData->vertices) {
      vertex.startWidth *= stretch;
      vertex.endWidth *= stretch;
    }
  }
  return *this;
}

void kvsPline3d::getInterval(KvGeInterval& interval) const {
  // Each segment covers one unit of the parameter whatever its length: 2.5 is the middle of
  // segment 2's parameter range.
  interval.set(0.0, numSegments());
}

KvGePoint3d kvsPline3d::evalPoint(double param) const {
  const int segments = numSegments();
  if (segments == 0) return vertexAt(0);
  // Parameters outside the interval evaluate at its ends; the segment index is saturated in the double
  // before the conversion (NaN gives segment 0).
  if (param < 0.0) param = 0.0;
  if (param > segments) param = segments;
  const double floor = std::floor(param);
  // The end of the interval belongs to the last segment: with 3 segments, parameter 3 gives index
  // 2 and fraction 1.
  const int index = !(floor > 0.0) ? 0 : floor >= segments - 1 ? segments - 1 : static_cast<int>(floor);
  const double fraction = param - index;
  std::unique_ptr<KvGeCurve3d> segment(getSegmentCurve(index));
  KvGeInterval range;
  segment->getInterval(range);
  return segment->evalPoint(range.lowerBound() + fraction * range.length());
}

void kvsPline3d::getSplitCurves(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const {
  piece1 = nullptr;
  piece2 = nullptr;
  const int segments = numSegments();
  // Splits at or beyond an end are answered by SplitAtEnd(); the rest relies on the parameter
  // lying strictly inside.
  if (segments == 0 || SplitAtEnd(param, piece1, piece2)) return;
  const int index = std::min(static_cast<int>(std::floor(param)), segments - 1);  // param is inside (0, segments)
  auto first = std::make_unique<kvsPline3d>();
  auto second = std::make_unique<kvsPline3d>();
  for (kvsPline3d* piece : {first.get(), second.get()}) {
    // The normal has to be set before segments are appended, because their arcs are stored as
    // bulges measured about it.
    piece->setNormal(normal());
    piece->setConstantWidth(constantWidth());
    piece->setUserData(userData());
  }
  bool joined = true;
  for (int i = 0; i < segments && joined; ++i) {
    std::unique_ptr<KvGeCurve3d> segment(getSegmentCurve(i));
    if (!segment) return;
    if (i != index) {
      joined = (i < index ? first : second)->appendSegment(*segment);
      continue;
    }
    KvGeInterval range;
    segment->getInterval(range);
    KvGeCurve3d* before = nullptr;
    KvGeCurve3d* after = nullptr;
    // With 3 segments and parameter 1.25, segment 0 goes to the first piece, segment 1 is cut a
    // quarter of the way through its own interval, and segment 2 goes to the second.
    segment->getSplitCurves(range.lowerBound() + (param - index) * range.length(), before, after);
    std::unique_ptr<KvGeCurve3d> head(before);
    std::unique_ptr<KvGeCurve3d> tail(after);
    if (head) joined = first->appendSegment(*head);
    if (tail && joined) joined = second->appendSegment(*tail);
  }
  // A piece that does not join its neighbour (a segment the polyline cannot hold) leaves the curve
  // unsplit rather than split wrongly. A side left empty (the split fell on an end within the segment's
  // tolerance) is answered as at that end.
  if (!joined) return;
  if (first->numVerts() < 2) {
    piece2 = copy();
  } else if (second->numVerts() < 2) {
    piece1 = copy();
  } else {
    // Ownership passes to the caller here; until then the smart pointers free the pieces on the
    // early returns.
    piece1 = first.release();
    piece2 = second.release();
  }
}

namespace {

// Segment i of a polyline as its own curve, with the curve's parameter at a polyline parameter in
// [i, i + 1] and back.
struct SegmentMap {
  std::unique_ptr<KvGeCurve3d> curve;
  double lower = 0.0;
  double span = 0.0;
  int index = 0;

  SegmentMap(const kvsPline3d& polyline, int i) : curve(polyline.getSegmentCurve(i)), index(i) {
    KvGeInterval range;
    // The curve is null for an index without a segment, so users of the map test it before
    // evaluating.
    if (curve) curve->getInterval(range);
    lower = range.lowerBound();
    span = range.length();
  }
  // For segment 2 with an interval from 0 to pi, parameter 2.5 maps to pi/2, and global() maps it
  // back. A zero span would divide by zero there, so it answers with the segment's start.
  double local(double param) const { return lower + (param - index) * span; }
  double global(double local) const { return span > 0.0 ? index + (local - lower) / span : index; }
};

// The segment a parameter lies in: the one a vertex starts, the last at the end.
int SegmentIndex(double param, int segments) {
  const double floor = std::floor(param);
  return !(floor > 0.0) ? 0 : floor >= segments - 1 ? segments - 1 : static_cast<int>(floor);
}

}  // namespace

KvGeVector3d kvsPline3d::evalDeriv(double param) const {
  const int segments = numSegments();
  if (segments == 0 || std::isnan(param)) return KvGeVector3d();
  param = std::clamp(param, 0.0, static_cast<double>(segments));
  const SegmentMap segment(*this, SegmentIndex(param, segments));
  if (!segment.curve) return KvGeVector3d();
  // The chain rule: one unit of the polyline's parameter covers span units of the segment's own.
  return segment.curve->evalDeriv(segment.local(param)) * segment.span;
}

double kvsPline3d::length(double fromParam, double toParam, double tol) const {
  const int segments = numSegments();
  if (segments == 0 || std::isnan(fromParam) || std::isnan(toParam)) return 0.0;
  // The order of the two parameters does not matter, and whatever lies outside the polyline adds
  // no length.
  const double a = std::clamp(std::min(fromParam, toParam), 0.0, static_cast<double>(segments));
  const double b = std::clamp(std::max(fromParam, toParam), 0.0, static_cast<double>(segments));
  double total = 0.0;
  // Stopping at i < b skips a segment touched just at its start: from 0.5 to 2 this adds half of
  // segment 0's range and all of segment 1.
  for (int i = SegmentIndex(a, segments); i < segments && i < b; ++i) {
    const SegmentMap segment(*this, i);
    if (!segment.curve) continue;
    total += segment.curve->length(segment.local(std::max(a, 1.0 * i)), segment.local(std::min(b, i + 1.0)), tol);
  }
  return total;
}

double kvsPline3d::paramAtLength(double datumParam, double length, bool posParamDir, double tol) const {
  const int segments = numSegments();
  if (segments == 0) return 0.0;
  const double datum = std::isnan(datumParam) ? 0.0 : std::clamp(datumParam, 0.0, static_cast<double>(segments));
  // Written so that NaN, like zero and negative lengths, gives back the datum.
  if (!(length > 0.0)) return datum;
  double left = length;
  if (posParamDir) {
    for (int i = SegmentIndex(datum, segments); i < segments; ++i) {
      const SegmentMap segment(*this, i);
      if (!segment.curve) continue;
      const double from = segment.local(std::max(datum, 1.0 * i));
      const double piece = segment.curve->length(from, segment.local(i + 1.0), tol);
      // For straight segments 3 and 5 long, a length of 4 from parameter 0 uses up the first 3 and
      // finds the remaining 1 in segment 1, at parameter 1.2.
      if (left <= piece) return segment.global(segment.curve->paramAtLength(from, left, true, tol));
      left -= piece;
    }
    // A length that runs past the end stops there; going backwards it stops at 0.
    return segments;
  }
  // Backwards: the segment that ends at the datum when it lies on a vertex.
  const double ceil = std::ceil(datum);
  // A datum of 2 starts with segment 1 and one of 2.5 with segment 2. The maximum keeps a datum of
  // 0 on segment 0, where there is no length left to use.
  for (int i = std::max(0, static_cast<int>(ceil) - 1); i >= 0; --i) {
    const SegmentMap segment(*this, i);
    if (!segment.curve) continue;
    const double from = segment.local(std::min(datum, i + 1.0));
    const double piece = segment.curve->length(segment.local(1.0 * i), from, tol);
    if (left <= piece) return segment.global(segment.curve->paramAtLength(from, left, false, tol));
    left -= piece;
  }
  return 0.0;
}

// Also true for an open polyline whose ends coincide within tol, unlike isClosedLogically(), which
// reads the flag alone.
bool kvsPline3d::isClosed(const KvGeTol& tol) const {
  if (numVerts() < 2) return false;
  if (m_pData->closed) return true;
  return vertexAt(0).isEqualTo(vertexAt(numVerts() - 1), tol);
}

kvsBoundBlock kvsPline3d::boundBlock() const {
  kvsBoundBlock block;
  for (int i = 0; i < numVerts(); ++i) block.extend(vertexAt(i));
  for (int i = 0; i < numSegments(); ++i) {
    // A line lies within the box of its end points, already taken in above; curved segments can
    // reach beyond theirs.
    if (segmentType(i) == kLineSeg) continue;
    std::unique_ptr<KvGeCurve3d> segment(getSegmentCurve(i));
    block.extend(segment->boundBlock());
  }
  return block;
}

bool kvsPline3d::isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol) const {
  // The type check is what makes the cast below valid.
  if (other.type() != type()) return false;
  const auto& pline = static_cast<const kvsPline3d&>(other);
  const KvPlineData& a = *m_pData;
  const KvPlineData& b = *pline.m_pData;
  if (a.vertices.size() != b.vertices.size() || a.closed != b.closed || a.userData != b.userData ||
      std::fabs(a.constantWidth - b.constantWidth) > tol.equalPoint() || !a.normal.isEqualTo(b.normal, tol))
    return false;
  // Vertices are compared index by index, so the same outline begun at another vertex or run the
  // other way is unequal.
  for (std::size_t i = 0; i < a.vertices.size(); ++i) {
    const KvPlineVertex& va = a.vertices[i];
    const KvPlineVertex& vb = b.vertices[i];
    if (!va.point.isEqualTo(vb.point, tol) || std::fabs(va.bulge - vb.bulge) > tol.equalVector() ||
        std::fabs(va.startWidth - vb.startWidth) > tol.equalPoint() ||
        std::fabs(va.endWidth - vb.endWidth) > tol.equalPoint() ||
        va.persistentData != vb.persistentData || !va.curve != !vb.curve)
      return false;
    // The test above made sure that both vertices have a curve or neither has, so vb.curve is set
    // here.
    if (va.curve && !va.curve->isEqualTo(*vb.curve, tol)) return false;
  }
  return true;
}
