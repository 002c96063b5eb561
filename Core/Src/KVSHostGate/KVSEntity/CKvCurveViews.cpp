// The typed views of curve items: each setter runs the write preamble and changes the record in place.
#include "KVSEntity/CKvCurveViews.h"

namespace kvs::gate {

namespace {

// The arc with a new centre and its other values kept (the centre may be the arc's own).
void MoveCenter(KvGeCircArc3d& arc, KvGePoint3d center) {
  // The new values are read from a copy because set overwrites the very arc they come from.
  const KvGeCircArc3d old(arc);
  arc.set(center, old.normal(), old.refVec(), old.radius(), old.startAng(), old.endAng());
}

}  // namespace

// ---- CKvLine ----

HRESULT CKvLine::setLine(const KvGeLineSeg3d& line) {
  // As in every setter built on writeRecord, the owner object is told and the modified flag set
  // before the record's kind is tested, so both happen even when the answer is E_FAIL.
  return writeRecord<&KvsEntityGeometry::editLine>([&](KvGeLineSeg3d& record) { record = line; });
}

HRESULT CKvLine::setPoints(const KvGePoint3d& start, const KvGePoint3d& end) {
  return writeRecord<&KvsEntityGeometry::editLine>([&](KvGeLineSeg3d& record) { record.set(start, end); });
}

// The other end is read by value from the same record before set runs. A line from (0,0,0) to
// (10,0,0) given the start (2,0,0) becomes (2,0,0) to (10,0,0).
HRESULT CKvLine::setStartPoint(const KvGePoint3d& point) {
  return writeRecord<&KvsEntityGeometry::editLine>(
      [&](KvGeLineSeg3d& record) { record.set(point, endPoint()); });
}

HRESULT CKvLine::setEndPoint(const KvGePoint3d& point) {
  return writeRecord<&KvsEntityGeometry::editLine>(
      [&](KvGeLineSeg3d& record) { record.set(startPoint(), point); });
}

// Answers S_OK for an item of another kind too; both points then come from the empty line record.
HRESULT CKvLine::getPoints(KvGePoint3d& start, KvGePoint3d& end) {
  start = startPoint();
  end = endPoint();
  return S_OK;
}

// ---- CKvArc ----

HRESULT CKvArc::setArc(const KvGeCircArc3d& arc) {
  return writeRecord<&KvsEntityGeometry::editCircArc>([&](KvGeCircArc3d& record) { record = arc; });
}

// Puts the arc in a plane with the Z axis as normal and measures its angles from the X axis; the
// former normal and reference vector are lost. Radius 5 with angles 0 to pi/2 runs from centre +
// (5,0,0) to centre + (0,5,0).
HRESULT CKvArc::setCenterRadiusAngles(const KvGePoint3d& center, double radius, double startAngle,
                                      double endAngle) {
  return writeRecord<&KvsEntityGeometry::editCircArc>([&](KvGeCircArc3d& record) {
    record.set(center, KvGeVector3d::kZAxis, KvGeVector3d::kXAxis, radius, startAngle, endAngle);
  });
}

HRESULT CKvArc::setRadius(double radius) {
  return writeRecord<&KvsEntityGeometry::editCircArc>(
      [&](KvGeCircArc3d& record) { record.setRadius(radius); });
}

// Keeps the arc's normal, reference vector, radius and angles, unlike setCenterRadiusAngles.
HRESULT CKvArc::setCenter(const KvGePoint3d& center) {
  return writeRecord<&KvsEntityGeometry::editCircArc>(
      [&](KvGeCircArc3d& record) { MoveCenter(record, center); });
}

// ---- CKvCircle ----

HRESULT CKvCircle::setCircle(const KvGeCircArc3d& arc) {
  // Only the centre and radius of arc are used; its normal and angles are dropped, as
  // setCenterRadius sets the Z axis as normal.
  const KvGePoint3d center = arc.center();  // arc may be the item's own record
  return setCenterRadius(center, arc.radius());
}

// The centre is copied before set because it may refer into the record being rewritten.
HRESULT CKvCircle::setCenterRadius(const KvGePoint3d& center, double radius) {
  return writeRecord<&KvsEntityGeometry::editCircArc>(
      [&](KvGeCircArc3d& record) { record.set(KvGePoint3d(center), KvGeVector3d::kZAxis, radius); });
}

HRESULT CKvCircle::setRadius(double radius) {
  return writeRecord<&KvsEntityGeometry::editCircArc>(
      [&](KvGeCircArc3d& record) { record.setRadius(radius); });
}

// A tilted circle keeps its plane here, whereas setCenterRadius turns it to the Z normal.
HRESULT CKvCircle::setCenter(const KvGePoint3d& center) {
  return writeRecord<&KvsEntityGeometry::editCircArc>(
      [&](KvGeCircArc3d& record) { MoveCenter(record, center); });
}

// ---- Whole records ----

HRESULT CKvEllipticArc::setEllipticArc(const KvGeEllipArc3d& arc) {
  return writeRecord<&KvsEntityGeometry::editEllipArc>([&](KvGeEllipArc3d& record) { record = arc; });
}

HRESULT CKvSpline::setSpline(const KvGeNurbCurve3d& spline) {
  return writeRecord<&KvsEntityGeometry::editSpline>([&](KvGeNurbCurve3d& record) { record = spline; });
}

// Replaces the whole polyline but never the item's kind: over an item of another kind the answer
// is E_FAIL.
HRESULT CKvPolyline::setPolyline(const kvsPline3d& polyline) {
  return writeRecord<&KvsEntityGeometry::editPolyline>([&](kvsPline3d& record) { record = polyline; });
}

}  // namespace kvs::gate
