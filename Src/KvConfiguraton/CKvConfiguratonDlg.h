// The configuration tool's main dialog: a resizable window with a tab control over two pages, the
// database configuration page and the Computer page.
#pragma once

#include <KvxCtl/KvxDialogs.h>
#include <MFC/AfxCtrls.h>

class CDbPaletteDlg;

// Posted to itself on maximise and restore: the pages are laid out again in PreTranslateMessage.
inline constexpr UINT WM_KVCONFIG_MAXIMIZED = 0x5005;
inline constexpr UINT WM_KVCONFIG_RESTORED = 0x5006;
// The system-menu item that runs the platform's "about" command.
inline constexpr UINT IDM_ABOUTBOX = 16;

// Template 102. The database page (129) is owned by this object; the Computer page (131) only by its
// window, run by ComputerTabDlgProc. The pages fill the hidden PageFrame's rectangle.
class CKvConfiguratonDlg final : public CxDialog {
 public:
  explicit CKvConfiguratonDlg(CWnd* parent = nullptr);
  ~CKvConfiguratonDlg() override;
  CKvConfiguratonDlg(const CKvConfiguratonDlg&) = delete;
  CKvConfiguratonDlg& operator=(const CKvConfiguratonDlg&) = delete;

  // The database page object (its database path may be set before DoModal).
  CDbPaletteDlg& Palette() { return *m_pPalette; }

  // The page id of the tab selection (129, 131, else 0), and its window when page is not null.
  UINT GetCurrentPage(HWND* page = nullptr) const;
  // Places each page on PageFrame's rectangle, keeping the z-order.
  void LayoutPages();
  // Enlarges the window (never shrinks it) to the current page's minimum, then lays the pages out.
  void FitToPage();
  // The current page's help topic through the platform context.
  BOOL ShowHelpTopic() override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnSysCommand(UINT id, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* message) override;
  void OnPaint() override;
  HCURSOR OnQueryDragIcon() override;
  void OnGetMinMaxInfo(MINMAXINFO* info) override;
  void OnSizing(UINT side, RECT* rect) override;
  void OnSize(UINT type, int cx, int cy) override;

 private:
  void OnTabChanged();
  // The minimum window size of the current page (the localiser's page minimum plus the frame's
  // margins); each dimension false when the localiser gives none.
  bool MinimumSize(SIZE& size, bool& hasWidth, bool& hasHeight) const;

  CxButtonLt m_help;
  HICON m_hIcon = nullptr;
  CDbPaletteDlg* m_pPalette;
  CTabCtrl m_tab;
  bool m_bInitializing = false;
};

// The Computer page's dialog procedure: "Read configuration" fills the edit with KT's hardware text.
INT_PTR ComputerTabDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
