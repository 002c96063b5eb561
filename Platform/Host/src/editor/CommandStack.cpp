// The command stack: registration by group, lookup ignoring case, and running commands with their events.
#include "editor/CommandStack.h"

#include "docs/DocumentList.h"
#include "editor/EditorEvents.h"
#include "editor/EditorReset.h"
#include "rx/ClassRegistry.h"

#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <algorithm>
#include <cstdio>

namespace kvs::standin::host {

namespace {

bool Empty(const ACHAR* text) { return !text || !*text; }

std::string Hex(Adesk::Int32 value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(value));
  return buffer;
}

void Record(const char* kind, const std::string& text) { kvs::testing::record("host.cmd", kind, text); }

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Where each word of the line begins and ends.
std::deque<std::pair<std::size_t, std::size_t>> WordSpans(const std::u16string& line) {
  std::deque<std::pair<std::size_t, std::size_t>> spans;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsSpace(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsSpace(line[at])) ++at;
    if (at > start) spans.emplace_back(start, at);
  }
  return spans;
}

bool IsCancel(const std::u16string& line) {
  return !line.empty() && std::all_of(line.begin(), line.end(), [](char16_t c) { return c == u'\x1B'; });
}

// Holds the current document's write lock for a command without the session flag.
class CommandLock {
 public:
  CommandLock(AcEdCommand& command) {
    if (command.commandFlags() & ACRX_CMD_SESSION) return;
    DocumentList& list = DocumentList::Instance();
    AcApDocument* document = list.Current();
    if (document && list.Lock(document, AcAp::kWrite) == Acad::eOk) m_pDocument = document;
  }
  ~CommandLock() {
    DocumentList& list = DocumentList::Instance();
    if (m_pDocument && list.IsOpen(m_pDocument)) list.Unlock(m_pDocument);
  }
  CommandLock(const CommandLock&) = delete;
  CommandLock& operator=(const CommandLock&) = delete;

 private:
  AcApDocument* m_pDocument = nullptr;
};

}  // namespace

CommandStack& CommandStack::Instance() {
  static auto* stack = new CommandStack;
  EnsureEditorReset();
  return *stack;
}

AcEdCommandStack* CommandStack::Service() {
  if (!m_pService) {
    m_pService = ::new AcEdCommandStack;
    ClassRegistry::Instance().AddHostService(ACRX_COMMAND_DOCK, m_pService);
  }
  return m_pService;
}

CommandStack::Group* CommandStack::FindGroup(const ACHAR* name) {
  auto same = [name](const Group& g) { return CompareNoCase(g.name, name) == 0; };
  auto found = std::find_if(m_groups.begin(), m_groups.end(), same);
  return found == m_groups.end() ? nullptr : &*found;
}

Acad::ErrorStatus CommandStack::Add(const ACHAR* group, const ACHAR* global, const ACHAR* local,
                                    Adesk::Int32 flags, AcRxFunctionPtr function, AcEdUIContext* uiContext,
                                    int functionCode, HINSTANCE resourceHandle, AcEdCommand** command) {
  if (Empty(group) || Empty(global) || !function) return Acad::eInvalidInput;
  const std::u16string localName = Empty(local) ? global : local;
  const std::string line = ToUtf8(group) + " " + ToUtf8(global) + " " + ToUtf8(localName) + " " + Hex(flags);
  Group* target = FindGroup(group);
  if (target) {
    auto same = [global](const AcEdCommand* c) { return CompareNoCase(c->m_global, global) == 0; };
    if (std::any_of(target->commands.begin(), target->commands.end(), same)) {
      Record("refused addCommand", line);
      return Acad::eDuplicateRecordName;
    }
  } else {
    m_groups.insert(m_groups.begin(), Group{group, {}});
    target = &m_groups.front();
  }
  auto* made = ::new AcEdCommand;
  made->m_group = target->name;
  made->m_global = global;
  made->m_local = localName;
  made->m_flags = flags;
  made->m_function = function;
  made->m_pUIContext = uiContext;
  made->m_functionCode = functionCode;
  made->m_resourceHandle = resourceHandle;
  target->commands.push_back(made);
  Record("addCommand", line);
  if (command) *command = made;
  return Acad::eOk;
}

AcEdCommand* CommandStack::Lookup(const ACHAR* name, bool global) const {
  if (Empty(name)) return nullptr;
  for (const Group& group : m_groups)
    for (AcEdCommand* command : group.commands)
      if (CompareNoCase(global ? command->m_global : command->m_local, name) == 0) return command;
  return nullptr;
}

void CommandStack::Retire(AcEdCommand* command) { m_retired.push_back(command); }

Acad::ErrorStatus CommandStack::RemoveCmd(const ACHAR* group, const ACHAR* global) {
  Group* target = Empty(group) || Empty(global) ? nullptr : FindGroup(group);
  if (!target) return Acad::eKeyNotFound;
  auto same = [global](const AcEdCommand* c) { return CompareNoCase(c->m_global, global) == 0; };
  auto found = std::find_if(target->commands.begin(), target->commands.end(), same);
  if (found == target->commands.end()) return Acad::eKeyNotFound;
  Record("removeCmd", ToUtf8(target->name) + " " + ToUtf8((*found)->m_global));
  Retire(*found);
  target->commands.erase(found);
  return Acad::eOk;
}

Acad::ErrorStatus CommandStack::RemoveGroup(const ACHAR* group) {
  Group* target = Empty(group) ? nullptr : FindGroup(group);
  if (!target) return Acad::eKeyNotFound;
  Record("removeGroup", ToUtf8(target->name));
  for (AcEdCommand* command : target->commands) Retire(command);
  m_groups.erase(m_groups.begin() + (target - m_groups.data()));
  return Acad::eOk;
}

AcEdCommand* CommandStack::Named(const std::u16string& word) const {
  std::size_t at = 0;
  bool global = false;
  while (at < word.size() && (word[at] == u'_' || word[at] == u'.' || word[at] == u'\'')) global |= word[at++] == u'_';
  const std::u16string name = word.substr(at);
  if (global) return Lookup(name.c_str(), true);
  AcEdCommand* local = Lookup(name.c_str(), false);
  return local ? local : Lookup(name.c_str(), true);
}

bool CommandStack::RunLine(const std::u16string& line) {
  if (IsCancel(line)) {
    if (!m_running.empty()) m_running.back().cancelled = true;
    Record("cancel", m_running.empty() ? "" : ToUtf8(m_running.back().name));
    return false;
  }
  std::deque<std::pair<std::size_t, std::size_t>> spans = WordSpans(line);
  if (spans.empty()) return false;
  const std::u16string word = line.substr(spans.front().first, spans.front().second - spans.front().first);
  spans.pop_front();
  std::deque<std::u16string> words;
  for (const auto& [begin, end] : spans) words.push_back(line.substr(begin, end - begin));
  AcEdCommand* command = Named(word);
  if (!command) {
    std::string quoted(1, '"');
    quoted += ToUtf8(word);
    quoted += "\".";
    kvs::testing::record("host.prompt", "Unknown command", quoted);
    return false;
  }
  return Run(command, std::move(words), false, line, std::move(spans));
}

void CommandStack::RunTokens(const std::vector<std::u16string>& tokens) {
  if (tokens.empty()) return;
  AcEdCommand* command = Named(tokens.front());
  if (command) Run(command, std::deque<std::u16string>(tokens.begin() + 1, tokens.end()), true);
}

bool CommandStack::Run(AcEdCommand* command, std::deque<std::u16string> input, bool nested,
                       const std::u16string& line, std::deque<std::pair<std::size_t, std::size_t>> spans) {
  const std::u16string name = command->m_global;
  if (!m_running.empty() && !nested && !(command->m_flags & ACRX_CMD_TRANSPARENT)) {
    Record("busy", ToUtf8(name));
    return false;
  }
  const AcRxFunctionPtr function = command->m_function;
  CommandLock lock(*command);
  EditorEvents::FireCommand("commandWillStart", &AcEditorReactor::commandWillStart, name.c_str());
  m_running.push_back(Running{command, name, std::move(input), line, std::move(spans)});
  const std::size_t depth = m_running.size();
  try {
    function();
  } catch (...) {
    m_running.resize(depth - 1);
    EditorEvents::FireCommand("commandFailed", &AcEditorReactor::commandFailed, name.c_str());
    throw;
  }
  const bool cancelled = m_running.back().cancelled;
  m_running.resize(depth - 1);
  if (cancelled)
    EditorEvents::FireCommand("commandCancelled", &AcEditorReactor::commandCancelled, name.c_str());
  else
    EditorEvents::FireCommand("commandEnded", &AcEditorReactor::commandEnded, name.c_str());
  return true;
}

const ACHAR* CommandStack::ActiveName() const { return m_running.empty() ? u"" : m_running.back().name.c_str(); }

std::vector<std::u16string> CommandStack::Input() const {
  if (m_running.empty()) return {};
  return {m_running.back().input.begin(), m_running.back().input.end()};
}

bool CommandStack::TakeInput(std::u16string& word) {
  if (m_running.empty() || m_running.back().input.empty()) return false;
  Running& running = m_running.back();
  word = running.input.front();
  running.input.pop_front();
  if (!running.spans.empty()) running.spans.pop_front();
  return true;
}

bool CommandStack::TakeRest(std::u16string& text) {
  if (m_running.empty() || m_running.back().input.empty()) return false;
  Running& running = m_running.back();
  text.clear();
  if (running.spans.size() == running.input.size()) {
    const std::size_t begin = running.spans.front().first, end = running.spans.back().second;
    text = running.line.substr(begin, end - begin);
  } else {
    for (const std::u16string& word : running.input) text += (text.empty() ? u"" : u" ") + word;
  }
  running.input.clear();
  running.spans.clear();
  return true;
}

void CommandStack::SetHelp(const ACHAR* name, const ACHAR* file, const ACHAR* topic) {
  const std::u16string f = file ? file : u"", t = topic ? topic : u"";
  m_help[ToUpper(name)] = {f, t};
  kvs::testing::record("host.help", "setFunHelp", ToUtf8(name) + " " + ToUtf8(f) + " " + ToUtf8(t));
}

std::optional<std::pair<std::u16string, std::u16string>> CommandStack::Help(const std::u16string& name) const {
  auto found = m_help.find(ToUpper(name));
  if (found == m_help.end()) return std::nullopt;
  return found->second;
}

void CommandStack::Reset() {
  for (Group& group : m_groups)
    for (AcEdCommand* command : group.commands) Retire(command);
  m_groups.clear();
  for (AcEdCommand* command : m_retired) ::delete command;
  m_retired.clear();
  m_running.clear();
  m_help.clear();
}

}  // namespace kvs::standin::host
