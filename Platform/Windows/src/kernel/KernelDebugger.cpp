// The debugger probe: a tracer attached to the process, and the break into it.
#include <Windows/Kernel.h>
#include <Windows/Testing/Testing.h>

#include <csignal>
#include <fstream>
#include <string>

BOOL IsDebuggerPresent() {
  if (kvs::testing::active()) return FALSE;  // tests never break
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) != 0) continue;
    return std::stoi(line.substr(10)) != 0 ? TRUE : FALSE;
  }
  return FALSE;
}

void DebugBreak() {
  std::raise(SIGTRAP);
}
