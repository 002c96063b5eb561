// Message boxes: scripted and journaled in tests; in programs shown by the hook when one is set, else
// printed with their default answer.
#include <Windows/User.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include "user/UserText.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace {

// Every message box ends in MessageBoxW, which tries three routes in order: the test script, the
// installed hook, then stderr with a computed answer. MessageBoxA only converts its strings and
// forwards, so journal and hook see UTF-16 alone.
constexpr UINT kButtonSetMask = 0xF;
constexpr UINT kDefaultButtonMask = 0xF00;

// The buttons of each button set, in order; unused places are 0.
constexpr std::array<std::array<int, 3>, 6> kButtonSets = {{
    {IDOK, 0, 0},                  // MB_OK
    {IDOK, IDCANCEL, 0},           // MB_OKCANCEL
    {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
    {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
    {IDYES, IDNO, 0},              // MB_YESNO
    {IDRETRY, IDCANCEL, 0},        // MB_RETRYCANCEL
}};

std::string TypeText(UINT type) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", type);
  return buffer;
}

kvs::standin::MessageBoxHook gMessageBoxHook = nullptr;

}  // namespace

namespace kvs::standin {

// Returns the hook that was set before, so a caller can put it back later; null removes the hook.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  const MessageBoxHook previous = gMessageBoxHook;
  gMessageBoxHook = hook;
  return previous;
}

// The low four bits of type pick the row and bits 8 to 11 the button. MB_YESNOCANCEL |
// MB_DEFBUTTON2 is 0x103: row 3, index 1, so IDNO. An index on an unused place falls back to the
// first button, and an unknown set gives IDOK.
int DefaultMessageBoxAnswer(UINT type) {
  const UINT set = type & kButtonSetMask;
  if (set >= kButtonSets.size()) return IDOK;
  const auto& buttons = kButtonSets[set];
  const UINT index = (type & kDefaultButtonMask) >> 8;
  if (index >= buttons.size() || buttons[index] == 0) return buttons[0];
  return buttons[index];
}

}  // namespace kvs::standin

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  const std::u16string_view shownCaption = caption ? caption : u"Error";
  const std::u16string_view shownText = text ? text : u"";
  // Tested before the hook, so a hook left installed cannot bypass the script.
  if (kvs::testing::active()) {
    kvs::testing::record("win.msgbox", "msgbox",
                         kvs::testing::text(shownCaption) + "|" + kvs::testing::text(shownText) + "|" + TypeText(type));
    return kvs::testing::script().take<kvs::testing::MessageBoxAnswer>().answer;
  }
  if (gMessageBoxHook) return gMessageBoxHook(owner, shownText, shownCaption, type);
  std::fprintf(stderr, "%s: %s\n", kvs::standin::ToUtf8(shownCaption).c_str(),
               kvs::standin::ToUtf8(shownText).c_str());
  return kvs::standin::DefaultMessageBoxAnswer(type);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  // The converted strings must outlive the call, because OrNull returns pointers into them. A null
  // caption stays null and so still becomes "Error".
  const auto wideText = kvs::standin::AnsiToWide(text);
  const auto wideCaption = kvs::standin::AnsiToWide(caption);
  return MessageBoxW(owner, kvs::standin::OrNull(wideText), kvs::standin::OrNull(wideCaption), type);
}
