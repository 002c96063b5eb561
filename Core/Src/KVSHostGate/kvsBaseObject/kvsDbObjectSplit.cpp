// kvsDbObject's curve edits: splitting the platform curve into new entities, and extending it to a new
// parameter or to a point.
//
// Implementation notes: a split is all or nothing. The pieces are first cut as curves; only when every
// cut worked is one host clone made per piece, and the clones reach the caller's list only when every
// one of them took its piece, so a failure leaves the caller's list as it was and nothing behind.
#include "kvsBaseObject/kvsDbObject.h"

#include "Managers/CHeldOpenObject.h"
#include "kvsBaseObject/kvsDbObjectCurveSink.h"

#include <KvGeL/KvGeCurveShape.h>
#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvxCtl/CDbEntityPrototype.h>
#include <KvxCtl/KvxCtl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The kinds a piece of a split may have: circular arc, elliptical arc, segment, NURBS (39 as the
// spline kind, 42 as the NURBS curve's own) and the platform polyline.
bool IsPieceKind(std::int32_t kind) {
  switch (kind) {
    case KvGe::kCircArc3d:
    case KvGe::kEllipArc3d:
    case KvGe::kLineSeg3d:
    case KvGe::kSplineEnt3d:
    case KvGe::kNurbCurve3d:
    case KvGe::kPline3d:
      return true;
    default:
      return false;
  }
}

bool Finite(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// How far a split point may lie from the curve: 1e-6, times the curve's size when that is above 1 (the
// host's own curves refuse points farther off).
double SplitPointTolerance(const KvGeCurve3d& curve) {
  const kvsBoundBlock box = curve.boundBlock();
  double size = 1.0;
  if (box.isValid()) {
    KvGePoint3d low, high;
    box.getMinMaxPoints(low, high);
    size = std::max(size, low.distanceTo(high));
  }
  return 1e-6 * size;
}

// The pieces of curve cut at the points in order, as geometry items; false (items emptied) when a point
// lies off the piece it falls on, a cut leaves no head or no tail, a head or tail is not of the whole
// curve's kind, or a head is of a kind no piece may have.
bool CutPieces(const KvGeCurve3d& curve, const AcGePoint3dArray& points, std::vector<KvsEntityGeometry>& items) {
  const std::int32_t wholeKind = curve.type();
  std::unique_ptr<KvGeCurve3d> rest;
  const KvGeCurve3d* current = &curve;
  for (int i = 0; i < points.length(); ++i) {
    const KvGePoint3d point = ac2kv(points[i]);
    const double param = current->paramOf(point, KvGeContext::gTol);
    bool cut = Finite(point) && current->evalPoint(param).distanceTo(point) <= SplitPointTolerance(*current);
    KvGeCurve3d* head = nullptr;
    KvGeCurve3d* tail = nullptr;
    if (cut) current->getSplitCurves(param, head, tail);
    const std::unique_ptr<KvGeCurve3d> headPiece(head);
    std::unique_ptr<KvGeCurve3d> tailPiece(tail);
    cut = cut && head && tail && head->type() == wholeKind && tail->type() == wholeKind && IsPieceKind(head->type());
    if (!cut) {
      items.clear();
      return false;
    }
    items.emplace_back(*head);
    if (i + 1 == points.length()) {
      if (IsPieceKind(tail->type())) items.emplace_back(*tail);
    } else {
      rest = std::move(tailPiece);
      current = rest.get();
    }
  }
  return true;
}

// The interval of a curve with the tolerance the edits use.
KvGeInterval IntervalOf(const KvGeCurve3d& curve) {
  KvGeInterval interval(1e-12);
  curve.getInterval(interval);
  return interval;
}

}  // namespace

Acad::ErrorStatus kvsDbObject::getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const {
  KvsEntityGeometry item;
  const KvGeCurve3d* curve = sinkCurve(item);
  if (!curve) return Acad::eNotApplicable;
  AcGePoint3dArray points(params.length(), 8);
  for (int i = 0; i < params.length(); ++i) points.append(kv2ac(curve->evalPoint(params[i])));
  return getSplitCurves(points, curveSegments);
}

Acad::ErrorStatus kvsDbObject::getSplitCurves(const AcGePoint3dArray& points, AcDbVoidPtrArray& curveSegments) const {
  KvGeomExtendedPropArray properties;
  KvsEntityGeometry whole;
  const KvGeCurve3d* curve = sinkCurve(whole, &properties);
  if (!curve) return Acad::eNotApplicable;
  std::vector<KvsEntityGeometry> items;
  RETERRIF3(!CutPieces(*curve, points, items), E_FAIL, Acad::eNotApplicable);

  std::vector<kvsDbObject*> pieces;
  for (const KvsEntityGeometry& piece : items) {
    AcRxObject* copy = clone();
    kvsDbObject* made = kvsDbObject::cast(copy);
    IKvDbObject* platform = made ? made->dbObject() : nullptr;
    if (!platform || !platform->m_pSink.p) {
      delete copy;
      break;
    }
    // The piece is an object of its own: a new work id, and none of the values a hand-over carries.
    platform->m_ID.Generate();
    if (CDbObjectPrototype* prototype = made->prototype()) {
      prototype->m_guid = GUID_NULL;
      if (prototype->m_pExtra) *prototype->m_pExtra = KvDbObjectExtra();
    }
    if (SetSinkCurve(platform->m_pSink.p, piece, &properties) != 0) {
      delete made;
      break;
    }
    if (CDbEntityPrototype* entity = made->entityPrototype()) entity->CDbEntityPrototype::update();
    pieces.push_back(made);
  }
  if (pieces.size() != items.size()) {
    for (kvsDbObject* made : pieces) delete made;
    RETERR(Acad::eNotApplicable);
  }
  for (kvsDbObject* made : pieces) curveSegments.append(made);
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbObject::extend(double newParam) {
  KvGeomExtendedPropArray properties;
  KvsEntityGeometry item;
  KvGeCurve3d* curve = sinkCurve(item, &properties);
  if (!curve) return Acad::eNotApplicable;
  KvGeInterval interval = IntervalOf(*curve);
  if (!std::isfinite(newParam) || interval.contains(newParam)) return Acad::eInvalidInput;
  assertWriteEnabled(true, true);
  const CHeldOpenObject held(this);
  if (newParam < interval.lowerBound())
    interval.set(newParam, interval.upperBound());
  else
    interval.set(interval.lowerBound(), newParam);
  RETERRIF3(!KvGeSetInterval(*curve, interval), E_FAIL, Acad::eNotApplicable);
  return storeExtended(item, &properties);
}

Acad::ErrorStatus kvsDbObject::extend(Adesk::Boolean extendStart, const AcGePoint3d& toPoint) {
  KvGeomExtendedPropArray properties;
  KvsEntityGeometry item;
  KvGeCurve3d* curve = sinkCurve(item, &properties);
  if (!curve) return Acad::eNotApplicable;
  // A polyline is extended by its first or last segment.
  kvsPline3d* pline = curve->type() == KvGe::kPline3d ? static_cast<kvsPline3d*>(curve) : nullptr;
  std::unique_ptr<KvGeCurve3d> segment;
  if (pline) {
    RETERRIF3(pline->numSegments() == 0 || pline->isClosed(KvGeContext::gTol), E_FAIL, Acad::eNotApplicable);
    segment.reset(pline->getSegmentCurve(extendStart ? 0 : pline->numSegments() - 1));
    RETERRIF3(!segment, E_FAIL, Acad::eNotApplicable);
    curve = segment.get();
  }
  const KvGePoint3d target = ac2kv(toPoint);
  if (!Finite(target)) return Acad::eInvalidInput;
  const double param = KvGeParamOnExtension(*curve, target, KvGeContext::gTol);
  KvGeInterval interval = IntervalOf(*curve);
  if (interval.contains(param)) return Acad::eInvalidInput;
  const bool beyond = extendStart ? param <= interval.lowerBound() : param >= interval.upperBound();
  if (!beyond || !curve->evalPoint(param).isEqualTo(target, KvGeContext::gTol)) return Acad::eInvalidInput;

  assertWriteEnabled(true, true);
  const CHeldOpenObject held(this);
  if (extendStart)
    interval.set(param, interval.upperBound());
  else
    interval.set(interval.lowerBound(), param);
  RETERRIF3(!KvGeSetInterval(*curve, interval), E_FAIL, Acad::eNotApplicable);
  if (pline) {
    bool replaced = false;
    if (extendStart) {
      pline->removeVertexAt(0);
      replaced = pline->prependSegment(*curve, DEF_TOL);
    } else {
      pline->removeVertexAt(pline->numVerts() - 1);
      replaced = pline->appendSegment(*curve, DEF_TOL);
    }
    RETERRIF3(!replaced, E_FAIL, Acad::eNotApplicable);
  }
  return storeExtended(item, &properties);
}

Acad::ErrorStatus kvsDbObject::storeExtended(const KvsEntityGeometry& item, const KvGeomExtendedPropArray* properties) {
  IKvDbObject* platform = dbObject();
  LOGERR2(platform->syncEntity(nullptr));
  // The sync may have chosen another entity part.
  RETERRIF3(!m_pDbObject->m_pSink.p, E_FAIL, Acad::eNotApplicable);
  const HRESULT taken = SetSinkCurve(m_pDbObject->m_pSink.p, item, properties);
  RETERRIF3(taken != 0, taken, Acad::eNotApplicable);
  if (CDbEntityPrototype* entity = entityPrototype()) entity->CDbEntityPrototype::update();
  return Acad::eOk;
}
