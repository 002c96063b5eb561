// The tool's reason for a failure: one line on standard error.
#pragma once

#include <Windows/Types.h>

// The process's standard error, taken at start (null when there is none).
extern HANDLE g_hStdError;

// Writes "KvConfiguration: cannot <action> "<subject>": <reason>" and a line end to the stored
// standard error with the console's wide write, or to the debugger output when none is stored. The
// subject is a path as the user gave it and the reason is the tool's or the browser library's (which
// never reports a password), so the line holds no password. Standard output is left alone; when it
// shares the console with standard error and its result line is still open, the reason starts with a
// line end.
void WriteFailureLine(const WCHAR* action, const WCHAR* subject, const WCHAR* reason);
// The same for a failure that concerns no path: "KvConfiguration: <reason>".
void WriteFailureLine(const WCHAR* reason);

// While one lives, failure lines are held and written when it goes: an operation's reason then follows
// its result line ("... Failed") wherever in the operation the reason was found.
class ReasonsAfterResult {
 public:
  ReasonsAfterResult();
  ~ReasonsAfterResult();
  ReasonsAfterResult(const ReasonsAfterResult&) = delete;
  ReasonsAfterResult& operator=(const ReasonsAfterResult&) = delete;
};
