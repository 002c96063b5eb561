// System variables: acedGetVar/acedSetVar over one table of session and database variables.
#include "db/SystemVariables.h"

#include "module/HostReset.h"

#include <Host/AcDb.h>
#include <Host/AcEd.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <algorithm>
#include <iterator>

namespace kvs::standin::host {

namespace {

enum class Scope { Session, Database };

struct Variable {
  const char16_t* name;  // upper case
  Scope scope;
  Adesk::Int16 defaultValue;
  Adesk::Int16 minimum;
  Adesk::Int16 maximum;
  Adesk::Int16 (*read)(const AcDbDatabase&);       // database variables only
  void (*write)(AcDbDatabase&, Adesk::Int16 value);  // database variables only
};

const Variable kVariables[] = {
    {u"TILEMODE", Scope::Database, 1, 0, 1, [](const AcDbDatabase& db) -> Adesk::Int16 { return db.tilemode(); },
     [](AcDbDatabase& db, Adesk::Int16 value) { db.setTilemode(value != 0); }},
    {u"CVPORT", Scope::Session, 2, 1, 0x7FFF, nullptr, nullptr},
};

const Variable* Find(const ACHAR* name) {
  auto matches = [name](const Variable& v) { return CompareNoCase(v.name, name) == 0; };
  auto found = std::find_if(std::begin(kVariables), std::end(kVariables), matches);
  return found == std::end(kVariables) ? nullptr : found;
}

AcDbDatabase* WorkingDatabase() { return acdbHostApplicationServices()->workingDatabase(); }

void Journal(const char* kind, const Variable& variable, Adesk::Int16 value) {
  kvs::testing::record("host.sysvar", kind, ToUtf8(variable.name) + "=" + std::to_string(value));
}

}  // namespace

SystemVariables& SystemVariables::Instance() {
  static SystemVariables* variables = new SystemVariables;
  return *variables;
}

int SystemVariables::Get(const ACHAR* name, resbuf* result) const {
  const Variable* variable = name && result ? Find(name) : nullptr;
  if (!variable) return RTERROR;
  Adesk::Int16 value = variable->defaultValue;
  if (variable->scope == Scope::Database) {
    AcDbDatabase* database = WorkingDatabase();
    if (!database) return RTERROR;
    value = variable->read(*database);
  } else if (auto it = m_session.find(variable->name); it != m_session.end()) {
    value = it->second;
  }
  result->rbnext = nullptr;
  result->restype = RTSHORT;
  result->resval.rint = value;
  return RTNORM;
}

int SystemVariables::Set(const ACHAR* name, const resbuf* value) {
  const Variable* variable = name && value ? Find(name) : nullptr;
  if (!variable || value->restype != RTSHORT) return RTERROR;
  const Adesk::Int16 number = value->resval.rint;
  AcDbDatabase* database = variable->scope == Scope::Database ? WorkingDatabase() : nullptr;
  if (variable->scope == Scope::Database && !database) return RTERROR;
  if (number < variable->minimum || number > variable->maximum) {
    Journal("refused", *variable, number);
    return RTERROR;
  }
  Journal("set", *variable, number);
  if (database)
    variable->write(*database, number);
  else
    m_session[variable->name] = number;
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
