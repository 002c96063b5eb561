// The context's services over KT and the Windows layer: settings objects, remembered lists, messages,
// help, commands and icons.
#include <IKvNativeGate.h>
#include <KVSTypes.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <ikavrix.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "testing/KvTypJournal.h"
#include "testing/KvTypReset.h"

namespace kvs::standin::kvtyp {
namespace {

// Gives code under test a context whose settings, lists, messages, commands and event sinks can be
// scripted and checked. Most calls run EnsureReset, write a line to the context channel, then
// answer from the context's own tables, from KT's profile functions or from the native gate.
// Settings objects count themselves in s_liveSettings, which is compared with a baseline to find
// leaks. Sinks enter through Advise, and the send methods reach them through SendToSinks, which
// collects their answers.
int s_liveSettings = 0;
int s_settingsBaseline = 0;  // alive when the current test began

// A null pointer becomes empty text, so a journal line can't tell null from "".
std::string Text(const WCHAR* text) { return kvs::testing::text(text ? text : u""); }

// Letter case is ignored, and a null name matches nothing, not even an empty one.
bool SameName(const std::u16string& a, const WCHAR* b) { return b && lstrcmpiW(a.c_str(), b) == 0; }

// One section's values, read and written through KT's settings functions.
class ContextSettings final : public IKvSettings {
 public:
  explicit ContextSettings(const WCHAR* section) : m_section(section) { ++s_liveSettings; }
  ContextSettings(const ContextSettings&) = delete;
  ContextSettings& operator=(const ContextSettings&) = delete;

  ULONG AddRef() override { return ++m_refs; }
  // The count is copied before the delete, because m_refs is gone once the object is destroyed.
  ULONG Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  KvsStringW GetString(const WCHAR* key, const WCHAR* defaultValue) override {
    kvs::testing::record(kContextChannel, "GetString", Text(m_section.c_str()) + "|" + Text(key));
    return KtGetProfileString(m_section.c_str(), key, defaultValue);
  }
  HRESULT SetString(const WCHAR* key, const WCHAR* value) override {
    kvs::testing::record(kContextChannel, "SetString",
                         Text(m_section.c_str()) + "|" + Text(key) + "|" + Text(value));
    return KtWriteProfileString(m_section.c_str(), key, value) ? S_OK : E_FAIL;
  }

 private:
  ~ContextSettings() { --s_liveSettings; }

  std::u16string m_section;
  // Starts at one: that reference belongs to the caller of GetSettings, who must release it or
  // UnreleasedSettings reports the object.
  ULONG m_refs = 1;
};

// The program icon: a handle of its own, no image.
char s_programIcon;

UINT MessageBoxType(std::int32_t kind) {
  switch (kind) {
    case KVS_MESSAGE_INFORMATION: return MB_OK | MB_ICONINFORMATION;
    case KVS_MESSAGE_WARNING: return MB_OK | MB_ICONWARNING;
    case KVS_MESSAGE_ERROR: return MB_OK | MB_ICONERROR;
    // A kind outside the three known ones still shows a box with an OK button, only without an
    // icon.
    default: return MB_OK;
  }
}

std::string Flag(bool value) { return value ? "1" : "0"; }

std::string Hex(DWORD value) {
  // The longest text is "0x" with eight digits and the terminator, 11 characters in all. There is
  // no zero padding, so 10 becomes "0xA".
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

// Reports only the growth since the baseline: with a baseline of 2 and 5 objects alive, the answer
// is one line that counts 3. A count at or below the baseline gives an empty list.
std::vector<std::string> UnreleasedSettings() {
  if (s_liveSettings <= s_settingsBaseline) return {};
  return {std::to_string(s_liveSettings - s_settingsBaseline) + " settings object(s) not released"};
}

// Objects still alive at this moment move into the baseline, so they are not charged to what runs
// afterwards.
void ResetSettingsBaseline() { s_settingsBaseline = s_liveSettings; }

}  // namespace kvs::standin::kvtyp

namespace kvs::testing::kvtyp {

using kvs::standin::kvtyp::ContextSettings;
using kvs::standin::kvtyp::EnsureReset;
using kvs::standin::kvtyp::kContextChannel;
using kvs::standin::kvtyp::SameName;
using kvs::standin::kvtyp::Text;
using kvs::standin::kvtyp::Hex;

IKvSettings* RecordingContext::GetSettings(const WCHAR* section) {
  EnsureReset();
  const bool absent = IsAbsent(section);
  record(kContextChannel, "GetSettings", Text(section) + (absent ? " absent" : ""));
  // A null section counts as absent, so the constructor, which builds a string from the name,
  // never receives null.
  return absent ? nullptr : new ContextSettings(section);
}

HRESULT RecordingContext::GetList(const WCHAR* section, const WCHAR* key, KvsArray<KvsStringW>& values) {
  EnsureReset();
  record(kContextChannel, "GetList", Text(section) + "|" + Text(key));
  // Emptied before the absence check, so the caller's old entries are gone even when the answer is
  // S_FALSE.
  values.RemoveAll();
  if (IsAbsent(section)) return S_FALSE;
  for (const KvsStringW& entry : KtGetProfileList(section, key)) values.Add(entry);
  return S_OK;
}

HRESULT RecordingContext::AddToList(const WCHAR* section, const WCHAR* key, const WCHAR* value, std::int32_t first,
                                    std::int32_t maxCount) {
  EnsureReset();
  record(kContextChannel, "AddToList",
         Text(section) + "|" + Text(key) + "|" + Text(value) + "|" + std::to_string(first) + "|" +
             std::to_string(maxCount));
  // Adding to an absent section fails, while reading one in GetList is only S_FALSE with no
  // entries.
  if (IsAbsent(section)) return E_FAIL;
  return KtAddProfileListValue(section, key, value, first, maxCount) ? S_OK : E_FAIL;
}

int RecordingContext::ShowMessage(const WCHAR* text, std::int32_t kind) {
  EnsureReset();
  const KvsStringW caption = m_names.count(0) ? m_names[0] : KvsStringW();
  return MessageBoxW(m_mainWnd, text ? text : u"", caption.GetString(),
                     kvs::standin::kvtyp::MessageBoxType(kind));
}

HRESULT RecordingContext::ShowHelp(HWND window, const WCHAR* topic) {
  EnsureReset();
  record(kContextChannel, "ShowHelp", Text(topic));
  // The window is kept in the member only; the journal line holds just the topic.
  m_helpWindow = window;
  return S_OK;
}

// A command the test registered under this name wins over one accepted by AddCommand. The latter
// goes to the native gate, and a name found in neither table is journaled as UnknownCommand and
// fails.
HRESULT RecordingContext::RunCommand(const WCHAR* name, bool first, std::int32_t argument, bool second,
                                     bool third) {
  EnsureReset();
  const std::string fields = Text(name) + " " + kvs::standin::kvtyp::Flag(first) + " " + std::to_string(argument) +
                             " " + kvs::standin::kvtyp::Flag(second) + " " + kvs::standin::kvtyp::Flag(third);
  const auto command = std::find_if(m_commands.begin(), m_commands.end(),
                                    [&](const auto& entry) { return SameName(entry.first, name); });
  const bool added = std::any_of(m_addedCommands.begin(), m_addedCommands.end(),
                                 [&](const std::u16string& entry) { return SameName(entry, name); });
  if (command == m_commands.end() && added) {
    record(kContextChannel, "RunCommand", fields);
    if (!gpKvNativeGate) return E_FAIL;
    // The integer travels inside the pointer argument, widened to pointer size first. The flag
    // third is journaled but not passed to the gate.
    return gpKvNativeGate->ExecuteCommand(name, first, reinterpret_cast<void*>(static_cast<std::intptr_t>(argument)),
                                          second);
  }
  if (command == m_commands.end()) {
    record(kContextChannel, "UnknownCommand", fields);
    return E_FAIL;
  }
  record(kContextChannel, "RunCommand", fields);
  // An empty function is allowed: the command is then known and succeeds without running anything.
  if (command->second) command->second();
  return S_OK;
}

HRESULT RecordingContext::AddCommand(kvsCmd* command) {
  EnsureReset();
  // Stays a failure unless a gate is installed and accepts the command, so a null command or a
  // null gate both end in E_FAIL.
  HRESULT result = E_FAIL;
  std::u16string name;
  if (command) {
    name = command->m_strGlobalName.GetString();
    if (gpKvNativeGate) result = gpKvNativeGate->RegisterCommand(command);
  }
  // Written after the attempt because the line includes the result. A null command is journaled
  // with an empty name and flags of 0.
  record(kContextChannel, "AddCommand",
         kvs::testing::text(name) + " " + Hex(command ? command->m_dwFlags : 0) + " " + Hex(static_cast<DWORD>(result)));
  // Only accepted names are remembered; RunCommand uses this list to decide what it forwards to
  // the gate.
  if (SUCCEEDED(result)) m_addedCommands.push_back(name);
  return result;
}

KvsStringW RecordingContext::GetModulePath() {
  EnsureReset();
  record(kContextChannel, "GetModulePath", "");
  return m_modulePath;
}

HRESULT RecordingContext::Advise(IKvEventsSink* sink, std::int32_t reserved, DWORD cookie) {
  EnsureReset();
  record(kContextChannel, "Advise", std::to_string(reserved) + " " + Hex(cookie));
  if (!sink) return E_POINTER;
  const bool known = std::any_of(m_sinks.begin(), m_sinks.end(), [&](const auto& entry) { return entry.first == sink; });
  // Advising a sink twice still answers S_OK, but keeps one entry with the first cookie, so the
  // sink gets each event once.
  if (!known) m_sinks.emplace_back(sink, cookie);
  return S_OK;
}

HRESULT RecordingContext::Unadvise(IKvEventsSink* sink, std::int32_t reserved) {
  EnsureReset();
  const auto found = std::find_if(m_sinks.begin(), m_sinks.end(), [&](const auto& entry) { return entry.first == sink; });
  // Chosen before the erase, which invalidates the iterator. A known sink is removed even when the
  // configured result is a failure.
  const HRESULT result = found == m_sinks.end() ? E_INVALIDARG : m_unadviseResult;
  if (found != m_sinks.end()) m_sinks.erase(found);
  record(kContextChannel, "Unadvise", std::to_string(reserved) + " " + Hex(static_cast<DWORD>(result)));
  return result;
}

// Walks a copy because a sink may advise or unadvise during its call, and checks the live list
// before each one. With sinks A, B and C, if A removes B, only A and C are called and two answers
// return. A sink added meanwhile waits for the next event.
std::vector<HRESULT> RecordingContext::SendToSinks(const std::function<HRESULT(IKvEventsSink&)>& call) {
  std::vector<HRESULT> answers;
  const auto snapshot = m_sinks;
  for (const auto& [sink, cookie] : snapshot) {
    const bool advised =
        std::any_of(m_sinks.begin(), m_sinks.end(), [sink = sink](const auto& entry) { return entry.first == sink; });
    if (advised) answers.push_back(call(*sink));
  }
  return answers;
}

namespace {
std::string ParamText(const KvsEventParam* param) {
  return param ? std::to_string(param->m_nParam) : std::string("null");
}
}  // namespace

std::vector<HRESULT> RecordingContext::sendSystemEvent(std::int32_t code, KvsEventParam* param, void* extra) {
  EnsureReset();
  record(kContextChannel, "sendSystemEvent", std::to_string(code) + " " + ParamText(param));
  return SendToSinks([&](IKvEventsSink& sink) { return sink.OnSystemEvent(code, param, extra); });
}

std::vector<HRESULT> RecordingContext::sendApplyPendingUpdates() {
  EnsureReset();
  record(kContextChannel, "sendApplyPendingUpdates", "");
  return SendToSinks([](IKvEventsSink& sink) { return sink.ApplyPendingUpdates(); });
}

std::vector<HRESULT> RecordingContext::sendValidateParam(IKvDocument* document, KvsEventParam* param, HWND parent,
                                                         HRESULT* result, const KVSVariant& value) {
  EnsureReset();
  record(kContextChannel, "sendValidateParam", ParamText(param));
  return SendToSinks(
      [&](IKvEventsSink& sink) { return sink.ValidateParam(document, param, parent, result, value); });
}

std::vector<HRESULT> RecordingContext::sendParamChanged(IKvDocument* document, KvsEventParam* param,
                                                        const KVSVariant& value) {
  EnsureReset();
  record(kContextChannel, "sendParamChanged", ParamText(param));
  return SendToSinks([&](IKvEventsSink& sink) { return sink.OnParamChanged(document, param, value); });
}

HICON RecordingContext::GetIcon(std::int32_t id) {
  // The address of the static character serves as a unique non-null handle to compare with; it
  // must not be drawn. Other ids get null.
  return id == KVS_CONTEXT_ICON_PROGRAM ? reinterpret_cast<HICON>(&kvs::standin::kvtyp::s_programIcon) : nullptr;
}

void RecordingContext::CommitPendingInput() {
  EnsureReset();
  record(kContextChannel, "CommitPendingInput", "");
}

void RecordingContext::LogMessageV(const WCHAR* format, va_list args) {
  EnsureReset();
  KvsStringW message;
  // A null format skips the formatting and journals an empty message.
  if (format) message.FormatV(format, args);
  record(kContextChannel, "LogMessage", text(message.GetString()));
}

bool RecordingContext::IsAbsent(const WCHAR* section) const {
  return !section || std::any_of(m_absentSections.begin(), m_absentSections.end(),
                                 [&](const std::u16string& name) { return SameName(name, section); });
}

void RecordingContext::setSectionAbsent(const std::u16string& section, bool absent) {
  // Removing the name first keeps it in the list at most once, so one call with false is enough to
  // bring the section back.
  std::erase_if(m_absentSections, [&](const std::u16string& name) { return SameName(name, section.c_str()); });
  if (absent) m_absentSections.push_back(section);
}

void RecordingContext::registerCommand(const std::u16string& name, std::function<void()> run) {
  // Replaces an earlier entry whose name differs at most in letter case, so RunCommand finds the
  // newest function.
  std::erase_if(m_commands, [&](const auto& entry) { return SameName(entry.first, name.c_str()); });
  m_commands.emplace_back(name, std::move(run));
}

// This is the total for the process, not the growth since the baseline.
int RecordingContext::liveSettings() {
  return kvs::standin::kvtyp::s_liveSettings;
}

}  // namespace kvs::testing::kvtyp
