// The tab manager's palette set: the tab drag, the move cursor over tabs, the hidden state and the
// palettes' activation notices.
#include "Palette/KvPaletteSet.h"

#include "Palette/CAcadTabManager.h"
#include "Palette/KvPalette.h"
#include "Palette/KvPaletteSetDropSource.h"

#include <Windows/GlobalMemory.h>
#include <Windows/WindowPos.h>

#include <cstring>

IMPLEMENT_DYNCREATE(KvPaletteSet, CAdUiPaletteSet)

namespace {

bool Holds(const RECT& rect, const POINT& point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

KvPaletteSet* AsKvPaletteSet(CWnd* window) {
  return window && window->IsKindOf(RUNTIME_CLASS(KvPaletteSet)) ? static_cast<KvPaletteSet*>(window) : nullptr;
}

LRESULT KvPaletteSet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == KVS_WM_DELETE_DEFERRED_TABS) {
    // This set may be among what is deleted: nothing of it is used afterwards.
    if (CAcadTabManager* manager = CAcadTabManager::Live()) manager->DeleteDeferred();
    return 0;
  }
  return CAdUiPaletteSet::WindowProc(message, wParam, lParam);
}

void KvPaletteSet::PaletteActivated(CAdUiPalette* activated, CAdUiPalette* deactivated) {
  if (KvPalette* old = AsKvPalette(deactivated)) NotifyPaletteDeactivated(old);
  if (KvPalette* now = AsKvPalette(activated)) NotifyPaletteActivated(now);
}

void KvPaletteSet::OnLButtonDown(UINT flags, CPoint point) {
  CAdUiPaletteSet::OnLButtonDown(flags, point);
  if (HitTest(point) != kHitPaletteTab) return;
  CAdUiPalette* palette = GetPalette(TabAt(point));
  if (!palette) return;

  const HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, 8);
  if (!block) return;
  const HWND handle = palette->GetSafeHwnd();
  std::memcpy(::GlobalLock(block), &handle, sizeof handle);
  ::GlobalUnlock(block);
  COleDataSource source;
  source.CacheGlobalData(PaletteClipboardFormat(), block);
  KvPaletteSetDropSource dropSource;
  source.DoDragDrop(DROPEFFECT_MOVE, nullptr, &dropSource);

  // Released outside the set, the dragged palette goes into a set of its own; dropped on another set it
  // has left this one already.
  if (GetActivePalette() != palette || dropSource.WasCancelled()) return;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  RECT rect{};
  GetWindowRect(&rect);
  if (Holds(rect, cursor)) return;
  if (CAcadTabManager* manager = CAcadTabManager::Live()) manager->SeparatePalette(AsKvPalette(palette));
}

void KvPaletteSet::OnMouseMove(UINT flags, CPoint point) {
  CAdUiPaletteSet::OnMouseMove(flags, point);
  if (HitTest(point) == kHitPaletteTab) ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
}

void KvPaletteSet::OnWindowPosChanged(WINDOWPOS* position) {
  const int before = m_visible;
  CAcadTabManager* manager = CAcadTabManager::Live();
  if (GetPaletteCount() > 0 && position) {
    if (position->flags & SWP_HIDEWINDOW) {
      m_visible = 0;
      if (manager) manager->SaveTabLayout();
      if (KvPalette* active = AsKvPalette(GetActivePalette())) NotifyPaletteDeactivated(active);
    } else if (position->flags & SWP_SHOWWINDOW) {
      m_visible = 1;
      if (KvPalette* active = AsKvPalette(GetActivePalette())) NotifyPaletteActivated(active);
    }
  }
  CAdUiPaletteSet::OnWindowPosChanged(position);
  if (m_visible != before && manager) manager->SaveTabLayout();
}
