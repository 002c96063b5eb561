// FormatMessageW over this layer's own short table of system message texts.
//
// Implementation notes: a Win32 error code wrapped as an HRESULT (facility 7, severity bit set) finds
// the text of the plain code. Texts carry no trailing line break and no inserts.
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Looks up a short fixed text for a system error code and copies it into the caller's buffer. The
// entry point checks the flags and the buffer, asks the lookup for a table row, then cuts the text
// to fit and terminates it. The table is constant, so calls share no changing state.
struct SystemMessage {
  DWORD code;
  std::u16string_view text;
};

// HRESULT values are signed, so they are cast to match the DWORD passed in by callers.
constexpr SystemMessage kMessages[] = {
    {0, u"Completed."},
    {2, u"No such file."},
    {3, u"No such folder."},
    {5, u"Access refused."},
    {6, u"Bad handle."},
    {8, u"Out of memory."},
    {80, u"A file of that name exists."},
    {87, u"Bad parameter."},
    {161, u"The path is not valid."},
    {183, u"The file already exists."},
    {206, u"The name is too long."},
    {static_cast<DWORD>(E_NOTIMPL), u"Not implemented."},
    {static_cast<DWORD>(E_NOINTERFACE), u"The interface is not supported."},
    {static_cast<DWORD>(E_POINTER), u"Null pointer."},
    {static_cast<DWORD>(E_ABORT), u"Aborted."},
    {static_cast<DWORD>(E_FAIL), u"Failed for an unknown reason."},
    {static_cast<DWORD>(E_UNEXPECTED), u"Unexpected failure."},
    {static_cast<DWORD>(E_HANDLE), u"Bad handle."},
    {static_cast<DWORD>(E_OUTOFMEMORY), u"Out of memory."},
    {static_cast<DWORD>(E_INVALIDARG), u"Bad argument."},
    {static_cast<DWORD>(DISP_E_TYPEMISMATCH), u"Value of the wrong type."},
    {static_cast<DWORD>(DISP_E_BADINDEX), u"Index out of range."},
};

constexpr DWORD kWin32FacilityMask = 0xFFFF0000u;
constexpr DWORD kWin32Facility = 0x80070000u;

const SystemMessage* findMessage(DWORD code) {
  for (const SystemMessage& message : kMessages)
    if (message.code == code) return &message;
  // Exact rows win before unwrapping, so E_INVALIDARG (0x80070057) gives "Bad argument." and not
  // the text of 87. 0x80070005 has no row and is retried as 5. The retry has a zero upper half, so
  // it cannot recurse again.
  if ((code & kWin32FacilityMask) == kWin32Facility) return findMessage(code & 0xFFFFu);
  return nullptr;
}

}  // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID /*source*/, DWORD messageId, DWORD /*languageId*/, LPWSTR buffer,
                     DWORD size, va_list* /*arguments*/) {
  constexpr DWORD kSupported = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & ~kSupported) != 0)
    kvs::testing::misuse("FormatMessageW: flags " + std::to_string(flags) +
                         " not supported (system texts only)");
  // Refusing size 0 here also keeps size - 1 below from wrapping around.
  if (!buffer || size == 0) return 0;
  const SystemMessage* message = findMessage(messageId);
  if (!message) return 0;
  // One unit is kept for the terminator: with size 5, "Completed." is stored as "Comp" and 4 is
  // returned.
  const std::size_t length = std::min<std::size_t>(message->text.size(), size - 1);
  std::copy_n(message->text.data(), length, buffer);
  buffer[length] = 0;
  return static_cast<DWORD>(length);
}
