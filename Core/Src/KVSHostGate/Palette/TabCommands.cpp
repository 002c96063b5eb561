// The tab commands: keyword prompts through the entity monitor, acting on the tab manager.
#include "Palette/TabCommands.h"

#include "KVSHostGate/ModuleEntry.h"
#include "Palette/CAcadTabManager.h"
#include "Palette/KvPalette.h"
#include "Palette/KvPaletteSet.h"
#include "Resources/GateStrings.h"

#include <IKvEntityMonitor.h>
#include <KvTyp/KvTyp.h>
#include <Windows/User.h>

#include <Host/AcEdInput.h>

#include <cstdint>

namespace {

// Keyword ids of "Tabs" besides the tab numbers.
constexpr std::int32_t kShowAll = 500;
constexpr std::int32_t kHideAll = 501;
// An answer of the keyword prompt that "Tabs" accepts besides S_OK.
constexpr HRESULT kKeywordAccepted = 0x4BA01;
// Input flags of a prompt that takes any typed text.
constexpr DWORD kAnyText = 0x80;
// Input flags of the operation prompt of "Tabs2".
constexpr DWORD kOperationInput = 5;
enum PaletteOperation : std::int32_t { kHide = 0, kShow = 1, kJoin = 2, kSeparate = 3 };

// The context's entity monitor with the default options, released at the end of its scope.
class PromptMonitor {
 public:
  PromptMonitor() : m_monitor(gpKvContext ? gpKvContext->GetEntityMonitor() : nullptr) {
    const EM_Options options;
    if (m_monitor) m_monitor->SetOptions(nullptr, &options);
  }
  ~PromptMonitor() {
    if (m_monitor) m_monitor->Release();
  }
  PromptMonitor(const PromptMonitor&) = delete;
  PromptMonitor& operator=(const PromptMonitor&) = delete;

  explicit operator bool() const { return m_monitor != nullptr; }
  // The keyword prompt: its status.
  HRESULT Ask(DWORD inputFlags, const WCHAR* keywordSetup, UINT promptId) {
    m_monitor->SetCommands(inputFlags, keywordSetup);
    return m_monitor->GetKeywordInput(LoadModuleString(promptId).GetString());
  }
  // The keyword id the last prompt ended with (-1 for a typed word) and the typed text.
  std::int32_t Result(KvsStringW* text = nullptr) {
    std::int32_t id = -1;
    m_monitor->GetKeyword(id, text);
    return id;
  }

 private:
  IEntityMonitor* m_monitor;
};

void PrintNotFound(const KvsStringW& name) {
  acutPrintf(LoadModuleString(kvs::gate::IDS_PALETTE_NOT_FOUND).GetString(), name.GetString());
}

// The named palette, looked up again once the prompts are over: the host's input loop runs while a
// prompt waits, and the tab may have been removed meanwhile. Null (the not-found line printed) then.
KvPalette* PaletteAfterPrompts(const KvsStringW& name) {
  KvPalette* palette = gAcadTabManager.GetPaletteByName(name.GetString());
  if (!palette) PrintNotFound(name);
  return palette;
}

bool SetVisible(const CAdUiPaletteSet* set) { return ::IsWindowVisible(set->GetSafeHwnd()) != FALSE; }

// The registered tab with exactly that name, -1 when none.
int TabIndexByName(const KvsStringW& name) {
  for (int i = 0; i < gAcadTabManager.GetTabCount(); ++i)
    if (gAcadTabManager.GetTabName(i) == name) return i;
  return -1;
}

}  // namespace

void ToggleTabSetsCommand(void*) {
  if (!CAcadTabManager::Live()) return;
  const int count = gAcadTabManager.GetTabCount();
  if (count == 0) return;
  PromptMonitor monitor;
  if (!monitor) return;

  CString list;
  bool allVisible = true;
  for (int i = 0; i < count; ++i) {
    const KvPaletteSet* set = gAcadTabManager.GetPaletteSetOfWindow(gAcadTabManager.GetTabWindow(i));
    if (!set) continue;
    list.AppendFormat(u";%i/%s", i + 1, gAcadTabManager.GetTabName(i).GetString());
    if (!SetVisible(set)) allVisible = false;
  }
  CString setup;
  setup.Format(LoadModuleString(kvs::gate::IDS_TABS_KEYWORDS).GetString(), allVisible ? kHideAll : kShowAll);
  setup += list;

  const HRESULT status = monitor.Ask(0, setup.GetString(), kvs::gate::IDS_TABS_PROMPT);
  if (status != S_OK && status != kKeywordAccepted) return;
  const std::int32_t chosen = monitor.Result();
  if (chosen == -1) return;
  if (chosen == kShowAll || chosen == kHideAll) {
    gAcadTabManager.ShowAllTabSets(chosen == kShowAll);
    return;
  }
  const std::int32_t index = chosen - 1;
  if (index < 0 || index >= gAcadTabManager.GetTabCount()) return;
  IKvWindow* window = gAcadTabManager.GetTabWindow(index);
  const KvPalette* palette = gAcadTabManager.GetPaletteOfWindow(window);
  const CAdUiPaletteSet* set = palette ? palette->GetPaletteSet() : nullptr;
  if (set) gAcadTabManager.ShowTab(window, !SetVisible(set));
}

void ManagePaletteCommand(void*) {
  if (!CAcadTabManager::Live()) return;
  PromptMonitor monitor;
  if (!monitor) return;
  if (monitor.Ask(kAnyText, u"", kvs::gate::IDS_PALETTE_NAME_PROMPT) < 0) return;
  KvsStringW name;
  monitor.Result(&name);
  if (!gAcadTabManager.GetPaletteByName(name.GetString())) {
    PrintNotFound(name);
    return;
  }

  if (monitor.Ask(kOperationInput, LoadModuleString(kvs::gate::IDS_PALETTE_OPERATIONS).GetString(),
                  kvs::gate::IDS_PALETTE_OPERATION_PROMPT) < 0)
    return;
  const std::int32_t operation = monitor.Result();
  switch (operation) {
    case kHide:
    case kShow: {
      const int index = TabIndexByName(name);
      if (index < 0) {
        PrintNotFound(name);
        return;
      }
      gAcadTabManager.ShowTab(gAcadTabManager.GetTabWindow(index), operation == kShow);
      return;
    }
    case kJoin: {
      if (monitor.Ask(kAnyText, u"1;-1", kvs::gate::IDS_PALETTE_SET_PROMPT) < 0) return;
      KvsStringW setName;
      monitor.Result(&setName);
      if (setName == name) return;
      KvPaletteSet* set = gAcadTabManager.GetPaletteSetByName(setName.GetString());
      if (!set) {
        PrintNotFound(setName);
        return;
      }
      if (KvPalette* palette = PaletteAfterPrompts(name)) gAcadTabManager.MovePaletteToSet(palette, set);
      return;
    }
    case kSeparate:
      if (KvPalette* palette = PaletteAfterPrompts(name)) gAcadTabManager.SeparatePalette(palette);
      return;
    default:
      return;
  }
}
