// Toolbar buttons and the visual manager's button background.
#include <MFC/AfxToolBar.h>

#include <Windows/Gdi.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <cstdint>
#include <cstdio>

namespace {

// Holds the visual manager that paints toolbar button backgrounds, and the constructors of the
// buttons handed to it. SetInstance stores a borrowed pointer in a function-local static;
// GetInstance answers that pointer, or a built-in standard manager while none is set. The base
// OnFillButtonInterior notes its arguments in the journal while testing is active, then fills the
// rectangle.
CMFCVisualManager*& Installed() {
  static CMFCVisualManager* installed = nullptr;
  return installed;
}

}  // namespace

CMFCToolBarButton::CMFCToolBarButton(UINT commandId, int image, LPCWSTR text)
    : m_nID(commandId), m_iImage(image), m_strText(text) {}

CMFCToolBarButton::~CMFCToolBarButton() = default;

CMFCToolBarMenuButton::CMFCToolBarMenuButton(UINT commandId, HMENU menu, int image, LPCWSTR text)
    : CMFCToolBarButton(commandId, image, text), m_hMenu(menu) {}

CMFCVisualManager::~CMFCVisualManager() {
  // Destroying a manager that is not installed must leave the installed one in place; destroying
  // the installed one falls back to the standard.
  if (Installed() == this) Installed() = nullptr;
}

CMFCVisualManager* CMFCVisualManager::GetInstance() {
  static CMFCVisualManager standard;
  return Installed() ? Installed() : &standard;
}

void CMFCVisualManager::SetInstance(CMFCVisualManager* manager) { Installed() = manager; }

void CMFCVisualManager::OnFillButtonInterior(CDC* dc, CMFCToolBarButton* button, CRect rect, AFX_BUTTON_STATE state) {
  if (kvs::testing::active()) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %d,%d,%d,%d %d",
                  dynamic_cast<CMFCToolBarMenuButton*>(button) ? "menu" : "button", static_cast<int>(rect.left),
                  static_cast<int>(rect.top), static_cast<int>(rect.right), static_cast<int>(rect.bottom),
                  static_cast<int>(state));
    kvs::testing::record("mfc.visual", "OnFillButtonInterior", text);
  }
  // FillRect takes a system colour as its index plus one, so that index 0 does not become a null
  // brush.
  if (dc && dc->GetSafeHdc()) ::FillRect(dc->GetSafeHdc(), &rect, reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_BTNFACE + 1)));
}
