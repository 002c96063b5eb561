// The table of system variables: session variables and header variables of the working database.
#pragma once

#include <Host/AcBase.h>

#include <map>
#include <string>

namespace kvs::standin::host {

// Implementation notes: every variable is described once in a table (name, where it is kept, default,
// accepted range); session values live here, header values in the working database. Values are 16-bit
// integers so far; string and real variables join the table when a caller needs them.
class SystemVariables {
 public:
  static SystemVariables& Instance();

  int Get(const ACHAR* name, resbuf* result) const;
  int Set(const ACHAR* name, const resbuf* value);
  // Every session variable back to its default.
  void Reset() { m_session.clear(); }

 private:
  std::map<std::u16string, Adesk::Int16> m_session;  // by upper-case name; missing: the default
};

}  // namespace kvs::standin::host
