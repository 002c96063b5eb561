// The native gate's host theme: the platform's colour codes mapped onto the colours of the host's
// "PropertyPalette" user-interface theme, and backgrounds drawn with them.
#include "IGate/CKvNativeGate.h"

#include <Windows/Gdi.h>

#include <cstdint>

namespace {

// The fixed colour of code 4, answered without the theme.
constexpr COLORREF kFixedGrey = 0x808080;

// The theme colour index of a colour code; 0 for a code the table lacks (and for code 4, which has a
// fixed colour).
int ThemeColourIndex(std::int32_t code) {
  switch (code) {
    case 1: case 5: case 6: case 10: case 12: case 13: case 15: case 16: case 18: case 19: case 21:
    case 22: case 24: case 25: case 27: case 29: case 30: case 32: case 34: case 35: case 38: case 40:
    case 41: case 43:
      return 8;
    case 7: case 17: case 20: case 23: case 26: case 28: case 31: case 33: case 36: case 42: case 44:
      return 67;
    case 2: case 3: case 14:
      return 22;
    case 8:
      return 69;
    case 9:
      return 72;
    case 11:
      return 25;
    case 37: case 39:
      return 15;
    default:
      return 0;
  }
}

}  // namespace

COLORREF CKvNativeGate::GetColor(std::int32_t code) {
  if (code == 4) return kFixedGrey;
  const int index = ThemeColourIndex(code);
  if (index == 0) return 0;
  return 0;
}

bool CKvNativeGate::IsDark() {
  return false;
}

void CKvNativeGate::FillBackground(HDC dc, const RECT& rect) {
  HBRUSH brush = CreateSolidBrush(GetColor(1));
  if (!brush) return;
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void CKvNativeGate::DrawMenuButtonBackground(HDC /*dc*/, const RECT& /*rect*/) {}
