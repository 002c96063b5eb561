// Host hatches as platform hatch records, and platform hatch records as wipeouts.
#include "GateUtils/HatchConversions.h"

#include "EntCvt/CEntCvt.h"
#include "EntCvt/ConvertWipeout.h"

#include <KvsDebug.h>

#include <Host/AcDbHatch.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcGeNurbCurve.h>

#include <memory>
#include <vector>

namespace {

constexpr std::int32_t kWriteAsEdges = 0x80000;

KvGePoint3d Xyz(const AcGePoint2d& point) { return KvGePoint3d(point.x, point.y, 0.0); }
KvGeVector3d Xyz(const AcGeVector2d& vector) { return KvGeVector3d(vector.x, vector.y, 0.0); }

// The platform curve of a host NURBS edge: from its fit data when it has any, else from its definition
// (which closes the curve exactly where the host's closes). E_FAIL (logged) when the fit data cannot
// be read.
HRESULT NurbsSegment(const AcGeNurbCurve2d* pS, std::unique_ptr<KvGeCurve3d>& segment) {
  auto curve = std::make_unique<KvGeNurbCurve3d>();
  if (pS->hasFitData()) {
    AcGePoint2dArray fitPoints;
    AcGeTol fitTolerance;
    bool tangentsExist = false;
    AcGeVector2d startTangent;
    AcGeVector2d endTangent;
    RETERRIF(Acad::eOk != pS->getFitData(fitPoints, fitTolerance, tangentsExist, startTangent, endTangent), E_FAIL);
    std::vector<KvGePoint3d> points;
    for (const AcGePoint2d& point : fitPoints.items()) points.push_back(Xyz(point));
    curve->set(pS->degree(), {}, {});
    curve->setFitData(points, fitTolerance.equalPoint(), tangentsExist, Xyz(startTangent), Xyz(endTangent));
  } else {
    std::vector<KvGePoint3d> controlPoints;
    for (int i = 0; i < pS->numControlPoints(); ++i) controlPoints.push_back(Xyz(pS->controlPointAt(i)));
    std::vector<double> weights;
    if (pS->isRational())
      for (int i = 0; i < pS->numWeights(); ++i) weights.push_back(pS->weightAt(i));
    curve->set(pS->degree(), pS->knots().items(), controlPoints, weights, pS->isPeriodic());
    curve->setKnotTolerance(pS->knots().tolerance());
  }
  segment = std::move(curve);
  return S_OK;
}

// The platform segment of one host edge. E_FAIL (logged) for a spline that is not NURBS, unreadable fit
// data, or an edge type the platform has no curve for (or whose curve is not of that type).
HRESULT EdgeSegment(const AcGeCurve2d* pEdge, int edgeType, std::unique_ptr<KvGeCurve3d>& segment) {
  if (edgeType == AcDbHatch::kSpline && pEdge) {
    const AcGeCurve2d* pS = pEdge;
    RETERRIF(pS->type() != AcGe::kNurbCurve2d, E_FAIL);
    return NurbsSegment(static_cast<const AcGeNurbCurve2d*>(pS), segment);
  }
  if (edgeType == AcDbHatch::kLine && pEdge && pEdge->type() == AcGe::kLineSeg2d) {
    const auto* line = static_cast<const AcGeLineSeg2d*>(pEdge);
    segment = std::make_unique<KvGeLineSeg3d>(Xyz(line->startPoint()), Xyz(line->endPoint()));
    return S_OK;
  }
  if (edgeType == AcDbHatch::kCirArc && pEdge && pEdge->type() == AcGe::kCircArc2d) {
    // A clockwise arc runs counter-clockwise about -Z from the same reference vector.
    const auto* arc = static_cast<const AcGeCircArc2d*>(pEdge);
    const KvGeVector3d normal(0.0, 0.0, arc->isClockWise() ? -1.0 : 1.0);
    segment = std::make_unique<KvGeCircArc3d>(Xyz(arc->center()), normal, Xyz(arc->refVec()), arc->radius(),
                                              arc->startAng(), arc->endAng());
    return S_OK;
  }
  if (edgeType == AcDbHatch::kEllArc && pEdge && pEdge->type() == AcGe::kEllipArc2d) {
    const auto* arc = static_cast<const AcGeEllipArc2d*>(pEdge);
    segment = std::make_unique<KvGeEllipArc3d>(Xyz(arc->center()), Xyz(arc->majorAxis()), Xyz(arc->minorAxis()),
                                               arc->majorRadius(), arc->minorRadius(), arc->startAng(),
                                               arc->endAng());
    return S_OK;
  }
  ERRRET(E_FAIL);
  return E_FAIL;
}

// A contour from edges in order. A gap between two edges is bridged by a straight segment; the last
// vertex, when it repeats the first, is dropped, as the closed contour returns to the first anyway.
HRESULT EdgeContour(kvsPline3d& contour, const AcGeVoidPointerArray& apEdges, const AcGeIntArray& aiTypes) {
  for (int j = 0; j < apEdges.length(); ++j) {
    std::unique_ptr<KvGeCurve3d> segment;
    const HRESULT hr = EdgeSegment(static_cast<const AcGeCurve2d*>(apEdges[j]), aiTypes[j], segment);
    if (FAILED(hr)) return hr;
    if (contour.appendSegment(*segment)) continue;
    KvGePoint3d start;
    if (segment->hasStartPoint(start)) contour.addVertex(start);
    contour.appendSegment(*segment);
  }
  const int last = contour.numVerts() - 1;
  if (last > 1 && contour.vertexAt(last).isEqualTo(contour.vertexAt(0))) contour.removeVertexAt(last);
  return S_OK;
}

}  // namespace

HRESULT HatchToPlatformHatch(kvsHatch& hatch, AcDbHatch* pH) {
  RETERRIF(!pH, E_INVALIDARG);
  hatch.contours.RemoveAll();
  hatch.origin = KvGePoint2d(pH->originPoint().x, pH->originPoint().y);
  if (pH->isGradient()) {
    hatch.kind = 1;
    hatch.gradientType = pH->gradientType();
    if (pH->gradientType() == AcDbHatch::kPreDefinedGradient) hatch.gradientName = pH->gradientName();
    hatch.gradientAngle = pH->gradientAngle();
    hatch.oneColorMode = pH->getGradientOneColorMode() ? 1 : 0;
    AcArray<AcCmColor> colors;
    AcArray<float> values;
    pH->getGradientColors(colors, values);
    if (colors.length() > 0 && values.length() > 0) {
      hatch.gradientColor1 = CEntCvt::ColorFromAc(colors[0]);
      hatch.gradientValue1 = values[0];
    }
    if (colors.length() > 1 && values.length() > 1) {
      hatch.gradientColor2 = CEntCvt::ColorFromAc(colors[1]);
      hatch.gradientValue2 = values[1];
    }
    hatch.shadeTint = pH->getShadeTintValue();
    hatch.gradientShift = pH->getGradientShift();
  } else {
    hatch.kind = 0;
    hatch.patternType = pH->patternType();
    if (pH->patternType() == AcDbHatch::kUserDefined) {
      hatch.patternSpacing = pH->patternSpace();
      hatch.patternAngle = pH->patternAngle();
      hatch.isDouble = pH->patternDouble() ? 1 : 0;
    } else {
      hatch.patternScale = pH->patternScale();
      hatch.patternAngle = pH->patternAngle();
      hatch.patternName = pH->patternName();
    }
  }
  hatch.hatchStyle = pH->hatchStyle();
  hatch.associative = pH->associative() ? 1 : 0;

  for (int i = 0; i < pH->numLoops(); ++i) {
    kvsPline3d contour;
    Adesk::Int32 iLoopType = 0;
    AcGePoint2dArray vertices;
    AcGeDoubleArray bulges;
    if (pH->getLoopAt(i, iLoopType, vertices, bulges) == Acad::eOk) {
      for (int j = 0; j < vertices.length(); ++j)
        contour.addVertex(Xyz(vertices[j]), j < bulges.length() ? bulges[j] : 0.0);
      contour.setUserData(iLoopType);
    } else {
      AcGeVoidPointerArray apEdges;
      AcGeIntArray aiTypes;
      RETERRIF(Acad::eOk != pH->getLoopAt(i, iLoopType, apEdges, aiTypes), E_FAIL);
      RETERRIF(apEdges.length() == 0 || apEdges.length() != aiTypes.length(), E_FAIL);
      const HRESULT hr = EdgeContour(contour, apEdges, aiTypes);
      if (FAILED(hr)) return hr;
      contour.setUserData(iLoopType | kWriteAsEdges);
    }
    contour.setClosed(true);
    hatch.contours.Add(contour);
    // The platform does not keep the host's boundary associations.
    if (pH->associative()) hatch.associative = 0;
  }
  return S_OK;
}

HRESULT WipeoutFromPlatformHatch(AcDbWipeout* pWipeout, const kvsHatch& hatch) {
  RETERRIF(hatch.contours.GetSize() == 0, E_INVALIDARG);
  return ConvertWipeout(pWipeout, hatch.contours[0], 0.0);
}
