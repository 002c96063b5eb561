// The current process and thread, process exit, and debugger output.
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <unistd.h>

#include <cstdio>

#include "KernelInternal.h"

DWORD GetCurrentProcessId() {
  return static_cast<DWORD>(getpid());
}

DWORD GetCurrentThreadId() {
  return static_cast<DWORD>(gettid());
}

// A constant pseudo handle, which TerminateProcess compares against; there is nothing to close.
HANDLE GetCurrentProcess() {
  return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-1));
}

void ExitProcess(UINT exitCode) {
  // Under the test main the exit becomes an exception, so the test run survives and the stack
  // unwinds.
  if (kvs::testing::active()) throw kvs::testing::ProcessExit{exitCode};
  // _exit skips exit handlers and stream flushing, so buffered stdio output is written out first.
  std::fflush(nullptr);
  // Only the low eight bits reach the parent: 259 arrives as 3.
  _exit(static_cast<int>(exitCode & 0xFF));
}

// Only the current process can be ended.
BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  if (process != GetCurrentProcess()) return FALSE;
  ExitProcess(exitCode);
}

// The text goes to the journal under the test main and is dropped in programs.
void OutputDebugStringW(LPCWSTR text) {
  if (!text || !kvs::testing::active()) return;
  kvs::testing::record("win.debug", "debug", kvs::standin::ToUtf8(text));
}

void OutputDebugStringA(LPCSTR text) {
  if (!text || !kvs::testing::active()) return;
  kvs::testing::record("win.debug", "debug", kvs::standin::ToUtf8(kvs::standin::FromAnsi(text)));
}
