// A curve's enclosed area and a database's angle settings.
#include <Host/AcDbMeasures.h>

#include "db/HeaderVariables.h"

#include <Host/AcDbCurves.h>

#include <numbers>

using kvs::standin::host::HeaderVariables;

// Computes a circle's area, about 12.57 for radius 2, and reads a database's angle settings; other
// curves give eNotApplicable and leave area untouched.
Acad::ErrorStatus kvsCurveArea(const AcDbCurve* curve, double& area) {
  const AcDbCircle* circle = AcDbCircle::cast(curve);
  if (!circle) return Acad::eNotApplicable;
  circle->assertReadEnabled();
  area = std::numbers::pi * circle->radius() * circle->radius();
  return Acad::eOk;
}

double kvsAngbase(const AcDbDatabase* database) {
  return database ? HeaderVariables::Of(database).AngleBase() : 0.0;
}

// A null database gives false, as it gives 0 for the base angle.
bool kvsAngdir(const AcDbDatabase* database) {
  return database && HeaderVariables::Of(database).Int(kvs::standin::host::IntVar::Angdir) != 0;
}
