// The tool's reason for a failure: one line on standard error.
#include "WriteFailureLine.h"

#include <KT/KT.h>
#include <Windows/Console.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>

HANDLE g_hStdError = nullptr;

namespace {

void WriteErrorLine(const KvsStringW& line) {
  if (!g_hStdError) {
    OutputDebugStringW(line);
    return;
  }
  DWORD written = 0;
  WriteConsoleW(g_hStdError, line.GetString(), static_cast<DWORD>(line.GetLength()), &written, nullptr);
}

}  // namespace

void WriteFailureLine(const WCHAR* action, const WCHAR* subject, const WCHAR* reason) {
  KvsStringW line;
  line.Format(u"KvConfiguration: cannot %s \"%s\": %s\n", action, subject ? subject : u"", reason);
  WriteErrorLine(line);
}

void WriteFailureLine(const WCHAR* reason) {
  KvsStringW line;
  line.Format(u"KvConfiguration: %s\n", reason);
  WriteErrorLine(line);
}
