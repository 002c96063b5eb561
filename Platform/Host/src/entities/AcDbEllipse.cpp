// The ellipse entity: centre, unit normal, major axis, radius ratio, start and end angles.
#include <Host/AcDbCurves.h>

#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

#include <cmath>
#include <numbers>

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbEllipse, AcDbCurve, u"ELLIPSE")

namespace {

bool ValidRatio(double ratio) { return Finite(ratio) && ratio > 0.0 && ratio <= 1.0; }

// A normal and a major axis at right angles (within 1e-6 of the unit cosine).
bool ValidAxes(const AcGeVector3d& normal, const AcGeVector3d& majorAxis) {
  if (!UsableDirection(normal) || !UsableDirection(majorAxis)) return false;
  return std::fabs(normal.normal().dotProduct(majorAxis.normal())) <= 1e-6;
}

}  // namespace

AcDbEllipse::AcDbEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal, const AcGeVector3d& majorAxis,
                         double radiusRatio, double startAngle, double endAngle) {
  set(center, unitNormal, majorAxis, radiusRatio, startAngle, endAngle);
}

Acad::ErrorStatus AcDbEllipse::setCenter(const AcGePoint3d& center) {
  if (!Finite(center)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.center = center;
  return Acad::eOk;
}

AcGeVector3d AcDbEllipse::minorAxis() const {
  return m_data.normal.crossProduct(m_data.majorAxis) * m_data.radiusRatio;
}

Acad::ErrorStatus AcDbEllipse::setRadiusRatio(double ratio) {
  if (!ValidRatio(ratio)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.radiusRatio = ratio;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::setStartAngle(double angle) {
  if (!Finite(angle)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.startAngle = angle;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::setEndAngle(double angle) {
  if (!Finite(angle)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.endAngle = angle;
  return Acad::eOk;
}

void AcDbEllipse::get(AcGePoint3d& center, AcGeVector3d& unitNormal, AcGeVector3d& majorAxis, double& radiusRatio,
                      double& startAngle, double& endAngle) const {
  center = m_data.center;
  unitNormal = m_data.normal;
  majorAxis = m_data.majorAxis;
  radiusRatio = m_data.radiusRatio;
  startAngle = m_data.startAngle;
  endAngle = m_data.endAngle;
}

Acad::ErrorStatus AcDbEllipse::set(const AcGePoint3d& center, const AcGeVector3d& unitNormal,
                                   const AcGeVector3d& majorAxis, double radiusRatio, double startAngle,
                                   double endAngle) {
  if (!Finite(center) || !ValidAxes(unitNormal, majorAxis) || !ValidRatio(radiusRatio) || !Finite(startAngle) ||
      !Finite(endAngle))
    return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data = Data{center, unitNormal.normal(), majorAxis, radiusRatio, startAngle, endAngle};
  return Acad::eOk;
}

bool AcDbEllipse::isClosed() const {
  constexpr double kTwoPi = 2 * std::numbers::pi;
  const double sweep = std::fmod(m_data.endAngle - m_data.startAngle, kTwoPi);
  return std::fabs(sweep) <= 1e-10 || std::fabs(std::fabs(sweep) - kTwoPi) <= 1e-10;
}

Acad::ErrorStatus AcDbEllipse::getGeomExtents(AcDbExtents& extents) const {
  double start = 0.0, sweep = 0.0;
  EllipseParameters(m_data.startAngle, m_data.endAngle, m_data.radiusRatio, start, sweep);
  extents = AcDbExtents();
  AddEllipticExtents(extents, m_data.center, m_data.majorAxis, minorAxis(), start, sweep);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEllipse::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbCurve::dwgOutFields(filer); }, [&] {
    filer->writePoint3d(m_data.center);
    filer->writeVector3d(m_data.normal);
    filer->writeVector3d(m_data.majorAxis);
    filer->writeDouble(m_data.radiusRatio);
    filer->writeDouble(m_data.startAngle);
    filer->writeDouble(m_data.endAngle);
  });
}

Acad::ErrorStatus AcDbEllipse::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbCurve::dwgInFields(filer); }, [&] {
    Data data;
    filer->readPoint3d(&data.center);
    filer->readVector3d(&data.normal);
    filer->readVector3d(&data.majorAxis);
    filer->readDouble(&data.radiusRatio);
    filer->readDouble(&data.startAngle);
    filer->readDouble(&data.endAngle);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!Finite(data.center) || !ValidAxes(data.normal, data.majorAxis) || !ValidRatio(data.radiusRatio) ||
        !Finite(data.startAngle) || !Finite(data.endAngle))
      return Unreadable(*filer);
    data.normal = UnitAsFiled(data.normal);
    m_data = data;
    return Acad::eOk;
  });
}

std::function<void()> AcDbEllipse::kvsEntitySnapshot() {
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus acdbOpenObject(AcDbEllipse*& ellipse, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(ellipse, id, mode, openErased);
}
