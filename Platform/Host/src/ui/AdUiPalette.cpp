// The host's palettes and palette sets: tabs, activation notices, removal under test control, and the
// set's docking calls journaled to "host.ui".
#include <Host/AdUiPalette.h>

#include <Host/Testing/PaletteTesting.h>
#include <Windows/Com.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/WindowPos.h>

#include "module/HostReset.h"
#include "ui/MainFrame.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

struct PaletteState {
  kvs::testing::host::PaletteRemoval removal = kvs::testing::host::PaletteRemoval::Remove;
};

PaletteState& State() {
  static auto* state = [] {
    auto* made = new PaletteState();
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.palettes", [made] { *made = PaletteState(); });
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

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

bool Holds(const RECT& rect, CPoint point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

// ---- Palette ----

IMPLEMENT_DYNCREATE(CAdUiPalette, CWnd)

CAdUiPalette::~CAdUiPalette() {
  if (m_set) m_set->Detach(this);
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CAdUiPalette::Create(DWORD style, LPCWSTR name, CAdUiPaletteSet* set, DWORD) {
  if (GetSafeHwnd() || !set || !set->GetSafeHwnd()) return FALSE;
  RECT client{};
  set->GetClientRect(&client);
  m_name = name;
  return CreateEx(0, nullptr, name, (style | WS_CHILD) & ~WS_VISIBLE, client, set, 0);
}

void CAdUiPalette::SetName(const CString& name) {
  m_name = name;
  if (GetSafeHwnd()) SetWindowText(name);
}

void CAdUiPalette::OnSetActive() {}
BOOL CAdUiPalette::OnKillActive() { return TRUE; }
BOOL CAdUiPalette::CanFrameworkTakeFocus() { return TRUE; }
void CAdUiPalette::OnThemeChanged() {}

// ---- Palette set ----

IMPLEMENT_DYNCREATE(CAdUiPaletteSet, CWnd)

CAdUiPaletteSet::~CAdUiPaletteSet() {
  const std::vector<CAdUiPalette*> held = m_palettes;
  m_palettes.clear();
  m_tabs.clear();
  m_active = nullptr;
  for (CAdUiPalette* palette : held) {
    palette->m_set = nullptr;
    delete palette;
  }
  if (CAdUiMainFrame* frame = kvs::standin::host::MainFrameObject()) {
    auto& bars = frame->m_bars;
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
  }
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CAdUiPaletteSet::Create(LPCWSTR title, DWORD style, const RECT& rect, CWnd* parent, DWORD paletteSetStyle) {
  if (GetSafeHwnd()) return FALSE;
  if (kvs::testing::faults().check("host.paletteSet.create", kvs::standin::ToUtf8(title ? title : u""))) return FALSE;
  m_style = paletteSetStyle;
  m_name = title;
  if (!CreateEx(0, nullptr, title, style, rect, parent, 0)) return FALSE;
  // A set made on the main frame is one of its control bars.
  if (parent && parent->GetSafeHwnd()) {
    CAdUiMainFrame* frame = acedGetAcadFrame();
    if (frame && frame->GetSafeHwnd() == parent->GetSafeHwnd()) frame->m_bars.push_back(this);
  }
  return TRUE;
}

int CAdUiPaletteSet::AddPalette(CAdUiPalette* palette) {
  if (!palette || !palette->GetSafeHwnd() || palette->m_set || !GetSafeHwnd()) return -1;
  if (::GetParent(*palette) != GetSafeHwnd()) ::SetParent(*palette, GetSafeHwnd());
  palette->m_set = this;
  m_palettes.push_back(palette);
  m_tabs.push_back(RECT{});
  Fit(palette);
  palette->ShowWindow(SW_HIDE);
  Activate(palette);
  return static_cast<int>(m_palettes.size()) - 1;
}

BOOL CAdUiPaletteSet::RemovePalette(CAdUiPalette* palette) {
  using kvs::testing::host::PaletteRemoval;
  if (State().removal == PaletteRemoval::Refuse) return FALSE;
  if (State().removal == PaletteRemoval::Throw) throw kvs::testing::host::PaletteRemovalError{};
  auto found = std::find(m_palettes.begin(), m_palettes.end(), palette);
  if (found == m_palettes.end()) return FALSE;
  if (palette == m_active) {
    palette->OnKillActive();
    palette->ShowWindow(SW_HIDE);
  }
  const bool wasActive = palette == m_active;
  Detach(palette);
  if (wasActive && !m_palettes.empty()) {
    CAdUiPalette* next = m_palettes.front();
    m_active = next;
    next->ShowWindow(SW_SHOW);
    next->OnSetActive();
    PaletteActivated(next, palette);
  }
  return TRUE;
}

void CAdUiPaletteSet::Detach(CAdUiPalette* palette) {
  auto found = std::find(m_palettes.begin(), m_palettes.end(), palette);
  if (found == m_palettes.end()) return;
  m_tabs.erase(m_tabs.begin() + (found - m_palettes.begin()));
  m_palettes.erase(found);
  palette->m_set = nullptr;
  if (m_active == palette) m_active = nullptr;
}

CAdUiPalette* CAdUiPaletteSet::GetPalette(int index) const {
  return index >= 0 && index < GetPaletteCount() ? m_palettes[static_cast<std::size_t>(index)] : nullptr;
}

BOOL CAdUiPaletteSet::SetActivePalette(CAdUiPalette* palette) {
  if (std::find(m_palettes.begin(), m_palettes.end(), palette) == m_palettes.end()) return FALSE;
  return Activate(palette) ? TRUE : FALSE;
}

bool CAdUiPaletteSet::Activate(CAdUiPalette* palette) {
  CAdUiPalette* old = m_active;
  if (old == palette) return true;
  if (old) {
    if (!old->OnKillActive()) return false;
    old->ShowWindow(SW_HIDE);
  }
  m_active = palette;
  palette->ShowWindow(SW_SHOW);
  palette->OnSetActive();
  PaletteActivated(palette, old);
  return true;
}

void CAdUiPaletteSet::Fit(CAdUiPalette* palette) {
  RECT client{};
  GetClientRect(&client);
  palette->MoveWindow(&client);
}

void CAdUiPaletteSet::SetName(const CString& name) {
  m_name = name;
  if (GetSafeHwnd()) SetWindowText(name);
}

void CAdUiPaletteSet::RollOut(bool delay) {
  kvs::testing::record("host.ui", "RollOut", Label(this) + (delay ? " 1" : " 0"));
  PaletteSetRolledOut();
}

void CAdUiPaletteSet::EnableDocking(DWORD sides) {
  m_dockingSides = sides;
  kvs::testing::record("host.ui", "EnableDocking", Label(this) + " " + Hex(sides));
}

BOOL CAdUiPaletteSet::RestoreControlBar(UINT dockBarId, const RECT*) {
  kvs::testing::record("host.ui", "RestoreControlBar", Label(this) + " " + Hex(dockBarId));
  return GetSafeHwnd() ? TRUE : FALSE;
}

void CAdUiPaletteSet::SetToolID(const GUID* id) {
  m_toolId = id ? *id : GUID_NULL;
  WCHAR text[40] = {};
  ::StringFromGUID2(m_toolId, text, 40);
  kvs::testing::record("host.ui", "SetToolID", Label(this) + " " + kvs::testing::text(std::u16string(text)));
}

CAdUiMainFrame* CAdUiPaletteSet::GetDockingFrame() const {
  CAdUiMainFrame* frame = acedGetAcadFrame();
  if (!frame) return nullptr;
  const auto& bars = frame->m_bars;
  if (std::find(bars.begin(), bars.end(), this) == bars.end()) return nullptr;
  kvs::testing::record("host.ui", "GetDockingFrame", Label(this));
  return frame;
}

int CAdUiPaletteSet::TabAt(CPoint point) const {
  for (std::size_t i = 0; i < m_tabs.size(); ++i)
    if (Holds(m_tabs[i], point)) return static_cast<int>(i);
  return -1;
}

int CAdUiPaletteSet::HitTest(CPoint point) const {
  if (TabAt(point) >= 0) return kHitPaletteTab;
  RECT client{};
  GetClientRect(&client);
  return Holds(client, point) ? 1 : 0;
}

void CAdUiPaletteSet::OnLButtonDown(UINT flags, CPoint point) {
  if (CAdUiPalette* palette = GetPalette(TabAt(point))) Activate(palette);
  CWnd::OnLButtonDown(flags, point);
}

void CAdUiPaletteSet::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  for (CAdUiPalette* palette : m_palettes) Fit(palette);
}

void CAdUiPaletteSet::PaletteActivated(CAdUiPalette*, CAdUiPalette*) {}
void CAdUiPaletteSet::PaletteSetRolledOut() {}
void CAdUiPaletteSet::PaletteSetRolledUp() {}
void CAdUiPaletteSet::PaletteSetDocked() {}
void CAdUiPaletteSet::PaletteSetFloated() {}

namespace kvs::testing::host {

void setPaletteRemoval(PaletteRemoval removal) { State().removal = removal; }

void placePaletteTab(CAdUiPaletteSet& set, int index, const RECT& rect) {
  if (index < 0 || index >= set.GetPaletteCount()) kvs::testing::misuse("placePaletteTab: no palette at that index");
  set.m_tabs[static_cast<std::size_t>(index)] = rect;
}

}  // namespace kvs::testing::host
