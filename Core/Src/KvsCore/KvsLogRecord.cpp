// The scoped log record: a line composed piece by piece and sent when the record ends.
#include <KvsDebug.h>

#include <Windows/Kernel.h>
#include <Windows/Strings.h>

#include <cstdarg>

namespace {

constexpr DWORD kResultMask = 0xF000FFFF;  // severity and code, without the facility
constexpr DWORD kSystemMessageLanguage = 0x800;
constexpr DWORD kSystemMessageUnits = 256;

COLORREF ResultColour(DWORD masked) {
  switch (masked) {
    case 0x80004001:  // E_NOTIMPL
      return KVS_COLOUR_LOG_NOTIMPL;
    case 0x80004005:  // E_FAIL
      return KVS_COLOUR_WARNING;
    case 0x8000FFFF:  // E_UNEXPECTED
      return KVS_COLOUR_ERROR;
    default:
      return KVS_COLOUR_LOG_OTHER_FAILURE;
  }
}

// Once KT is seen loaded it stays so; a negative answer is asked again next time.
bool IsKtLoaded() {
  static bool loaded = false;
  if (!loaded) loaded = GetModuleHandleA("kt.dll") != nullptr;
  return loaded;
}

}  // namespace

KvsLogRecord::KvsLogRecord(const char* sourceFile, int sourceLine) : file(sourceFile), line(sourceLine) {}

KvsLogRecord::~KvsLogRecord() {
  if (IsKtLoaded() && !text.IsEmpty()) SendLogRecord(text, category, colour, file, line);
  text.Empty();
}

KvsLogRecord& KvsLogRecord::Append(const WCHAR* piece) {
  if (!piece) {
    KvsStringW wrong;
    wrong.Format(u"[Wrong string %p]", static_cast<const void*>(piece));
    text += wrong;
    return *this;
  }
  text += piece;
  return *this;
}

KvsLogRecord& KvsLogRecord::Append(const KvsStringW& piece) {
  text += piece;
  return *this;
}

KvsLogRecord& KvsLogRecord::Append(int value) {
  KvsStringW number;
  number.Format(u"%i", value);
  text += number;
  return *this;
}

KvsLogRecord& KvsLogRecord::AppendResult(HRESULT hr) {
  const DWORD masked = static_cast<DWORD>(hr) & kResultMask;
  if (masked < 2) return *this;  // S_OK and S_FALSE, with any facility
  WCHAR message[kSystemMessageUnits] = {};
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(hr), kSystemMessageLanguage, message,
                                      kSystemMessageUnits, nullptr);
  colour = ResultColour(masked);
  KvsStringW piece;
  piece.Format(u"[%08X]: %s", hr, length ? message : u"Unknown error");
  text += piece;
  return *this;
}

KvsLogRecord& KvsLogRecord::Format(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  KvsStringW piece;
  piece.FormatV(format, args);
  va_end(args);
  text += piece;
  return *this;
}

KvsLogRecord& KvsLogRecord::SetColour(COLORREF value) {
  colour = value;
  return *this;
}
