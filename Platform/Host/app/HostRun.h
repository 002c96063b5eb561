// The headless host run: plays the host application around a gate module and the platform, runs a
// script of command lines on a drawing and checks that everything was put back.
#pragma once

#include "ScriptFile.h"

#include <Windows/Types.h>

#include <filesystem>
#include <string>
#include <vector>

class AcApDocument;

namespace kvs::standin::host::run {

// What the run is asked to do.
struct RunOptions {
  std::u16string gate = u"KVSHostGate2021";  // a module name of the program's folder
  std::filesystem::path script;               // the script file
  std::u16string drawing;                     // a drawing to open; empty: a new one from the default drawing
};

// Implementation notes: test mode must be on before the run is made (the layers register their end
// checks on first use). Every step that fails writes "kvshost: <why>" to stderr and skips the steps
// that need it; the tear-down steps (platform stop, unload, module release, closing documents) run for
// whatever came up. The journal, merged in sequence order, and a summary go to stdout at the end.
class HostRun {
 public:
  explicit HostRun(RunOptions options) : m_options(std::move(options)) {}
  // Runs every step; 0 when all succeeded and the end checks passed, 1 otherwise.
  int Run();

 private:
  bool ReadScript();
  bool MapModules();
  bool LoadGate();
  bool OpenDrawing();
  bool StartPlatform();
  bool RunScript();
  void TearDown();
  bool CheckEnd();
  void PrintJournal() const;

  // The current document's write lock around a call the host makes outside a command (no-op when no
  // document is current).
  template <typename Call>
  auto Locked(Call call);

  // Marks the run failed with a message on stderr.
  void Fail(const std::string& message);

  RunOptions m_options;
  std::filesystem::path m_folder;       // the program's folder
  std::vector<ScriptLine> m_lines;
  void* m_appId = nullptr;              // the gate as a loaded application
  HMODULE m_platform = nullptr;         // the platform-side module
  bool m_started = false;               // the platform's start succeeded
  int m_linesRun = 0;
  bool m_failed = false;
};

}  // namespace kvs::standin::host::run
