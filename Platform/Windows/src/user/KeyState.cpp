// Key state set by key events, and the virtual-key map.
#include "user/KeyState.h"

#include <Windows/Testing/Testing.h>
#include <Windows/User.h>

#include <array>
#include <cstdint>

namespace {

// Per key: bit 0x80 down, bit 0x01 toggled.
std::array<std::uint8_t, 256>& Table() {
  static auto* table = [] {
    auto* made = new std::array<std::uint8_t, 256>{};
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.keys", [made] { made->fill(0); });
    return made;
  }();
  return *table;
}

}  // namespace

namespace kvs::standin {

void SetKeyDown(int virtualKey, bool down) {
  if (virtualKey < 0 || virtualKey > 255) return;
  std::uint8_t& state = Table()[static_cast<std::size_t>(virtualKey)];
  if (down) {
    // Toggles only when the key was up, so auto-repeat does not flip the bit. Starting from 0,
    // down, down, up leaves 0x01, and the next press gives 0x80.
    if (!(state & 0x80)) state ^= 0x01;
    state |= 0x80;
  } else {
    state &= static_cast<std::uint8_t>(~0x80);
  }
}

}  // namespace kvs::standin

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  const std::uint8_t state = Table()[static_cast<std::size_t>(virtualKey)];
  // The high byte makes the SHORT negative while the key is down, which is what the `< 0` test in
  // deliverKeyboard relies on. A stored 0x81 is returned as 0xFF81, and a key that is up but
  // toggled as 1.
  return static_cast<SHORT>(((state & 0x80) ? 0xFF80 : 0) | (state & 0x01));
}

namespace {

// Gives the unshifted character, with letters in upper case; the current Shift state is not
// consulted. 0 means the key has no character here.
UINT CharOf(UINT key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return key;
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return '0' + (key - static_cast<UINT>(VK_NUMPAD0));
  switch (key) {
    case VK_DECIMAL:
    case VK_OEM_PERIOD: return '.';
    case VK_OEM_COMMA: return ',';
    case VK_OEM_MINUS: return '-';
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 0x08;
    default: return 0;
  }
}

// Scan codes of a US keyboard for the keys the editor uses.
UINT ScanOf(UINT key) {
  // Indexed by distance from 'A', so the entries must stay in alphabetical order.
  static constexpr char kLetters[] = "\x1E\x30\x2E\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32\x31\x18\x19\x10\x13\x1F\x14\x16\x2F\x11\x2D\x15\x2C";
  // The digit row runs from '1' to '9' and then '0': '9' gives 0x0A and '0' follows with 0x0B,
  // hence its separate case.
  if (key >= '1' && key <= '9') return 0x02 + (key - '1');
  if (key == '0') return 0x0B;
  if (key >= 'A' && key <= 'Z') return static_cast<unsigned char>(kLetters[key - 'A']);
  // Indexed by the pad digit, starting at 0. The codes follow the rows of the pad, so no simple
  // formula covers them.
  static constexpr UINT kPad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return kPad[key - static_cast<UINT>(VK_NUMPAD0)];
  switch (key) {
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    case VK_SHIFT: return 0x2A;
    case VK_CONTROL: return 0x1D;
    case VK_MENU: return 0x38;
    case VK_ESCAPE: return 0x01;
    case VK_SPACE: return 0x39;
    case VK_DECIMAL: return 0x53;
    case VK_OEM_COMMA: return 0x33;
    case VK_OEM_MINUS: return 0x0C;
    case VK_OEM_PERIOD: return 0x34;
    default: return 0;
  }
}

}  // namespace

// An unsupported map type gives 0, the same answer as an unknown key.
UINT MapVirtualKeyW(UINT code, UINT mapType) {
  switch (mapType) {
    case MAPVK_VK_TO_CHAR: return CharOf(code);
    case MAPVK_VK_TO_VSC: return ScanOf(code);
    default: return 0;
  }
}
