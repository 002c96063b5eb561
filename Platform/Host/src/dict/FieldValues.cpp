// A field's format, its evaluation and value, its named data, and the test control of the value.
#include <Host/AcDbField.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/FieldTesting.h>
#include <Host/Testing/HostTesting.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <cstdio>
#include <map>
#include <string>

#include "db/ObjectAccess.h"
#include "module/HostReset.h"

using kvs::standin::host::ObjectAccess;

namespace {

// The values tests set, by field code; emptied by the reset.
std::map<std::u16string, AcValue>& SetValues() {
  // Made on first use and never freed, because the registered reset keeps a pointer to the map.
  // The static initializer runs once, so the reset is registered once at most.
  static auto* values = [] {
    auto* made = new std::map<std::u16string, AcValue>;
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.fieldValues", [made] { made->clear(); });
    return made;
  }();
  return *values;
}

// Widens char by char, which is right for ASCII only; the callers pass formatted numbers and
// hexadecimal handles.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

Acad::ErrorStatus AcDbField::getFormat(ACHAR*& format) const {
  assertReadEnabled();
  format = acutNewString(m_format.c_str());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbField::setFormat(const ACHAR* format) {
  if (!format) return Acad::eInvalidInput;
  assertWriteEnabled();
  // The held value stays as it was until the next evaluate().
  m_format = format;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbField::evaluate(int context, AcDbDatabase* database, int* found, int* evaluated) {
  assertWriteEnabled();
  // Cleared before the fault check, so an injected failure reports nothing found and nothing
  // evaluated.
  if (found) *found = 0;
  if (evaluated) *evaluated = 0;
  kvs::testing::record("host.fields", "evaluate",
                       ObjectAccess::Name(*this) + " " + std::to_string(context) + " " +
                           kvs::testing::host::databaseName(database));
  if (auto injected = kvs::testing::faults().check("host.field.evaluate", kvs::standin::ToUtf8(m_code)))
    return static_cast<Acad::ErrorStatus>(*injected);
  const auto& values = SetValues();
  // A value set for this code wins. Otherwise the value is text made of the code and the format:
  // code "A" with format "%d" gives "A|%d", and without a format just "A".
  if (const auto set = values.find(m_code); set != values.end())
    m_value = set->second;
  else
    m_value.set((m_format.empty() ? m_code : m_code + u"|" + m_format).c_str());
  if (found) *found = 1;
  if (evaluated) *evaluated = 1;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbField::getValue(AcValue& value) const {
  assertReadEnabled();
  value = m_value;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbField::getValue(ACHAR*& text) const {
  assertReadEnabled();
  std::u16string shown;
  Adesk::Int32 number = 0;
  double real = 0.0;
  const ACHAR* held = nullptr;
  AcDbObjectId id;
  // The types are tried in turn and the first that answers decides the text. When none does, the
  // result is an empty string, still with eOk.
  if (m_value.get(number)) {
    shown = Ascii(std::to_string(number));
  } else if (m_value.get(real)) {
    char buffer[32];
    // %g keeps six significant digits: 0.5 gives "0.5", 1234567.0 gives "1.23457e+06".
    std::snprintf(buffer, sizeof buffer, "%g", real);
    shown = Ascii(buffer);
  } else if (m_value.get(held)) {
    shown = held;
  } else if (m_value.get(id)) {
    char buffer[32];
    // The handle in upper-case hexadecimal without leading zeros: 255 gives "FF". Sixteen digits
    // at most fit the buffer.
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(id.handle().value()));
    shown = Ascii(buffer);
  }
  text = acutNewString(shown.c_str());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbField::setData(const ACHAR* key, const AcValue* data) {
  if (!key || !*key) return Acad::eInvalidInput;
  assertWriteEnabled();
  // Null data removes the entry; removing a key that is not there still succeeds.
  if (data)
    m_data[key] = *data;
  else
    m_data.erase(key);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbField::getData(const ACHAR* key, AcValue* data) const {
  if (!key || !data) return Acad::eInvalidInput;
  assertReadEnabled();
  const auto found = m_data.find(key);
  if (found == m_data.end()) return Acad::eKeyNotFound;
  *data = found->second;
  return Acad::eOk;
}

namespace kvs::testing::host {

void setFieldValue(const std::u16string& code, const AcValue& value) {
  kvs::standin::host::EnsureReset();
  // Replaces an earlier value for the same code. Fields already evaluated keep theirs until they
  // are evaluated again.
  SetValues()[code] = value;
}

}  // namespace kvs::testing::host
