// The outside module kvHostAppGate: its old-table converter export "KvConvertAcDbTable". Each call is
// journaled to "modules.kvhostappgate" ("KvConvertAcDbTable <class id> <scale> <stream> <record> <ids>",
// the class id as GUID text, the scale with %g, the pointers as "set" or "null") and answered from the
// script (ModuleAnswer "kvhostappgate!KvConvertAcDbTable"). On a zero answer the filler a test set
// through "KvHostAppGateSetFiller" is called with the same arguments, so that it can fill them in.
#include <Modules/ModuleExports.h>
#include <Windows/Com.h>
#include <Windows/Strings.h>

#include <cstdint>
#include <cstdio>
#include <string>

// The converter's form; its argument types are opaque here.
using KvConvertFiller = HRESULT (*)(void* filer, GUID* classId, void* stream, double* scale, void* record,
                                    void* ids);

namespace {

const kvs::standin::modules::AttachRecord s_attach("kvhostappgate");

KvConvertFiller s_filler = nullptr;

const char* Given(const void* pointer) {
  return pointer ? "set" : "null";
}

std::string ArgumentsText(const GUID* classId, const void* stream, const double* scale, const void* record,
                          const void* ids) {
  std::string text = "null";
  if (classId) {
    WCHAR guid[KVS_GUID_TEXT_LENGTH + 1];
    StringFromGUID2(*classId, guid, KVS_GUID_TEXT_LENGTH + 1);
    text = kvs::standin::ToUtf8(guid);
  }
  char rest[96];
  std::snprintf(rest, sizeof rest, " %g %s %s %s", scale ? *scale : 0.0, Given(stream), Given(record),
                Given(ids));
  return text + rest;
}

}  // namespace

// The old-table converter: journals its arguments, answers the script's value and, when that is 0,
// lets the test's filler fill them in (its answer then counts).
KVS_MODULE_EXPORT HRESULT KvConvertAcDbTable(void* filer, GUID* classId, void* stream, double* scale,
                                             void* record, void* ids) {
  const auto answer = static_cast<HRESULT>(kvs::standin::modules::ScriptedAnswer(
      "kvhostappgate", "KvConvertAcDbTable", ArgumentsText(classId, stream, scale, record, ids), 0));
  if (answer != 0 || !s_filler) return answer;
  return s_filler(filer, classId, stream, scale, record, ids);
}

// Test control: the filler run after a zero answer; null runs none.
KVS_MODULE_EXPORT void KvHostAppGateSetFiller(KvConvertFiller filler) {
  s_filler = filler;
}
