// The layer's recording managers: context names, default parameters and the object manager's mode.
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Journal.h>

#include <initializer_list>
#include <string>

#include "testing/KvTypReset.h"

namespace kvs::testing::kvtyp {

namespace {

constexpr const char* kContextChannel = "kvtyp.context";
constexpr const char* kObjManagerChannel = "kvtyp.objmgr";

// Integers in decimal, separated by blanks.
std::string Numbers(std::initializer_list<std::int64_t> values) {
  std::string text;
  for (std::int64_t value : values) text += (text.empty() ? "" : " ") + std::to_string(value);
  return text;
}

}  // namespace

// ---- Context -----------------------------------------------------------------------------------

RecordingContext::RecordingContext() {
  reset();
}

KvsStringW RecordingContext::GetName(std::int32_t kind) {
  kvs::standin::kvtyp::EnsureReset();
  record(kContextChannel, "GetName", Numbers({kind}));
  const auto found = m_names.find(kind);
  return found == m_names.end() ? KvsStringW() : found->second;
}

void RecordingContext::setName(std::int32_t kind, const KvsStringW& name) {
  m_names[kind] = name;
}

void RecordingContext::reset() {
  m_names.clear();
  m_names[55] = KvsStringW(u"KV");
  m_names[56] = KvsStringW(u"KVL");
}

// ---- Default parameters ------------------------------------------------------------------------

std::int32_t RecordingDefParamManager::getDefParam(std::int32_t id, std::int32_t standard, void* value) {
  kvs::standin::kvtyp::EnsureReset();
  record(kContextChannel, "getDefParam", Numbers({id, standard}) + (value ? " ptr" : " null"));
  const auto found = m_values.find(id);
  return found == m_values.end() ? 0 : found->second;
}

bool RecordingDefParamManager::GetDefParam(std::int32_t id, std::int32_t standard,
                                           std::int32_t defaultValue) {
  kvs::standin::kvtyp::EnsureReset();
  record(kContextChannel, "GetDefParam", Numbers({id, standard, defaultValue}));
  const auto found = m_values.find(id);
  return (found == m_values.end() ? defaultValue : found->second) != 0;
}

void RecordingDefParamManager::setParam(std::int32_t id, std::int32_t value) {
  m_values[id] = value;
}

void RecordingDefParamManager::reset() {
  m_values.clear();
}

// ---- Object manager ----------------------------------------------------------------------------

DWORD RecordingObjManager::GetMode() {
  kvs::standin::kvtyp::EnsureReset();
  record(kObjManagerChannel, "GetMode", "");
  return m_mode;
}

DWORD RecordingObjManager::SetMode(DWORD mode) {
  kvs::standin::kvtyp::EnsureReset();
  record(kObjManagerChannel, "SetMode", Numbers({mode}));
  const DWORD previous = m_mode;
  m_mode = mode;
  return previous;
}

void RecordingObjManager::reset() {
  m_mode = 0;
}

}  // namespace kvs::testing::kvtyp
