// One connection to the debug monitor window: the lookup, and the record sent for every line.
#include <KvsDebug.h>

#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/User.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr DWORD kCategoryMark = 0x100;     // set in the category of every record
constexpr DWORD kColourMask = 0xFFFFFF;    // the colour is a 24-bit COLORREF
constexpr int kStackConversionUnits = 4096;  // an 8-bit text up to this many UTF-16 units needs no heap

}  // namespace

DebugMonitorChannel::DebugMonitorChannel()
    : processId(0), programPath{}, programName(programPath), programNameLength(0), window(nullptr) {
  window = FindWindowW(u"_indebmon", nullptr);
  processId = GetCurrentProcessId();
  GetModuleFileNameW(nullptr, programPath, static_cast<DWORD>(std::size(programPath)));
  const WCHAR* separator = KvsFindLastPathSeparator(programPath);
  programName = separator ? separator + 1 : programPath;
  programNameLength = static_cast<DWORD>(lstrlenW(programName));
}

bool DebugMonitorChannel::Send(const WCHAR* text, const char* file, int line, DWORD category,
                               COLORREF colour) {
  if (!window) return false;
  if (!IsWindow(window)) {
    // The monitor went away: look once for another; without one the channel stays silent.
    window = FindWindowA("_indebmon", nullptr);
    if (!window) return false;
  }
  KvsMonitorRecord record{};
  record.processId = processId;
  record.threadId = GetCurrentThreadId();
  record.textLength = static_cast<DWORD>(lstrlenW(text));  // a null text has length 0
  record.text = text;
  if (file) {
    record.fileLength = static_cast<DWORD>(std::strlen(file));
    record.file = file;
    record.line = static_cast<DWORD>(line);
  }
  record.category = category | kCategoryMark;
  record.colour = colour & kColourMask;
  record.mark = KVS_MONITOR_RECORD_MARK;
  record.programName = programName;
  record.programNameLength = programNameLength;
  SendMessageW(window, KVS_MONITOR_MESSAGE, reinterpret_cast<WPARAM>(&record), static_cast<LPARAM>(processId));
  return true;
}

bool DebugMonitorChannel::SendA(const char* text, const char* file, int line, DWORD category,
                                COLORREF colour) {
  if (!text) return false;
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return false;
  // Short texts convert on the stack; longer ones take a heap block of their own size.
  WCHAR stackBuffer[kStackConversionUnits];
  std::unique_ptr<WCHAR[]> heapBuffer;
  WCHAR* buffer = stackBuffer;
  if (length > kStackConversionUnits) {
    heapBuffer.reset(new (std::nothrow) WCHAR[length]);
    if (!heapBuffer) return false;
    buffer = heapBuffer.get();
  }
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, length) <= 0) return false;
  return Send(buffer, file, line, category, colour);
}
