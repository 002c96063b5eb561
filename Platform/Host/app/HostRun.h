// The headless host run: plays the host application around a gate module and the platform, runs a
// script of command lines on a drawing and checks that everything was put back.
#pragma once

#include "ScriptFile.h"

#include <Windows/Types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
class AcApDocument;

namespace kvs::testing {
struct ScriptEvent;
}
namespace kvs::standin::host::run {

// The text with control characters escaped ("\\r", "\\x1B", "\\u0085" for a C1 control), so that no byte
// of a script or a drawing's name drives the user's terminal; a line end stays one with keepLineEnds,
// else it is "\\n". Both output streams show texts so.
std::string EscapedText(std::string_view text, bool keepLineEnds);

// What the run is asked to do.
struct RunOptions {
  std::u16string gate = u"KVSHostGate2021";  // a module name of the program's folder
  std::filesystem::path script;              // the script file
  std::u16string drawing;                    // a drawing to open; empty: a new one from the default drawing
  bool journal = false;                      // print the merged journal instead of what a user sees
};

// Implementation notes: test mode must be on before the run is made (the layers register their end
// checks on first use). Every step that fails writes "kvshost: <why>" to stderr and skips the steps
// that need it; the tear-down steps (platform stop, unload, module release, closing documents) run for
// whatever came up. A script line the host refuses (an unknown command, a refused SAVEAS, OPEN or
// CLOSE) writes "kvshost: line <n>: <what the host printed>" to stderr and fails the run; the other lines
// still run. By default the run prints, as it goes, what a user of the host would see: each script line
// as "Command: <line>", each answer as "line <n> answers <command>: <answer>" and what the host printed;
// with the journal option it prints the merged journal at the end, pointer values replaced by stable
// names ("ptr1", ...). A summary counting commands and answers apart ends both; it names each drawing
// left with unsaved changes when the script ended.
class HostRun {
 public:
  HostRun(RunOptions options, std::vector<ScriptLine> lines)
      : m_options(std::move(options)), m_lines(std::move(lines)) {}
  // Runs every step; 0 when all succeeded and the end checks passed, 2 when the gate named is no module
  // of the program's folder, 1 otherwise.
  int Run();

 private:
  bool MapModules();
  bool LoadGate();
  bool OpenDrawing();
  bool StartPlatform();
  bool RunScript();
  // The answer to an input the running command asks for: the next script line as typed (an empty line
  // as Enter); an Escape,
  // the command's line refused, when none is left, when the input takes no typed text, or when it
  // asks again after the last answer.
  std::unique_ptr<kvs::testing::ScriptEvent> Answer(const std::u16string& prompt, bool takesText);
  // The answer to another scripted input a command waits for (a message box, a dialog, ...): for a
  // message box the next script line names the button; anything else refuses the command's line and
  // answers the kind's default.
  std::unique_ptr<kvs::testing::ScriptEvent> AnswerOther(
      const char* kind, const std::function<std::unique_ptr<kvs::testing::ScriptEvent>()>& makeDefault);
  // The next script line, taken as an answer to the running command and journaled so.
  const ScriptLine& TakeAnswer();
  // Notes that the running command's line is refused, with why.
  void Refuse(const std::string& why);
  // Fails the run for each refusal the host (or the run) noted since the given journal sizes.
  void CheckRefusals(const ScriptLine& line, std::size_t promptsBefore, std::size_t fileRefusalsBefore,
                     std::size_t runRefusalsBefore);
  void TearDown();
  bool CheckEnd();
  // Prints what a user sees of the journal entries added since the last call (default output).
  void ShowNew();
  void PrintJournal() const;

  // The current document's write lock around a call the host makes outside a command (no-op when no
  // document is current).
  template <typename Call>
  auto Locked(Call call);

  // Marks the run failed with a message on stderr.
  void Fail(const std::string& message);

  RunOptions m_options;
  std::vector<ScriptLine> m_lines;
  std::filesystem::path m_folder;           // the program's folder
  void* m_appId = nullptr;                  // the gate as a loaded application
  HINSTANCE m_previousResources = nullptr;  // the resource handle before the gate's was made current
  bool m_resourcesSet = false;              // the gate's module is the resource handle
  HMODULE m_platform = nullptr;             // the platform-side module
  bool m_started = false;                   // the platform's start succeeded
  std::size_t m_next = 0;                   // the next script line to take
  const ScriptLine* m_command = nullptr;    // the line of the running command
  const ScriptLine* m_answer = nullptr;     // the last line given as an answer to the running command
  std::size_t m_promptsAtAnswer = 0;        // the size of the prompt journal after that answer
  std::u16string m_answeredPrompt;          // the prompt that answer was given to
  int m_commandsRun = 0;                    // script lines run as commands
  int m_answersRun = 0;                     // script lines given as answers
  int m_linesRefused = 0;
  std::uint64_t m_shown = 0;  // the last journal sequence number ShowNew looked at
  std::size_t m_shownCounts[3] = {};  // how many entries of each shown channel ShowNew has taken
  std::vector<std::string> m_unsaved;  // the drawings left with unsaved changes at the script's end
  bool m_atLineStart = true;  // the user's output ends with a line end
  bool m_afterPrompt = false;  // the user's output ends with a prompt waiting for its answer
  bool m_failed = false;
  bool m_wrongArgument = false;  // the gate named is no module of the program's folder
};

}  // namespace kvs::standin::host::run
