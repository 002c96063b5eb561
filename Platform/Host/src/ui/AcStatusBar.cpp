// The host's application status bar and its panes.
#include <Host/AcStatusBar.h>

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "module/HostReset.h"

#include <algorithm>
#include <string>

namespace {

struct StatusBarState {
  AcApStatusBar bar;
  bool absent = false;
};

std::string Name(const AcPane* pane) {
  const std::u16string name(pane->GetName().GetString());
  return name.empty() ? std::string("-") : kvs::testing::text(name);
}

}  // namespace

struct StatusBarAccess {
  static void Clear(AcApStatusBar& bar) {
    bar.m_panes.clear();
    bar.m_defaults.clear();
  }
  static std::vector<std::pair<int, int>>& Defaults(AcApStatusBar& bar) { return bar.m_defaults; }
};

namespace {

// The bar lives for the process; the reset empties it and makes it present again.
StatusBarState& State() {
  static auto* state = [] {
    auto* made = new StatusBarState();
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active()) {
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.statusBar", [made] {
        made->absent = false;
        StatusBarAccess::Clear(made->bar);
      });
      kvs::testing::registerEndCheck("host.statusBar", [made] {
        std::vector<std::string> failures;
        for (int i = 0; i < made->bar.GetPaneCount(); ++i)
          failures.push_back("pane " + Name(made->bar.GetPane(i)) + " left in the status bar");
        return failures;
      });
    }
    return made;
  }();
  return *state;
}

}  // namespace

AcStatusBarItem::~AcStatusBarItem() = default;

void AcStatusBarItem::OnLButtonDown(UINT, CPoint) {}

BOOL AcPane::SetText(const ACHAR* text) {
  m_text = CString(text);
  return TRUE;
}

BOOL AcPane::SetStyle(int style) {
  m_style = style;
  return TRUE;
}

int AcApStatusBar::GetIndex(int defaultPaneNumber) const {
  for (const auto& [number, index] : m_defaults)
    if (number == defaultPaneNumber) return index;
  return -1;
}

int AcApStatusBar::Insert(int index, AcPane* pane, BOOL update) {
  if (!pane || std::find(m_panes.begin(), m_panes.end(), pane) != m_panes.end()) return -1;
  const int at = index < 0 || index > GetPaneCount() ? GetPaneCount() : index;
  m_panes.insert(m_panes.begin() + at, pane);
  kvs::testing::record("host.ui", "StatusBar.Insert",
                       std::to_string(at) + " " + Name(pane) + (update ? " 1" : " 0"));
  return at;
}

BOOL AcApStatusBar::Remove(AcPane* pane, BOOL update) {
  auto found = std::find(m_panes.begin(), m_panes.end(), pane);
  if (!pane || found == m_panes.end()) return FALSE;
  m_panes.erase(found);
  kvs::testing::record("host.ui", "StatusBar.Remove", Name(pane) + (update ? " 1" : " 0"));
  return TRUE;
}

AcPane* AcApStatusBar::GetPane(int index) const {
  return index >= 0 && index < GetPaneCount() ? m_panes[static_cast<std::size_t>(index)] : nullptr;
}

AcApStatusBar* acedGetApplicationStatusBar() {
  StatusBarState& state = State();
  return state.absent ? nullptr : &state.bar;
}

namespace kvs::testing::host {

void setStatusBarAbsent(bool absent) { State().absent = absent; }

void setDefaultPaneIndex(int defaultPaneNumber, int index) {
  auto& defaults = StatusBarAccess::Defaults(State().bar);
  std::erase_if(defaults, [&](const auto& entry) { return entry.first == defaultPaneNumber; });
  if (index >= 0) defaults.emplace_back(defaultPaneNumber, index);
}

std::vector<std::string> statusBarPanes() {
  std::vector<std::string> lines;
  const AcApStatusBar& bar = State().bar;
  for (int i = 0; i < bar.GetPaneCount(); ++i) {
    const AcPane* pane = bar.GetPane(i);
    lines.push_back(Name(pane) + "|" + kvs::testing::text(std::u16string(pane->GetText().GetString())) + "|" +
                    std::to_string(pane->GetStyle()));
  }
  return lines;
}

}  // namespace kvs::testing::host
