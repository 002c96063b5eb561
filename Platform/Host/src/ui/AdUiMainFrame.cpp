// The host's main frame over its main window, and its control bars.
#include <Host/AdUiPalette.h>

#include <Host/AcUiDockControlBar.h>

#include <Host/Testing/PaletteTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "docs/DocumentList.h"
#include "ui/MainFrame.h"
#include "module/HostReset.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

struct FrameState {
  std::unique_ptr<CAdUiMainFrame> frame = std::make_unique<CAdUiMainFrame>();
  bool absent = false;
};

// The frame object lives for the process and borrows the main window's handle; the reset empties its
// bars and makes it present again.
FrameState& State() {
  static auto* state = [] {
    auto* made = new FrameState();
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.mainFrame", [made] {
        made->absent = false;
        made->frame = std::make_unique<CAdUiMainFrame>();
      });
    return made;
  }();
  return *state;
}

std::string Label(const CWnd* window) {
  if (!window || !window->GetSafeHwnd()) return "none";
  CString text;
  window->GetWindowText(text);
  return kvs::testing::text(std::u16string(text.GetString()));
}

}  // namespace

namespace kvs::standin::host {

CAdUiMainFrame* CurrentMainFrame() {
  FrameState& state = State();
  return state.absent ? nullptr : state.frame.get();
}

CAdUiMainFrame* MainFrameObject() { return State().frame.get(); }

}  // namespace kvs::standin::host

CAdUiMainFrame* acedGetAcadFrame() {
  CAdUiMainFrame* frame = kvs::standin::host::CurrentMainFrame();
  if (!frame) return nullptr;
  frame->m_hWnd = kvs::standin::host::DocumentList::Instance().EnsureMainWindow();
  return frame->m_hWnd ? frame : nullptr;
}

CWnd* CAdUiMainFrame::GetControlBar(int index) const {
  return index >= 0 && index < GetControlBarCount() ? m_bars[static_cast<std::size_t>(index)] : nullptr;
}

void CAdUiMainFrame::ShowControlBar(CWnd* bar, BOOL show, BOOL delay) {
  kvs::testing::record("host.ui", "ShowControlBar",
                       Label(bar) + (show ? " 1" : " 0") + (delay ? " 1" : " 0"));
  if (bar && bar->GetSafeHwnd()) bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
  auto* dock = dynamic_cast<CAcUiDockControlBar*>(bar);
  if (dock && dock->IsFloating() && dock->FloatingFrame()) ::ShowWindow(dock->FloatingFrame(), show ? SW_SHOW : SW_HIDE);
}

void CAdUiMainFrame::RemoveControlBar(CWnd* bar) {
  kvs::testing::record("host.ui", "RemoveControlBar", Label(bar));
  m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
}

namespace kvs::testing::host {

void setMainFrameAbsent(bool absent) { State().absent = absent; }

}  // namespace kvs::testing::host
