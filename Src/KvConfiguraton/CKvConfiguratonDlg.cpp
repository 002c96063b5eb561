// The configuration tool's main dialog: the tab control over the database and Computer pages.
#include "CKvConfiguratonDlg.h"

#include <KT/KtServices.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <MFC/AfxGdi.h>
#include <MFC/AfxResource.h>
#include <Windows/Controls.h>
#include <Windows/Resources.h>

#include "CDbPaletteDlg.h"
#include "KtModuleServices.h"
#include "ToolResources.h"

namespace {

constexpr int kTabTextCapacity = 256;
constexpr const WCHAR* kHelpDatabasePage = u"KVS_HELP_CFG_DB_PALETTE";
constexpr const WCHAR* kHelpComputerPage = u"KVS_HELP_CFG_DIAG_PALETTE";
constexpr const WCHAR* kHardwareError = u"Error getting hardware configuration";
// The monitor line names the dialog's own source file and line, as the original build did.
constexpr const char* kMonitorFile = "Src\\KvConfiguraton\\KvConfiguratonDlg";
constexpr int kMonitorLine = 225;

// The tab text of a string resource, at most 256 characters.
CString TabText(UINT id) {
  CString text;
  text.LoadString(id);
  return text.Left(kTabTextCapacity);
}

int Width(const RECT& r) {
  return r.right - r.left;
}
int Height(const RECT& r) {
  return r.bottom - r.top;
}

}  // namespace

CKvConfiguratonDlg::CKvConfiguratonDlg(CWnd* parent)
    : CxDialog(IDD_KVCONFIGURATON_DIALOG, parent),
      m_hIcon(::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_pPalette(new CDbPaletteDlg()) {}

CKvConfiguratonDlg::~CKvConfiguratonDlg() {
  delete m_pPalette;
}

BOOL CKvConfiguratonDlg::OnInitDialog() {
  m_bInitializing = true;
  CxDialog::OnInitDialog();
  m_help.Create(this, ID_HELP, 0);

  CString about;
  about.LoadString(IDS_ABOUTBOX);
  if (!about.IsEmpty()) {
    if (CMenu* menu = GetSystemMenu(FALSE)) {
      menu->AppendMenu(MF_SEPARATOR);
      menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about.GetString());
    }
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  m_tab.SubclassDlgItem(IDC_TAB, this);
  m_tab.InsertItem(0, TabText(IDS_TAB_DATABASE).GetString());
  m_pPalette->Create(IDD_DB_PALETTE, this);
  m_pPalette->SetDlgCtrlID(IDD_DB_PALETTE);
  m_tab.SetWindowPos(m_pPalette, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  m_pPalette->ShowWindow(SW_SHOW);

  m_tab.InsertItem(1, TabText(IDS_TAB_COMPUTER).GetString());
  HWND computer = ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDD_COMPUTER_PAGE), m_hWnd,
                                       ComputerTabDlgProc, 0);
  if (computer) {
    ::SetWindowLongW(computer, GWL_ID, IDD_COMPUTER_PAGE);
    m_tab.SetWindowPos(CWnd::FromHandle(computer), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::ShowWindow(computer, SW_HIDE);
  }
  m_pPalette->ShowWindow(SW_SHOW);

  KtLocaliseDialog(m_hWnd, IDD_KVCONFIGURATON_DIALOG);
  m_bInitializing = false;
  FitToPage();
  return TRUE;
}

UINT CKvConfiguratonDlg::GetCurrentPage(HWND* page) const {
  UINT id = 0;
  switch (m_tab.GetSafeHwnd() ? m_tab.GetCurSel() : -1) {
    case 0:
      id = IDD_DB_PALETTE;
      break;
    case 1:
      id = IDD_COMPUTER_PAGE;
      break;
    default:
      break;
  }
  if (page) *page = id ? ::GetDlgItem(m_hWnd, static_cast<int>(id)) : nullptr;
  return id;
}

void CKvConfiguratonDlg::LayoutPages() {
  HWND frame = ::GetDlgItem(m_hWnd, IDC_PAGE_FRAME);
  if (!frame) return;
  RECT rect{};
  ::GetWindowRect(frame, &rect);
  ScreenToClient(&rect);
  for (UINT id : {IDD_DB_PALETTE, IDD_COMPUTER_PAGE}) {
    if (HWND page = ::GetDlgItem(m_hWnd, static_cast<int>(id)))
      ::SetWindowPos(page, nullptr, rect.left, rect.top, Width(rect), Height(rect), SWP_NOZORDER);
  }
}

bool CKvConfiguratonDlg::MinimumSize(SIZE& size, bool& hasWidth, bool& hasHeight) const {
  hasWidth = hasHeight = false;
  HWND page = nullptr;
  const UINT id = GetCurrentPage(&page);
  HWND frame = ::GetDlgItem(m_hWnd, IDC_PAGE_FRAME);
  if (!id || !page || !frame) return false;
  RECT window{}, frameRect{};
  GetWindowRect(&window);
  ::GetWindowRect(frame, &frameRect);
  LONG width = 0, height = 0;
  if (SUCCEEDED(KtGetDialogMinSize(page, id, TRUE, &width))) {
    size.cx = width + Width(window) - Width(frameRect);
    hasWidth = true;
  }
  if (SUCCEEDED(KtGetDialogMinSize(page, id, FALSE, &height))) {
    size.cy = height + Height(window) - Height(frameRect);
    hasHeight = true;
  }
  return true;
}

void CKvConfiguratonDlg::FitToPage() {
  SIZE minimum{};
  bool hasWidth = false, hasHeight = false;
  if (MinimumSize(minimum, hasWidth, hasHeight)) {
    RECT window{};
    GetWindowRect(&window);
    const int width = hasWidth && Width(window) < minimum.cx ? minimum.cx : Width(window);
    const int height = hasHeight && Height(window) < minimum.cy ? minimum.cy : Height(window);
    if (width != Width(window) || height != Height(window))
      SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  }
  LayoutPages();
}

BOOL CKvConfiguratonDlg::ShowHelpTopic() {
  if (gpKvContext)
    gpKvContext->ShowHelp(m_hWnd, GetCurrentPage() == IDD_DB_PALETTE ? kHelpDatabasePage : kHelpComputerPage);
  return TRUE;
}

BOOL CKvConfiguratonDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == static_cast<UINT_PTR>(IDC_TAB) &&
      static_cast<int>(header->code) == TCN_SELCHANGE) {
    OnTabChanged();
    if (result) *result = 0;
    return TRUE;
  }
  return CxDialog::OnNotify(wParam, lParam, result);
}

void CKvConfiguratonDlg::OnTabChanged() {
  const int selection = m_tab.GetCurSel();
  HWND database = ::GetDlgItem(m_hWnd, IDD_DB_PALETTE);
  HWND computer = ::GetDlgItem(m_hWnd, IDD_COMPUTER_PAGE);
  if (selection == 0) {
    ::ShowWindow(database, SW_SHOW);
    ::ShowWindow(computer, SW_HIDE);
  } else if (selection == 1) {
    ::ShowWindow(computer, SW_SHOW);
    ::ShowWindow(database, SW_HIDE);
  }
  FitToPage();
}

void CKvConfiguratonDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  if (m_bInitializing || !info) return;
  SIZE minimum{};
  bool hasWidth = false, hasHeight = false;
  if (!MinimumSize(minimum, hasWidth, hasHeight)) return;
  if (hasWidth) info->ptMinTrackSize.x = minimum.cx;
  if (hasHeight) info->ptMinTrackSize.y = minimum.cy;
}

void CKvConfiguratonDlg::OnSizing(UINT /*side*/, RECT* /*rect*/) {
  LayoutPages();
}

void CKvConfiguratonDlg::OnSize(UINT /*type*/, int /*cx*/, int /*cy*/) {}

void CKvConfiguratonDlg::OnSysCommand(UINT id, LPARAM lParam) {
  KvsLogRecord(kMonitorFile, kMonitorLine).Format(u"OnSysCommand: %d (0x%0X)", id, id);
  const UINT command = id & 0xFFF0;
  if (command == SC_MAXIMIZE) PostMessage(WM_KVCONFIG_MAXIMIZED);
  if (command == SC_RESTORE) PostMessage(WM_KVCONFIG_RESTORED);
  if (command == IDM_ABOUTBOX) {
    if (gpKvContext) gpKvContext->RunCommand(u"about", true, 0, false, false);
    return;
  }
  CxDialog::OnSysCommand(id, lParam);
}

BOOL CKvConfiguratonDlg::PreTranslateMessage(MSG* message) {
  if (message->message != WM_KVCONFIG_MAXIMIZED && message->message != WM_KVCONFIG_RESTORED)
    return CxDialog::PreTranslateMessage(message);
  LayoutPages();
  SetRedraw(FALSE);
  SetRedraw(TRUE);
  Invalidate(TRUE);
  // A move by one pixel and back makes the frame and the pages repaint in the new layout.
  RECT window{};
  GetWindowRect(&window);
  SetWindowPos(nullptr, window.left + 1, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetWindowPos(nullptr, window.left, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return TRUE;
}

void CKvConfiguratonDlg::OnPaint() {
  if (!IsIconic()) {
    CxDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  RECT client{};
  GetClientRect(&client);
  const int x = (Width(client) - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (Height(client) - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CKvConfiguratonDlg::OnQueryDragIcon() {
  return reinterpret_cast<HCURSOR>(m_hIcon);
}

INT_PTR ComputerTabDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  if (message == WM_INITDIALOG) {
    ::SetDlgItemTextW(page, IDC_HARDWARE_TEXT, u"");
    KtLocaliseDialog(page, IDD_COMPUTER_PAGE);
  } else if (message == WM_COMMAND && LOWORD(wParam) == IDC_READ_CONFIGURATION && HIWORD(wParam) == 0) {
    auto hardwareText = ExportAs<KtGetHardwareTextProc>(GetKtExport(KT_ORDINAL_HARDWARE_TEXT));
    KvsStringW text;
    const HRESULT hr = hardwareText ? hardwareText(&text, 0) : E_FAIL;
    ::SetDlgItemTextW(page, IDC_HARDWARE_TEXT, hr < 0 ? kHardwareError : text.GetString());
  }
  return FALSE;
}
