// The capture's geometry: what the drawn entity sends becomes polylines and triangles of the image of
// the current selection marker.
#include "acad3dSrvImpl/KvsGiWorldGeometry.h"

#include "acad3dSrvImpl/KvsGiWorldDraw.h"
#include "kvsBaseObject/ModuleClasses.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcGeCurves.h>

#include <cstdint>
#include <limits>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The tolerance of a curve's parameter interval.
constexpr double kIntervalTolerance = 1e-12;
// The value the image's add operations are given beside the code.
constexpr double kImageAddValue = 1.0;
constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

}  // namespace

AcRxClass* KvsGiWorldGeometry::desc() {
  return ModuleClassDesc(ModuleClass::KvsGiWorldGeometry);
}
AcRxClass* KvsGiWorldGeometry::isA() const {
  return desc();
}

// ---- Transforms ----

AcGeMatrix3d KvsGiWorldGeometry::top() const {
  const int size = m_transforms.GetSize();
  return size == 0 ? AcGeMatrix3d() : kv2ac(m_transforms[size - 1]);
}

Adesk::Boolean KvsGiWorldGeometry::push(const AcGeMatrix3d& matrix) {
  m_transforms.Add(ac2kv(m_transforms.GetSize() == 0 ? matrix : top() * matrix));
  return Adesk::kTrue;
}

void KvsGiWorldGeometry::getModelToWorldTransform(AcGeMatrix3d& xform) const {
  xform = top();
}

void KvsGiWorldGeometry::getWorldToModelTransform(AcGeMatrix3d& xform) const {
  xform = top().inverse();
}

Adesk::Boolean KvsGiWorldGeometry::pushModelTransform(const AcGeVector3d& normal) {
  return push(AcGeMatrix3d::planeToWorld(normal));
}

Adesk::Boolean KvsGiWorldGeometry::pushModelTransform(const AcGeMatrix3d& xform) {
  return push(xform);
}

Adesk::Boolean KvsGiWorldGeometry::popModelTransform() {
  const int size = m_transforms.GetSize();
  if (size == 0) return Adesk::kFalse;
  m_transforms.SetSize(size - 1);
  return Adesk::kTrue;
}

AcGeMatrix3d KvsGiWorldGeometry::pushPositionTransform(AcGiPositionTransformBehavior, const AcGePoint3d&) {
  return AcGeMatrix3d();
}
AcGeMatrix3d KvsGiWorldGeometry::pushPositionTransform(AcGiPositionTransformBehavior, const AcGePoint2d&) {
  return AcGeMatrix3d();
}
AcGeMatrix3d KvsGiWorldGeometry::pushScaleTransform(AcGiScaleTransformBehavior, const AcGePoint3d&) {
  return AcGeMatrix3d();
}
AcGeMatrix3d KvsGiWorldGeometry::pushScaleTransform(AcGiScaleTransformBehavior, const AcGePoint2d&) {
  return AcGeMatrix3d();
}
AcGeMatrix3d KvsGiWorldGeometry::pushOrientationTransform(AcGiOrientationTransformBehavior) {
  return AcGeMatrix3d();
}

// ---- Recording ----

void KvsGiWorldGeometry::addPolyline(const KvsArray<KvGePoint3d>& points) const {
  const std::int32_t count = points.GetSize();
  if (count == 0) return;
  Kv3dImagePtr image = m_pDraw->imageForMarker(m_pDraw->currentMarker(), true);
  if (!image.p) return;
  const std::int32_t counts[1] = {count};
  LOGERR2(
      image->addPolylines(KvsGiWorldDraw::kImageAddCode, points.GetData(), counts, count, 1, kImageAddValue));
}

void KvsGiWorldGeometry::recordCurve(AcGeCurve3d& curve) const {
  if (!(m_pDraw->flags() & KvsGiWorldDraw::kEdges)) return;
  curve.transformBy(top());
  AcGeInterval interval(kIntervalTolerance);
  curve.getInterval(interval);
  AcGePoint3d start = AcGePoint3d::kOrigin;
  if (!curve.hasStartPoint(start)) start = AcGePoint3d::kOrigin;
  const double distance = m_pDraw->deviation(kAcGiMaxDevForCurve, start);
  AcGePoint3dArray samples;
  AcGeDoubleArray params;
  const Acad::ErrorStatus sampled =
      curve.getSamplePoints(interval.lowerBound(), interval.upperBound(), distance, samples, params);
  // A curve that cannot be sampled (no positive deviation, no interval) is left out.
  RETERRIF3VOID(sampled != Acad::eOk, E_FAIL);
  KvsArray<KvGePoint3d> points;
  for (int i = 0; i < samples.length(); ++i) points.Add(ac2kv(samples[i]));
  addPolyline(points);
}

Adesk::Boolean KvsGiWorldGeometry::circle(const AcGePoint3d& center, double radius,
                                          const AcGeVector3d& normal) const {
  AcGeCircArc3d curve(center, normal, normal.perpVector(), radius, 0.0, kTwoPi);
  recordCurve(curve);
  return Adesk::kTrue;
}

Adesk::Boolean KvsGiWorldGeometry::circle(const AcGePoint3d& first, const AcGePoint3d& second,
                                          const AcGePoint3d& third) const {
  AcGeCircArc3d curve(first, second, third);
  // Points on one line make no circle.
  if (curve.radius() <= 0.0) return Adesk::kTrue;
  curve.setAngles(0.0, kTwoPi);
  recordCurve(curve);
  return Adesk::kTrue;
}

Adesk::Boolean KvsGiWorldGeometry::circularArc(const AcGePoint3d& center, double radius,
                                               const AcGeVector3d& normal, const AcGeVector3d& startVector,
                                               double sweepAngle, AcGiArcType) const {
  // A clockwise sweep is the same arc run from its other end.
  AcGeCircArc3d curve(center, normal, startVector, radius, sweepAngle < 0.0 ? sweepAngle : 0.0,
                      sweepAngle < 0.0 ? 0.0 : sweepAngle);
  recordCurve(curve);
  return Adesk::kTrue;
}

Adesk::Boolean KvsGiWorldGeometry::circularArc(const AcGePoint3d& start, const AcGePoint3d& point,
                                               const AcGePoint3d& end, AcGiArcType) const {
  AcGeCircArc3d curve(start, point, end);
  if (curve.radius() <= 0.0) return Adesk::kTrue;
  recordCurve(curve);
  return Adesk::kTrue;
}

Adesk::Boolean KvsGiWorldGeometry::ellipticalArc(const AcGePoint3d& center, const AcGeVector3d& normal,
                                                 double majorAxisLength, double minorAxisLength,
                                                 double startDegreeInRads, double endDegreeInRads,
                                                 double tiltDegreeInRads, AcGiArcType) const {
  const AcGeVector3d majorAxis = AcGeMatrix3d::rotation(tiltDegreeInRads, normal) * normal.perpVector();
  const AcGeVector3d minorAxis = normal.crossProduct(majorAxis);
  AcGeEllipArc3d curve(center, majorAxis.normal(), minorAxis.normal(), majorAxisLength, minorAxisLength,
                       startDegreeInRads, endDegreeInRads);
  recordCurve(curve);
  return Adesk::kTrue;
}

Adesk::Boolean KvsGiWorldGeometry::polyline(Adesk::UInt32 nbPoints, const AcGePoint3d* pVertexList,
                                            const AcGeVector3d*, Adesk::LongPtr) const {
  if (!(m_pDraw->flags() & KvsGiWorldDraw::kEdges)) return Adesk::kTrue;
  if (nbPoints == 0 || !pVertexList || nbPoints > static_cast<Adesk::UInt32>(kMaxCount)) return Adesk::kTrue;
  const AcGeMatrix3d model = top();
  const bool moved = !model.isIdentity();
  KvsArray<KvGePoint3d> points;
  points.SetSize(static_cast<std::int32_t>(nbPoints));
  for (Adesk::UInt32 i = 0; i < nbPoints; ++i)
    points[i] = ac2kv(moved ? model * pVertexList[i] : pVertexList[i]);
  addPolyline(points);
  return Adesk::kTrue;
}

Adesk::Boolean KvsGiWorldGeometry::shell(Adesk::UInt32 nbVertex, const AcGePoint3d* pVertexList,
                                         Adesk::UInt32 faceListSize, const Adesk::Int32* pFaceList,
                                         const AcGiEdgeData*, const AcGiFaceData*, const AcGiVertexData*,
                                         const resbuf*, bool) const {
  if (!(m_pDraw->flags() & KvsGiWorldDraw::kFaces)) return Adesk::kTrue;
  if (nbVertex > static_cast<Adesk::UInt32>(kMaxCount) ||
      faceListSize > static_cast<Adesk::UInt32>(kMaxCount))
    return Adesk::kTrue;
  // Only whole triangles are taken: each face entry a count of 3 and its three indices.
  bool triangles = faceListSize % 4 == 0 && (faceListSize == 0 || pFaceList);
  for (Adesk::UInt32 i = 0; triangles && i < faceListSize; i += 4) triangles = pFaceList[i] == 3;
  if (!triangles) {
    ReportWarning(KVS_NO_CODE, u"it is not triangulation", __FILE__, __LINE__);
    return Adesk::kTrue;
  }
  const std::int32_t numTriangles = static_cast<std::int32_t>(faceListSize / 4);
  if (numTriangles == 0 || nbVertex == 0 || !pVertexList) return Adesk::kTrue;
  KvsArray<std::int32_t> indices;
  indices.SetSize(numTriangles * 3);
  for (std::int32_t t = 0; t < numTriangles; ++t)
    for (int k = 0; k < 3; ++k) indices[3 * t + k] = pFaceList[4 * t + 1 + k];
  const AcGeMatrix3d model = top();
  const bool moved = !model.isIdentity();
  KvsArray<KvGePoint3d> vertices;
  vertices.SetSize(static_cast<std::int32_t>(nbVertex));
  for (Adesk::UInt32 i = 0; i < nbVertex; ++i)
    vertices[i] = ac2kv(moved ? model * pVertexList[i] : pVertexList[i]);
  Kv3dImagePtr image = m_pDraw->imageForMarker(m_pDraw->currentMarker(), true);
  if (!image.p) return Adesk::kTrue;
  // The image refuses indices outside the vertices; the shell is then left out, reported.
  LOGERR2(image->addTriangles(KvsGiWorldDraw::kImageAddCode, vertices.GetData(), nullptr, indices.GetData(),
                              static_cast<std::int32_t>(nbVertex), numTriangles, kImageAddValue));
  return Adesk::kTrue;
}

Adesk::Boolean KvsGiWorldGeometry::mesh(Adesk::UInt32, Adesk::UInt32, const AcGePoint3d*, const AcGiEdgeData*,
                                        const AcGiFaceData*, const AcGiVertexData*, bool) const {
  if (m_pDraw->flags() & KvsGiWorldDraw::kFaces) LOGERR(E_NOTIMPL);
  return Adesk::kTrue;
}

// ---- Left out ----

Adesk::Boolean KvsGiWorldGeometry::polyline(const AcGiPolyline&) const {
  return Adesk::kTrue;
}
Adesk::Boolean KvsGiWorldGeometry::polyPolyline(Adesk::UInt32, const AcGiPolyline*) const {
  return Adesk::kTrue;
}
Adesk::Boolean KvsGiWorldGeometry::polygon(Adesk::UInt32, const AcGePoint3d*) const {
  return Adesk::kTrue;
}
Adesk::Boolean KvsGiWorldGeometry::polyPolygon(Adesk::UInt32, const Adesk::UInt32*, const AcGePoint3d*,
                                               const Adesk::UInt32*, const AcGePoint3d*) const {
  return Adesk::kTrue;
}
Adesk::Boolean KvsGiWorldGeometry::text(const AcGePoint3d&, const AcGeVector3d&, const AcGeVector3d&, double,
                                        double, double, const ACHAR*) const {
  return Adesk::kTrue;
}
Adesk::Boolean KvsGiWorldGeometry::text(const AcGePoint3d&, const AcGeVector3d&, const AcGeVector3d&,
                                        const ACHAR*, Adesk::Int32, Adesk::Boolean,
                                        const AcGiTextStyle&) const {
  return Adesk::kTrue;
}
Adesk::Boolean KvsGiWorldGeometry::xline(const AcGePoint3d&, const AcGePoint3d&) const {
  return Adesk::kTrue;
}
Adesk::Boolean KvsGiWorldGeometry::ray(const AcGePoint3d&, const AcGePoint3d&) const {
  return Adesk::kTrue;
}
Adesk::Boolean KvsGiWorldGeometry::pline(const AcDbPolyline&, Adesk::UInt32, Adesk::UInt32) const {
  return Adesk::kTrue;
}
Adesk::Boolean KvsGiWorldGeometry::draw(AcGiDrawable*) const {
  return Adesk::kTrue;
}
Adesk::Boolean KvsGiWorldGeometry::image(const AcGiImageBGRA32&, const AcGePoint3d&, const AcGeVector3d&,
                                         const AcGeVector3d&) const {
  return Adesk::kTrue;
}
Adesk::Boolean KvsGiWorldGeometry::rowOfDots(int, const AcGePoint3d&, const AcGeVector3d&) const {
  return Adesk::kTrue;
}
Adesk::Boolean KvsGiWorldGeometry::pushClipBoundary(AcGiClipBoundary*) {
  return Adesk::kTrue;
}
void KvsGiWorldGeometry::popClipBoundary() {}
Adesk::Boolean KvsGiWorldGeometry::polypoint(Adesk::UInt32, const AcGePoint3d*, const AcGeVector3d*,
                                             const Adesk::LongPtr*) const {
  return Adesk::kTrue;
}
Adesk::Boolean KvsGiWorldGeometry::edge(const AcArray<AcGeCurve2d*>&) const {
  return Adesk::kTrue;
}
void KvsGiWorldGeometry::setExtents(AcGePoint3d*) const {}
