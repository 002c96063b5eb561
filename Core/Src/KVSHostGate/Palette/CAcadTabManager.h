// The module's tab manager of the platform's tool windows: each tool window sits in a KvPalette inside a
// KvPaletteSet. It keeps which windows share a set (the layout groups, the last active name first), which
// sets were hidden, and stores both in the platform's settings store so that a later run groups the
// windows the same way. Main thread only.
#pragma once

#include <IKvTabManager.h>
#include <KvsArray.h>
#include <KvsMapEx.h>
#include <KvsPtr.h>
#include <Windows/Types.h>

#include <cstdint>
#include <vector>

class CAdUiPaletteSet;
class CWnd;
class KvPalette;
class KvPaletteSet;

class CAcadTabManager final : public IKvTabManager {
 public:
  using NameGroup = KvsArray<KvsStringW, const KvsStringW&>;
  using Layout = KvsArray<NameGroup, const NameGroup&>;
  using PaletteMap = KvsMapEx<IKvWindow*, IKvWindow*, KvPalette*, KvPalette*>;

  CAcadTabManager();
  // Logs each name still registered ("Tab <name> isn't removed."), then frees its containers.
  ~CAcadTabManager() override;

  // The one object is never freed through its count.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  HRESULT AddTabBitmap(IKvWindow* window, const WCHAR* name, DWORD reserved, HBITMAP bitmap, COLORREF mask) override;
  HRESULT AddTab(IKvWindow* window, const WCHAR* name, DWORD reserved, HICON icon) override;
  HRESULT RemoveTab(IKvWindow* window) override;
  HRESULT RollOutTab(IKvWindow* window) override;
  HRESULT ShowTab(IKvWindow* window, bool show) override;

  // Makes the window's palette and puts it into the set its layout group names (a new set when none):
  // the set's window, or null when no set could be made (the window stays registered and hidden).
  HWND AddTabPalette(IKvWindow* window, const WCHAR* name, HICON icon);
  // The first layout group holding the name (exact comparison), -1 when none.
  int FindLayoutGroup(const WCHAR* name) const;
  // Moves the name into group g (-1: a group of its own) and saves: 0; 1 when nothing changes.
  int PutInLayoutGroup(int group, const WCHAR* name);
  // Moves the name to the front of the first group holding it and saves; false (nothing saved) when no
  // group holds it.
  bool MoveToFrontOfGroup(const WCHAR* name);
  // Writes the layout groups, and unless a palette is being added the hidden sets, to the settings store.
  void SaveTabLayout();
  // Becomes a document-manager reactor, accepts tabs from now on and reads the saved layout groups.
  void LoadTabLayout();
  // Removes every tab, then stops being a document-manager reactor.
  void ShutdownTabManager();
  // Removes the tabs from the last registered to the first, then deletes every set still holding a
  // palette of the map.
  void RemoveAllTabs();
  void NotifyTabWindows(std::int32_t code, void* argument, std::int32_t extra);
  void EnableTabWindows(bool enable);
  // Shows or hides (delayed) the set of every registered window whose set is a KvPaletteSet.
  void ShowAllTabSets(bool show);
  // The palette leaves its set for set: 0; 1 when it is in set already, or when its tab was removed
  // while it left its set (it joins no set); E_INVALIDARG for a null one; E_FAIL, nothing changed, when
  // the host does not take it out of its set.
  HRESULT MovePaletteToSet(KvPalette* palette, KvPaletteSet* set);
  // A palette sharing its set goes into a set of its own (the set named after it, when one exists): 0
  // (also when nothing changes); 1 when its tab was removed while it left its set (a set made for it
  // goes again); E_INVALIDARG for null; E_FAIL, nothing changed, when no set can be made for it or the
  // host does not take it out of its set.
  HRESULT SeparatePalette(KvPalette* palette);

  KvPalette* GetPaletteOfWindow(IKvWindow* window) const;
  KvPalette* GetPaletteByName(const WCHAR* name) const;
  KvPaletteSet* GetPaletteSetByName(const WCHAR* name) const;
  KvPaletteSet* GetPaletteSetOfWindow(IKvWindow* window) const;
  // The palette whose activation notice is being delivered; answers the previous one.
  KvPalette* SetCurrentPalette(KvPalette* palette);
  KvPalette* GetCurrentPalette() const { return m_pCurrent; }

  // The registered tabs, in order of addition.
  int GetTabCount() const { return m_windows.GetSize(); }
  IKvWindow* GetTabWindow(int index) const { return m_windows[index].p; }
  const KvsStringW& GetTabName(int index) const { return m_names[index]; }
  const Layout& GetLayout() const { return m_layout; }

  // A palette going away forgets its window's map entry.
  void ForgetPalette(IKvWindow* window, KvPalette* palette);

  // Brackets the delivery of a palette's notice to its tool window. A tool window may remove tabs from
  // inside the notice, and the host goes on with the palette and its set once the notice returns: what
  // the tab manager would delete meanwhile waits, and a message to one of the waiting windows deletes it
  // after the host's call is over.
  void BeginPaletteNotice() { ++m_noticeDepth; }
  void EndPaletteNotice();
  // Deletes the palettes and sets that waited, unless a notice is still being delivered.
  void DeleteDeferred();
  // The tab manager while it exists (null before the module builds it and after it is destroyed).
  static CAcadTabManager* Live();

 private:
  int IndexOfWindow(IKvWindow* window) const;
  int IndexOfName(const WCHAR* name) const;
  // A new floating set titled name on the main frame with its drop target, tool id, docking and restored
  // place; null (error reported) when its window cannot be made.
  KvPaletteSet* CreateTabSet(const WCHAR* name, HICON icon);
  // The set a palette left takes the name and icon of its one remaining palette.
  static void NameAfterOnlyPalette(KvPaletteSet* set);
  // The set removes the palette: false (logged) when the host refuses or throws.
  static bool TakeOutOfSet(CAdUiPaletteSet* set, KvPalette* palette);
  // Deletes a palette or a set now, or once the notices being delivered are over.
  void DeleteWhenFree(CWnd* doomed);

  KvsArray<MObjPtr<IKvWindow>, const MObjPtr<IKvWindow>&> m_windows;
  KvsArray<KvsStringW, const KvsStringW&> m_names;
  Layout m_layout;
  PaletteMap m_palettes;
  bool m_bAdding = false;
  KvPalette* m_pCurrent = nullptr;
  int m_noticeDepth = 0;
  std::vector<CWnd*> m_deferred;
};

// Posted to a palette or set of the tab manager: the palettes and sets that waited for a notice to end
// are deleted. A message of the application's own range (WM_APP, 0x8000, and above).
constexpr UINT KVS_WM_DELETE_DEFERRED_TABS = 0x8040;

// The one tab manager; native gate slot 15 answers its address. Built and destroyed with the module's
// data objects.
extern CAcadTabManager& gAcadTabManager;
// False until LoadTabLayout: AddTab refuses every window before.
extern bool gTabsEnabled;

// The module's side of the tab manager's life (ModuleObjects.cpp).
void MakeTabManager();
void DestroyTabManager();
