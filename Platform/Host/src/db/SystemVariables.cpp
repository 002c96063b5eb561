// System variables: acedGetVar/acedSetVar over one table of session and database variables.
#include "db/SystemVariables.h"

#include "db/CurrentLayout.h"
#include "db/DatabaseEvents.h"
#include "db/DatabaseRegistry.h"
#include "db/HeaderVariables.h"
#include "db/ObjectAccess.h"
#include "db/ObjectTable.h"
#include "dimstyle/CurrentDimValues.h"
#include "editor/EditorEvents.h"
#include "layout/LayoutManager.h"
#include "module/HostReset.h"

#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEd.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kvs::standin::host {

namespace {

enum class Scope { Session, Database };

struct Variable {
  const char16_t* name;  // upper case
  Scope scope;
  Adesk::Int16 type;  // RTSHORT, RTREAL, RTSTR, RTPOINT or RT3DPOINT
  VariableValue defaultValue;
  bool (*accepts)(const VariableValue&);                  // null: every value of the type
  VariableValue (*read)(const AcDbDatabase&);             // database variables only
  // Database variables only; false when the database refuses the value (nothing changed). Null: read-only.
  bool (*write)(AcDbDatabase&, const VariableValue&);
};

VariableValue Number(Adesk::Int16 n) { return {n, 0, {}}; }
VariableValue Real(double r) { return {0, r, {}}; }

bool ZeroOrOne(const VariableValue& v) { return v.number == 0 || v.number == 1; }
bool OneAndAbove(const VariableValue& v) { return v.number >= 1; }
bool PositiveReal(const VariableValue& v) { return std::isfinite(v.real) && v.real > 0; }

VariableValue Text(std::u16string t) { return {0, 0, std::move(t)}; }
VariableValue Point(const AcGePoint2d& p) { return {0, 0, {}, {p.x, p.y}}; }
AcGePoint2d PointOf(const VariableValue& v) { return AcGePoint2d(v.point[0], v.point[1]); }

HeaderVariables& Header(const AcDbDatabase& db) { return HeaderVariables::Of(&db); }

bool Precision(const VariableValue& v) { return HeaderVariables::ValidPrecision(v.number); }
bool PointMode(const VariableValue& v) { return HeaderVariables::ValidPointMode(v.number); }
bool Flags(const VariableValue& v) { return v.number >= 0; }
bool AutosnapFlags(const VariableValue& v) { return v.number >= 0 && v.number <= 63; }
bool ApertureSize(const VariableValue& v) { return v.number >= 1 && v.number <= 50; }
bool GripSize(const VariableValue& v) { return v.number >= 1 && v.number <= 255; }
bool FinitePoint(const VariableValue& v) {
  return std::isfinite(v.point[0]) && std::isfinite(v.point[1]) && std::isfinite(v.point[2]);
}
VariableValue Point3d(double x, double y, double z) { return {0, 0, {}, {x, y, z}}; }

// The name of a database's current record (the record behind current()); "" when it cannot be read.
VariableValue CurrentName(AcDbDatabase& db, AcDbObjectId (AcDbDatabase::*current)()) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, (db.*current)(), AcDb::kForRead) != Acad::eOk) return Text(u"");
  const ACHAR* name = nullptr;
  auto* record = AcDbSymbolTableRecord::cast(object);
  VariableValue value = Text(record && record->getName(name) == Acad::eOk && name ? name : u"");
  object->close();
  return value;
}

// The record of that name in the table becomes current through the setter; a missing record, or one
// the setter refuses (a frozen layer), is refused.
bool SetCurrentName(AcDbDatabase& db, const VariableValue& v, AcDbObjectId (AcDbDatabase::*tableId)(),
                    Acad::ErrorStatus (AcDbDatabase::*setCurrent)(AcDbObjectId)) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, (db.*tableId)(), AcDb::kForRead) != Acad::eOk) return false;
  AcDbObjectId id;
  auto* table = AcDbSymbolTable::cast(object);
  const Acad::ErrorStatus found = table ? table->getAt(v.text.c_str(), id) : Acad::eWrongObjectType;
  object->close();
  return found == Acad::eOk && (db.*setCurrent)(id) == Acad::eOk;
}

VariableValue CurrentLayer(const AcDbDatabase& db) {
  return CurrentName(const_cast<AcDbDatabase&>(db), &AcDbDatabase::clayer);
}
bool SetCurrentLayer(AcDbDatabase& db, const VariableValue& v) {
  return SetCurrentName(db, v, &AcDbDatabase::layerTableId, &AcDbDatabase::setClayer);
}
VariableValue CurrentTextStyle(const AcDbDatabase& db) {
  return CurrentName(const_cast<AcDbDatabase&>(db), &AcDbDatabase::textstyle);
}
bool SetCurrentTextStyle(AcDbDatabase& db, const VariableValue& v) {
  return SetCurrentName(db, v, &AcDbDatabase::textStyleTableId, &AcDbDatabase::setTextstyle);
}
VariableValue CurrentDimStyle(const AcDbDatabase& db) {
  return CurrentName(const_cast<AcDbDatabase&>(db), &AcDbDatabase::dimstyle);
}
// The style becomes current and its values the current values (dropping the overrides).
bool SetCurrentDimStyle(AcDbDatabase& db, const VariableValue& v) {
  if (!SetCurrentName(db, v, &AcDbDatabase::dimStyleTableId, &AcDbDatabase::setDimstyle)) return false;
  db.setDimstyleData(db.dimstyle());
  return true;
}

// The integer table's header variables (SORTENTS, MEASUREMENT, ...), ranges as HeaderVariables gives them.
template <IntVar W>
VariableValue ReadInt(const AcDbDatabase& db) {
  return Number(Header(db).Int(W));
}
template <IntVar W>
bool WriteInt(AcDbDatabase& db, const VariableValue& v) {
  if (!HeaderVariables::ValidInt(W, v.number)) return false;
  Header(db).SetInt(W, v.number);
  return true;
}
#define KVS_HOST_INT_HEADER_VAR(W)                                                                   \
  {HeaderVariables::kIntVariables[static_cast<int>(W)].name, Scope::Database, RTSHORT,               \
   Number(HeaderVariables::kIntVariables[static_cast<int>(W)].defaultValue), nullptr, &ReadInt<W>, \
   &WriteInt<W>}

bool ZeroToThree(const VariableValue& v) {
  return v.number >= 0 && v.number <= 3;
}
bool DynamicInputMode(const VariableValue& v) {
  return v.number >= -3 && v.number <= 3;
}
bool GapTolerance(const VariableValue& v) {
  return std::isfinite(v.real) && v.real >= 0 && v.real <= 5000;
}
bool FiniteReal(const VariableValue& v) {
  return std::isfinite(v.real);
}
VariableValue Point3dOf(const AcGePoint3d& p) {
  return Point3d(p.x, p.y, p.z);
}
AcGePoint3d Point3dAt(const VariableValue& v) {
  return AcGePoint3d(v.point[0], v.point[1], v.point[2]);
}

const Variable kVariables[] = {
    {u"TILEMODE", Scope::Database, RTSHORT, Number(1), ZeroOrOne,
     [](const AcDbDatabase& db) { return Number(db.tilemode() ? 1 : 0); },
     [](AcDbDatabase& db, const VariableValue& v) { return db.setTilemode(v.number != 0) == Acad::eOk; }},
    {u"DWGTITLED", Scope::Database, RTSHORT, Number(0), nullptr,
     [](const AcDbDatabase& db) { return Number(Header(db).Titled() ? 1 : 0); }, nullptr},
    // 1 once the drawing changed since it was made, read or saved; read-only.
    {u"DBMOD", Scope::Database, RTSHORT, Number(0), nullptr,
     [](const AcDbDatabase& db) { return Number(ObjectAccess::Table(db).Changed() ? 1 : 0); }, nullptr},
    {u"ORTHOMODE", Scope::Database, RTSHORT, Number(0), ZeroOrOne,
     [](const AcDbDatabase& db) { return Number(Header(db).OrthoMode() ? 1 : 0); },
     [](AcDbDatabase& db, const VariableValue& v) { return Header(db).SetOrthoMode(v.number != 0), true; }},
    {u"TEXTSIZE", Scope::Database, RTREAL, Real(2.5), PositiveReal,
     [](const AcDbDatabase& db) { return Real(Header(db).TextSize()); },
     [](AcDbDatabase& db, const VariableValue& v) { return Header(db).SetTextSize(v.real), true; }},
    {u"HPSCALE", Scope::Database, RTREAL, Real(1.0), PositiveReal,
     [](const AcDbDatabase& db) { return Real(Header(db).HatchScale()); },
     [](AcDbDatabase& db, const VariableValue& v) { return Header(db).SetHatchScale(v.real), true; }},
    {u"HPSPACE", Scope::Database, RTREAL, Real(1.0), PositiveReal,
     [](const AcDbDatabase& db) { return Real(Header(db).HatchSpacing()); },
     [](AcDbDatabase& db, const VariableValue& v) { return Header(db).SetHatchSpacing(v.real), true; }},
    {u"CLAYER", Scope::Database, RTSTR, Text(u"0"), nullptr, &CurrentLayer, &SetCurrentLayer},
    {u"DIMSTYLE", Scope::Database, RTSTR, Text(u"Standard"), nullptr, &CurrentDimStyle, &SetCurrentDimStyle},
    {u"LUPREC", Scope::Database, RTSHORT, Number(4), Precision,
     [](const AcDbDatabase& db) { return Number(db.luprec()); },
     [](AcDbDatabase& db, const VariableValue& v) { return db.setLuprec(v.number) == Acad::eOk; }},
    {u"AUPREC", Scope::Database, RTSHORT, Number(0), Precision,
     [](const AcDbDatabase& db) { return Number(db.auprec()); },
     [](AcDbDatabase& db, const VariableValue& v) { return db.setAuprec(v.number) == Acad::eOk; }},
    {u"LTSCALE", Scope::Database, RTREAL, Real(1.0), PositiveReal,
     [](const AcDbDatabase& db) { return Real(db.ltscale()); },
     [](AcDbDatabase& db, const VariableValue& v) { return db.setLtscale(v.real) == Acad::eOk; }},
    {u"PDMODE", Scope::Database, RTSHORT, Number(0), PointMode,
     [](const AcDbDatabase& db) { return Number(db.pdmode()); },
     [](AcDbDatabase& db, const VariableValue& v) { return db.setPdmode(static_cast<Adesk::Int16>(v.number)) == Acad::eOk; }},
    {u"CELTSCALE", Scope::Database, RTREAL, Real(1.0), PositiveReal,
     [](const AcDbDatabase& db) { return Real(db.celtscale()); },
     [](AcDbDatabase& db, const VariableValue& v) { return db.setCeltscale(v.real) == Acad::eOk; }},
    {u"PSLTSCALE", Scope::Database, RTSHORT, Number(1), ZeroOrOne,
     [](const AcDbDatabase& db) { return Number(db.psltscale() ? 1 : 0); },
     [](AcDbDatabase& db, const VariableValue& v) { return db.setPsltscale(v.number != 0) == Acad::eOk; }},
    {u"SAVEPROXYGRAPHICS", Scope::Database, RTSHORT, Number(1), ZeroOrOne,
     [](const AcDbDatabase& db) { return Number(db.saveproxygraphics()); },
     [](AcDbDatabase& db, const VariableValue& v) { return db.setSaveproxygraphics(v.number) == Acad::eOk; }},
    {u"LIMMIN", Scope::Database, RTPOINT, Point({0, 0}), nullptr,
     [](const AcDbDatabase& db) { return Point(db.limmin()); },
     [](AcDbDatabase& db, const VariableValue& v) { return db.setLimmin(PointOf(v)) == Acad::eOk; }},
    {u"LIMMAX", Scope::Database, RTPOINT, Point({12, 9}), nullptr,
     [](const AcDbDatabase& db) { return Point(db.limmax()); },
     [](AcDbDatabase& db, const VariableValue& v) { return db.setLimmax(PointOf(v)) == Acad::eOk; }},
    {u"TEXTSTYLE", Scope::Database, RTSTR, Text(u"Standard"), nullptr, &CurrentTextStyle, &SetCurrentTextStyle},
    {u"CTAB", Scope::Database, RTSTR, Text(u"Model"), nullptr,
     [](const AcDbDatabase& db) { return Text(CurrentLayoutName(db)); },
     [](AcDbDatabase& db, const VariableValue& v) { return SetCurrentLayoutByName(db, v.text); }},
    KVS_HOST_INT_HEADER_VAR(IntVar::Sortents),
    KVS_HOST_INT_HEADER_VAR(IntVar::Measurement),
    KVS_HOST_INT_HEADER_VAR(IntVar::Lunits),
    KVS_HOST_INT_HEADER_VAR(IntVar::Aunits),
    KVS_HOST_INT_HEADER_VAR(IntVar::Unitmode),
    KVS_HOST_INT_HEADER_VAR(IntVar::Angdir),
    KVS_HOST_INT_HEADER_VAR(IntVar::Insunits),
    {u"ANGBASE", Scope::Database, RTREAL, Real(0.0), FiniteReal,
     [](const AcDbDatabase& db) { return Real(Header(db).AngleBase()); },
     [](AcDbDatabase& db, const VariableValue& v) { return Header(db).SetAngleBase(v.real), true; }},
    // The extents as last set (nothing recomputes them); empty at first.
    {u"EXTMIN", Scope::Database, RT3DPOINT, Point3d(1e20, 1e20, 1e20), FinitePoint,
     [](const AcDbDatabase& db) { return Point3dOf(Header(db).ExtentsMin()); },
     [](AcDbDatabase& db, const VariableValue& v) { return Header(db).SetExtentsMin(Point3dAt(v)), true; }},
    {u"EXTMAX", Scope::Database, RT3DPOINT, Point3d(-1e20, -1e20, -1e20), FinitePoint,
     [](const AcDbDatabase& db) { return Point3dOf(Header(db).ExtentsMax()); },
     [](AcDbDatabase& db, const VariableValue& v) { return Header(db).SetExtentsMax(Point3dAt(v)), true; }},
    {u"CVPORT", Scope::Session, RTSHORT, Number(2), OneAndAbove, nullptr, nullptr},
    {u"CMDECHO", Scope::Session, RTSHORT, Number(1), ZeroOrOne, nullptr, nullptr},
    {u"OSMODE", Scope::Session, RTSHORT, Number(4133), Flags, nullptr, nullptr},
    {u"AUTOSNAP", Scope::Session, RTSHORT, Number(63), AutosnapFlags, nullptr, nullptr},
    {u"APERTURE", Scope::Session, RTSHORT, Number(10), ApertureSize, nullptr, nullptr},
    {u"COLORTHEME", Scope::Session, RTSHORT, Number(1), ZeroOrOne, nullptr, nullptr},
    // The editor's input: the last point entered, the last input error, the grip box size in pixels.
    {u"LASTPOINT", Scope::Session, RT3DPOINT, Point3d(0, 0, 0), FinitePoint, nullptr, nullptr},
    {u"ERRNO", Scope::Session, RTSHORT, Number(0), nullptr, nullptr, nullptr},
    {u"GRIPSIZE", Scope::Session, RTSHORT, Number(5), GripSize, nullptr, nullptr},
    // Application-wide display and editing settings.
    {u"LWDISPLAY", Scope::Session, RTSHORT, Number(0), ZeroOrOne, nullptr, nullptr},
    {u"DYNMODE", Scope::Session, RTSHORT, Number(3), DynamicInputMode, nullptr, nullptr},
    {u"HPGAPTOL", Scope::Session, RTREAL, Real(0.0), GapTolerance, nullptr, nullptr},
    {u"TEMPOVERRIDES", Scope::Session, RTSHORT, Number(1), ZeroOrOne, nullptr, nullptr},
    {u"PROXYNOTICE", Scope::Session, RTSHORT, Number(1), ZeroOrOne, nullptr, nullptr},
    {u"GRIPOBJLIMIT", Scope::Session, RTSHORT, Number(100), Flags, nullptr, nullptr},
    {u"DWGCHECK", Scope::Session, RTSHORT, Number(0), ZeroToThree, nullptr, nullptr},
    // Plotting: whether plots run in the background (0 to 3) and the linetype scale of new layouts.
    {u"BACKGROUNDPLOT", Scope::Session, RTSHORT, Number(2), ZeroToThree, nullptr, nullptr},
    {u"LCSCALE", Scope::Session, RTREAL, Real(1.0), PositiveReal, nullptr, nullptr},
};
#undef KVS_HOST_INT_HEADER_VAR

// The current dimension values, one row per variable of Host/AcDbDimVariables.h.
const Variable kDimVariables[] = {
#define KVS_HOST_DIM_SYSVAR(NAME, stem, KIND, DEFAULT)                                                   \
  {u"" #NAME, Scope::Database, DimKindType(DimKind::KIND), {}, nullptr,                             \
   [](const AcDbDatabase& db) { return ReadCurrentDim(db, DimVar::NAME); },                            \
   [](AcDbDatabase& db, const VariableValue& v) { return WriteCurrentDim(db, DimVar::NAME, v); }},
    KVS_HOST_DIM_VARIABLES(KVS_HOST_DIM_SYSVAR)
#undef KVS_HOST_DIM_SYSVAR
};

const Variable* Find(const ACHAR* name) {
  auto matches = [name](const Variable& v) { return CompareNoCase(v.name, name) == 0; };
  auto found = std::find_if(std::begin(kVariables), std::end(kVariables), matches);
  if (found != std::end(kVariables)) return found;
  found = std::find_if(std::begin(kDimVariables), std::end(kDimVariables), matches);
  return found == std::end(kDimVariables) ? nullptr : found;
}

AcDbDatabase* WorkingDatabase() { return acdbHostApplicationServices()->workingDatabase(); }

std::string Text(const Variable& variable, const VariableValue& value) {
  if (variable.type == RTREAL) return kvs::testing::num(value.real);
  if (variable.type == RTSTR) return kvs::testing::text(value.text);
  if (variable.type == RTPOINT) return kvs::testing::num(value.point[0]) + "," + kvs::testing::num(value.point[1]);
  if (variable.type == RT3DPOINT)
    return kvs::testing::num(value.point[0]) + "," + kvs::testing::num(value.point[1]) + "," +
           kvs::testing::num(value.point[2]);
  return std::to_string(value.number);
}

void Journal(const char* kind, const Variable& variable, const VariableValue& value) {
  kvs::testing::record("host.sysvar", kind, ToUtf8(variable.name) + "=" + Text(variable, value));
}

// The value of the buffer, when it is of the variable's type.
bool TakeValue(const Variable& variable, const resbuf& buffer, VariableValue& value) {
  if (buffer.restype != variable.type) return false;
  if (variable.type == RTSHORT) value.number = buffer.resval.rint;
  if (variable.type == RTREAL) value.real = buffer.resval.rreal;
  if (variable.type == RTSTR) {
    if (!buffer.resval.rstring) return false;
    value.text = buffer.resval.rstring;
  }
  if (variable.type == RTPOINT || variable.type == RT3DPOINT) {
    value.point[0] = buffer.resval.rpoint[0];
    value.point[1] = buffer.resval.rpoint[1];
    value.point[2] = variable.type == RT3DPOINT ? buffer.resval.rpoint[2] : 0;
  }
  return true;
}

bool GiveValue(const Variable& variable, const VariableValue& value, resbuf& result) {
  result.rbnext = nullptr;
  result.restype = variable.type;
  if (variable.type == RTSHORT) result.resval.rint = value.number;
  if (variable.type == RTREAL) result.resval.rreal = value.real;
  if (variable.type == RTSTR) result.resval.rstring = acutNewString(value.text.c_str());
  if (variable.type == RTPOINT || variable.type == RT3DPOINT) {
    result.resval.rpoint[0] = value.point[0];
    result.resval.rpoint[1] = value.point[1];
    result.resval.rpoint[2] = variable.type == RT3DPOINT ? value.point[2] : 0;
  }
  return variable.type != RTSTR || result.resval.rstring;
}

void Notify(const Variable& variable, AcDbDatabase* database) {
  const std::u16string name = variable.name;
  if (database) HeaderVariableChanged(*database, name.c_str());
  EditorEvents::Fire("sysVarChanged", ToUtf8(name) + " 1",
                     [&](AcEditorReactor& r) { r.sysVarChanged(name.c_str(), true); });
}

}  // namespace

SystemVariables& SystemVariables::Instance() {
  static SystemVariables* variables = new SystemVariables;
  return *variables;
}

int SystemVariables::Get(const ACHAR* name, resbuf* result) const {
  const Variable* variable = name && result ? Find(name) : nullptr;
  if (!variable) return RTERROR;
  VariableValue value = variable->defaultValue;
  if (variable->scope == Scope::Database) {
    AcDbDatabase* database = WorkingDatabase();
    if (!database) return RTERROR;
    value = variable->read(*database);
  } else if (auto it = m_session.find(variable->name); it != m_session.end()) {
    value = it->second;
  }
  return GiveValue(*variable, value, *result) ? RTNORM : RTERROR;
}

int SystemVariables::Set(const ACHAR* name, const resbuf* value) {
  const Variable* variable = name && value ? Find(name) : nullptr;
  VariableValue taken;
  if (!variable || !TakeValue(*variable, *value, taken)) return RTERROR;
  AcDbDatabase* database = variable->scope == Scope::Database ? WorkingDatabase() : nullptr;
  if (variable->scope == Scope::Database && !database) return RTERROR;
  const bool tilemodeBefore = database && database->tilemode();
  // A database variable without a writer is read-only; the database may refuse the value too.
  bool accepted = !variable->accepts || variable->accepts(taken);
  if (accepted && database) {
    HeaderNotificationHold held;  // the direct setters' own notification: sent once below instead
    accepted = variable->write && variable->write(*database, taken);
  }
  if (!accepted) {
    Journal("refused", *variable, taken);
    return RTERROR;
  }
  if (!database) m_session[variable->name] = taken;
  Journal("set", *variable, taken);
  Notify(*variable, database);
  if (database && CompareNoCase(variable->name, u"TILEMODE") == 0) LayoutManager::TilemodeSet(*database, tilemodeBefore);
  return RTNORM;
}

}  // namespace kvs::standin::host

int acedGetVar(const ACHAR* name, resbuf* result) {
  kvs::standin::host::EnsureReset();
  return kvs::standin::host::SystemVariables::Instance().Get(name, result);
}

int acedSetVar(const ACHAR* name, const resbuf* value) {
  kvs::standin::host::EnsureReset();
  return kvs::standin::host::SystemVariables::Instance().Set(name, value);
}
