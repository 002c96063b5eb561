// The typed views of curve items: each setter runs the write preamble and changes the record in place.
#include "KVSEntity/CKvCurveViews.h"

namespace kvs::gate {

namespace {

// The arc with a new centre and its other values kept (the centre may be the arc's own).
void MoveCenter(KvGeCircArc3d& arc, KvGePoint3d center) {
  const KvGeCircArc3d old(arc);
  arc.set(center, old.normal(), old.refVec(), old.radius(), old.startAng(), old.endAng());
}

}  // namespace

// ---- CKvLine ----

HRESULT CKvLine::setLine(const KvGeLineSeg3d& line) {
  KvGeLineSeg3d* record = beginWrite().editLine();
  if (!record) return E_FAIL;
  *record = line;
  return S_OK;
}

HRESULT CKvLine::setPoints(const KvGePoint3d& start, const KvGePoint3d& end) {
  KvGeLineSeg3d* record = beginWrite().editLine();
  if (!record) return E_FAIL;
  record->set(start, end);
  return S_OK;
}

HRESULT CKvLine::setStartPoint(const KvGePoint3d& point) {
  KvGeLineSeg3d* record = beginWrite().editLine();
  if (!record) return E_FAIL;
  record->set(point, endPoint());
  return S_OK;
}

HRESULT CKvLine::setEndPoint(const KvGePoint3d& point) {
  KvGeLineSeg3d* record = beginWrite().editLine();
  if (!record) return E_FAIL;
  record->set(startPoint(), point);
  return S_OK;
}

HRESULT CKvLine::getPoints(KvGePoint3d& start, KvGePoint3d& end) {
  start = startPoint();
  end = endPoint();
  return S_OK;
}

// ---- CKvArc ----

HRESULT CKvArc::setArc(const KvGeCircArc3d& arc) {
  KvGeCircArc3d* record = beginWrite().editCircArc();
  if (!record) return E_FAIL;
  *record = arc;
  return S_OK;
}

HRESULT CKvArc::setCenterRadiusAngles(const KvGePoint3d& center, double radius, double startAngle,
                                      double endAngle) {
  KvGeCircArc3d* record = beginWrite().editCircArc();
  if (!record) return E_FAIL;
  record->set(center, KvGeVector3d::kZAxis, KvGeVector3d::kXAxis, radius, startAngle, endAngle);
  return S_OK;
}

HRESULT CKvArc::setRadius(double radius) {
  KvGeCircArc3d* record = beginWrite().editCircArc();
  if (!record) return E_FAIL;
  record->setRadius(radius);
  return S_OK;
}

HRESULT CKvArc::setCenter(const KvGePoint3d& center) {
  KvGeCircArc3d* record = beginWrite().editCircArc();
  if (!record) return E_FAIL;
  MoveCenter(*record, center);
  return S_OK;
}

// ---- CKvCircle ----

HRESULT CKvCircle::setCircle(const KvGeCircArc3d& arc) {
  const KvGePoint3d center = arc.center();  // arc may be the item's own record
  return setCenterRadius(center, arc.radius());
}

HRESULT CKvCircle::setCenterRadius(const KvGePoint3d& center, double radius) {
  KvGeCircArc3d* record = beginWrite().editCircArc();
  if (!record) return E_FAIL;
  record->set(KvGePoint3d(center), KvGeVector3d::kZAxis, radius);
  return S_OK;
}

HRESULT CKvCircle::setRadius(double radius) {
  KvGeCircArc3d* record = beginWrite().editCircArc();
  if (!record) return E_FAIL;
  record->setRadius(radius);
  return S_OK;
}

HRESULT CKvCircle::setCenter(const KvGePoint3d& center) {
  KvGeCircArc3d* record = beginWrite().editCircArc();
  if (!record) return E_FAIL;
  MoveCenter(*record, center);
  return S_OK;
}

// ---- Whole records ----

HRESULT CKvEllipticArc::setEllipticArc(const KvGeEllipArc3d& arc) {
  KvGeEllipArc3d* record = beginWrite().editEllipArc();
  if (!record) return E_FAIL;
  *record = arc;
  return S_OK;
}

HRESULT CKvSpline::setSpline(const KvGeNurbCurve3d& spline) {
  KvGeNurbCurve3d* record = beginWrite().editSpline();
  if (!record) return E_FAIL;
  *record = spline;
  return S_OK;
}

HRESULT CKvPolyline::setPolyline(const kvsPline3d& polyline) {
  kvsPline3d* record = beginWrite().editPolyline();
  if (!record) return E_FAIL;
  *record = polyline;
  return S_OK;
}

}  // namespace kvs::gate
