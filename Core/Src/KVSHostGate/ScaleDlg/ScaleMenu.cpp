// The scale pane's pop-up menu.
#include "ScaleDlg/ScaleMenu.h"

#include "Documents/DocumentParameters.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Resources/GateStrings.h"
#include "ScaleDlg/CScaleDlg.h"
#include "ScaleDlg/ScaleCommands.h"
#include "ScaleDlg/ScaleDisplay.h"
#include "ScaleDlg/ScaleState.h"
#include "ScaleDlg/ScaleVariables.h"

#include <IKvDocuments.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypValues.h>
#include <Windows/Menus.h>

#include <string>
#include <string_view>

namespace {

// Builds the status-bar scale pop-up, waits for a choice and carries it out. ShowScaleMenu reads
// the lists from the style manager and adds the items; Act then turns the returned item id back
// into an index into those same lists, so they must stay unchanged while the menu is open. Scale
// names start at 100, fixed commands take 200 to 204 and model units start at 400. Scale choices
// and the selection commands go on through platform commands, while the scale kind and the model
// unit are set directly here.
constexpr UINT kFirstScaleItem = 100;
constexpr UINT kTakeFromSelection = 200;
constexpr UINT kSetToSelection = 201;
constexpr UINT kShowScaleBar = 202;
constexpr UINT kSymbolScale = 203;
constexpr UINT kMeasurementScale = 204;
constexpr UINT kFirstUnitItem = 400;
constexpr UINT kLastActiveUnitItem = 406;  // only the first seven unit items act
constexpr std::int32_t kLightProductCode = 8;
constexpr std::int32_t kParamModelUnits = 2335;
constexpr std::int32_t kParamSymbolScale = 2007;
constexpr DWORD kWriteMask = 0xFFF;

std::u16string GateString(UINT id) { return kvs::gate::LoadGateString(GetModuleInstance(), id); }

// Appends one item: the item count is passed as a position, which places it after the last one.
// With radio set, a checked item shows a bullet instead of a tick; nothing here unchecks its
// neighbours, so callers pass the state of each.
void AddItem(HMENU menu, UINT id, const std::u16string& text, bool checked, bool radio) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_STATE;
  info.fType = radio ? MFT_RADIOCHECK : MFT_STRING;
  info.fState = checked ? MFS_CHECKED : 0;
  info.wID = id;
  // The Windows structure takes a non-const text pointer, so it gets a local copy that lives until
  // the insertion is done.
  std::u16string copy = text;
  info.dwTypeData = copy.data();
  InsertMenuItemW(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &info);
}

// The dialog object can exist without a window or with a hidden one, so the item is ticked just
// when the window is really on screen.
bool ScaleBarVisible() {
  const CScaleDlg* dialog = gScaleState.gScaleDlg;
  return dialog && dialog->GetSafeHwnd() && dialog->IsWindowVisible();
}

// The model-unit items (with their separator) when the units are in use and more than one is listed.
void AddUnitItems(HMENU menu, IKvDocument* document, const KvsArray<KvsStringW>& names, const KvsArray<double>& values) {
  // One unit leaves nothing to choose, and the second test guarantees a name for each value, so
  // names[i] below stays in range.
  if (values.GetSize() < 2 || names.GetSize() < values.GetSize()) return;
  const KVSVariant stored = ReadDocumentParameter(document, kParamModelUnits);
  // An empty parameter checks no unit at all; without this flag a listed value of 0 would match
  // the fallback.
  const bool known = stored.GetType() != KVSVariant::kKvsEmpty;
  const double current = known ? static_cast<double>(stored) : 0.0;
  const std::u16string format = GateString(kvs::gate::IDS_MODEL_UNITS);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  for (std::int32_t i = 0; i < values.GetSize(); ++i) {
    KvsStringW text;
    text.Format(format.c_str(), names[i].GetString());
    AddItem(menu, kFirstUnitItem + static_cast<UINT>(i), text.GetString(), known && values[i] == current, true);
  }
}

void RunPlatformCommand(const WCHAR* name) {
  if (gpKvContext) gpKvContext->RunCommand(name, true, 0, false, false);
}

void Act(UINT id, IKvDocument* document, const KvsArray<KvsStringW>& scales, const KvsArray<double>& unitValues) {
  switch (id) {
    // TrackPopupMenuEx returns 0 when the menu is dismissed without a choice.
    case 0: return;
    case kTakeFromSelection: RunPlatformCommand(u"GetScale"); return;
    case kSetToSelection: RunPlatformCommand(u"SetScale"); return;
    case kShowScaleBar: RunPlatformCommand(u"Scale"); return;
    case kSymbolScale:
    case kMeasurementScale: {
      KVSVariant value;
      // True for item 203 and false for 204, so both items write the same parameter.
      value = id == kSymbolScale;
      WriteDocumentParameter(document, kParamSymbolScale, value, kWriteMask);
      return;
    }
    default: break;
  }
  // The id gives the index: 402 selects unitValues[2]. The list is empty when no unit items were
  // offered, and the size test then refuses the index.
  if (id >= kFirstUnitItem && id <= kLastActiveUnitItem) {
    const std::int32_t unit = static_cast<std::int32_t>(id - kFirstUnitItem);
    if (gpKvStyleManager && unit < unitValues.GetSize()) gpKvStyleManager->SelectModelUnits(unitValues[unit]);
    // The pane's text ends with the model unit's name under the rules, so it is shown again
    // although the scale itself may be the same.
    if (gpKvStyleManager) ShowCurrentScale(gpKvStyleManager->GetCurrentScale(LikeScaleRules()));
    return;
  }
  // With five scales the ids 100 to 104 pass, giving indexes 0 to 4.
  if (id >= kFirstScaleItem && id < kFirstScaleItem + static_cast<UINT>(scales.GetSize()) && gpKvStyleManager) {
    double scale = 1.0;
    // The menu holds names, so the value is looked up again in the same list mode; a failed lookup
    // requests nothing.
    if (gpKvStyleManager->GetScaleByName(scales[static_cast<std::int32_t>(id - kFirstScaleItem)].GetString(), scale,
                                         IsStandardScaleMode()) >= 0)
      RequestSetScaleForSelection(scale);
  }
}

}  // namespace

void ShowScaleMenu(int x, int y, HWND owner, const RECT* exclude, const KvsStringW& current) {
  IKvDocumentPtr document = gpKvDocManager ? gpKvDocManager->GetCurrentDocument() : IKvDocumentPtr();
  if (!document) return;
  HMENU menu = CreatePopupMenu();
  if (!menu) return;

  KvsArray<KvsStringW> scales;
  KvsArray<double> scaleValues;
  if (gpKvStyleManager) gpKvStyleManager->GetScales(scales, scaleValues, IsStandardScaleMode());
  for (std::int32_t i = 0; i < scales.GetSize(); ++i)
    AddItem(menu, kFirstScaleItem + static_cast<UINT>(i), scales[i].GetString(),
            std::u16string_view(scales[i].GetString()) == current.GetString(), false);
  if (scales.GetSize() > 0) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AddItem(menu, kTakeFromSelection, GateString(kvs::gate::IDS_SCALE_FROM_SELECTION), false, false);
  AddItem(menu, kSetToSelection, GateString(kvs::gate::IDS_SCALE_TO_SELECTION), false, false);
  AddItem(menu, kShowScaleBar, GateString(kvs::gate::IDS_SHOW_SCALE_TOOLBAR), ScaleBarVisible(), false);

  KvsArray<KvsStringW> unitNames;
  // Declared outside the branch because Act needs the values after the menu has closed.
  KvsArray<double> unitValues;
  if (gpKvContext && gpKvContext->GetProductCode() != kLightProductCode) {
    const bool rules = LikeScaleRules();
    if (rules && gpKvStyleManager && gpKvStyleManager->useModelUnits() &&
        SUCCEEDED(gpKvStyleManager->GetModelUnits(unitNames, unitValues)))
      AddUnitItems(menu, document, unitNames, unitValues);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // The two items get opposite states, so exactly one of the pair is marked.
    AddItem(menu, kSymbolScale, GateString(kvs::gate::IDS_SYMBOL_SCALE), rules, true);
    AddItem(menu, kMeasurementScale, GateString(kvs::gate::IDS_MEASUREMENT_SCALE), !rules, true);
  }

  TPMPARAMS params{};
  if (exclude) {
    params.cbSize = sizeof params;
    params.rcExclude = *exclude;
  }
  // TPM_RETURNCMD makes the call wait and return the chosen id, and TPM_BOTTOMALIGN puts the
  // menu's bottom edge at y, so it opens upwards from the status bar.
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN, x, y, owner, exclude ? &params : nullptr));
  DestroyMenu(menu);
  // Tested after the menu closes: under the flag the menu still appears, but its choice is
  // dropped.
  if (ScaleContextFlag24()) return;
  Act(chosen, document, scales, unitValues);
}
