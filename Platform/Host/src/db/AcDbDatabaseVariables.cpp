// The database's header-variable accessors: unit precisions and the linetype scale.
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
