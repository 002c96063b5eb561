// Host entities read as platform geometry items: one item per entity, by the entity's exact class (a
// pseudo-primitive counting as the host class it stands for).
#include "EntCvt/CEntCvt.h"

#include "EntCvt/CEntCvtReaders.h"
#include "EntCvt/EntCvtPlane.h"
#include "GateUtils/HatchConversions.h"
#include "GateUtils/PolylineConversions.h"
#include "Dimensions/KvDbMarker.h"
#include "Pseudo/PseudoPrimitives.h"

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

namespace {

// Reads a host entity into one platform geometry item. GetEntityGeometry compares the entity's
// runtime class with the supported ones through IsExactly, then hands the entity to a small reader
// or a shared conversion. The result is gathered in a local item and copied to the caller at the
// very end, so a failed read leaves the caller's item as it was. CEntCvt::ConvertGeom goes the
// opposite way, and the arc, ellipse and wipeout readers here must keep to the conventions it
// expects.
constexpr double kTwoPi = 2 * std::numbers::pi;

// The entity is of the host class exactly, or of the pseudo-primitive class that stands for it.
bool IsExactly(const AcDbEntity* pEnt, const AcRxClass* hostClass, PseudoKind pseudo) {
  // isA() gives the runtime class itself, so a class merely derived from a host class does not
  // match, unlike with isKindOf. The test of cls keeps a failed class lookup, which gives null,
  // from counting as a match.
  const AcRxClass* cls = pEnt->isA();
  return cls && (cls == hostClass || cls == acrxFindAcRxClass(PseudoClassName(pseudo)));
}
bool IsExactly(const AcDbEntity* pEnt, const AcRxClass* hostClass) {
  // A null hostClass must not match an entity whose isA() is null as well.
  return hostClass && pEnt->isA() == hostClass;
}

KvsEntityGeometry ArcGeometry(const AcDbArc* pA) {
  // The reference vector is the arc plane's x axis, so the host's angles carry over.
  const AcGeVector3d normal = pA->normal();
  const KvGeCircArc3d arc(ac2kv(pA->center()), ac2kv(normal), ac2kv(kvs::gate::PlaneXAxis(normal)), pA->radius(),
                          pA->startAngle(), pA->endAngle());
  return KvsEntityGeometry(arc);
}

KvsEntityGeometry EllipseGeometry(const AcDbEllipse* pE) {
  const AcGeVector3d majorAxis = pE->majorAxis();
  const AcGeVector3d minorAxis = pE->minorAxis();
  const double major = majorAxis.length();
  const double minor = minorAxis.length();
  const double startAngle = pE->startAngle();
  const double endAngle = pE->endAngle();
  // The host's angles become ellipse parameters by stretching the sine with the major and the
  // cosine with the minor radius, the reverse of FillEllipse. With radii 2 and 1, an angle of 45
  // degrees gives atan2(1.414, 0.707), a parameter of about 63.4 degrees; FillEllipse turns that
  // back into 45.
  const double start = std::atan2(std::sin(startAngle) * major, std::cos(startAngle) * minor);
  double end = std::atan2(std::sin(endAngle) * major, std::cos(endAngle) * minor);
  // atan2 answers within -pi to pi and so loses full turns: a whole ellipse from 0 to 2 pi would
  // get two ends near 0. The sweep is therefore taken from the host's own angles, and the end is
  // set again from the start when that sweep is zero or a full turn.
  const double sweep = endAngle - startAngle;
  if (std::fabs(sweep) < 1e-10) {
    end = start;
  } else if (std::fabs(std::fabs(sweep) - kTwoPi) < 1e-10) {
    end = start + kTwoPi;
  }
  const KvGeEllipArc3d arc(ac2kv(pE->center()), ac2kv(majorAxis.normal()), ac2kv(minorAxis.normal()), major, minor,
                           start, end);
  return KvsEntityGeometry(arc);
}

// The wipeout's boundary in world coordinates: its clip points placed in its image frame.
HRESULT WipeoutGeometry(KvsEntityGeometry& ent, const AcDbWipeout* pW) {
  const AcGePoint2dArray clip = pW->clipBoundary();
  RETERRIF(clip.isEmpty(), E_FAIL);
  // Clip points are coordinates along u and v, whose lengths carry the image size. With origin
  // (10, 20, 0), u (4, 0, 0) and v (0, 2, 0), the clip point (0.5, 0.5) lands at (12, 21, 0).
  AcGePoint3d origin;
  AcGeVector3d u, v;
  pW->getOrientation(origin, u, v);
  kvsPline3d contour;
  for (const AcGePoint2d& point : clip.items()) contour.addVertex(ac2kv(origin + u * point.x + v * point.y));
  // A boundary that repeats its first point is closed by the flag instead.
  if (contour.numVerts() > 1 && contour.vertexAt(0).isEqualTo(contour.vertexAt(contour.numVerts() - 1)))
    contour.removeVertexAt(contour.numVerts() - 1);
  contour.setNormal(KvGeVector3d(0.0, 0.0, 1.0));
  contour.setClosed(true);
  kvsHatch hatch;
  hatch.contours.Add(contour);
  // Kind 2 marks the hatch as a wipeout: ConvertGeom writes such an item only into an AcDbWipeout
  // and the other kinds only into an AcDbHatch.
  hatch.kind = 2;
  ent.setHatch(hatch);
  ent.setIProperty(kGEP_PartKey, 1);
  return S_OK;
}

HRESULT RayGeometry(KvsEntityGeometry& ent, const AcDbRay* pR) {
  RETERRIF(!pR, E_INVALIDARG);
  // The curve class decides the item's kind: a KvGeRay3d keeps its start point, which FillRay
  // needs when writing it back.
  ent.setCurve(KvGeRay3d(ac2kv(pR->basePoint()), ac2kv(pR->unitDir())));
  return S_OK;
}

HRESULT XlineGeometry(KvsEntityGeometry& ent, const AcDbXline* pXL) {
  RETERRIF(!pXL, E_INVALIDARG);
  ent.setCurve(KvGeLine3d(ac2kv(pXL->basePoint()), ac2kv(pXL->unitDir())));
  return S_OK;
}

}  // namespace

HRESULT CEntCvt::GetEntityGeometry(KvsEntityGeometry& ent, const AcDbEntity* pEnt) {
  RETERRIF(!pEnt, E_INVALIDARG);
  // The branches exclude one another because classes are compared exactly, so their order does not
  // matter. They use the cast pointer directly, so a pseudo-primitive class has to derive from the
  // host class it stands for.
  KvsEntityGeometry out;
  if (IsExactly(pEnt, AcDbLine::desc(), PseudoKind::Line)) {
    const AcDbLine* pL = AcDbLine::cast(pEnt);
    out.setCurve(KvGeLineSeg3d(ac2kv(pL->startPoint()), ac2kv(pL->endPoint())));
  } else if (IsExactly(pEnt, AcDbArc::desc(), PseudoKind::Arc)) {
    out = ArcGeometry(AcDbArc::cast(pEnt));
  } else if (IsExactly(pEnt, AcDbCircle::desc(), PseudoKind::Circle)) {
    const AcDbCircle* pC = AcDbCircle::cast(pEnt);
    // Circles and arcs both become circular arc items; on the way back ConvertGeom tells them
    // apart by the class of the target entity.
    out.setCurve(KvGeCircArc3d(ac2kv(pC->center()), ac2kv(pC->normal()), pC->radius()));
  } else if (IsExactly(pEnt, AcDbPoint::desc())) {
    out.setPoint(ac2kv(AcDbPoint::cast(pEnt)->position()));
  } else if (IsExactly(pEnt, AcDbPolyline::desc(), PseudoKind::Polyline)) {
    kvsPline3d pline;
    ERRRET2(PolylineToPline3d(pline, AcDbPolyline::cast(pEnt)));
    out.setCurve(pline);
  } else if (IsExactly(pEnt, AcDb2dPolyline::desc())) {
    kvsPline3d pline;
    ERRRET2(Polyline2dToPline3d(pline, AcDb2dPolyline::cast(pEnt)));
    out.setCurve(pline);
  } else if (IsExactly(pEnt, AcDb3dPolyline::desc())) {
    kvsPline3d pline;
    ERRRET2(Polyline3dToPline3d(pline, AcDb3dPolyline::cast(pEnt)));
    out.setCurve(pline);
  } else if (IsExactly(pEnt, AcDbWipeout::desc())) {
    ERRRET2(WipeoutGeometry(out, AcDbWipeout::cast(pEnt)));
  } else if (IsExactly(pEnt, AcDbHatch::desc(), PseudoKind::Hatch)) {
    kvsHatch hatch;
    // The hatch conversion reads through a writable pointer but changes nothing.
    ERRRET2(HatchToPlatformHatch(hatch, const_cast<AcDbHatch*>(AcDbHatch::cast(pEnt))));
    out.setHatch(hatch);
    out.setIProperty(kGEP_PartKey, 1);
  } else if (IsExactly(pEnt, AcDbEllipse::desc(), PseudoKind::Ellipse)) {
    out = EllipseGeometry(AcDbEllipse::cast(pEnt));
  } else if (IsExactly(pEnt, AcDbSpline::desc(), PseudoKind::Spline)) {
    KvGeNurbCurve3d nurbs;
    ERRRET2(SplineToNurbs(nurbs, AcDbSpline::cast(pEnt)));
    out.setCurve(nurbs);
  } else if (IsExactly(pEnt, AcDbText::desc())) {
    kvsText text;
    ERRRET2(kvs::gate::TextToPlatform(text, AcDbText::cast(pEnt)));
    out.setText(text);
  } else if (IsExactly(pEnt, AcDbMText::desc()) || IsExactly(pEnt, KvDbMarker::desc())) {
    // The marker class needs its own test, since an exact comparison with AcDbMText does not cover
    // it, but it is read as an AcDbMText.
    kvsText text;
    ERRRET2(kvs::gate::MTextToPlatform(text, AcDbMText::cast(pEnt)));
    out.setText(text);
  } else if (IsExactly(pEnt, AcDbRay::desc())) {
    ERRRET2(RayGeometry(out, AcDbRay::cast(pEnt)));
  } else if (IsExactly(pEnt, AcDbXline::desc())) {
    ERRRET2(XlineGeometry(out, AcDbXline::cast(pEnt)));
  } else {
    // Any other class, an AcDbFace for example, ends here with E_FAIL, while a null entity gives
    // E_INVALIDARG.
    return E_FAIL;
  }
  ent = out;
  return S_OK;
}
