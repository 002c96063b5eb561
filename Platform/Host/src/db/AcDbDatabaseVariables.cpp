// The database's header-variable accessors: unit precisions, the linetype scale, the text size and the
// UCS x direction.
#include <Host/AcDb.h>

#include "db/HeaderVariables.h"

using kvs::standin::host::HeaderVariables;

Adesk::Int16 AcDbDatabase::luprec() const { return HeaderVariables::Of(this).LinearPrecision(); }

Acad::ErrorStatus AcDbDatabase::setLuprec(Adesk::Int16 places) {
  if (!HeaderVariables::ValidPrecision(places)) return Acad::eInvalidInput;
  HeaderVariables::Of(this).SetLinearPrecision(places);
  return Acad::eOk;
}

Adesk::Int16 AcDbDatabase::auprec() const { return HeaderVariables::Of(this).AngularPrecision(); }

Acad::ErrorStatus AcDbDatabase::setAuprec(Adesk::Int16 places) {
  if (!HeaderVariables::ValidPrecision(places)) return Acad::eInvalidInput;
  HeaderVariables::Of(this).SetAngularPrecision(places);
  return Acad::eOk;
}

double AcDbDatabase::ltscale() const { return HeaderVariables::Of(this).LinetypeScale(); }

Acad::ErrorStatus AcDbDatabase::setLtscale(double scale) {
  if (!HeaderVariables::ValidScale(scale)) return Acad::eInvalidInput;
  HeaderVariables::Of(this).SetLinetypeScale(scale);
  return Acad::eOk;
}

double AcDbDatabase::textsize() const { return HeaderVariables::Of(this).TextSize(); }

Acad::ErrorStatus AcDbDatabase::setTextsize(double size) {
  if (!HeaderVariables::ValidScale(size)) return Acad::eInvalidInput;
  HeaderVariables::Of(this).SetTextSize(size);
  return Acad::eOk;
}

Adesk::Int16 AcDbDatabase::pdmode() const { return HeaderVariables::Of(this).PointMode(); }

Acad::ErrorStatus AcDbDatabase::setPdmode(Adesk::Int16 mode) {
  if (!HeaderVariables::ValidPointMode(mode)) return Acad::eInvalidInput;
  HeaderVariables::Of(this).SetPointMode(mode);
  return Acad::eOk;
}

AcGeVector3d AcDbDatabase::ucsxdir() const { return HeaderVariables::Of(this).UcsXDirection(); }

Acad::ErrorStatus AcDbDatabase::setUcsxdir(const AcGeVector3d& xAxis) {
  if (!HeaderVariables::ValidDirection(xAxis)) return Acad::eInvalidInput;
  HeaderVariables::Of(this).SetUcsXDirection(xAxis.normal());
  return Acad::eOk;
}
