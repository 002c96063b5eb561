// The tool's reason for a failure: one line on standard error.
#include "WriteFailureLine.h"

#include <KT/KT.h>
#include <Windows/Console.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>

#include <vector>

#include "WriteOutputLine.h"

HANDLE g_hStdError = nullptr;

namespace {

// True when standard output and error share the console or one file or pipe ("2>&1" into a log) and
// a result line there is still open: the reason then starts on a line of its own instead of running
// on from the result.
bool ContinuesOpenLine() {
  DWORD mode = 0;
  if (!OutputLineOpen() || !g_hStdOutput) return false;
  return CompareObjectHandles(g_hStdOutput, g_hStdError) ||
         (GetConsoleMode(g_hStdOutput, &mode) && GetConsoleMode(g_hStdError, &mode));
}

bool s_bHoldReasons = false;
std::vector<KvsStringW> s_heldReasons;

void WriteErrorLine(const KvsStringW& text) {
  if (s_bHoldReasons) {
    s_heldReasons.push_back(text);
    return;
  }
  if (!g_hStdError) {
    OutputDebugStringW(text);
    return;
  }
  KvsStringW line(ContinuesOpenLine() ? u"\n" : u"");
  line += text;
  DWORD written = 0;
  WriteConsoleW(g_hStdError, line.GetString(), static_cast<DWORD>(line.GetLength()), &written, nullptr);
}

}  // namespace

void WriteFailureLine(const WCHAR* action, const WCHAR* subject, const WCHAR* reason) {
  KvsStringW line;
  line.Format(u"KvConfiguration: cannot %s \"%s\": %s\n", action, subject ? subject : u"", reason);
  WriteErrorLine(line);
}

ReasonsAfterResult::ReasonsAfterResult() {
  s_bHoldReasons = true;
}

ReasonsAfterResult::~ReasonsAfterResult() {
  s_bHoldReasons = false;
  std::vector<KvsStringW> held;
  held.swap(s_heldReasons);
  for (const KvsStringW& text : held) WriteErrorLine(text);
}

void WriteFailureLine(const WCHAR* reason) {
  KvsStringW line;
  line.Format(u"KvConfiguration: %s\n", reason);
  WriteErrorLine(line);
}
