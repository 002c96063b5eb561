// transformBy of the point, the 3D face, the construction line and ray, the texts and the subdivision
// mesh: each class moves its own data.
#include <Host/AcDbPoint.h>
#include <Host/AcDbSubDMesh.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXline.h>

#include "entities/TransformSupport.h"

using namespace kvs::standin::host;

Acad::ErrorStatus AcDbPoint::subTransformBy(const AcGeMatrix3d& xform) {
  assertWriteEnabled();
  const AcGeVector3d normal = MovedNormal(xform, m_data.normal);
  m_data.ecsRotation = MovedAngle(xform, m_data.normal, normal, m_data.ecsRotation);
  m_data.position = xform * m_data.position;
  m_data.thickness *= (xform * m_data.normal).length();
  m_data.normal = normal;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::subTransformBy(const AcGeMatrix3d& xform) {
  assertWriteEnabled();
  for (AcGePoint3d& corner : m_data.corners) corner = xform * corner;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbXline::subTransformBy(const AcGeMatrix3d& xform) {
  assertWriteEnabled();
  m_data.basePoint = xform * m_data.basePoint;
  m_data.unitDir = (xform * m_data.unitDir).normal();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbRay::subTransformBy(const AcGeMatrix3d& xform) {
  assertWriteEnabled();
  m_data.basePoint = xform * m_data.basePoint;
  m_data.unitDir = (xform * m_data.unitDir).normal();
  return Acad::eOk;
}

// A similarity only: the characters keep their shape. A mirror flips the normal, so the text reads
// the same way seen from the moved normal's side.
Acad::ErrorStatus AcDbText::subTransformBy(const AcGeMatrix3d& xform) {
  if (!xform.isUniScaledOrtho()) return Acad::eCannotScaleNonUniformly;
  assertWriteEnabled();
  const AcGeVector3d normal = MovedNormal(xform, m_data.normal);
  const double scale = ScaleOf(xform);
  m_data.rotation = MovedAngle(xform, m_data.normal, normal, m_data.rotation);
  m_data.position = xform * m_data.position;
  m_data.alignment = xform * m_data.alignment;
  m_data.height *= scale;
  m_data.thickness *= scale;
  m_data.normal = normal;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMText::kvsHostTransformBy(const AcGeMatrix3d& xform) {
  if (!xform.isUniScaledOrtho()) return Acad::eCannotScaleNonUniformly;
  assertWriteEnabled();
  const AcGeVector3d normal = MovedNormal(xform, m_data.normal);
  const double scale = ScaleOf(xform);
  m_data.location = xform * m_data.location;
  m_data.direction = (xform * m_data.direction).normal();
  m_data.height *= scale;
  m_data.width *= scale;
  m_data.normal = normal;
  return Acad::eOk;
}

// Any matrix: vertices move as points; vertex normals by the inverse transpose of the matrix's linear
// part, so they stay at right angles to the moved surface under a stretch too.
Acad::ErrorStatus AcDbSubDMesh::subTransformBy(const AcGeMatrix3d& xform) {
  assertWriteEnabled();
  AcGeMatrix3d linear = xform;
  linear(0, 3) = linear(1, 3) = linear(2, 3) = 0.0;
  const AcGeMatrix3d normalMatrix = linear.inverse().transpose();
  for (int i = 0; i < m_data.vertices.length(); ++i) m_data.vertices[i] = xform * m_data.vertices[i];
  for (int i = 0; i < m_data.normals.length(); ++i) m_data.normals[i] = (normalMatrix * m_data.normals[i]).normal();
  return Acad::eOk;
}
