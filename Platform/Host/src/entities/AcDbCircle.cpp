// The circle entity: centre, radius, normal, thickness.
#include <Host/AcDbCurves.h>

#include "entities/CircleData.h"
#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

#include <cmath>
#include <numbers>

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbCircle, AcDbCurve, u"CIRCLE")

AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius) {
  circle::Init(m_data, center, normal, radius);
}

Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& center) {
  return circle::SetCenter(*this, m_data, center);
}

Acad::ErrorStatus AcDbCircle::setRadius(double radius) {
  return circle::SetRadius(*this, m_data, radius);
}

Acad::ErrorStatus AcDbCircle::setNormal(const AcGeVector3d& normal) {
  return circle::SetNormal(*this, m_data, normal);
}

Acad::ErrorStatus AcDbCircle::setThickness(double thickness) {
  return circle::SetThickness(*this, m_data, thickness);
}

Acad::ErrorStatus AcDbCircle::getArea(double& area) const {
  assertReadEnabled();
  // A radius from a filed record the setter would refuse gives no area.
  const double result = std::numbers::pi * radius() * radius();
  if (!std::isfinite(result)) return Acad::eNotApplicable;
  area = result;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getGeomExtents(AcDbExtents& extents) const {
  extents = circle::Extents(m_data, 0.0, 2 * std::numbers::pi);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbCurve::dwgOutFields(filer); }, [&] {
    circle::Write(*filer, m_data);
  });
}

Acad::ErrorStatus AcDbCircle::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbCurve::dwgInFields(filer); }, [&] {
    Data data;
    circle::Read(*filer, data);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!circle::Accept(data)) return Unreadable(*filer);
    m_data = data;
    return Acad::eOk;
  });
}

std::function<void()> AcDbCircle::kvsEntitySnapshot() {
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus acdbOpenObject(AcDbCircle*& circle, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(circle, id, mode, openErased);
}
