// The host's dock control bar (a bar window in a dock bar in a floating frame) and its dialog base.
#include <Host/AcUiDockControlBar.h>

#include <Windows/Com.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/WindowPos.h>

#include "ui/MainFrame.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

std::string Label(const CWnd* window) {
  if (!window || !window->GetSafeHwnd()) return "none";
  CString text;
  window->GetWindowText(text);
  return kvs::testing::text(std::u16string(text.GetString()));
}

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

// The floating frame: its close button asks the bar, then hides the frame; its WM_CLOSE after the
// bar's window is gone destroys it.
class CAcUiFloatingFrame : public CWnd {
 public:
  explicit CAcUiFloatingFrame(CAcUiDockControlBar* bar) : m_bar(bar) {}
  CAcUiDockControlBar* m_bar;

 protected:
  void OnClose() override {
    if (!m_bar || !m_bar->GetSafeHwnd()) {
      DestroyWindow();
      return;
    }
    if (!m_bar->OnClosing()) return;
    m_bar->ShowWindow(SW_HIDE);
    ShowWindow(SW_HIDE);
  }
};

CAcUiDockControlBar::~CAcUiDockControlBar() {
  if (CAdUiMainFrame* frame = kvs::standin::host::MainFrameObject()) {
    auto& bars = frame->m_bars;
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
  }
  if (GetSafeHwnd()) DestroyWindow();
  if (m_frame) {
    static_cast<CAcUiFloatingFrame*>(m_frame)->m_bar = nullptr;
    if (m_frame->GetSafeHwnd()) m_frame->DestroyWindow();
  }
  delete m_dockBar;
  delete m_frame;
}

BOOL CAcUiDockControlBar::Create(CWnd* parent, LPCWSTR title, UINT id, DWORD style, const RECT& rect) {
  if (GetSafeHwnd() || m_frame) return FALSE;
  if (kvs::testing::faults().check("host.dockControlBar.create", kvs::standin::ToUtf8(title ? title : u"")))
    return FALSE;
  auto* frame = new CAcUiFloatingFrame(this);
  m_frame = frame;
  m_dockBar = new CWnd;
  const DWORD frameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  constexpr DWORD kToolWindow = 0x00000080;  // WS_EX_TOOLWINDOW
  if (!frame->CreateEx(kToolWindow, nullptr, title, frameStyle, rect, parent, 0)) return FALSE;
  RECT client{};
  frame->GetClientRect(&client);
  if (!m_dockBar->CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, client, frame, 0xE81C)) return FALSE;
  if (!CreateEx(0, nullptr, title, (style | WS_CHILD) & ~WS_VISIBLE, client, m_dockBar, id)) return FALSE;
  if (parent && parent->GetSafeHwnd()) {
    CAdUiMainFrame* main = acedGetAcadFrame();
    if (main && main->GetSafeHwnd() == parent->GetSafeHwnd()) main->m_bars.push_back(this);
  }
  return TRUE;
}

HWND CAcUiDockControlBar::FloatingFrame() const { return m_frame ? m_frame->GetSafeHwnd() : nullptr; }

void CAcUiDockControlBar::SetToolID(const GUID* id) {
  m_toolId = id ? *id : GUID_NULL;
  WCHAR text[40] = {};
  StringFromGUID2(m_toolId, text, 40);
  kvs::testing::record("host.ui", "SetToolID", Label(this) + " " + kvs::testing::text(std::u16string(text)));
}

void CAcUiDockControlBar::EnableDocking(DWORD sides) {
  m_dockingSides = sides;
  kvs::testing::record("host.ui", "EnableDocking", Label(this) + " " + Hex(sides));
}

BOOL CAcUiDockControlBar::RestoreControlBar(UINT dockBarId, const RECT*) {
  kvs::testing::record("host.ui", "RestoreControlBar", Label(this) + " " + Hex(dockBarId));
  return GetSafeHwnd() ? TRUE : FALSE;
}

CAdUiMainFrame* CAcUiDockControlBar::GetDockingFrame() const {
  CAdUiMainFrame* frame = kvs::standin::host::CurrentMainFrame();
  if (!frame) return nullptr;
  const auto& bars = frame->m_bars;
  return std::find(bars.begin(), bars.end(), this) != bars.end() ? frame : nullptr;
}

void CAcUiDockControlBar::InitFloatingPosition(const RECT* rect) {
  if (!rect || !m_frame || !m_frame->GetSafeHwnd()) return;
  kvs::testing::record("host.ui", "InitFloatingPosition",
                       Label(this) + " " + std::to_string(rect->left) + "," + std::to_string(rect->top) + "," +
                           std::to_string(rect->right) + "," + std::to_string(rect->bottom));
  m_frame->MoveWindow(rect);
  Fit();
}

void CAcUiDockControlBar::Fit() {
  if (!m_frame || !m_dockBar || !m_dockBar->GetSafeHwnd()) return;
  RECT client{};
  m_frame->GetClientRect(&client);
  m_dockBar->MoveWindow(&client);
  if (GetSafeHwnd()) MoveWindow(&client);
}

void CAcUiDockControlBar::Float(CPoint point) {
  m_floating = true;
  if (!m_frame || !m_frame->GetSafeHwnd()) return;
  RECT rect{};
  m_frame->GetWindowRect(&rect);
  m_frame->MoveWindow(point.x, point.y, rect.right - rect.left, rect.bottom - rect.top);
  m_frame->ShowWindow(SW_SHOW);
  if (GetSafeHwnd()) ShowWindow(SW_SHOW);
}

void CAcUiDockControlBar::SizeChanged(CRect*, BOOL, int) {}
BOOL CAcUiDockControlBar::OnClosing() {
  kvs::testing::record("host.ui", "OnClosing", Label(this));
  return TRUE;
}
bool CAcUiDockControlBar::GetFloatingMinSize(long*, long*) { return false; }
void CAcUiDockControlBar::GetFloatingRect(CRect*) {}

void CAcUiDockControlBar::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  SizeChanged(&client, m_floating ? TRUE : FALSE, 0);
}

// Destroyed while attached, so its own WM_DESTROY reaches the bar.
void CAcUiDockControlBar::OnClose() { ::DestroyWindow(m_hWnd); }

void CAcUiDockControlBar::OnDestroy() {
  if (CAdUiMainFrame* frame = kvs::standin::host::MainFrameObject()) {
    auto& bars = frame->m_bars;
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
  }
  if (m_frame && m_frame->GetSafeHwnd()) m_frame->PostMessage(WM_CLOSE);
  CWnd::OnDestroy();
}

// ---- The main frame's part ----

void CAdUiMainFrame::FloatControlBar(CWnd* bar, CPoint point, DWORD alignment) {
  kvs::testing::record("host.ui", "FloatControlBar",
                       Label(bar) + " " + std::to_string(point.x) + "," + std::to_string(point.y) + " " + Hex(alignment));
  if (auto* dock = dynamic_cast<CAcUiDockControlBar*>(bar)) dock->Float(point);
}

// ---- Dialog base ----

LRESULT CAcUiDialog::OnAcadKeepFocus(WPARAM, LPARAM) { return TRUE; }

BOOL CAcUiDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_ACAD_KEEPFOCUS) {
    const LRESULT answer = OnAcadKeepFocus(wParam, lParam);
    if (result) *result = answer;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}
