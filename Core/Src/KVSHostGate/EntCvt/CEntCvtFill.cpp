// Platform geometry written into an existing host entity of the matching class (the filling form of
// ConvertGeom) and the fillers it hands each kind to.
#include "EntCvt/CEntCvt.h"

#include "EntCvt/CEntCvtFillers.h"
#include "EntCvt/EntCvtPlane.h"
#include "GateUtils/HatchConversions.h"
#include "GateUtils/PolylineConversions.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbText.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcDbXline.h>

#include <cmath>
#include <numbers>

namespace kvs::gate {

HRESULT FillLine(AcDbLine* pL, const KvGeLineSeg3d& line) {
  RETERRIF(!pL, E_INVALIDARG);
  return WriteChecked(pL, [&](AcDbLine& l) {
    return l.setStartPoint(kv2ac(line.startPoint())) == Acad::eOk &&
           l.setEndPoint(kv2ac(line.endPoint())) == Acad::eOk;
  });
}

HRESULT FillCircle(AcDbCircle* pC, const KvGeCircArc3d& arc) {
  RETERRIF(!pC, E_INVALIDARG);
  return WriteChecked(pC, [&](AcDbCircle& c) {
    return c.setCenter(kv2ac(arc.center())) == Acad::eOk && c.setRadius(arc.radius()) == Acad::eOk &&
           c.setNormal(kv2ac(arc.normal())) == Acad::eOk;
  });
}

HRESULT FillArc(AcDbArc* pA, const KvGeCircArc3d& arc) {
  RETERRIF(!pA, E_INVALIDARG);
  // The platform's angles run from the arc's reference vector, the host's from its plane's x axis.
  const double offset = AngleInPlane(kv2ac(arc.refVec()), kv2ac(arc.normal()));
  return WriteChecked(pA, [&](AcDbArc& a) {
    return a.setCenter(kv2ac(arc.center())) == Acad::eOk && a.setRadius(arc.radius()) == Acad::eOk &&
           a.setStartAngle(arc.startAng() + offset) == Acad::eOk &&
           a.setEndAngle(arc.endAng() + offset) == Acad::eOk && a.setNormal(kv2ac(arc.normal())) == Acad::eOk;
  });
}

HRESULT FillEllipse(AcDbEllipse* pE, const KvGeEllipArc3d& arc) {
  RETERRIF(!pE, E_INVALIDARG);
  double major = arc.majorRadius();
  double minor = arc.minorRadius();
  AcGeVector3d majorAxis = kv2ac(arc.majorAxis());
  AcGeVector3d minorAxis = kv2ac(arc.minorAxis());
  double start = arc.startAng();
  double end = arc.endAng();
  if (minor > major) {
    // The host's major axis is the longer one: the axes turn a quarter, and the parameters with them.
    std::swap(major, minor);
    std::swap(majorAxis, minorAxis);
    minorAxis.negate();
    start -= std::numbers::pi / 2;
    end -= std::numbers::pi / 2;
  }
  const double ratio = minor == 0.0 ? 1e-6 : minor / major;
  // The angles are taken with the minor radius the host keeps (ratio x major), so that a flat ellipse's
  // ends stay at its parameters instead of collapsing to 0 or pi.
  const double hostMinor = ratio * major;
  const double startAngle = std::atan2(hostMinor * std::sin(start), major * std::cos(start));
  double endAngle = std::atan2(hostMinor * std::sin(end), major * std::cos(end));
  // Ends that meet make a whole ellipse. A flat one's angles all lie within 0.0001 of 0 or pi, so its
  // parameters are compared instead.
  const bool meet = minor == 0.0 ? std::fabs(std::remainder(end - start, 2 * std::numbers::pi)) <= 0.0001
                                 : std::fabs(endAngle - startAngle) <= 0.0001;
  if (meet) endAngle += 2 * std::numbers::pi;
  const AcGeVector3d normal = majorAxis.crossProduct(minorAxis).normal();
  // The host refuses a zero or parallel axis and a ratio that is not a number.
  RETERRIF(pE->set(kv2ac(arc.center()), normal, majorAxis.normal() * major, ratio, startAngle, endAngle) !=
               Acad::eOk,
           E_INVALIDARG);
  return S_OK;
}

HRESULT FillPolyline(AcDbPolyline* pPL, const kvsPline3d& poly) {
  RETERRIF(!pPL, E_INVALIDARG);
  const int nv = poly.numVerts();
  RETERRIF(nv == 0, E_INVALIDARG);
  RETERRIF(poly.hasSplines() || poly.hasEllipses(), E_INVALIDARG);
  PolylinePlane plane;
  RETERRIF(!GetPolylinePlane(poly, plane), E_INVALIDARG);

  // Written to a scratch polyline first: a vertex, bulge or elevation the host refuses (not finite)
  // leaves the entity as it was.
  const KvGeVector3d axis = ac2kv(plane.normal);
  auto inPlane = [&](int i) { return plane.inPlane(poly.vertexAt(i)); };
  return WriteChecked(pPL, [&](AcDbPolyline& pl) {
    while (pl.numVerts() > 1)
      if (pl.removeVertexAt(pl.numVerts() - 1) != Acad::eOk) return false;
    if (pl.setNormal(plane.normal) != Acad::eOk || pl.setElevation(plane.elevation) != Acad::eOk) return false;
    const double bulge = poly.bulgeAt(0, axis);
    const bool first = pl.numVerts() == 1
                           ? pl.setPointAt(0, inPlane(0)) == Acad::eOk && pl.setBulgeAt(0, bulge) == Acad::eOk
                           : pl.addVertexAt(0, inPlane(0), bulge) == Acad::eOk;
    if (!first) return false;
    for (int i = 1; i < nv; ++i)
      if (pl.addVertexAt(i, inPlane(i), poly.bulgeAt(i, axis), -1.0, -1.0) != Acad::eOk) return false;
    for (int i = 0; i < nv; ++i) {
      const std::int32_t data = poly.vertexPersistentData(i);
      if (pl.setVertexIdentifierAt(i, data == -1 ? 0 : data) != Acad::eOk) return false;
    }
    pl.setClosed(poly.isClosedLogically());
    return pl.setConstantWidth(poly.constantWidth()) == Acad::eOk;
  });
}

}  // namespace kvs::gate

using namespace kvs::gate;

HRESULT CEntCvt::ConvertGeom(AcDbEntity* pEnt, const KvsEntityGeometry& ent, AcDbObject* pContext,
                             AcDbDatabase* pDb) {
  RETERRIF(!pEnt, E_INVALIDARG);
  if (pContext) pDb = pContext->database();
  switch (ent.geometryType()) {
    case KvsEntityGeometry::kLine:
      if (pEnt->isKindOf(AcDbLine::desc())) return FillLine(AcDbLine::cast(pEnt), ent.line());
      break;
    case KvsEntityGeometry::kCircArc:
      if (pEnt->isKindOf(AcDbArc::desc())) return FillArc(AcDbArc::cast(pEnt), ent.circarc());
      if (pEnt->isKindOf(AcDbCircle::desc())) return FillCircle(AcDbCircle::cast(pEnt), ent.circarc());
      break;
    case KvsEntityGeometry::kPoint:
      if (pEnt->isKindOf(AcDbPoint::desc())) return FillPoint(AcDbPoint::cast(pEnt), ent.point(), pDb);
      break;
    case KvsEntityGeometry::kEllipArc:
      if (pEnt->isKindOf(AcDbEllipse::desc())) return FillEllipse(AcDbEllipse::cast(pEnt), ent.elliparc());
      break;
    case KvsEntityGeometry::kHatch:
      if (ent.hatch().kind != 2 && pEnt->isKindOf(AcDbHatch::desc()))
        return ConvertHatch(AcDbHatch::cast(pEnt), ent.hatch());
      if (ent.hatch().kind == 2 && pEnt->isKindOf(AcDbWipeout::desc()))
        return WipeoutFromPlatformHatch(AcDbWipeout::cast(pEnt), ent.hatch());
      break;
    case KvsEntityGeometry::kPolyline:
      if (pEnt->isKindOf(AcDb2dPolyline::desc()))
        return Pline3dToPolyline2d(AcDb2dPolyline::cast(pEnt), ent.polyline());
      if (pEnt->isKindOf(AcDb3dPolyline::desc()))
        return Pline3dToPolyline3d(AcDb3dPolyline::cast(pEnt), ent.polyline());
      if (pEnt->isKindOf(AcDbPolyline::desc())) return FillPolyline(AcDbPolyline::cast(pEnt), ent.polyline());
      break;
    case KvsEntityGeometry::kText: {
      if (pEnt->isKindOf(AcDbMText::desc())) return FillMText(AcDbMText::cast(pEnt), ent.text());
      AcDbDatabase* pBase = pDb ? pDb : acdbHostApplicationServices()->workingDatabase();
      RETERRIF(!pBase, E_INVALIDARG);
      if (pEnt->isKindOf(AcDbText::desc())) return FillText(AcDbText::cast(pEnt), ent.text(), pBase);
      // A text meant for another kind of entity leaves it as it is.
      return S_OK;
    }
    case KvsEntityGeometry::kSpline:
      if (pEnt->isKindOf(AcDbSpline::desc())) return NurbsToSpline(AcDbSpline::cast(pEnt), ent.spline());
      break;
    case KvsEntityGeometry::kRay:
      if (pEnt->isKindOf(AcDbRay::desc())) return FillRay(AcDbRay::cast(pEnt), ent.ray());
      break;
    case KvsEntityGeometry::kXline:
      if (pEnt->isKindOf(AcDbXline::desc())) return FillXline(AcDbXline::cast(pEnt), ent.xline());
      break;
    default:
      break;
  }
  RETERR(E_INVALIDARG);
}
