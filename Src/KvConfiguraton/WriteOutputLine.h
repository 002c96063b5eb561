// The one output channel of the tool's command-line mode.
#pragma once

#include <Windows/Types.h>

// The process's standard output, taken at start (null when there is none).
extern HANDLE g_hStdOutput;

// Sends the line to the debug monitor as a trace, then writes it to the stored standard output with
// the console's wide write, or to the debugger output when no standard output is stored. The line
// carries its own line end; none is added.
void WriteOutputLine(const WCHAR* line);

// True when the last text written to standard output did not end with a line end (a result line).
bool OutputLineOpen();
