// The headless host run's steps.
#include "HostRun.h"

#include <Modules/PlatformModule.h>

#include <Host/AcAp.h>
#include <Host/AcRxApp.h>
#include <Host/DrawingCommands.h>
#include <Host/FileStatusWords.h>
#include <Host/Testing/AutomationTesting.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/InputTesting.h>
#include <MFC/AfxResource.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <system_error>

namespace kvs::standin::host::run {

namespace {

namespace fs = std::filesystem;

// The toolbar of the platform's menu group (the sample script shows it).
constexpr const char16_t* kDemoToolbar = u"KvsDemoTools";

// The journal channels the default output shows.
constexpr const char* kShownChannels[] = {"host.run", "host.prompt", "win.msgbox"};

// What the gate's keyword monitor prints when a keyword prompt turns an answer down, before asking again.
constexpr const char* kInvalidKeyword = "Invalid option keyword.";

std::string Utf8(std::u16string_view text) { return ToUtf8(text); }

// The program's own folder, from its file as the module table knows it.
fs::path ProgramFolder() {
  WCHAR name[4096] = {};
  const DWORD length = GetModuleFileNameW(nullptr, name, 4096);
  if (length == 0 || length >= 4096) return {};
  return fs::path(Utf8(name)).parent_path();
}

// A module name names a file of the program's folder only: no folder, drive or parent step.
bool IsBareModuleName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  return name.find_first_of(u"/\\:") == std::u16string_view::npos;
}

// "<folder>/<base name lower-cased>.so", the file the program's module table maps the name to.
fs::path ModuleFile(const fs::path& folder, std::u16string_view name) {
  const std::string base = fs::path(Utf8(ToLower(name))).stem().string();
  return folder / (base + ".so");
}

// A journal text on one line: line ends and other control characters escaped.
std::string OneLine(const std::string& text) { return EscapedText(text, false); }

// The text with each pointer value ("0x" and nine or more hex digits; statuses and codes have at most
// eight) replaced by a stable name, "ptr<n>" numbered by first appearance across the run.
std::string StableNames(const std::string& text, std::map<std::string, int>& names) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t found = text.find("0x", at);
    if (found == std::string::npos) break;
    std::size_t end = found + 2;
    while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end]))) ++end;
    const bool word = found == 0 || !std::isalnum(static_cast<unsigned char>(text[found - 1]));
    out.append(text, at, found - at);
    if (word && end - found - 2 >= 9) {
      std::string value = text.substr(found, end - found);
      std::transform(value.begin(), value.end(), value.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      const auto [entry, added] = names.emplace(value, static_cast<int>(names.size()) + 1);
      out += "ptr" + std::to_string(entry->second);
    } else {
      out.append(text, found, end - found);
    }
    at = end;
  }
  out.append(text, at, std::string::npos);
  return out;
}

std::string Trimmed(std::string text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (text.starts_with("\\n") || (!text.empty() && blank(text.front())))
    text.erase(0, blank(text.front()) ? 1 : 2);
  while (text.ends_with("\\n") || (!text.empty() && blank(text.back())))
    text.erase(text.size() - (blank(text.back()) ? 1 : 2));
  return text;
}

// "1 answer", "2 answers".
std::string Counted(int count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// A script line as an answer in a message: its text quoted, or Enter for an empty line.
std::string AnswerWords(const ScriptLine& line) {
  return line.text.empty() ? std::string("Enter") : "\"" + Utf8(line.text) + "\"";
}

// The message box button a script line names (any case); 0 for none.
int ButtonOf(std::u16string_view text) {
  static constexpr std::pair<const char16_t*, int> kButtons[] = {
      {u"ok", IDOK},       {u"cancel", IDCANCEL}, {u"yes", IDYES},      {u"no", IDNO},
      {u"abort", IDABORT}, {u"retry", IDRETRY},   {u"ignore", IDIGNORE},
  };
  const std::u16string word = ToLower(text);
  for (const auto& [name, button] : kButtons)
    if (word == name) return button;
  return 0;
}

// What a command waits for, in a user's words, by the kind of scripted answer it takes.
std::string WhatWaitsFor(std::string_view kind) {
  static constexpr std::pair<std::string_view, const char*> kWords[] = {
      {"ObjectSelection", "a selection of platform objects"},
      {"DialogScript", "an answer in a dialog"},
      {"KvxAnswer", "an answer in a platform dialog"},
      {"KvxEditAnswer", "an edit in a platform dialog"},
      {"FileDialogAnswer", "a file chosen in a dialog"},
      {"ColorDialogAnswer", "a colour chosen in a dialog"},
      {"FieldDialogAnswer", "a field chosen in a dialog"},
      {"PopupChoice", "a choice in a menu"},
      {"OpenDocumentAnswer", "an answer about opening a drawing"},
  };
  for (const auto& [name, words] : kWords)
    if (kind == name) return words;
  return "an answer of the kind \"" + std::string(kind) + "\"";
}

// The entries of a channel from the index on (all of them when the channel was emptied meanwhile).
std::vector<kvs::testing::JournalEntry> EntriesFrom(const char* channel, std::size_t index) {
  const std::vector<kvs::testing::JournalEntry>& entries = kvs::testing::journal(channel).entries();
  if (index > entries.size()) index = 0;
  return {entries.begin() + static_cast<std::ptrdiff_t>(index), entries.end()};
}

}  // namespace

std::string EscapedText(std::string_view text, bool keepLineEnds) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
    char code[16];
    if (c == '\n' && keepLineEnds) {
      out += '\n';
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080..U+009F, the C1 controls
      std::snprintf(code, sizeof code, "\\u%04X", next);
      out += code;
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void HostRun::Fail(const std::string& message) {
  m_failed = true;
  // The message starts on a line of its own, also after a prompt left waiting.
  if (!m_atLineStart && !m_options.journal) std::cout << '\n';
  m_atLineStart = true;
  m_afterPrompt = false;
  std::cout.flush();
  std::cerr << "kvshost: " << EscapedText(message, false) << std::endl;
}

template <typename Call>
auto HostRun::Locked(Call call) {
  AcApDocument* document = acDocManager->curDocument();
  const bool locked = document && acDocManager->lockDocument(document, AcAp::kWrite) == Acad::eOk;
  struct Unlock {
    AcApDocument* document;
    ~Unlock() {
      if (document) acDocManager->unlockDocument(document);
    }
  } unlock{locked ? document : nullptr};
  return call();
}

bool HostRun::MapModules() {
  m_folder = ProgramFolder();
  std::error_code error;
  fs::directory_iterator entries(m_folder, error);
  if (m_folder.empty() || error) {
    Fail("cannot list the program's folder \"" + m_folder.string() + "\"");
    return false;
  }
  for (const fs::directory_entry& entry : entries) {
    const fs::path& file = entry.path();
    if (file.extension() == ".so" && entry.is_regular_file(error)) MapModuleFile(FromUtf8(file.stem().string()), file);
  }
  return true;
}

bool HostRun::LoadGate() {
  const std::string name = Utf8(m_options.gate);
  if (!IsBareModuleName(m_options.gate)) {
    m_wrongArgument = true;
    Fail("the gate \"" + name + "\" is not a module name: modules load only from the program's folder");
    return false;
  }
  const fs::path file = ModuleFile(m_folder, m_options.gate);
  std::error_code error;
  if (!fs::is_regular_file(file, error)) {
    m_wrongArgument = true;
    Fail("the gate module \"" + name + "\" is missing: no file " + file.string());
    return false;
  }
  m_appId = kvs::standin::host::loadApplication(m_options.gate);
  if (!m_appId) {
    Fail("the gate module \"" + name + "\" (" + file.string() + ") does not load or has no acrxEntryPoint");
    return false;
  }
  // The run's resources are the gate's: a gate command that loads its strings or dialogs from the
  // current resource handle finds them (a host program has no resources of its own here).
  m_previousResources = AfxGetResourceHandle();
  AfxSetResourceHandle(GetModuleHandleW(m_options.gate.c_str()));
  m_resourcesSet = true;
  return true;
}

bool HostRun::OpenDrawing() {
  const bool open = !m_options.drawing.empty();
  // In the words of the OPEN command, which refuses the same file.
  if (open && ToLower(m_options.drawing).ends_with(u".dxf")) {
    Fail("cannot open the drawing \"" + Utf8(m_options.drawing) + "\": DXF files are written, not read");
    return false;
  }
  const Acad::ErrorStatus status = open ? acDocManager->appContextOpenDocument(m_options.drawing.c_str())
                                        : acDocManager->appContextNewDocument(nullptr);
  if (status == Acad::eOk && acDocManager->curDocument()) return true;
  Fail(open ? "cannot open the drawing \"" + Utf8(m_options.drawing) +
                  "\": " + Utf8(fileStatusWords(status, false)) + " (status " + std::to_string(status) + ")"
            : "cannot make a new drawing (status " + std::to_string(status) + ")");
  return false;
}

bool HostRun::StartPlatform() {
  const fs::path file = ModuleFile(m_folder, u"kvsplatform");
  m_platform = LoadLibraryW(u"kvsplatform");
  if (!m_platform) {
    Fail("the platform module does not load: " + file.string());
    return false;
  }
  auto start = reinterpret_cast<KvsPlatformStartFunction>(
      reinterpret_cast<void*>(GetProcAddress(m_platform, KVS_PLATFORM_START)));
  if (!start) {
    Fail(std::string("the platform module has no export ") + KVS_PLATFORM_START);
    return false;
  }
  // The platform's menu group in the host's automation model, with one hidden toolbar for the gate's
  // toolbar commands to show.
  kvs::testing::host::AutomationToolbar toolbar;
  toolbar.name = toolbar.tagString = kDemoToolbar;
  kvs::testing::host::addMenuGroup(KVS_PLATFORM_MENU_NAME, {toolbar});
  const int code = Locked([&] { return start(m_options.gate.c_str()); });
  if (code != 0) {
    Fail("the platform did not start (" + std::string(KVS_PLATFORM_START) + " answered " + std::to_string(code) + ")");
    return false;
  }
  m_started = true;
  return true;
}

bool HostRun::RunScript() {
  // An input that finds no scripted event takes the next script line as typed; with no line left the
  // command's line is refused and the input cancelled.
  kvs::testing::host::setInputAnswerer(
      [this](const std::u16string& prompt, const char* /*consumer*/, bool takesText) {
        return Answer(prompt, takesText);
      });
  // A message box takes the next line as the button pressed; any other answer a command waits for
  // (a dialog, a selection of platform objects) cannot come from a script: the line is refused and the
  // command gets the empty answer.
  kvs::testing::script().setEmptyAnswerer(
      [this](const char* kind, const std::function<std::unique_ptr<kvs::testing::ScriptEvent>()>& makeDefault) {
        return AnswerOther(kind, makeDefault);
      });
  struct Unset {
    ~Unset() {
      kvs::testing::host::setInputAnswerer(nullptr);
      kvs::testing::script().setEmptyAnswerer(nullptr);
    }
  } unset;
  while (m_next < m_lines.size()) {
    const ScriptLine& line = m_lines[m_next++];
    if (line.text.empty()) continue;  // Enter with no prompt waiting: nothing to run
    m_command = &line;
    m_answer = nullptr;
    kvs::testing::record("host.run", "line", std::to_string(line.number) + " " + Utf8(line.text));
    ++m_commandsRun;
    const std::size_t prompts = kvs::testing::journal("host.prompt").size();
    const std::size_t fileRefusals = kvs::testing::journal("host.file").size();
    const std::size_t runRefusals = kvs::testing::journal("host.run").size();
    // With a drawing open the line goes through its execute queue; with none there is no queue, and
    // the line runs at once as the queue would run it.
    AcApDocument* document = acDocManager->curDocument();
    if (!document) {
      kvs::testing::host::runCommandLine(line.text);
    } else {
      const Acad::ErrorStatus status = acDocManager->sendStringToExecute(document, line.text.c_str());
      if (status != Acad::eOk) {
        Fail("line " + std::to_string(line.number) + ": cannot queue \"" + Utf8(line.text) + "\" (status " +
             std::to_string(status) + ")");
        return false;
      }
      kvs::testing::host::drainQueue(document);
    }
    m_command = nullptr;
    ShowNew();
    CheckRefusals(line, prompts, fileRefusals, runRefusals);
  }
  return true;
}

std::unique_ptr<kvs::testing::ScriptEvent> HostRun::Answer(const std::u16string& prompt, bool takesText) {
  if (!takesText) {
    Refuse("asked \"" + Trimmed(OneLine(Utf8(prompt))) + "\", which takes a pick, not a script line");
    return std::make_unique<kvs::testing::host::Escape>();
  }
  // An input asking again after an answer did not take it (the input's own re-prompt, or the very prompt
  // just answered asked again after the monitor's "Invalid option keyword."): the command's line is
  // refused rather than the following lines taken as further tries. A command that asks the same prompt
  // again after taking its answer (a "next point" loop) gets the next line.
  if (m_answer) {
    bool askedAgain = false;
    for (const kvs::testing::JournalEntry& entry : EntriesFrom("host.prompt", m_promptsAtAnswer))
      askedAgain = askedAgain || entry.kind == "reprompt" ||
                   (prompt == m_answeredPrompt && entry.kind == "print" &&
                    entry.text.find(kInvalidKeyword) != std::string::npos);
    if (askedAgain) {
      Refuse("asked \"" + Trimmed(OneLine(Utf8(prompt))) + "\", and line " +
             std::to_string(m_answer->number) + " (" + AnswerWords(*m_answer) + ") is no answer to it");
      m_answer = nullptr;
      return std::make_unique<kvs::testing::host::Escape>();
    }
  }
  if (m_next < m_lines.size()) {
    const ScriptLine& answer = TakeAnswer();
    m_answer = &answer;
    m_answeredPrompt = prompt;
    m_promptsAtAnswer = kvs::testing::journal("host.prompt").size();
    // An empty line is Enter on an empty command line: the null response, which the command takes as it will.
    if (answer.text.empty()) return std::make_unique<kvs::testing::host::Enter>();
    return std::make_unique<kvs::testing::host::Type>(answer.text);
  }
  // The command's own line is refused; the input is cancelled, as a user's Escape would.
  Refuse("asked \"" + Trimmed(OneLine(Utf8(prompt))) + "\" and the script has no line left to answer it");
  return std::make_unique<kvs::testing::host::Escape>();
}

std::unique_ptr<kvs::testing::ScriptEvent> HostRun::AnswerOther(
    const char* kind, const std::function<std::unique_ptr<kvs::testing::ScriptEvent>()>& makeDefault) {
  if (std::string_view(kind) == "MessageBoxAnswer") {
    if (m_next >= m_lines.size()) {
      Refuse("showed a message box and the script has no line left to answer it");
      return std::make_unique<kvs::testing::MessageBoxAnswer>(IDCANCEL);
    }
    const ScriptLine& answer = TakeAnswer();
    const int button = ButtonOf(answer.text);
    if (!button) {
      Refuse("showed a message box, and line " + std::to_string(answer.number) + " (" + AnswerWords(answer) +
             ") names no button (OK, Cancel, Yes, No, Abort, Retry or Ignore)");
      return std::make_unique<kvs::testing::MessageBoxAnswer>(IDCANCEL);
    }
    return std::make_unique<kvs::testing::MessageBoxAnswer>(button);
  }
  Refuse("waits for " + WhatWaitsFor(kind) + ", which a script cannot give; it got none");
  return makeDefault();
}

const ScriptLine& HostRun::TakeAnswer() {
  const ScriptLine& answer = m_lines[m_next++];
  ++m_answersRun;
  const std::string command =
      m_command ? Utf8(m_command->text.substr(0, m_command->text.find(u' '))) : "the command";
  kvs::testing::record("host.run", "answer",
                       "line " + std::to_string(answer.number) + " answers " + command + ": " +
                           (answer.text.empty() ? std::string("<Enter>") : Utf8(answer.text)));
  return answer;
}

void HostRun::Refuse(const std::string& why) {
  kvs::testing::record("host.run", "refused",
                       (m_command ? Utf8(m_command->text) : std::string("the command")) + " " + why);
}

void HostRun::CheckRefusals(const ScriptLine& line, std::size_t promptsBefore, std::size_t fileRefusalsBefore,
                            std::size_t runRefusalsBefore) {
  std::vector<kvs::testing::JournalEntry> refusals;
  for (kvs::testing::JournalEntry& entry : EntriesFrom("host.run", runRefusalsBefore))
    if (entry.kind == "refused") refusals.push_back(std::move(entry));
  for (kvs::testing::JournalEntry& entry : EntriesFrom("host.prompt", promptsBefore))
    if (entry.kind == "Unknown command")
      refusals.push_back({entry.sequence, "", "", "Unknown command " + entry.text});
  for (kvs::testing::JournalEntry& entry : EntriesFrom("host.file", fileRefusalsBefore))
    if (entry.kind == "refused") refusals.push_back(std::move(entry));
  if (refusals.empty()) return;
  ++m_linesRefused;
  std::sort(refusals.begin(), refusals.end(),
            [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
  for (const kvs::testing::JournalEntry& refusal : refusals)
    Fail("line " + std::to_string(line.number) + ": " + OneLine(refusal.text));
}

void HostRun::TearDown() {
  auto step = [this](const char* what, auto call) {
    try {
      call();
    } catch (const std::exception& e) {
      Fail(std::string(what) + " failed: " + e.what());
    }
  };
  if (m_started) {
    step("stopping the platform", [this] {
      auto stop = reinterpret_cast<KvsPlatformStopFunction>(
          reinterpret_cast<void*>(GetProcAddress(m_platform, KVS_PLATFORM_STOP)));
      const int code = stop ? Locked([&] { return stop(); }) : -1;
      if (code != 0) Fail("the platform did not stop (" + std::string(KVS_PLATFORM_STOP) + " answered " +
                          std::to_string(code) + ")");
    });
    m_started = false;
  }
  // The drawings close while the gate is still loaded: their objects of the gate's classes need its code.
  step("closing the drawings", [] {
    while (acDocManager->documentCount() > 0) {
      AcApDocumentIterator* documents = acDocManager->newAcApDocumentIterator();
      AcApDocument* document = documents->document();
      delete documents;
      if (acDocManager->appContextCloseDocument(document) != Acad::eOk) break;
    }
  });
  // The gate's module is about to go: nothing may find resources through its handle after that.
  if (m_resourcesSet) {
    AfxSetResourceHandle(m_previousResources);
    m_resourcesSet = false;
  }
  if (m_appId) {
    step("unloading the gate", [this] {
      if (!kvs::standin::host::unloadApplication(m_appId)) Fail("the gate was not loaded any more at unload");
    });
    m_appId = nullptr;
  }
  if (m_platform) {
    step("freeing the platform module", [this] { FreeLibrary(m_platform); });
    m_platform = nullptr;
  }
}

bool HostRun::CheckEnd() {
  const std::vector<std::string> failures = kvs::testing::runEndChecks();
  // Pointer values named as the journal names them, so that a user reads no raw address.
  std::map<std::string, int> names;
  for (const std::string& failure : failures) Fail("end check: " + StableNames(OneLine(failure), names));
  return failures.empty();
}

void HostRun::ShowNew() {
  if (m_options.journal) return;
  // Only the entries added since the last call, from where each channel was left, merged by sequence:
  // the cost follows what is new, not the whole run's journal.
  static_assert(std::size(kShownChannels) == sizeof(m_shownCounts) / sizeof(m_shownCounts[0]));
  std::vector<kvs::testing::JournalEntry> added;
  for (std::size_t c = 0; c < std::size(kShownChannels); ++c) {
    const std::vector<kvs::testing::JournalEntry>& entries = kvs::testing::journal(kShownChannels[c]).entries();
    std::size_t& from = m_shownCounts[c];
    if (from > entries.size()) from = 0;  // the channel was emptied meanwhile
    added.insert(added.end(), entries.begin() + static_cast<std::ptrdiff_t>(from), entries.end());
    from = entries.size();
  }
  std::sort(added.begin(), added.end(), [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
  for (kvs::testing::JournalEntry& entry : added) {
    if (entry.sequence <= m_shown) continue;
    m_shown = entry.sequence;
    std::string text;
    if (entry.channel == "host.run" && entry.kind == "line") {
      text = "Command: " + entry.text.substr(entry.text.find(' ') + 1) + "\n";  // after the line number
    } else if (entry.channel == "host.run" && entry.kind == "answer") {
      text = entry.text + "\n";  // which line answered which command, on a line of its own
    } else if (entry.channel == "host.prompt" && entry.kind == "print") {
      text = entry.text;
    } else if (entry.channel == "host.prompt" && entry.kind == "Unknown command") {
      text = "Unknown command " + entry.text + "\n";
    } else if (entry.channel == "host.prompt" && (entry.kind == "prompt" || entry.kind == "reprompt")) {
      text = entry.text;
    } else if (entry.channel == "win.msgbox") {
      // "<caption>|<text>|<type>": shown as the caption and the text, waiting for the button.
      const std::size_t bar = entry.text.find('|');
      const std::size_t end = entry.text.rfind('|');
      if (bar != std::string::npos && end > bar)
        text = entry.text.substr(0, bar) + ": " + entry.text.substr(bar + 1, end - bar - 1);
    }
    // A text that starts with a line end, as the platform's messages do, starts a new line: at the start
    // of a line that line end is already there.
    if (!text.empty() && text.front() == '\n' && (m_atLineStart || m_afterPrompt)) text.erase(0, 1);
    if (text.empty()) continue;
    // Anything after a prompt, a command line and an answer start a line of their own.
    const bool prompt =
        (entry.channel == "host.prompt" && (entry.kind == "prompt" || entry.kind == "reprompt")) ||
        entry.channel == "win.msgbox";
    if (!m_atLineStart && (m_afterPrompt || entry.channel == "host.run")) std::cout << '\n';
    // Control characters (an escape sequence in a script line, say) are shown escaped, as on standard
    // error: nothing a script holds drives the user's terminal.
    text = EscapedText(text, true);
    std::cout << text;
    m_atLineStart = text.back() == '\n';
    m_afterPrompt = prompt && !m_atLineStart;
  }
  std::cout.flush();
}

void HostRun::PrintJournal() const {
  const std::vector<kvs::testing::JournalEntry> entries = kvs::testing::merged();
  std::map<std::string, int> names;
  for (const kvs::testing::JournalEntry& entry : entries) {
    std::string line = entry.channel + " " + entry.kind;
    if (!entry.text.empty()) line += " " + OneLine(entry.text);
    std::cout << StableNames(line, names) << '\n';
  }
}

int HostRun::Run() {
  try {
    // The host's own commands are there before any application loads.
    kvs::standin::host::addFileCommands();
    kvs::standin::host::addDrawingCommands();
    // SAVEAS never replaces the script the run reads.
    std::error_code error;
    const fs::path script = fs::absolute(m_options.script, error);
    if (!error) kvs::standin::host::setSaveAsProtectedFile(FromUtf8(script.string()));
    if (MapModules() && LoadGate() && OpenDrawing() && StartPlatform()) {
      ShowNew();
      RunScript();
    }
  } catch (const std::exception& e) {
    Fail(m_next > 0 ? "line " + std::to_string(m_lines[m_next - 1].number) + " failed: " + e.what()
                        : std::string("the run failed: ") + e.what());
  }
  // The drawings still holding unsaved changes are named in the summary: the run's end closes them.
  for (const std::u16string& name : kvs::standin::host::documentsWithUnsavedChanges()) {
    m_unsaved.push_back(Utf8(name));
    kvs::testing::record("host.run", "unsaved", Utf8(name));
  }
  TearDown();
  const bool clean = CheckEnd();
  ShowNew();
  if (m_options.journal) PrintJournal();
  if (!m_atLineStart) std::cout << '\n';
  if (!m_unsaved.empty()) {
    std::cout << "host run: unsaved changes dropped at the end of the run:";
    for (const std::string& name : m_unsaved) std::cout << ' ' << EscapedText(name, false);
    std::cout << " (a SAVEAS in the script keeps them)\n";
  }
  std::cout << "host run: gate " << Utf8(m_options.gate) << ", " << Counted(m_commandsRun, "command") << ", "
            << Counted(m_answersRun, "answer") << ", " << m_linesRefused << " refused";
  // Lines never reached (the host did not come up, or a step failed on the way).
  const auto left = std::count_if(m_lines.begin() + static_cast<std::ptrdiff_t>(m_next), m_lines.end(),
                                  [](const ScriptLine& line) { return !line.text.empty(); });
  if (left > 0) std::cout << ", " << Counted(static_cast<int>(left), "line") << " not run";
  std::cout << '\n';
  std::cout << (clean ? "host run: end checks passed\n" : "host run: end checks failed\n");
  std::cout << (m_failed ? "host run: failed\n" : "host run: done\n");
  std::cout.flush();
  if (m_wrongArgument) return 2;
  return m_failed ? 1 : 0;
}

}  // namespace kvs::standin::host::run
