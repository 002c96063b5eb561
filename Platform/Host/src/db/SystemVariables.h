// The table of system variables: session variables and header variables of the working database.
#pragma once

#include <Host/AcBase.h>

#include <map>
#include <string>

namespace kvs::standin::host {

// A variable's value; only the member of its kind is used.
struct VariableValue {
  Adesk::Int16 number = 0;  // RTSHORT
  double real = 0;          // RTREAL
  std::u16string text;      // RTSTR
  double point[3] = {0, 0, 0};  // RTPOINT (x, y) and RT3DPOINT (x, y, z)
};

// Implementation notes: every variable is described once in a table (name, kind, where it is kept,
// default, accepted values); session values live here, header values in the working database (TILEMODE)
// or its HeaderVariables. A successful set notifies inside the setter: a header variable first the
// database's reactors (headerSysVarChanged), then the editor's (sysVarChanged); a session variable only
// the editor's.
class SystemVariables {
 public:
  static SystemVariables& Instance();

  int Get(const ACHAR* name, resbuf* result) const;
  int Set(const ACHAR* name, const resbuf* value);
  // Every session variable back to its default.
  void Reset() { m_session.clear(); }

 private:
  std::map<std::u16string, VariableValue> m_session;  // by upper-case name; missing: the default
};

}  // namespace kvs::standin::host
