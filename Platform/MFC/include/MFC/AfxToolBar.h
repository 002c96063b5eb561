// Toolbar buttons and the application's visual manager, as far as drawing a button's background.
//
// Implementation notes: the visual manager is one object for the process unless the application
// installs its own (SetInstance). OnFillButtonInterior (the manager's slot 38) journals to
// "mfc.visual" as "OnFillButtonInterior <menu|button> <l>,<t>,<r>,<b> <state>" and fills the rectangle
// on the device context with the system brush of COLOR_BTNFACE (so the fill shows in "win.gdi").
#pragma once

#include <MFC/AfxGdi.h>

#include <string>

class KVS_MFC_API CMFCToolBarButton {
 public:
  CMFCToolBarButton() = default;
  CMFCToolBarButton(UINT commandId, int image, LPCWSTR text = nullptr);
  virtual ~CMFCToolBarButton();
  CMFCToolBarButton(const CMFCToolBarButton&) = delete;
  CMFCToolBarButton& operator=(const CMFCToolBarButton&) = delete;

  void SetRect(const CRect& rect) { m_rect = rect; }
  const CRect& Rect() const { return m_rect; }

  UINT m_nID = 0;
  int m_iImage = -1;
  CString m_strText;

 private:
  CRect m_rect;
};

// A toolbar button that opens a menu.
class KVS_MFC_API CMFCToolBarMenuButton : public CMFCToolBarButton {
 public:
  CMFCToolBarMenuButton() = default;
  CMFCToolBarMenuButton(UINT commandId, HMENU menu, int image, LPCWSTR text = nullptr);
  HMENU m_hMenu = nullptr;
};

class KVS_MFC_API CMFCVisualManager {
 public:
  enum AFX_BUTTON_STATE { ButtonsIsRegular = 0, ButtonsIsPressed = 1, ButtonsIsHighlighted = 2 };

  CMFCVisualManager() = default;
  virtual ~CMFCVisualManager();

  // The application's manager (the default one unless another is installed).
  static CMFCVisualManager* GetInstance();
  // Installs a manager (null: the default one again); the caller keeps it alive while installed.
  static void SetInstance(CMFCVisualManager* manager);

  // 38: fills a button's background (see the notes).
  virtual void OnFillButtonInterior(CDC* dc, CMFCToolBarButton* button, CRect rect, AFX_BUTTON_STATE state);
};
