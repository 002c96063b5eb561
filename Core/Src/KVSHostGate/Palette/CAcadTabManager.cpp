// The tab manager's operations for the platform: adding, removing, showing and rolling out tabs, the
// lookups, the notices to every tool window and the manager's life with the module.
#include "Palette/CAcadTabManager.h"

#include "KVSHostGate/ModuleSlot.h"
#include "Palette/AcApTabManagerReactor.h"
#include "Palette/KvPalette.h"
#include "Palette/KvPaletteSet.h"

#include <Host/AcAp.h>
#include <Host/AdUiPalette.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <Windows/ImageList.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <algorithm>
#include <vector>

namespace {

ModuleSlot<CAcadTabManager> gTabManagerSlot;
ModuleSlot<AcApTabManagerReactor> gTabReactorSlot;
CAcadTabManager* gLiveTabManager = nullptr;

// The tab's icon from a bitmap: image 0 of a 16 x 16 masked 24-bit image list, which is destroyed again.
HICON IconOfBitmap(HBITMAP bitmap, COLORREF mask) {
  if (!bitmap) return nullptr;
  const HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR24, 1, 0);
  if (!list) return nullptr;
  HICON icon = nullptr;
  if (ImageList_AddMasked(list, bitmap, mask) >= 0) icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
  ImageList_Destroy(list);
  return icon;
}

bool TabsRefused() {
  return !gTabsEnabled || (gpKvContext && (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_24));
}

}  // namespace

constinit CAcadTabManager& gAcadTabManager = gTabManagerSlot.m_object;
constinit AcApTabManagerReactor& gTabReactor = gTabReactorSlot.m_object;
bool gTabsEnabled = false;

void MakeTabManager() {
  gTabManagerSlot.Make();
  gTabReactorSlot.Make();
}

void DestroyTabManager() {
  // A reactor left with the host would outlive the module.
  gTabReactor.Remove();
  gTabReactorSlot.Destroy();
  gTabManagerSlot.Destroy();
}

CAcadTabManager::CAcadTabManager() {
  m_palettes.InitHashTable(11);
  gTabsEnabled = false;
  gLiveTabManager = this;
}

CAcadTabManager::~CAcadTabManager() {
  // The module goes: nothing of the host's is left inside a notice.
  m_noticeDepth = 0;
  DeleteDeferred();
  gLiveTabManager = nullptr;
  for (int i = 0; i < m_names.GetSize(); ++i) {
    KvsStringW line(u"Tab ");
    line += m_names[i];
    line += u" isn't removed.";
    TraceToDebugMonitorW(line.GetString(), KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, __FILE__, __LINE__);
  }
}

CAcadTabManager* CAcadTabManager::Live() { return gLiveTabManager; }

// ---- The platform's operations ----

HRESULT CAcadTabManager::AddTab(IKvWindow* window, const WCHAR* name, DWORD, HICON icon) {
  if (TabsRefused()) return E_ACCESSDENIED;
  if (!window || !::IsWindow(window->GetHwnd())) return E_INVALIDARG;
  // The same window again is a repeated request, whatever its name, so it is looked for before the
  // name: a window added twice under the same name answers S_FALSE, not E_INVALIDARG.
  if (IndexOfWindow(window) >= 0) return S_FALSE;
  if (IndexOfName(name) >= 0) return E_INVALIDARG;
  m_windows.Add(MObjPtr<IKvWindow>(window));
  m_names.Add(KvsStringW(name));
  ::ShowWindow(window->GetHwnd(), SW_HIDE);
  AddTabPalette(window, name, icon);
  return S_OK;
}

HRESULT CAcadTabManager::AddTabBitmap(IKvWindow* window, const WCHAR* name, DWORD, HBITMAP bitmap, COLORREF mask) {
  if (TabsRefused()) return E_ACCESSDENIED;
  if (!window || !::IsWindow(window->GetHwnd())) return E_INVALIDARG;
  // The same window again is a repeated request, whatever its name.
  if (IndexOfWindow(window) >= 0) return S_FALSE;
  if (IndexOfName(name) >= 0) return E_INVALIDARG;
  m_windows.Add(MObjPtr<IKvWindow>(window));
  m_names.Add(KvsStringW(name));
  const HWND hwnd = window->GetHwnd();
  ::ShowWindow(hwnd, SW_HIDE);
  ::MoveWindow(hwnd, 0, 0, 0, 0, TRUE);
  AddTabPalette(window, name, IconOfBitmap(bitmap, mask));
  return S_OK;
}

HRESULT CAcadTabManager::RemoveTab(IKvWindow* window) {
  if (!window) return E_INVALIDARG;
  const int index = IndexOfWindow(window);
  if (index < 0) return S_FALSE;
  KvsLogRecord(__FILE__, __LINE__).Append(u"Removing tab ").Append(m_names[index]);
  MObjPtr<IKvWindow> registered = m_windows[index];
  m_windows.RemoveAt(index);
  m_names.RemoveAt(index);

  KvPalette* palette = GetPaletteOfWindow(window);
  if (!palette) return S_OK;
  m_palettes.RemoveKey(window);
  const MObjPtr<IKvWindow> held = palette->DetachToolWindow();

  CWnd* doomed = palette;
  if (CAdUiPaletteSet* set = palette->GetPaletteSet()) {
    const int count = set->GetPaletteCount();
    KvsLogRecord(__FILE__, __LINE__)
        .Append(u"Palette set ")
        .Append(KvsStringW(set->GetName().GetString()))
        .Append(u" has ")
        .Append(count)
        .Append(u" palettes");
    for (int i = 0; i < count; ++i)
      KvsLogRecord(__FILE__, __LINE__).Append(u"\t").Append(KvsStringW(set->GetPalette(i)->GetName().GetString()));
    if (count > 1) {
      BOOL removed = FALSE;
      try {
        removed = set->RemovePalette(palette);
      } catch (...) {
        removed = FALSE;
      }
      if (!removed) {
        // The palette stays in its set with its tool window, so its own end still clears the map entry.
        palette->AttachToolWindow(held);
        m_palettes.SetAt(window, palette);
        return S_FALSE;
      }
    } else {
      // The whole set goes instead of its one palette.
      if (CAdUiMainFrame* frame = acedGetAcadFrame()) frame->RemoveControlBar(set);
      doomed = set;
    }
  }
  DeleteWhenFree(doomed);
  return S_OK;
}

HRESULT CAcadTabManager::ShowTab(IKvWindow* window, bool show) {
  KvPalette* palette = GetPaletteOfWindow(window);
  if (!palette) return DISP_E_BADINDEX;
  CAdUiPaletteSet* set = palette->GetPaletteSet();
  if (!set) return E_POINTER;
  CAdUiMainFrame* frame = acedGetAcadFrame();
  if (show) {
    // A tool window asking from inside its own activation notice would activate its set again.
    if (set->GetPaletteCount() > 1 && m_pCurrent && m_pCurrent->GetPaletteSet() == set) return E_ACCESSDENIED;
    if (frame) frame->ShowControlBar(set, TRUE, FALSE);
    set->SetActivePalette(palette);
  } else if (frame) {
    frame->ShowControlBar(set, FALSE, FALSE);
  }
  return S_OK;
}

HRESULT CAcadTabManager::RollOutTab(IKvWindow* window) {
  const HRESULT shown = ShowTab(window, true);
  if (FAILED(shown)) return shown;
  KvPalette* palette = GetPaletteOfWindow(window);
  if (!palette) return DISP_E_BADINDEX;
  CAdUiPaletteSet* set = palette->GetPaletteSet();
  if (!set) return E_POINTER;
  set->RollOut(true);
  return S_OK;
}

// ---- Life and notices ----

void CAcadTabManager::ShutdownTabManager() {
  RemoveAllTabs();
  DeleteDeferred();
  gTabReactor.Remove();
  // Until the next LoadTabLayout, no tab is accepted.
  gTabsEnabled = false;
}

void CAcadTabManager::RemoveAllTabs() {
  for (int i = m_windows.GetSize() - 1; i >= 0; --i) {
    if (i >= m_windows.GetSize()) continue;
    const MObjPtr<IKvWindow> window = m_windows[i];
    RemoveTab(window.p);
  }
  // Sets still holding a palette of the map (the host refused a removal), each deleted once, and the
  // tab sets left empty by moves: none may outlive the module with its drop target registered.
  std::vector<CAdUiPaletteSet*> sets;
  std::int32_t slot = 0;
  while (KvPalette** palette = m_palettes.GetValueAtPosition(slot, 1)) {
    ++slot;
    CAdUiPaletteSet* set = *palette ? (*palette)->GetPaletteSet() : nullptr;
    if (set && std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(set);
  }
  if (CAdUiMainFrame* frame = acedGetAcadFrame())
    for (int i = 0; i < frame->GetControlBarCount(); ++i) {
      KvPaletteSet* set = AsKvPaletteSet(frame->GetControlBar(i));
      if (set && set->GetPaletteCount() == 0) sets.push_back(set);
    }
  for (CAdUiPaletteSet* set : sets) {
    if (CAdUiMainFrame* frame = acedGetAcadFrame()) frame->RemoveControlBar(set);
    DeleteWhenFree(set);
  }
}

void CAcadTabManager::NotifyTabWindows(std::int32_t code, void* argument, std::int32_t extra) {
  for (int i = 0; i < m_windows.GetSize(); ++i) {
    const MObjPtr<IKvWindow> window = m_windows[i];
    window->Notify(code, argument, extra);
  }
}

void CAcadTabManager::EnableTabWindows(bool enable) {
  for (int i = 0; i < m_windows.GetSize(); ++i) ::EnableWindow(m_windows[i]->GetHwnd(), enable ? TRUE : FALSE);
}

void CAcadTabManager::ShowAllTabSets(bool show) {
  for (int i = 0; i < m_windows.GetSize(); ++i) {
    KvPaletteSet* set = GetPaletteSetOfWindow(m_windows[i].p);
    if (!set) continue;
    if (CAdUiMainFrame* frame = set->GetDockingFrame()) frame->ShowControlBar(set, show ? TRUE : FALSE, TRUE);
  }
}

// ---- Lookups ----

int CAcadTabManager::IndexOfWindow(IKvWindow* window) const {
  for (int i = 0; i < m_windows.GetSize(); ++i)
    if (m_windows[i].p == window) return i;
  return -1;
}

int CAcadTabManager::IndexOfName(const WCHAR* name) const {
  for (int i = 0; i < m_names.GetSize(); ++i)
    if (m_names[i] == (name ? name : u"")) return i;
  return -1;
}

KvPalette* CAcadTabManager::GetPaletteOfWindow(IKvWindow* window) const {
  KvPalette* palette = nullptr;
  if (!window || !m_palettes.Lookup(window, palette)) return nullptr;
  return palette;
}

KvPalette* CAcadTabManager::GetPaletteByName(const WCHAR* name) const {
  const int index = IndexOfName(name);
  return index < 0 ? nullptr : GetPaletteOfWindow(m_windows[index].p);
}

KvPaletteSet* CAcadTabManager::GetPaletteSetByName(const WCHAR* name) const {
  KvPalette* palette = GetPaletteByName(name);
  return palette ? AsKvPaletteSet(palette->GetPaletteSet()) : nullptr;
}

KvPaletteSet* CAcadTabManager::GetPaletteSetOfWindow(IKvWindow* window) const {
  KvPalette* palette = GetPaletteOfWindow(window);
  return palette ? AsKvPaletteSet(palette->GetPaletteSet()) : nullptr;
}

KvPalette* CAcadTabManager::SetCurrentPalette(KvPalette* palette) {
  KvPalette* previous = m_pCurrent;
  m_pCurrent = palette;
  return previous;
}

void CAcadTabManager::ForgetPalette(IKvWindow* window, KvPalette* palette) {
  if (GetPaletteOfWindow(window) == palette) m_palettes.RemoveKey(window);
  if (m_pCurrent == palette) m_pCurrent = nullptr;
}

// ---- Deletion deferred across notices ----

void CAcadTabManager::DeleteWhenFree(CWnd* doomed) {
  if (!doomed) return;
  if (m_noticeDepth == 0) {
    delete doomed;
    return;
  }
  if (std::find(m_deferred.begin(), m_deferred.end(), doomed) == m_deferred.end())
    m_deferred.push_back(doomed);
}

void CAcadTabManager::EndPaletteNotice() {
  if (m_noticeDepth > 0) --m_noticeDepth;
  if (m_noticeDepth > 0 || m_deferred.empty()) return;
  // The host's call that delivered the notice may still use what waits: the deletion comes with a
  // message, after that call. A waiting palette's window may have gone with its set; one window is enough.
  for (CWnd* waiting : m_deferred)
    if (waiting->GetSafeHwnd() && ::PostMessageW(waiting->GetSafeHwnd(), KVS_WM_DELETE_DEFERRED_TABS, 0, 0))
      return;
}

void CAcadTabManager::DeleteDeferred() {
  if (m_noticeDepth > 0) return;
  // A set deleted here deletes the palettes it holds, whose ends come back to the tab manager.
  std::vector<CWnd*> doomed;
  doomed.swap(m_deferred);
  for (CWnd* waiting : doomed) delete waiting;
}
