// The layer's recording context and default-parameter manager, and the journal text helpers.
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Com.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <cstdio>

#include "testing/KvTypJournal.h"
#include "testing/KvTypReset.h"

namespace kvs::standin::kvtyp {

// Turns values into journal text and implements two recording fakes: a context that answers from
// tables of names and folders, and a parameter manager that answers from tables of set values. The
// query methods first make sure the per-test reset is registered, then record the call, then look
// up the answer. Tests fill the tables through the set methods, and reset() puts the defaults
// back.
std::string Numbers(std::initializer_list<std::int64_t> values) {
  std::string text;
  for (std::int64_t value : values) {
    // The separator goes in only once there is text, so {3, 7} gives "3 7" and an empty list gives
    // an empty string.
    if (!text.empty()) text += ' ';
    text += std::to_string(value);
  }
  return text;
}

std::string GuidText(const GUID& id) {
  // The braced GUID form takes 38 characters plus the terminator, so 40 is enough; a shorter
  // buffer would make the conversion fail.
  WCHAR buffer[40] = {};
  StringFromGUID2(id, buffer, 40);
  return kvs::testing::text(buffer);
}

std::string HresultText(HRESULT hr) {
  char buffer[16];
  // The cast lets %08X print the raw bits, so E_FAIL reads 0x80004005. With the terminator that is
  // 11 characters, within the 16 of the buffer.
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
  return buffer;
}

}  // namespace kvs::standin::kvtyp

namespace kvs::testing::kvtyp {

using kvs::standin::kvtyp::EnsureReset;
using kvs::standin::kvtyp::kContextChannel;
using kvs::standin::kvtyp::Numbers;

// ---- Context -----------------------------------------------------------------------------------

RecordingContext::RecordingContext() {
  reset();
}

KvsStringW RecordingContext::GetName(std::int32_t kind) {
  EnsureReset();
  record(kContextChannel, "GetName", Numbers({kind}));
  const auto found = m_names.find(kind);
  return found == m_names.end() ? KvsStringW() : found->second;
}

KvsStringW RecordingContext::GetAppName(std::int32_t which) {
  EnsureReset();
  record(kContextChannel, "GetAppName", Numbers({which}));
  // The entry is always the one under 5, whatever was asked for. The argument only decides whether
  // it is returned: 0 gives the same text as GetName(5), and other values give an empty string.
  const auto found = m_names.find(5);
  return which != 0 || found == m_names.end() ? KvsStringW() : found->second;
}

HRESULT RecordingContext::ReportUnreadableRecord(const WCHAR* className, std::int32_t version) {
  EnsureReset();
  record(kContextChannel, "ReportUnreadableRecord",
         text(className ? className : u"") + " " + Numbers({version}));
  return S_OK;
}

IKvDocument* RecordingContext::GetFolder(std::int32_t kind) {
  EnsureReset();
  record(kContextChannel, "GetFolder", Numbers({kind}));
  const auto found = m_folders.find(kind);
  // The pointer is handed over without an AddRef here; a kind with no folder set gives null.
  return found == m_folders.end() ? nullptr : found->second;
}

void RecordingContext::setFolder(std::int32_t kind, IKvDocument* folder) {
  m_folders[kind] = folder;
}

void RecordingContext::setName(std::int32_t kind, const KvsStringW& name) {
  m_names[kind] = name;
}

// Shared by the constructor and the per-test reset, so a new context and a reset one start with
// the same names. Clearing comes first, because otherwise names a test added under other kinds
// would survive.
void RecordingContext::reset() {
  m_names.clear();
  m_folders.clear();
  m_names[0] = KvsStringW(u"KvPlatform");
  m_names[5] = KvsStringW(u"KvApp");
  m_names[7] = KvsStringW(u"/opt/kv/");
  m_names[54] = KvsStringW(u"kv.chm");
  m_names[55] = KvsStringW(u"KV");
  m_names[56] = KvsStringW(u"KVL");
  m_productCode = 1;
  m_flags = 0;
  m_mainWnd = nullptr;
  m_absentSections.clear();
  m_commands.clear();
  m_addedCommands.clear();
  m_sinks.clear();
  m_modulePath = KvsStringW();
  m_unadviseResult = S_OK;
  m_helpWindow = nullptr;
}

// ---- Default parameters ------------------------------------------------------------------------

HRESULT RecordingDefParamManager::SetDocument(IKvDocument* document) {
  EnsureReset();
  record(kContextChannel, "SetDocument", document ? "ptr" : "null");
  // From here on, integer lookups prefer the values set for this document; null goes back to the
  // general ones.
  m_document = document;
  return S_OK;
}

std::int32_t RecordingDefParamManager::getDefParam(std::int32_t id, std::int32_t standard, void* value) {
  EnsureReset();
  record(kContextChannel, "getDefParam", Numbers({id, standard}) + (value ? " ptr" : " null"));
  const std::int32_t* found = FindInteger(id);
  // An id without a value gives 0. The value pointer is only noted as given or null and is never
  // written through.
  return found ? *found : 0;
}

bool RecordingDefParamManager::GetDefParam(std::int32_t id, std::int32_t standard,
                                           std::int32_t defaultValue) {
  EnsureReset();
  // Asked for every object the host appends: the journal text is made only while a test records.
  if (kvs::testing::active()) record(kContextChannel, "GetDefParam", Numbers({id, standard, defaultValue}));
  const std::int32_t* found = FindInteger(id);
  // A stored 0 counts as found, so it gives false even when the default passed in is 1.
  return (found ? *found : defaultValue) != 0;
}

// Looks for the current document's own value first, then for the general one, and returns null if
// neither is set. With 1 set generally and 0 for document D, the answer is 0 while D is current
// and 1 after SetDocument(nullptr). The pointer leads into the table, so read it before reset()
// clears the entries.
const std::int32_t* RecordingDefParamManager::FindInteger(std::int32_t id) const {
  const auto ofDocument = m_documentValues.find({m_document, id});
  // The null test means that a value stored under a null document is never used.
  if (m_document && ofDocument != m_documentValues.end()) return &ofDocument->second;
  const auto found = m_values.find(id);
  return found == m_values.end() ? nullptr : &found->second;
}

void RecordingDefParamManager::setDocumentParam(const IKvDocument* document, std::int32_t id, std::int32_t value) {
  m_documentValues[{document, id}] = value;
}

double RecordingDefParamManager::GetDefParamReal(std::int32_t id, std::int32_t standard,
                                                 double defaultValue) {
  EnsureReset();
  record(kContextChannel, "GetDefParamReal", Numbers({id, standard}) + " " + num(defaultValue));
  const auto real = m_reals.find(id);
  // A real value wins over an integer set for the same id. With only setParam(4, 2) the answer is
  // 2.0, and with neither it is the caller's default.
  if (real != m_reals.end()) return real->second;
  const auto integer = m_values.find(id);
  return integer == m_values.end() ? defaultValue : integer->second;
}

KVSVariant RecordingDefParamManager::GetDefParamValue(std::int32_t id, std::int32_t standard,
                                                      std::int32_t reserved) {
  EnsureReset();
  record(kContextChannel, "GetDefParamValue", Numbers({id, standard, reserved}));
  const auto value = m_variants.find(id);
  // The same order as for reals: the variant first, then the integer wrapped in a variant, and
  // last an empty variant.
  if (value != m_variants.end()) return value->second;
  const auto integer = m_values.find(id);
  return integer == m_values.end() ? KVSVariant() : KVSVariant(integer->second);
}

void RecordingDefParamManager::setParam(std::int32_t id, std::int32_t value) {
  m_values[id] = value;
}

void RecordingDefParamManager::setRealParam(std::int32_t id, double value) {
  m_reals[id] = value;
}

void RecordingDefParamManager::setValueParam(std::int32_t id, const KVSVariant& value) {
  m_variants[id] = value;
}

void RecordingDefParamManager::reset() {
  m_values.clear();
  m_reals.clear();
  m_variants.clear();
  m_documentValues.clear();
  m_document = nullptr;
}

}  // namespace kvs::testing::kvtyp
