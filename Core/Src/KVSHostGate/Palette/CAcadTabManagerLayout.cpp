// The tab manager's grouping: where a new palette goes, the layout groups, their saved form in the
// settings store, and moving palettes between sets.
#include "Palette/CAcadTabManager.h"

#include "Palette/AcApTabManagerReactor.h"
#include "Palette/KvPalette.h"
#include "Palette/KvPaletteSet.h"

#include <Host/AcAp.h>
#include <Host/AdUiPalette.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypSettingsStore.h>
#include <KvsDebug.h>
#include <Windows/User.h>

namespace {

constexpr const WCHAR* kModuleName = u"KVSHostGate.dll";
constexpr const WCHAR* kLayoutSection = u"tab-manager";
constexpr const WCHAR* kHiddenSection = u"tab-hidden";
constexpr DWORD kTabSetStyle = 0x10400000;
constexpr DWORD kTabSetPaletteStyle = 110;
constexpr DWORD kDockAnySide = 0xF000;
constexpr UINT kDockBarLeft = 0xE81C;

using SettingsStorePtr = MComQIPtr<IKvSettingsStore, &IID_IKvSettingsStore>;

// A new settings store; empty when the object manager cannot make one.
SettingsStorePtr OpenStore() {
  SettingsStorePtr store;
  if (!gpKvObjManager) return store;
  IKvObject* made = nullptr;
  if (FAILED(gpKvObjManager->CreateObject(CLSID_KvSettingsStore, &made)) || !made) return store;
  MObjPtr<IKvObject> held;
  held.Attach(made);
  store = held.p;
  return store;
}

HICON ProgramIcon() { return gpKvContext ? gpKvContext->GetIcon(KVS_CONTEXT_ICON_PROGRAM) : nullptr; }
KvsStringW ProductName() { return gpKvContext ? gpKvContext->GetName(0) : KvsStringW(); }

int IndexIn(const CAcadTabManager::NameGroup& group, const WCHAR* name) {
  for (int i = 0; i < group.GetSize(); ++i)
    if (group[i] == name) return i;
  return -1;
}

// The report of a set that got no window; false then.
bool HasWindow(const KvPaletteSet* pSet) {
  RETERRIF3(pSet->m_hWnd == NULL, E_FAIL, false);
  return true;
}

}  // namespace

KvPaletteSet* CAcadTabManager::CreateTabSet(const WCHAR* name, HICON icon) {
  auto* pSet = new KvPaletteSet;
  const RECT place{30, 30, 300, 540};
  pSet->Create(name, kTabSetStyle, place, acedGetAcadFrame(), kTabSetPaletteStyle);
  if (!HasWindow(pSet)) {
    delete pSet;
    return nullptr;
  }
  pSet->RegisterDropTarget();
  // The set's tool id: the name's hash, then 6, then zeros.
  GUID tool = GUID_NULL;
  tool.Data1 = KvsHashKey(name);
  tool.Data2 = 6;
  pSet->SetToolID(&tool);
  pSet->EnableDocking(kDockAnySide);
  pSet->RestoreControlBar(kDockBarLeft, nullptr);
  pSet->SetSmallIcon(icon);
  pSet->SetName(name);
  return pSet;
}

void CAcadTabManager::NameAfterOnlyPalette(KvPaletteSet* set) {
  if (!set || set->GetPaletteCount() != 1) return;
  CAdUiPalette* only = set->GetPalette(0);
  set->SetName(only->GetName());
  set->SetSmallIcon(only->GetSmallIcon());
}

HWND CAcadTabManager::AddTabPalette(IKvWindow* window, const WCHAR* name, HICON icon) {
  if (!icon) icon = ProgramIcon();
  auto* palette = new KvPalette(window);
  m_palettes.SetAt(window, palette);

  // The set of the name's layout group; a name in no group joins the set of the first tab in a set.
  KvPaletteSet* set = nullptr;
  int group = FindLayoutGroup(name);
  if (group == -1) {
    for (int i = 0; i < m_windows.GetSize() && !set; ++i) {
      set = GetPaletteSetOfWindow(m_windows[i].p);
      if (!set) continue;
      group = FindLayoutGroup(m_names[i].GetString());
      PutInLayoutGroup(group, name);
      group = FindLayoutGroup(name);
    }
  } else {
    const NameGroup names = m_layout[group];
    for (int i = 0; i < names.GetSize() && !set; ++i) set = GetPaletteSetByName(names[i].GetString());
  }

  m_bAdding = true;
  const bool created = !set;
  bool hidden = false;
  if (created) {
    set = CreateTabSet(name, icon);
    if (!set) {
      m_bAdding = false;
      return nullptr;
    }
    if (group == -1) {
      PutInLayoutGroup(0, name);
      group = FindLayoutGroup(name);
    }
    SettingsStorePtr store = OpenStore();
    KvsArray<KvsStringW> hiddenNames;
    if (store && store->OpenSection(kModuleName, kHiddenSection) == S_OK && SUCCEEDED(store->GetKeys(hiddenNames)) &&
        IndexIn(hiddenNames, name) >= 0) {
      if (CAdUiMainFrame* frame = acedGetAcadFrame()) frame->ShowControlBar(set, FALSE, TRUE);
      hidden = true;
    }
  } else {
    set->SetSmallIcon(ProgramIcon());
    set->SetName(CString(ProductName().GetString()));
  }

  palette->Create(WS_CHILD, name, set);
  palette->SetName(name);
  palette->SetSmallIcon(icon);
  const HWND tool = window->GetHwnd();
  ::SetParent(tool, palette->GetSafeHwnd());
  ::ShowWindow(tool, SW_SHOW);

  // The activation of the new palette moves its name to the front of its group: the group keeps its
  // saved order, whose first name stays the set's active palette. Making that first palette active again
  // is what brings back, in a later run, the palette that was active last; its activation reorders the
  // group too, so the order is put back once both are done.
  NameGroup before;
  if (group >= 0) before = m_layout[group];
  set->AddPalette(palette);
  if (group >= 0 && group < m_layout.GetSize()) {
    if (before.GetSize() > 0) {
      if (KvPalette* first = before[0] == name ? palette : GetPaletteByName(before[0].GetString()))
        if (first->GetPaletteSet() == set) set->SetActivePalette(first);
    }
    if (group < m_layout.GetSize()) m_layout[group] = before;
  }

  m_bAdding = false;
  if (created) set->SetVisibleFlag(hidden ? 0 : 1);
  SaveTabLayout();
  KvsLogRecord(__FILE__, __LINE__).Append(u"Added palette ").Append(name);
  return set->GetSafeHwnd();
}

int CAcadTabManager::FindLayoutGroup(const WCHAR* name) const {
  for (int g = 0; g < m_layout.GetSize(); ++g)
    if (IndexIn(m_layout[g], name) >= 0) return g;
  return -1;
}

int CAcadTabManager::PutInLayoutGroup(int group, const WCHAR* name) {
  const int found = FindLayoutGroup(name);
  if (group >= m_layout.GetSize()) m_layout.SetSize(group + 1);
  const KvsStringW text(name);
  if (found == -1) {
    if (group < 0) {
      NameGroup alone;
      alone.Add(text);
      m_layout.Add(alone);
    } else {
      m_layout[group].Add(text);
    }
  } else if (group == found) {
    return 1;
  } else if (group < 0) {
    if (m_layout[found].GetSize() == 1) return 1;
    m_layout[found].RemoveAt(IndexIn(m_layout[found], name));
    NameGroup alone;
    alone.Add(text);
    m_layout.Add(alone);
  } else {
    m_layout[found].RemoveAt(IndexIn(m_layout[found], name));
    m_layout[group].Add(text);
  }
  for (int g = m_layout.GetSize() - 1; g >= 0; --g)
    if (m_layout[g].GetSize() == 0) m_layout.RemoveAt(g);
  SaveTabLayout();
  return 0;
}

bool CAcadTabManager::MoveToFrontOfGroup(const WCHAR* name) {
  const int group = FindLayoutGroup(name);
  if (group < 0) return false;
  NameGroup& names = m_layout[group];
  const int at = IndexIn(names, name);
  const KvsStringW text = names[at];
  names.RemoveAt(at);
  names.InsertAt(0, 1, &text);
  SaveTabLayout();
  return true;
}

void CAcadTabManager::SaveTabLayout() {
  SettingsStorePtr store = OpenStore();
  if (!store) return;
  if (store->OpenSection(kModuleName, kLayoutSection) == S_OK) {
    for (int g = 0; g < m_layout.GetSize(); ++g) {
      KvsStringW key;
      key.Format(u"%i", g);
      for (int i = 0; i < m_layout[g].GetSize(); ++i) {
        store->RemoveValue(m_layout[g][i].GetString());
        store->AddValue(key.GetString(), m_layout[g][i].GetString());
      }
    }
  }
  if (m_bAdding || store->OpenSection(kModuleName, kHiddenSection) != S_OK) return;
  for (int i = 0; i < m_names.GetSize(); ++i) {
    KvPaletteSet* set = GetPaletteSetByName(m_names[i].GetString());
    if (!set) continue;
    // One key per hidden set's tab, however often the layout is saved.
    store->RemoveKey(m_names[i].GetString());
    if (set->IsVisibleFlag() == 0) store->AddValue(m_names[i].GetString(), nullptr);
  }
}

void CAcadTabManager::LoadTabLayout() {
  gTabReactor.Add();
  gTabsEnabled = true;
  // The saved groups replace what an earlier start of the platform in this module's life read.
  m_layout.RemoveAll();
  SettingsStorePtr store = OpenStore();
  if (!store || store->OpenSection(kModuleName, kLayoutSection) != S_OK) return;
  KvsArray<KvsStringW> names;
  KvsArray<KvsStringW> groups;
  if (FAILED(store->GetValues(names, groups))) return;
  const int pairs = names.GetSize() < groups.GetSize() ? names.GetSize() : groups.GetSize();
  for (int i = 0; i < pairs; ++i) {
    // A stored group number outside what the stored pairs can fill is damage: the pair is skipped.
    const int group = groups[i].ToInt();
    if (group < 0 || group > pairs) continue;
    if (group >= m_layout.GetSize()) m_layout.SetSize(group + 1);
    m_layout[group].Add(names[i]);
  }
}

bool CAcadTabManager::TakeOutOfSet(CAdUiPaletteSet* set, KvPalette* palette) {
  BOOL removed = FALSE;
  try {
    removed = set->RemovePalette(palette);
  } catch (...) {
    removed = FALSE;
  }
  if (!removed)
    KvsLogRecord(__FILE__, __LINE__)
        .Append(u"Palette ")
        .Append(KvsStringW(palette->GetName().GetString()))
        .Append(u" stays in its set: the host did not remove it");
  return removed != FALSE;
}

HRESULT CAcadTabManager::MovePaletteToSet(KvPalette* palette, KvPaletteSet* set) {
  if (!palette || !set) return E_INVALIDARG;
  if (CAdUiPaletteSet* old = palette->GetPaletteSet()) {
    if (old == set) return S_FALSE;
    if (!TakeOutOfSet(old, palette)) return E_FAIL;
    if (old->GetPaletteCount() == 0) {
      if (CAdUiMainFrame* frame = acedGetAcadFrame()) frame->ShowControlBar(old, FALSE, TRUE);
    } else {
      NameAfterOnlyPalette(AsKvPaletteSet(old));
    }
    // Its tab was removed inside the palette's own deactivation notice: the palette only waits for its
    // deletion and joins no set.
    if (!palette->GetToolWindow()) return S_FALSE;
  }
  set->AddPalette(palette);
  set->SetName(CString(ProductName().GetString()));
  set->SetSmallIcon(ProgramIcon());
  if (CAdUiPalette* first = set->GetPalette(0)) {
    const CString firstName = first->GetName();
    PutInLayoutGroup(FindLayoutGroup(firstName.GetString()), palette->GetName().GetString());
  }
  return S_OK;
}

HRESULT CAcadTabManager::SeparatePalette(KvPalette* palette) {
  if (!palette) return E_INVALIDARG;
  CAdUiPaletteSet* old = palette->GetPaletteSet();
  if (!old || old->GetPaletteCount() <= 1) return S_OK;
  const CString name = palette->GetName();

  KvPaletteSet* target = nullptr;
  if (CAdUiMainFrame* frame = acedGetAcadFrame())
    for (int i = 0; i < frame->GetControlBarCount() && !target; ++i) {
      KvPaletteSet* bar = AsKvPaletteSet(frame->GetControlBar(i));
      if (bar && bar->GetName() == name) target = bar;
    }
  KvPaletteSet* made = nullptr;
  if (!target) {
    // A set that cannot be made is reported (CreateTabSet) and answered as the failure it is.
    target = made = CreateTabSet(name.GetString(), palette->GetSmallIcon());
    if (!target) return E_FAIL;
  }
  // The set made for the palette goes again when the palette does not move into it.
  const auto dropMade = [this, made] {
    if (!made) return;
    if (CAdUiMainFrame* frame = acedGetAcadFrame()) frame->RemoveControlBar(made);
    DeleteWhenFree(made);
  };
  if (!TakeOutOfSet(old, palette)) {
    dropMade();
    return E_FAIL;
  }
  NameAfterOnlyPalette(AsKvPaletteSet(old));
  // Its tab was removed inside the palette's own deactivation notice: the palette only waits for its
  // deletion.
  if (!palette->GetToolWindow()) {
    dropMade();
    return S_FALSE;
  }
  target->AddPalette(palette);
  target->SetSmallIcon(old->GetSmallIcon());
  if (CAdUiMainFrame* frame = acedGetAcadFrame()) frame->ShowControlBar(target, TRUE, TRUE);
  PutInLayoutGroup(-1, name.GetString());
  return S_OK;
}
