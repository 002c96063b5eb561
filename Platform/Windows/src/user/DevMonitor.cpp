// The opt-in developer monitor: prints the debug lines a program sends to a "_indebmon" window.
//
// Implementation notes: the record comes from the sender as raw memory, so each field is read with
// memcpy at its fixed offset, a record without the 1929 marker is ignored, and texts are read only up
// to their first zero unit even when the stated length is longer.
#include "user/DevMonitor.h"

#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/User.h>
#include <Windows/Testing/Testing.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace kvs::standin {

namespace {

constexpr char16_t kMonitorClass[] = u"_indebmon";
constexpr UINT kMonitorMessage = 0x5002;
constexpr std::uint32_t kRecordMarker = 1929;

// Field offsets of the 72-byte record (little-endian, 64-bit pointers).
enum RecordOffset : std::size_t {
  kProcessId = 0,
  kThreadId = 4,
  kTextLength = 8,
  kText = 16,
  kFileLength = 24,
  kFile = 32,
  kLine = 40,
  kCategory = 44,
  kColour = 48,
  kMarker = 52,
};

template <class T>
T ReadAt(const void* record, std::size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
  return value;
}

// At most `length` units of a zero-terminated text, stopping at its terminator.
template <class Char>
std::basic_string<Char> ReadText(const Char* text, std::uint32_t length) {
  std::basic_string<Char> read;
  for (std::uint32_t i = 0; text && i < length && text[i] != 0; ++i) read.push_back(text[i]);
  return read;
}

LRESULT MonitorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kMonitorMessage) return DefWindowProcW(window, message, wParam, lParam);
  const auto line = DecodeMonitorRecord(reinterpret_cast<const void*>(wParam));
  if (line) std::fprintf(stderr, "%s\n", line->c_str());
  return 0;
}

// KVS_DEBUG_MONITOR set to anything but "" or "0".
bool MonitorRequested() {
  WCHAR value[8] = {};
  const DWORD length = GetEnvironmentVariableW(u"KVS_DEBUG_MONITOR", value, 8);
  if (length == 0) return false;
  return !(length == 1 && value[0] == u'0');
}

}  // namespace

void StartDevMonitorOnLookup(LPCWSTR className) {
  if (!className || IS_INTRESOURCE(className)) return;
  if (CompareNoCase(className, kMonitorClass) != 0) return;
  if (kvs::testing::active()) return;
  static bool decided = false;
  if (decided) return;
  decided = true;
  if (!MonitorRequested()) return;

  WNDCLASSW monitorClass{};
  monitorClass.lpfnWndProc = MonitorProcedure;
  monitorClass.lpszClassName = kMonitorClass;
  if (!RegisterClassW(&monitorClass)) return;  // the program has its own monitor class
  CreateWindowExW(0, kMonitorClass, u"Developer monitor", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                  nullptr);
}

std::optional<std::string> DecodeMonitorRecord(const void* record) {
  if (!record) return std::nullopt;
  if (ReadAt<std::uint32_t>(record, kMarker) != kRecordMarker) return std::nullopt;

  const auto* text = ReadAt<const char16_t*>(record, kText);
  const std::string line = ToUtf8(ReadText(text, ReadAt<std::uint32_t>(record, kTextLength)));
  const auto* file = ReadAt<const char*>(record, kFile);
  const std::string fileName = ReadText(file, ReadAt<std::uint32_t>(record, kFileLength));

  char head[32];
  std::snprintf(head, sizeof head, "[%u:%u] ", ReadAt<std::uint32_t>(record, kProcessId),
                ReadAt<std::uint32_t>(record, kThreadId));
  std::string decoded = head + line;
  if (!fileName.empty()) {
    char where[16];
    std::snprintf(where, sizeof where, ":%u)", ReadAt<std::uint32_t>(record, kLine));
    decoded += "  (" + fileName + where;
  }
  char tail[48];
  std::snprintf(tail, sizeof tail, " cat=0x%X colour=0x%06X", ReadAt<std::uint32_t>(record, kCategory),
                ReadAt<std::uint32_t>(record, kColour));
  return decoded + tail;
}

}  // namespace kvs::standin
