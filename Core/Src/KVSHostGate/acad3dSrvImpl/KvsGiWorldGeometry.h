// The geometry of a body's capture: curves and polylines become polylines of the image, shells its
// triangles, each in the image of the current selection marker (KvsGiWorldDraw::imageForMarker). The
// model-transform stack is its own; primitives the capture leaves out answer true so the host draws on.
#pragma once

#include <KvGeL/KvGe.h>
#include <KvsArray.h>

#include <Host/AcGi.h>

class AcGeCurve3d;
class KvsGiWorldDraw;

class KvsGiWorldGeometry : public AcGiWorldGeometry {
 public:
  ACRX_DECLARE_MEMBERS(KvsGiWorldGeometry)
  // The draw is not owned; it holds this geometry.
  explicit KvsGiWorldGeometry(KvsGiWorldDraw* draw) : m_pDraw(draw) {}

  // ---- Transforms: the top of the stack, the identity when it is empty ----
  void getModelToWorldTransform(AcGeMatrix3d& xform) const override;
  void getWorldToModelTransform(AcGeMatrix3d& xform) const override;
  // Pushes the top composed with the normal's plane-to-world matrix (the normal's own on an empty
  // stack); true.
  Adesk::Boolean pushModelTransform(const AcGeVector3d& normal) override;
  // Pushes the top composed with the matrix (the matrix on an empty stack); true.
  Adesk::Boolean pushModelTransform(const AcGeMatrix3d& xform) override;
  // False on an empty stack.
  Adesk::Boolean popModelTransform() override;
  // Screen-dependent transforms mean nothing to a capture: the identity, nothing pushed.
  AcGeMatrix3d pushPositionTransform(AcGiPositionTransformBehavior behavior,
                                     const AcGePoint3d& offset) override;
  AcGeMatrix3d pushPositionTransform(AcGiPositionTransformBehavior behavior,
                                     const AcGePoint2d& offset) override;
  AcGeMatrix3d pushScaleTransform(AcGiScaleTransformBehavior behavior, const AcGePoint3d& extents) override;
  AcGeMatrix3d pushScaleTransform(AcGiScaleTransformBehavior behavior, const AcGePoint2d& extents) override;
  AcGeMatrix3d pushOrientationTransform(AcGiOrientationTransformBehavior behavior) override;

  // ---- Recorded: curves (with the edges flag) ----
  Adesk::Boolean circle(const AcGePoint3d& center, double radius, const AcGeVector3d& normal) const override;
  Adesk::Boolean circle(const AcGePoint3d& first, const AcGePoint3d& second,
                        const AcGePoint3d& third) const override;
  // The arc type is not drawn: only the arc itself.
  Adesk::Boolean circularArc(const AcGePoint3d& center, double radius, const AcGeVector3d& normal,
                             const AcGeVector3d& startVector, double sweepAngle,
                             AcGiArcType arcType = kAcGiArcSimple) const override;
  Adesk::Boolean circularArc(const AcGePoint3d& start, const AcGePoint3d& point, const AcGePoint3d& end,
                             AcGiArcType arcType = kAcGiArcSimple) const override;
  Adesk::Boolean ellipticalArc(const AcGePoint3d& center, const AcGeVector3d& normal, double majorAxisLength,
                               double minorAxisLength, double startDegreeInRads, double endDegreeInRads,
                               double tiltDegreeInRads, AcGiArcType arcType = kAcGiArcSimple) const override;
  Adesk::Boolean polyline(Adesk::UInt32 nbPoints, const AcGePoint3d* pVertexList,
                          const AcGeVector3d* pNormal = nullptr,
                          Adesk::LongPtr lBaseSubEntMarker = -1) const override;
  // ---- Recorded: shells of triangles (with the faces flag) ----
  Adesk::Boolean shell(Adesk::UInt32 nbVertex, const AcGePoint3d* pVertexList, Adesk::UInt32 faceListSize,
                       const Adesk::Int32* pFaceList, const AcGiEdgeData* pEdgeData = nullptr,
                       const AcGiFaceData* pFaceData = nullptr, const AcGiVertexData* pVertexData = nullptr,
                       const resbuf* pResBuf = nullptr, bool bAutoGenerateNormals = true) const override;
  // Never recorded: with the faces flag the gap is reported (E_NOTIMPL). True.
  Adesk::Boolean mesh(Adesk::UInt32 rows, Adesk::UInt32 columns, const AcGePoint3d* pVertexList,
                      const AcGiEdgeData* pEdgeData = nullptr, const AcGiFaceData* pFaceData = nullptr,
                      const AcGiVertexData* pVertexData = nullptr,
                      bool bAutoGenerateNormals = true) const override;

  // ---- Left out: nothing captured, true ----
  Adesk::Boolean polyline(const AcGiPolyline& polylineObj) const override;
  Adesk::Boolean polyPolyline(Adesk::UInt32 nbPolylines, const AcGiPolyline* pPolylines) const override;
  Adesk::Boolean polygon(Adesk::UInt32 nbPoints, const AcGePoint3d* pVertexList) const override;
  Adesk::Boolean polyPolygon(Adesk::UInt32 numPolygonIndices, const Adesk::UInt32* numPolygonPositions,
                             const AcGePoint3d* polygonPositions, const Adesk::UInt32* numPolygonPoints,
                             const AcGePoint3d* polygonPoints) const override;
  Adesk::Boolean text(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction,
                      double height, double width, double oblique, const ACHAR* pMsg) const override;
  Adesk::Boolean text(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction,
                      const ACHAR* pMsg, Adesk::Int32 length, Adesk::Boolean raw,
                      const AcGiTextStyle& textStyle) const override;
  Adesk::Boolean xline(const AcGePoint3d& first, const AcGePoint3d& second) const override;
  Adesk::Boolean ray(const AcGePoint3d& base, const AcGePoint3d& through) const override;
  Adesk::Boolean pline(const AcDbPolyline& lwBuf, Adesk::UInt32 fromIndex = 0,
                       Adesk::UInt32 numSegs = 0) const override;
  Adesk::Boolean draw(AcGiDrawable* drawable) const override;
  Adesk::Boolean image(const AcGiImageBGRA32& imageSource, const AcGePoint3d& position, const AcGeVector3d& u,
                       const AcGeVector3d& v) const override;
  Adesk::Boolean rowOfDots(int count, const AcGePoint3d& start, const AcGeVector3d& step) const override;
  Adesk::Boolean pushClipBoundary(AcGiClipBoundary* pBoundary) override;
  void popClipBoundary() override;
  Adesk::Boolean polypoint(Adesk::UInt32 nbPoints, const AcGePoint3d* pVertexList,
                           const AcGeVector3d* pNormal = nullptr,
                           const Adesk::LongPtr* pSubEntMarkers = nullptr) const override;
  Adesk::Boolean edge(const AcArray<AcGeCurve2d*>& edges) const override;
  void setExtents(AcGePoint3d* pNewExtents) const override;

  // The number of matrices pushed and not popped.
  int transformDepth() const { return m_transforms.GetSize(); }

 private:
  // The top of the stack; the identity when it is empty.
  AcGeMatrix3d top() const;
  Adesk::Boolean push(const AcGeMatrix3d& matrix);
  // Samples the curve (in model coordinates) into one polyline of the current marker's image.
  void recordCurve(AcGeCurve3d& curve) const;
  // Adds the world points as one polyline to the current marker's image.
  void addPolyline(const KvsArray<KvGePoint3d>& points) const;

  KvsArray<KvGeMatrix3d> m_transforms;
  KvsGiWorldDraw* m_pDraw;
};
