// transformBy of the curves, the lightweight polyline, the 2D solid, the raster image and the block
// reference: each class moves its own data.
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbWipeout.h>

#include "entities/TransformSupport.h"

using namespace kvs::standin::host;

Acad::ErrorStatus AcDbLine::subTransformBy(const AcGeMatrix3d& xform) {
  assertWriteEnabled();
  m_data.start = xform * m_data.start;
  m_data.end = xform * m_data.end;
  m_data.thickness *= (xform * m_data.normal).length();
  m_data.normal = MovedNormal(xform, m_data.normal);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::subTransformBy(const AcGeMatrix3d& xform) {
  if (!xform.isUniScaledOrtho()) return Acad::eCannotScaleNonUniformly;
  assertWriteEnabled();
  m_data.center = xform * m_data.center;
  m_data.radius *= ScaleOf(xform);
  m_data.thickness *= ScaleOf(xform);
  m_data.normal = MovedNormal(xform, m_data.normal);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::subTransformBy(const AcGeMatrix3d& xform) {
  if (!xform.isUniScaledOrtho()) return Acad::eCannotScaleNonUniformly;
  assertWriteEnabled();
  const AcGeVector3d normal = MovedNormal(xform, m_data.normal);
  m_data.startAngle = MovedAngle(xform, m_data.normal, normal, m_data.startAngle);
  m_data.endAngle = MovedAngle(xform, m_data.normal, normal, m_data.endAngle);
  m_data.center = xform * m_data.center;
  m_data.radius *= ScaleOf(xform);
  m_data.thickness *= ScaleOf(xform);
  m_data.normal = normal;
  return Acad::eOk;
}

// The parameters stay: the minor axis follows the normal and the major axis, both moved alike.
Acad::ErrorStatus AcDbEllipse::subTransformBy(const AcGeMatrix3d& xform) {
  if (!xform.isUniScaledOrtho()) return Acad::eCannotScaleNonUniformly;
  assertWriteEnabled();
  const AcGeVector3d minor = xform * m_data.normal.crossProduct(m_data.majorAxis);
  m_data.center = xform * m_data.center;
  m_data.majorAxis = xform * m_data.majorAxis;
  m_data.normal = m_data.majorAxis.crossProduct(minor).normal();
  return Acad::eOk;
}

// Any matrix for straight polylines without widths; bulges and widths need a uniformly scaled
// orthogonal one.
Acad::ErrorStatus AcDbPolyline::subTransformBy(const AcGeMatrix3d& xform) {
  bool curvedOrWide = m_data.constantWidth != 0.0;
  for (const Vertex& v : m_data.vertices)
    curvedOrWide = curvedOrWide || v.bulge != 0.0 || v.startWidth > 0.0 || v.endWidth > 0.0;
  const bool similar = xform.isUniScaledOrtho();
  if (curvedOrWide && !similar) return Acad::eCannotScaleNonUniformly;
  assertWriteEnabled();
  AcGeVector3d xAxis, yAxis, newX, newY;
  PlaneAxes(m_data.normal, xAxis, yAxis);
  const AcGeVector3d normal = MovedNormal(xform, m_data.normal);
  PlaneAxes(normal, newX, newY);
  const AcGePoint3d origin = AcGePoint3d::kOrigin + m_data.normal * m_data.elevation;
  const AcGePoint3d movedOrigin = xform * origin;
  for (Vertex& v : m_data.vertices) {
    const AcGePoint3d moved = xform * (origin + xAxis * v.point.x + yAxis * v.point.y);
    v.point = AcGePoint2d((moved - AcGePoint3d::kOrigin).dotProduct(newX), (moved - AcGePoint3d::kOrigin).dotProduct(newY));
  }
  const double scale = similar ? ScaleOf(xform) : 1.0;
  for (Vertex& v : m_data.vertices) {
    if (v.startWidth > 0.0) v.startWidth *= scale;
    if (v.endWidth > 0.0) v.endWidth *= scale;
  }
  m_data.constantWidth *= scale;
  m_data.thickness *= (xform * m_data.normal).length();
  m_data.elevation = (movedOrigin - AcGePoint3d::kOrigin).dotProduct(normal);
  m_data.normal = normal;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSolid::subTransformBy(const AcGeMatrix3d& xform) {
  assertWriteEnabled();
  for (AcGePoint3d& corner : m_data.corners) corner = xform * corner;
  m_data.thickness *= (xform * m_data.normal).length();
  m_data.normal = MovedNormal(xform, m_data.normal);
  return Acad::eOk;
}

// The image's corner and pixel vectors move; the clip boundary stays in the image's own coordinates.
Acad::ErrorStatus AcDbRasterImage::subTransformBy(const AcGeMatrix3d& xform) {
  assertWriteEnabled();
  m_data.origin = xform * m_data.origin;
  m_data.u = xform * m_data.u;
  m_data.v = xform * m_data.v;
  return Acad::eOk;
}

// A reference takes moves, turns and uniform scales: its position, normal and rotation follow, its scale
// factors grow by the scale. A mirror or a non-uniform scale is refused (the frame could not keep it).
Acad::ErrorStatus AcDbBlockReference::subTransformBy(const AcGeMatrix3d& xform) {
  if (!xform.isUniScaledOrtho() || xform.det() <= 0.0) return Acad::eCannotScaleNonUniformly;
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(m_data.normal, xAxis, yAxis);
  const AcGeVector3d direction = xAxis * std::cos(m_data.rotation) + yAxis * std::sin(m_data.rotation);
  const double scale = (xform * AcGeVector3d::kXAxis).length();
  const AcGeVector3d normal = (xform * m_data.normal).normal();
  const AcGeVector3d moved = xform * direction;
  PlaneAxes(normal, xAxis, yAxis);
  assertWriteEnabled();
  m_data.position = xform * m_data.position;
  m_data.normal = normal;
  m_data.rotation = std::atan2(moved.dotProduct(yAxis), moved.dotProduct(xAxis));
  m_data.scale = AcGeScale3d(m_data.scale.sx * scale, m_data.scale.sy * scale, m_data.scale.sz * scale);
  return Acad::eOk;
}
