// The arc entity: centre, radius, normal, thickness, start and end angles.
#include <Host/AcDbCurves.h>

#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

#include <numbers>

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbArc, AcDbCurve, u"ARC")

AcDbArc::AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
                 double endAngle) {
  m_data.center = center;
  if (UsableDirection(normal)) m_data.normal = normal.normal();
  if (PositiveLength(radius)) m_data.radius = radius;
  if (Finite(startAngle)) m_data.startAngle = startAngle;
  if (Finite(endAngle)) m_data.endAngle = endAngle;
}

Acad::ErrorStatus AcDbArc::setCenter(const AcGePoint3d& center) {
  if (!Finite(center)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.center = center;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setRadius(double radius) {
  if (!PositiveLength(radius)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.radius = radius;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setNormal(const AcGeVector3d& normal) {
  if (!UsableDirection(normal)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.normal = normal.normal();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setThickness(double thickness) {
  if (!Finite(thickness)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.thickness = thickness;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setStartAngle(double angle) {
  if (!Finite(angle)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.startAngle = angle;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::setEndAngle(double angle) {
  if (!Finite(angle)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.endAngle = angle;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getGeomExtents(AcDbExtents& extents) const {
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(m_data.normal, xAxis, yAxis);
  constexpr double kTwoPi = 2 * std::numbers::pi;
  double sweep = std::fmod(m_data.endAngle - m_data.startAngle, kTwoPi);
  if (sweep <= 0) sweep += kTwoPi;
  extents = AcDbExtents();
  AddEllipticExtents(extents, m_data.center, xAxis * m_data.radius, yAxis * m_data.radius, m_data.startAngle, sweep);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbCurve::dwgOutFields(filer); }, [&] {
    filer->writePoint3d(m_data.center);
    filer->writeDouble(m_data.radius);
    filer->writeVector3d(m_data.normal);
    filer->writeDouble(m_data.thickness);
    filer->writeDouble(m_data.startAngle);
    filer->writeDouble(m_data.endAngle);
  });
}

Acad::ErrorStatus AcDbArc::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbCurve::dwgInFields(filer); }, [&] {
    Data data;
    filer->readPoint3d(&data.center);
    filer->readDouble(&data.radius);
    filer->readVector3d(&data.normal);
    filer->readDouble(&data.thickness);
    filer->readDouble(&data.startAngle);
    filer->readDouble(&data.endAngle);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!Finite(data.center) || !PositiveLength(data.radius) || !UsableDirection(data.normal) ||
        !Finite(data.thickness) || !Finite(data.startAngle) || !Finite(data.endAngle))
      return Unreadable(*filer);
    data.normal = data.normal.normal();
    m_data = data;
    return Acad::eOk;
  });
}

std::function<void()> AcDbArc::kvsEntitySnapshot() {
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus acdbOpenObject(AcDbArc*& arc, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(arc, id, mode, openErased);
}
