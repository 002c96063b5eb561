// Platform hatches written into host hatches: fill settings and boundary loops.
#include "EntCvt/CEntCvt.h"

#include <KvsDebug.h>

#include <Host/AcDbHatch.h>
#include <Host/AcGeNurbCurve.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr std::int32_t kLoopTypeMask = 0x11;     // the loop type bits a platform loop carries
constexpr std::int32_t kWriteAsEdges = 0x80000;  // a platform loop that always goes as edges

AcGePoint2d Xy(const KvGePoint3d& point) { return AcGePoint2d(point.x, point.y); }
AcGeVector2d Xy(const KvGeVector3d& vector) { return AcGeVector2d(vector.x, vector.y); }

// The host keeps gradient values as floats: saturated, so a huge value does not overflow the cast.
float ToFloat(double value) {
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// The fill settings. Written before and after the loops; once the loops are in, a gradient in one-colour
// mode keeps its first colour only. False when the host refuses one (an angle or spacing that is not
// finite, a scale not above 0).
bool ApplyFillSettings(AcDbHatch* pH, const kvsHatch& hatch, bool loopsWritten) {
  constexpr Acad::ErrorStatus kOk = Acad::eOk;
  if (hatch.kind == 1) {
    const AcCmColor colors[2] = {CEntCvt::ColorToAc(hatch.gradientColor1), CEntCvt::ColorToAc(hatch.gradientColor2)};
    const float values[2] = {ToFloat(hatch.gradientValue1), ToFloat(hatch.gradientValue2)};
    if (pH->setHatchObjectType(AcDbHatch::kGradientObject) != kOk) return false;
    if (hatch.gradientType == 0 && pH->setGradient(AcDbHatch::kPreDefinedGradient, hatch.gradientName) != kOk)
      return false;
    if (pH->setGradientAngle(hatch.gradientAngle) != kOk) return false;
    pH->setGradientOneColorMode(hatch.oneColorMode != 0);
    return pH->setGradientColors(loopsWritten && hatch.oneColorMode ? 1u : 2u, colors, values) == kOk &&
           pH->setShadeTintValue(ToFloat(hatch.shadeTint)) == kOk &&
           pH->setGradientShift(ToFloat(hatch.gradientShift)) == kOk;
  }
  if (pH->setHatchObjectType(AcDbHatch::kHatchObject) != kOk) return false;
  switch (hatch.patternType) {
    case AcDbHatch::kPreDefined:
    case AcDbHatch::kCustomDefined:
      return pH->setPatternScale(hatch.patternScale) == kOk && pH->setPatternAngle(hatch.patternAngle) == kOk &&
             pH->setPattern(static_cast<AcDbHatch::HatchPatternType>(hatch.patternType), hatch.patternName) == kOk;
    case AcDbHatch::kUserDefined:
      if (std::fabs(hatch.patternSpacing) < 0.0001) return pH->setPattern(AcDbHatch::kPreDefined, u"SOLID") == kOk;
      if (pH->setPattern(AcDbHatch::kUserDefined, hatch.patternName) != kOk ||
          pH->setPatternSpace(hatch.patternSpacing) != kOk || pH->setPatternAngle(hatch.patternAngle) != kOk)
        return false;
      pH->setPatternDouble(hatch.isDouble != 0);
      return true;
    default:
      return true;
  }
}

// A loop of lines and arcs as host polyline data: the vertices (x, y), the bulges about Z when it has
// arcs, and the first vertex once more (bulge 0) when the last differs from it. Without arcs no bulge is
// written at all: the host takes no bulges or one per vertex.
// False when the host refuses the loop (a vertex or bulge that is not finite, fewer than two vertices).
bool AppendPolylineLoop(AcDbHatch* pH, const kvsPline3d& loop, Adesk::Int32 loopType) {
  AcGePoint2dArray vertices;
  AcGeDoubleArray bulges;
  const bool withBulges = loop.hasArcs();
  for (int i = 0; i < loop.numVerts(); ++i) {
    vertices.append(Xy(loop.vertexAt(i)));
    if (withBulges) bulges.append(loop.bulgeAt(i, KvGeVector3d::kZAxis));
  }
  if (!vertices.isEmpty() && !vertices.first().isEqualTo(vertices.last())) {
    vertices.append(vertices.first());
    if (withBulges) bulges.append(0.0);
  }
  return pH->appendLoop(loopType, vertices, bulges) == Acad::eOk;
}

// A host spline edge from a platform NURBS curve: its fit data when it has any, else its definition.
// E_FAIL (logged) when the fit data cannot be read.
HRESULT SplineEdge(const KvGeNurbCurve3d* pS, std::unique_ptr<AcGeNurbCurve2d>& spline) {
  spline = std::make_unique<AcGeNurbCurve2d>();
  if (pS->hasFitData()) {
    std::vector<KvGePoint3d> fitPoints;
    double fitTolerance = 0.0;
    bool tangentsExist = false;
    KvGeVector3d startTangent;
    KvGeVector3d endTangent;
    RETERRIF(!pS->getFitData(fitPoints, fitTolerance, tangentsExist, startTangent, endTangent), E_FAIL);
    AcGePoint2dArray points;
    for (const KvGePoint3d& point : fitPoints) points.append(Xy(point));
    AcGeTol tol;
    tol.setEqualPoint(fitTolerance);
    spline->setFitData(points, pS->degree(), tol);
    if (tangentsExist) spline->setFitTangents(Xy(startTangent), Xy(endTangent));
    return S_OK;
  }
  AcGeKnotVector knots(pS->knotTolerance());
  for (double knot : pS->knots()) knots.append(knot);
  AcGePoint2dArray controlPoints;
  for (const KvGePoint3d& point : pS->controlPoints()) controlPoints.append(Xy(point));
  AcGeDoubleArray weights;
  if (pS->isRational())
    for (double weight : pS->weights()) weights.append(weight);
  spline->set(pS->degree(), knots, controlPoints, weights, pS->isPeriodic());
  if (pS->isClosed()) spline->makeClosed();
  return S_OK;
}

// A loop written segment by segment as host edges; segment kinds the host has no edge for are left
// out. The edges go to the hatch only when it takes the loop; E_INVALIDARG (logged) when it refuses it.
HRESULT AppendEdgeLoop(AcDbHatch* pH, const kvsPline3d& loop, Adesk::Int32 loopType) {
  std::vector<std::unique_ptr<AcGeCurve2d>> edges;
  AcGeIntArray edgeTypes;
  const int n = loop.numVerts();
  for (int i = 0; i < loop.numSegments(); ++i) {
    const AcGePoint2d start = Xy(loop.vertexAt(i));
    const AcGePoint2d end = Xy(loop.vertexAt((i + 1) % n));
    const std::int32_t kind = loop.segmentType(i);
    if (kind == kvsPline3d::kLineSeg || (kind == kvsPline3d::kArcSeg && start.isEqualTo(end))) {
      edges.push_back(std::make_unique<AcGeLineSeg2d>(start, end));
      edgeTypes.append(AcDbHatch::kLine);
    } else if (kind == kvsPline3d::kArcSeg) {
      edges.push_back(std::make_unique<AcGeCircArc2d>(start, end, loop.bulgeAt(i, KvGeVector3d::kZAxis)));
      edgeTypes.append(AcDbHatch::kCirArc);
    } else {
      const std::unique_ptr<KvGeCurve3d> curve(loop.getSegmentCurve(i));
      if (!curve) continue;
      if (curve->type() == KvGe::kEllipArc3d) {
        const auto& arc = static_cast<const KvGeEllipArc3d&>(*curve);
        edges.push_back(std::make_unique<AcGeEllipArc2d>(Xy(arc.center()), Xy(arc.majorAxis()), Xy(arc.minorAxis()),
                                                         arc.majorRadius(), arc.minorRadius(), arc.startAng(),
                                                         arc.endAng()));
        edgeTypes.append(AcDbHatch::kEllArc);
      } else if (curve->type() == KvGe::kNurbCurve3d) {
        std::unique_ptr<AcGeNurbCurve2d> spline;
        const HRESULT hr = SplineEdge(static_cast<const KvGeNurbCurve3d*>(curve.get()), spline);
        if (FAILED(hr)) return hr;
        edges.push_back(std::move(spline));
        edgeTypes.append(AcDbHatch::kSpline);
      }
    }
  }
  AcGeVoidPointerArray edgePtrs;
  for (const auto& edge : edges) edgePtrs.append(static_cast<AcGeCurve2d*>(edge.get()));
  RETERRIF(pH->appendLoop(loopType, edgePtrs, edgeTypes) != Acad::eOk, E_INVALIDARG);
  for (auto& edge : edges) (void)edge.release();  // the hatch owns them now
  return S_OK;
}

}  // namespace

namespace {

// The whole conversion into one hatch: origin, fill settings, style, loops, fill settings again.
HRESULT WriteHatch(AcDbHatch* pH, const kvsHatch& hatch) {
  RETERRIF(pH->setOriginPoint(AcGePoint2d(hatch.origin.x, hatch.origin.y)) != Acad::eOk, E_INVALIDARG);
  RETERRIF(!ApplyFillSettings(pH, hatch, false), E_INVALIDARG);
  if (hatch.hatchStyle >= AcDbHatch::kNormal && hatch.hatchStyle <= AcDbHatch::kIgnore) {
    RETERRIF(pH->setHatchStyle(static_cast<AcDbHatch::HatchStyle>(hatch.hatchStyle)) != Acad::eOk, E_INVALIDARG);
  }
  pH->setAssociative(hatch.associative != 0 && hatch.boundaryIds.GetSize() == hatch.contours.GetSize());

  for (int i = pH->numLoops() - 1; i >= 0; --i) RETERRIF(pH->removeLoopAt(i) != Acad::eOk, E_FAIL);
  for (int i = 0; i < hatch.contours.GetSize(); ++i) {
    const kvsPline3d& loop = hatch.contours[i];
    const Adesk::Int32 loopType = loop.userData() & kLoopTypeMask;
    if ((loop.userData() & kWriteAsEdges) == 0 && !loop.hasEllipses() && !loop.hasSplines()) {
      RETERRIF(!AppendPolylineLoop(pH, loop, loopType), E_INVALIDARG);
      continue;
    }
    const HRESULT hr = AppendEdgeLoop(pH, loop, loopType);
    if (FAILED(hr)) return hr;
  }
  RETERRIF(!ApplyFillSettings(pH, hatch, true), E_INVALIDARG);
  return S_OK;
}

}  // namespace

HRESULT CEntCvt::ConvertHatch(AcDbHatch* pH, const kvsHatch& hatch) {
  RETERRIF(!pH, E_INVALIDARG);
  // A scratch hatch takes the conversion first, so a value or loop the host refuses, or a spline loop
  // without readable fit data, leaves the hatch as it was.
  AcDbHatch scratch;
  if (const HRESULT hr = WriteHatch(&scratch, hatch); FAILED(hr)) return hr;
  if (const HRESULT hr = WriteHatch(pH, hatch); FAILED(hr)) return hr;
  // The hatch lines are derived data: a pattern the pattern file lacks leaves the hatch without lines, as
  // the host draws it, and is no refusal of the conversion.
  (void)pH->evaluateHatch();
  return S_OK;
}
