// The database's header-variable accessors: unit precisions, the linetype scale, the text size and the
// UCS x direction.
#include <Host/AcDb.h>

#include "db/DatabaseEvents.h"
#include "db/HeaderVariables.h"
#include "dimstyle/CurrentDimValues.h"

#include <cmath>

using kvs::standin::host::HeaderVariableChanged;
using kvs::standin::host::HeaderVariables;

Adesk::Int16 AcDbDatabase::luprec() const { return HeaderVariables::Of(this).LinearPrecision(); }
double AcDbDatabase::angbase() const { return HeaderVariables::Of(this).AngleBase(); }
bool AcDbDatabase::angdir() const {
  return HeaderVariables::Of(this).Int(kvs::standin::host::IntVar::Angdir) != 0;
}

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
  HeaderVariableChanged(*this, u"LTSCALE");
  return Acad::eOk;
}

double AcDbDatabase::textsize() const { return HeaderVariables::Of(this).TextSize(); }

Acad::ErrorStatus AcDbDatabase::setTextsize(double size) {
  if (!HeaderVariables::ValidScale(size)) return Acad::eInvalidInput;
  HeaderVariables::Of(this).SetTextSize(size);
  HeaderVariableChanged(*this, u"TEXTSIZE");
  return Acad::eOk;
}

double AcDbDatabase::celtscale() const { return HeaderVariables::Of(this).EntityLinetypeScale(); }

Acad::ErrorStatus AcDbDatabase::setCeltscale(double scale) {
  if (!HeaderVariables::ValidScale(scale)) return Acad::eInvalidInput;
  HeaderVariables::Of(this).SetEntityLinetypeScale(scale);
  HeaderVariableChanged(*this, u"CELTSCALE");
  return Acad::eOk;
}

bool AcDbDatabase::psltscale() const { return HeaderVariables::Of(this).PaperSpaceLinetypeScaling() != 0; }

Acad::ErrorStatus AcDbDatabase::setPsltscale(bool scale) {
  HeaderVariables::Of(this).SetPaperSpaceLinetypeScaling(scale ? 1 : 0);
  HeaderVariableChanged(*this, u"PSLTSCALE");
  return Acad::eOk;
}

double AcDbDatabase::dimscale() const {
  return kvs::standin::host::ReadCurrentDim(*this, kvs::standin::host::DimVar::DIMSCALE).real;
}

Acad::ErrorStatus AcDbDatabase::setDimscale(double scale) {
  kvs::standin::host::VariableValue value;
  value.real = scale;
  if (!std::isfinite(scale) || scale < 0 ||
      !kvs::standin::host::WriteCurrentDim(*this, kvs::standin::host::DimVar::DIMSCALE, value))
    return Acad::eInvalidInput;
  HeaderVariableChanged(*this, u"DIMSCALE");
  return Acad::eOk;
}

AcGePoint2d AcDbDatabase::limmin() const { return HeaderVariables::Of(this).LimitsMin(); }

Acad::ErrorStatus AcDbDatabase::setLimmin(const AcGePoint2d& point) {
  if (!HeaderVariables::ValidPoint(point)) return Acad::eInvalidInput;
  HeaderVariables::Of(this).SetLimitsMin(point);
  HeaderVariableChanged(*this, u"LIMMIN");
  return Acad::eOk;
}

AcGePoint2d AcDbDatabase::limmax() const { return HeaderVariables::Of(this).LimitsMax(); }

Acad::ErrorStatus AcDbDatabase::setLimmax(const AcGePoint2d& point) {
  if (!HeaderVariables::ValidPoint(point)) return Acad::eInvalidInput;
  HeaderVariables::Of(this).SetLimitsMax(point);
  HeaderVariableChanged(*this, u"LIMMAX");
  return Acad::eOk;
}

Adesk::Int16 AcDbDatabase::saveproxygraphics() const { return HeaderVariables::Of(this).SaveProxyGraphics(); }

Acad::ErrorStatus AcDbDatabase::setSaveproxygraphics(Adesk::Int16 saveImages) {
  if (saveImages != 0 && saveImages != 1) return Acad::eInvalidInput;
  HeaderVariables::Of(this).SetSaveProxyGraphics(saveImages);
  HeaderVariableChanged(*this, u"SAVEPROXYGRAPHICS");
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

Adesk::Int16 AcDbDatabase::insunits() const {
  return HeaderVariables::Of(this).Int(kvs::standin::host::IntVar::Insunits);
}

Acad::ErrorStatus AcDbDatabase::setInsunits(Adesk::Int16 units) {
  using kvs::standin::host::IntVar;
  if (!HeaderVariables::ValidInt(IntVar::Insunits, units)) return Acad::eInvalidInput;
  HeaderVariables::Of(this).SetInt(IntVar::Insunits, units);
  HeaderVariableChanged(*this, u"INSUNITS");
  return Acad::eOk;
}

namespace {
bool Finite(const AcGePoint3d& point) {
  return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}
}  // namespace

AcGePoint3d AcDbDatabase::extmin() const { return HeaderVariables::Of(this).ExtentsMin(); }

Acad::ErrorStatus AcDbDatabase::setExtmin(const AcGePoint3d& point) {
  if (!Finite(point)) return Acad::eInvalidInput;
  HeaderVariables::Of(this).SetExtentsMin(point);
  HeaderVariableChanged(*this, u"EXTMIN");
  return Acad::eOk;
}

AcGePoint3d AcDbDatabase::insbase() const { return HeaderVariables::Of(this).InsertionBase(); }

Acad::ErrorStatus AcDbDatabase::setInsbase(const AcGePoint3d& point) {
  if (!Finite(point)) return Acad::eInvalidInput;
  HeaderVariables::Of(this).SetInsertionBase(point);
  HeaderVariableChanged(*this, u"INSBASE");
  return Acad::eOk;
}

AcGePoint3d AcDbDatabase::extmax() const { return HeaderVariables::Of(this).ExtentsMax(); }

Acad::ErrorStatus AcDbDatabase::setExtmax(const AcGePoint3d& point) {
  if (!Finite(point)) return Acad::eInvalidInput;
  HeaderVariables::Of(this).SetExtentsMax(point);
  HeaderVariableChanged(*this, u"EXTMAX");
  return Acad::eOk;
}
