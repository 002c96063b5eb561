// kvshost: the headless host run. Loads a gate module of its own folder as the host application would,
// starts the platform through the platform-side module, runs a script of command lines on a new (or a
// given) drawing, stops and unloads everything, and prints what a user of the host would have seen (or,
// with --journal, the merged journal).
//
//   kvshost [--gate <module name>] [--open <drawing>] [--journal] <script>
#include "HostRun.h"

#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage: kvshost [--gate <module name>] [--open <drawing>] [--journal] <script>\n"
    "  --gate <module name>  the gate module of the program's folder (default KVSHostGate2021)\n"
    "  --open <drawing>      run the script on this drawing instead of a new one\n"
    "  --journal             print the journal of the whole run instead of the command lines and output\n"
    "  --help                print this text\n"
    "The script (a regular file) holds one command line per line (UTF-8); \"#\" at the start of a line\n"
    "or after a blank starts a comment. The host's own commands: SAVEAS <path> (a name ending in .dxf\n"
    "writes DXF), OPEN <path>, CLOSE and QUIT (closes every drawing); a backslash in a path is a folder\n"
    "separator. A line after a command that asks for input is the answer, as typed; an empty line there\n"
    "is Enter (elsewhere it is skipped). Exit code: 0 when every step and every script line passed, 1\n"
    "otherwise (each refused line on standard error), 2 for wrong arguments (an unknown or repeated\n"
    "option, a script file or a gate module that is not there).\n";

enum class Parsed { kRun, kHelp, kWrong };

// The options from the arguments, or help, or wrong arguments (after a message).
Parsed ParseArguments(int argc, char** argv, kvs::standin::host::run::RunOptions& options) {
  bool haveScript = false, haveGate = false, haveDrawing = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") return Parsed::kHelp;
    if (argument == "--journal") {
      options.journal = true;
    } else if (argument == "--gate" || argument == "--open") {
      // A second value is refused rather than silently replacing the first: the run would work on
      // another gate or drawing than the one named first.
      bool& given = argument == "--gate" ? haveGate : haveDrawing;
      if (given) {
        std::cerr << "kvshost: " << argument << " is given twice\n";
        return Parsed::kWrong;
      }
      given = true;
      if (i + 1 >= argc) {
        std::cerr << "kvshost: " << argument
                  << (argument == "--gate" ? " needs a module name\n" : " needs a drawing\n") << kUsage;
        return Parsed::kWrong;
      }
      const std::optional<std::u16string> value = kvs::standin::host::run::ScriptFile::StrictUtf16(argv[++i]);
      if (!value) {
        std::cerr << "kvshost: the " << (argument == "--gate" ? "module" : "drawing") << " name after "
                  << argument << " is not valid UTF-8\n";
        return Parsed::kWrong;
      }
      (argument == "--gate" ? options.gate : options.drawing) = *value;
    } else if (!argument.empty() && argument.front() != '-' && !haveScript) {
      options.script = argv[i];
      haveScript = true;
    } else {
      std::cerr << "kvshost: unexpected argument \"" << kvs::standin::host::run::EscapedText(argument, false)
                << "\"\n" << kUsage;
      return Parsed::kWrong;
    }
  }
  if (haveScript) return Parsed::kRun;
  std::cerr << "kvshost: no script file given\n" << kUsage;
  return Parsed::kWrong;
}

// A write beyond the file size limit fails with "File too large" rather than ending the program with
// its drawings unsaved; a disposition the caller chose is kept.
void RefuseWritesBeyondTheSizeLimit() {
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
  if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's runtime of this compiler takes a module's thread-local block that starts 16
// bytes into a page for one with an old C library's header, reads a made-up range from the 16 bytes
// before it and crashes its leak scan at exit. Without its hook on the C library's TLS lookup the scan
// still reaches those blocks (heap blocks the thread's TLS vector points to). ASAN_OPTIONS overrides it.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv) {
  namespace run = kvs::standin::host::run;
  run::RunOptions options;
  switch (ParseArguments(argc, argv, options)) {
    case Parsed::kHelp:
      std::cout << kUsage;
      return 0;
    case Parsed::kWrong:
      return 2;
    case Parsed::kRun:
      break;
  }
  // The script is read and checked whole before the host starts: a script that cannot run changes nothing.
  std::string error;
  std::optional<std::vector<run::ScriptLine>> lines = run::ScriptFile::Read(options.script, error);
  if (!lines) {
    std::cerr << "kvshost: cannot read the script file \""
              << run::EscapedText(options.script.string(), false) << "\": " << error << '\n';
    // A script that is not there is a wrong argument; one that cannot be used is a failed run.
    std::error_code status;
    return std::filesystem::is_regular_file(options.script, status) ? 1 : 2;
  }
  // An interrupt (SIGINT, SIGTERM, SIGHUP) while a file is written removes it: the Windows layer's table
  // of files being written does that, and leaves a signal this program was started ignoring ignored.
  RefuseWritesBeyondTheSizeLimit();
  // The one program that runs the layers' journals, checks and scripted input.
  kvs::testing::setActive(true);
  try {
    return run::HostRun(std::move(options), std::move(*lines)).Run();
  } catch (const kvs::testing::ProcessExit& exit) {
    // ExitProcess throws in test mode: the run ends with its code.
    return static_cast<int>(exit.code & 0xFF);
  }
}
