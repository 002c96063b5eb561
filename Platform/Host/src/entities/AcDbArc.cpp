// The arc entity: centre, radius, normal, thickness, start and end angles.
#include <Host/AcDbCurves.h>

#include "entities/CircleData.h"
#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

#include <numbers>

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbArc, AcDbCurve, u"ARC")

AcDbArc::AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
                 double endAngle) {
  circle::Init(m_data, center, normal, radius);
  if (Finite(startAngle)) m_data.startAngle = startAngle;
  if (Finite(endAngle)) m_data.endAngle = endAngle;
}

Acad::ErrorStatus AcDbArc::setCenter(const AcGePoint3d& center) {
  return circle::SetCenter(*this, m_data, center);
}

Acad::ErrorStatus AcDbArc::setRadius(double radius) {
  return circle::SetRadius(*this, m_data, radius);
}

Acad::ErrorStatus AcDbArc::setNormal(const AcGeVector3d& normal) {
  return circle::SetNormal(*this, m_data, normal);
}

Acad::ErrorStatus AcDbArc::setThickness(double thickness) {
  return circle::SetThickness(*this, m_data, thickness);
}

Acad::ErrorStatus AcDbArc::setStartAngle(double angle) {
  return SetIfValid(*this, Finite(angle), m_data.startAngle, angle);
}

Acad::ErrorStatus AcDbArc::setEndAngle(double angle) {
  return SetIfValid(*this, Finite(angle), m_data.endAngle, angle);
}

Acad::ErrorStatus AcDbArc::getGeomExtents(AcDbExtents& extents) const {
  constexpr double kTwoPi = 2 * std::numbers::pi;
  double sweep = std::fmod(m_data.endAngle - m_data.startAngle, kTwoPi);
  if (sweep <= 0) sweep += kTwoPi;
  extents = circle::Extents(m_data, m_data.startAngle, sweep);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbCurve::dwgOutFields(filer); }, [&] {
    circle::Write(*filer, m_data);
    filer->writeDouble(m_data.startAngle);
    filer->writeDouble(m_data.endAngle);
  });
}

Acad::ErrorStatus AcDbArc::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbCurve::dwgInFields(filer); }, [&] {
    Data data;
    circle::Read(*filer, data);
    filer->readDouble(&data.startAngle);
    filer->readDouble(&data.endAngle);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!circle::Accept(data) || !Finite(data.startAngle) || !Finite(data.endAngle)) return Unreadable(*filer);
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
