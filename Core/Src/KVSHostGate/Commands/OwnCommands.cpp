// The own-command table and the handler rows.
#include "Commands/OwnCommands.h"

#include "Commands/CKvCommandRegistry.h"
#include "Commands/EraseCommands.h"
#include "Commands/ExplodeCommands.h"
#include "Commands/RedrawCommands.h"
#include "Commands/SwitchCommands.h"
#include "Commands/TableConversionRows.h"
#include "Dimensions/Fix266Rows.h"
#include "KVSHostGate/PlatformStartup.h"
#include "Palette/CAcadTabManager.h"
#include "Palette/TabCommandRows.h"
#include "Plotter/PlotTestCommand.h"
#include "ScaleDlg/ScaleCommands.h"
#include "SuperMonitor/EditCommands.h"
#include "SuperMonitor/SmoothZoomCommand.h"

#include <KvTyp/KvTyp.h>
#include <Windows/Kernel.h>

#include <string>

namespace {

bool IsReducedProduct() { return KvIsReducedProduct(gpKvContext->GetProductCode()); }

// Whether "Tabs" counts as registered by the last start of the platform.
bool gTabsRegistered = false;

// True when the registry already holds the module's own "Tabs" record: the registry keeps its records
// until the module is unloaded, so a start after a stop in one module life is refused on it.
bool OwnTabsRecordKept() {
  if (!gpKvCommandRegistry) return false;
  for (std::int32_t i = 0; const kvsCmd* record = gpKvCommandRegistry->GetCommandAt(i); ++i)
    if (record->m_pHandler == &KvTabsCommand && record->m_strGlobalName.CompareNoCase(u"Tabs") == 0)
      return true;
  return false;
}

// S_OK registers "Tabs", and so does the refusal of a name the module's own record holds already; then
// the tab manager reads its layout and accepts tabs.
void TabsRegistered(HRESULT answer) {
  gTabsRegistered = answer == S_OK || (answer == E_FAIL && OwnTabsRecordKept());
  if (gTabsRegistered) gAcadTabManager.LoadTabLayout();
}

bool AfterTabs() { return gTabsRegistered; }
bool BrowserWanted() { return gTabsRegistered && !IsReducedProduct(); }
bool ManagerWanted() { return gTabsRegistered && IsReducedProduct(); }
bool FullProduct() { return !IsReducedProduct(); }
bool RepairWanted() { return !IsReducedProduct() && !(gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_27); }

constexpr OwnCommand kOwnCommands[] = {
    {u"REdit", 4, &REditCommand, nullptr},
    {u"DEdit", 4, &DEditCommand, nullptr},
    {u"GEdit", 0, &GEditCommand, nullptr},
    {u"FEdit", 4, &FEditCommand, nullptr},
    {u"Edit", 4, &EditCommand, nullptr},
    {u"testplot", 0x1000000, &PlotTestCommand, nullptr},
    {u"testSolid", 0x1000000, &KvTestSolidCommand, nullptr},
    {u"regen", 0x200000, &KvRegenCommand, nullptr},
    {u"RegenObj", 0x200000, &KvRegenCommand, nullptr},
    {u"zoom", 0, &SmoothZoomCommand, nullptr},
    {u"ExplodeAll", 0, &KvExplodeAllCommand, nullptr},
    {u"ex", 4, &KvExCommand, nullptr},
    {u"fex", 4, &KvFexCommand, nullptr},
    {u"SetGost", 0, &KvSetGostCommand, nullptr},
    {u"ExplodePseudo", 0, &KvExplodePseudoCommand, nullptr},
    {u"Perp", 0, &KvInsertPhaseCommand, nullptr},
    {u"Free", 0, &KvInsertPhaseCommand, nullptr},
    {u"Paral", 0, &KvInsertPhaseCommand, nullptr},
    {u"Along", 0, &KvInsertPhaseCommand, nullptr},
    {u"EraseObj", 0, &KvEraseObjCommand, nullptr},
    {u"ConvertTable", 4, &KvConvertTableCommand, nullptr},
    {u"ConvertTableA", 4, &KvConvertTableACommand, nullptr},
    {u"ConvertTableN", 4, &KvConvertTableNCommand, nullptr},
    {u"InEdit", 4, &InEditCommand, nullptr},
    {u"Tabs", 0, &KvTabsCommand, nullptr, &TabsRegistered},
    {u"Tabs2", 0, &KvTabs2Command, &AfterTabs},
    {u"Browser", 0, &KvTabsCommand, &BrowserWanted},
    {u"Manager", 0, &KvTabsCommand, &ManagerWanted},
    {u"forcedraw", 0x2000004, &KvForceDrawCommand, &FullProduct},
    {u"fix266", 0x2000004, &KvFix266Command, &RepairWanted},
    {u"sm", 4, &ToggleSuperMonitorCommand, nullptr},
};

}  // namespace

void ReportCommandCall(const WCHAR* name) {
  std::u16string line = u"Command ";
  line += name;
  line += u" has no body\n";
  OutputDebugStringW(line.c_str());
}

std::span<const OwnCommand> OwnCommands() { return kOwnCommands; }

constinit WiringRow<void(void*)> ToolbarCommand(&ShowNamedToolbar);
constinit WiringRow<void(void*)> ToolbarShowAllCommand(&ShowAllToolbars);
constinit WiringRow<void(void*)> ToolbarHideAllCommand(&HideAllToolbars);
constinit WiringRow<void(void*)> GetScaleCommand(&GetScaleHandler);
constinit WiringRow<void(void*)> SetScaleCommand(&SetScaleHandler);
constinit WiringRow<void()> TrelmarkCommand(&OpenTrelmarkSketch);

void KvToolbarCommand(void* argument) { ToolbarCommand(argument); }
void KvToolbarShowAllCommand(void* argument) { ToolbarShowAllCommand(argument); }
void KvToolbarHideAllCommand(void* argument) { ToolbarHideAllCommand(argument); }
void KvGetScaleCommand(void* argument) { GetScaleCommand(argument); }
void KvSetScaleCommand(void* argument) { SetScaleCommand(argument); }
void KvTrelmarkCommand() { TrelmarkCommand(); }
