// The scale bar and the command "Scale".
#include "ScaleDlg/CScaleCB.h"

#include "KVSHostGate/ModuleEntry.h"
#include "KVSHostGate/ResourceHandleScope.h"
#include "Resources/GateStrings.h"
#include "ScaleDlg/CScaleDlg.h"
#include "ScaleDlg/ScaleState.h"

#include <KvTyp/KvTyp.h>
#include <MFC/AfxResource.h>
#include <Windows/WindowFrame.h>

#include <string>

// Builds, shows, hides and measures the dockable bar around the scale dialog. ScaleBarCommand is
// the way in: without a live bar window it builds bar and dialog, otherwise it toggles visibility,
// and on success it records the result in the bar's flag and in the settings. The bar owns the
// dialog from SetChild on, while gScaleState.gScaleDlg points at the same object for other code.
// SetChild has to run once both windows exist, because the size it measures is what the floating
// callbacks later report.
CScaleCB* gScaleBar = nullptr;

namespace {

constexpr DWORD kBarStyle = 0x50008200;
constexpr UINT kDockBarId = 0xE81C;
// {9ED93492-3577-46EF-8EA5-7EC1CC7FA573}
constexpr GUID kScaleBarToolId = {0x9ED93492, 0x3577, 0x46EF, {0x8E, 0xA5, 0x7E, 0xC1, 0xCC, 0x7F, 0xA5, 0x73}};

// Makes the bar and its dialog and floats it; false when the bar's window cannot be made, and then no
// bar is kept, so that the next "Scale" tries again.
bool CreateScaleBar() {
  gScaleBar = new CScaleCB;
  const std::u16string title = kvs::gate::LoadGateString(GetModuleInstance(), kvs::gate::IDS_SCALE);
  if (!gScaleBar->Create(acedGetAcadFrame(), title.c_str(), 0, kBarStyle, RECT{0, 0, 200, 100})) {
    delete gScaleBar;
    gScaleBar = nullptr;
    return false;
  }
  gScaleBar->SetToolID(&kScaleBarToolId);
  gScaleBar->EnableDocking(0);
  gScaleBar->RestoreControlBar(kDockBarId, nullptr);
  auto* dialog = new CScaleDlg(gScaleBar);
  gScaleState.gScaleDlg = dialog;
  dialog->Create(kvs::gate::IDD_SCALE_DIALOG, gScaleBar);
  gScaleBar->SetChild(dialog);
  if (!gScaleBar->IsFloating()) {
    RECT rect{};
    gScaleBar->GetWindowRect(&rect);
    if (CAdUiMainFrame* frame = gScaleBar->GetDockingFrame())
      frame->FloatControlBar(gScaleBar, CPoint(rect.left, rect.top), CBRS_ALIGN_TOP_FLOAT);
  } else {
    gScaleBar->RestoreControlBar(kDockBarId, nullptr);
  }
  return true;
}

}  // namespace

void WriteShowScaleDialog(int shown) {
  if (!gpKvContext) return;
  IKvSettings* settings = gpKvContext->GetSettings(u"KVSHostGate");
  if (!settings) return;
  const std::string text = std::to_string(shown);
  // The digits are plain ASCII, so widening them one by one gives the same text in UTF-16.
  const std::u16string value(text.begin(), text.end());
  settings->SetString(u"ShowScaleDialog", value.c_str());
  settings->Release();
}

void ScaleBarCommand(void*) {
  if (!gpKvContext || (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_24)) return;
  bool show = true;
  {
    const ResourceHandleScope resources(GetModuleInstance());
    if (gScaleBar && gScaleBar->GetSafeHwnd()) {
      // The toggle follows the window's real visibility, not the shown flag, so a bar hidden by
      // other means comes back on the next run.
      show = !gScaleBar->IsWindowVisible();
      if (CAdUiMainFrame* frame = gScaleBar->GetDockingFrame()) frame->ShowControlBar(gScaleBar, show, FALSE);
    } else {
      // A bar whose window was destroyed is made anew; its destructor deletes its dialog.
      delete gScaleBar;
      gScaleBar = nullptr;
      if (!CreateScaleBar()) return;
    }
  }
  // Set after the show or hide, so the flag ends at the requested state whatever the window
  // messages did to it on the way.
  gScaleBar->SetShownFlag(show ? 1 : 0);
  WriteShowScaleDialog(show ? 1 : 0);
}

CScaleCB::~CScaleCB() {
  // Cleared only when it still points at this bar's dialog, and before the delete, so nobody is
  // left with a dangling pointer.
  if (gScaleState.gScaleDlg == m_child) gScaleState.gScaleDlg = nullptr;
  delete m_child;
}

void CScaleCB::SetChild(CScaleDlg* child) {
  m_child = child;
  // The dialog is owned from here even when a window is missing; then only the measuring is
  // skipped and the content size stays as it was.
  if (!child || !child->GetSafeHwnd() || !GetSafeHwnd()) return;
  child->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT rect{};
  child->GetWindowRect(&rect);
  CWnd* dockBar = GetParent();
  CWnd* frame = dockBar ? dockBar->GetParent() : nullptr;
  if (frame && frame->GetSafeHwnd())
    AdjustWindowRectEx(&rect, frame->GetStyle(), FALSE,
                       static_cast<DWORD>(::GetWindowLongW(frame->GetSafeHwnd(), GWL_EXSTYLE)));
  InitFloatingPosition(&rect);
  m_contentWidth = rect.right - rect.left;
  m_contentHeight = rect.bottom - rect.top;
  if (dockBar) dockBar->Invalidate();
  if (frame) frame->Invalidate();
}

void CScaleCB::SizeChanged(CRect* rect, BOOL, int) {
  if (!rect || !m_child || !m_child->GetSafeHwnd()) return;
  ::SetWindowPos(m_child->GetSafeHwnd(), HWND_TOP, rect->left, rect->top, rect->right - rect->left,
                 rect->bottom - rect->top, 0);
}

BOOL CScaleCB::OnClosing() {
  m_shown = 0;
  return CAcUiDockControlBar::OnClosing();
}

bool CScaleCB::GetFloatingMinSize(long* width, long* height) {
  if (!m_child || !m_child->GetSafeHwnd()) return false;
  if (width) *width = m_contentWidth;
  if (height) *height = m_contentHeight;
  return true;
}

void CScaleCB::GetFloatingRect(CRect* rect) {
  if (!rect) return;
  rect->right = rect->left + m_contentWidth;
  rect->bottom = rect->top + m_contentHeight;
}

void CScaleCB::OnDestroy() {
  if (gScaleState.gScaleDlg) WriteShowScaleDialog(m_shown);
  // Only the window goes here; the dialog object lives on until the bar's destructor deletes it.
  if (m_child && m_child->GetSafeHwnd()) m_child->DestroyWindow();
  CAcUiDockControlBar::OnDestroy();
}

void CScaleCB::OnShowWindow(BOOL show, UINT status) {
  m_shown = show ? 1 : 0;
  CAcUiDockControlBar::OnShowWindow(show, status);
}

void CScaleCB::OnWindowPosChanged(WINDOWPOS* position) {
  // A plain move or resize carries neither flag and so leaves the shown flag alone.
  if (position && (position->flags & SWP_SHOWWINDOW)) m_shown = 1;
  if (position && (position->flags & SWP_HIDEWINDOW)) m_shown = 0;
  CAcUiDockControlBar::OnWindowPosChanged(position);
}
