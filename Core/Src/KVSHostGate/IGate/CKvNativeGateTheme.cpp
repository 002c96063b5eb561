// The native gate's host theme: the platform's colour codes mapped onto the colours of the host's
// "PropertyPalette" user-interface theme, and backgrounds drawn with them.
#include "IGate/CKvNativeGate.h"

#include <MFC/AfxGdi.h>
#include <MFC/AfxToolBar.h>
#include <Windows/Gdi.h>

#include <Host/AdUiTheme.h>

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

constexpr const ACHAR* kThemeName = u"PropertyPalette";

// The host's theme, taken for the life of the object and released again.
class TakenTheme {
 public:
  TakenTheme() : m_manager(GetAdUiThemeManager()), m_theme(m_manager ? m_manager->GetTheme(kThemeName) : nullptr) {}
  ~TakenTheme() {
    if (m_theme) m_manager->ReleaseTheme(m_theme);
  }
  TakenTheme(const TakenTheme&) = delete;
  TakenTheme& operator=(const TakenTheme&) = delete;
  const CAdUiTheme* get() const { return m_theme; }

 private:
  CAdUiThemeManager* m_manager;
  CAdUiTheme* m_theme;
};

}  // namespace

IKvTheme* CKvNativeGate::GetTheme() {
  const TakenTheme theme;
  return theme.get() ? static_cast<IKvTheme*>(this) : nullptr;
}

COLORREF CKvNativeGate::GetColor(std::int32_t code) {
  if (code == 4) return kFixedGrey;
  const int index = ThemeColourIndex(code);
  if (index == 0) return 0;
  const TakenTheme theme;
  return theme.get() ? theme.get()->GetColor(index) : 0;
}

bool CKvNativeGate::IsDark() {
  const TakenTheme theme;
  return theme.get() && theme.get()->IsDark();
}

void CKvNativeGate::FillBackground(HDC dc, const RECT& rect) {
  HBRUSH brush = CreateSolidBrush(GetColor(1));
  if (!brush) return;
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void CKvNativeGate::DrawMenuButtonBackground(HDC dc, const RECT& rect) {
  CMFCToolBarMenuButton button;
  button.SetRect(CRect(rect));
  if (CMFCVisualManager* manager = CMFCVisualManager::GetInstance())
    manager->OnFillButtonInterior(CDC::FromHandle(dc), &button, CRect(rect), CMFCVisualManager::ButtonsIsRegular);
}
