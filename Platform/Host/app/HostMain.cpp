// kvshost: the headless host run. Loads a gate module of its own folder as the host application would,
// starts the platform through the platform-side module, runs a script of command lines on a new (or a
// given) drawing, stops and unloads everything, and prints the merged journal.
//
//   kvshost [--gate <module name>] [--open <drawing>] <script>
#include "HostRun.h"

#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>

#include <iostream>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage = "usage: kvshost [--gate <module name>] [--open <drawing>] <script>\n";

// The options from the arguments; false (after a message) when they do not make a run.
bool ParseArguments(int argc, char** argv, kvs::standin::host::run::RunOptions& options) {
  bool haveScript = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if ((argument == "--gate" || argument == "--open") && i + 1 < argc) {
      const std::u16string value = kvs::standin::FromUtf8(argv[++i]);
      (argument == "--gate" ? options.gate : options.drawing) = value;
    } else if (!argument.empty() && argument.front() != '-' && !haveScript) {
      options.script = argv[i];
      haveScript = true;
    } else {
      std::cerr << "kvshost: unexpected argument \"" << argument << "\"\n" << kUsage;
      return false;
    }
  }
  if (!haveScript) std::cerr << "kvshost: no script file given\n" << kUsage;
  return haveScript;
}

}  // namespace

int main(int argc, char** argv) {
  kvs::standin::host::run::RunOptions options;
  if (!ParseArguments(argc, argv, options)) return 2;
  // The one program that runs the layers' journals, checks and scripted input.
  kvs::testing::setActive(true);
  try {
    return kvs::standin::host::run::HostRun(std::move(options)).Run();
  } catch (const kvs::testing::ProcessExit& exit) {
    // ExitProcess throws in test mode: the run ends with its code.
    return static_cast<int>(exit.code & 0xFF);
  }
}
