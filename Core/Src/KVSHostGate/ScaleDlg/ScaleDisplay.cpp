// The drawing-scale display: the scale of the selection or of the drawing, shown in the scale dialog and
// the status-bar pane, and the rows through which the rest of the module reaches it.
#include "ScaleDlg/ScaleDisplay.h"

#include "EventsCaller/CEventsCaller.h"
#include "ScaleDlg/CScaleDlg.h"
#include "ScaleDlg/KvPane.h"
#include "ScaleDlg/SelectionScale.h"
#include "ScaleDlg/ScaleState.h"
#include "ScaleDlg/ScaleVariables.h"

#include <KvTyp/KvTyp.h>

namespace {

// The text the pane shows before each real text: a text no scale has, so the pane always changes.
constexpr const WCHAR* kRepaintText = u"ахалай-махалай";

void LayoutSwitched(const ACHAR* name, const AcDbObjectId& layoutId) { gEventsCaller.layoutSwitched(name, layoutId); }
void RefillDialog() {
  if (gScaleState.gScaleDlg) gScaleState.gScaleDlg->FillScaleList();
}

// The name of the current model unit among the listed ones; empty when it has none.
KvsStringW CurrentModelUnitName() {
  KvsArray<KvsStringW> names;
  KvsArray<double> values;
  if (!gpKvStyleManager || FAILED(gpKvStyleManager->GetModelUnits(names, values))) return KvsStringW();
  const double current = gpKvStyleManager->GetCurentModelUnits();
  for (std::int32_t i = 0; i < values.GetSize() && i < names.GetSize(); ++i)
    if (values[i] == current) return names[i];
  return KvsStringW();
}

}  // namespace

constinit WiringRow<void(const KvsArray<kvsWorkID>&)> UpdateScaleDisplay(&RefreshScaleDisplay);
constinit WiringRow<void(const ACHAR*, const AcDbObjectId&)> ScalePaneLayoutSwitched(&LayoutSwitched);
constinit WiringRow<void(double)> ScalePaneShowScale(&ShowCurrentScale);
constinit WiringRow<void()> RefreshScaleDialog(&RefillDialog);

void RefreshScaleDisplay(const KvsArray<kvsWorkID>& selection) {
  const bool fromSelection = selection.GetSize() > 0;
  double scale = 1.0;
  if (fromSelection)
    scale = GetSelectionScale(selection);
  else if (gpKvStyleManager)
    scale = gpKvStyleManager->GetCurrentScale(LikeScaleRules());
  if (gScaleState.gScaleDlg) gScaleState.gScaleDlg->ShowScale(scale, fromSelection);
  ShowScaleText(scale, fromSelection);
}

void ShowCurrentScale(double scale) {
  if (gScaleState.gScaleDlg) gScaleState.gScaleDlg->ShowScale(scale, false);
  ShowScaleText(scale, false);
}

KvsStringW FormatScaleText(double scale, bool withPrefix, bool fromSelection) {
  if (withPrefix) {
    const bool rules = LikeScaleRules();
    KvsStringW text;
    if (fromSelection) text += u"*";
    text += rules ? u"m" : u"M";
    const KvsStringW bare = FormatScaleText(scale, false, fromSelection);
    gScaleState.LastScaleText = bare;
    text += bare;
    if (rules) text += CurrentModelUnitName();
    return text;
  }
  if (scale < 0.0) return KvsStringW(u"---");
  KvsStringW name;
  if (gpKvStyleManager && SUCCEEDED(gpKvStyleManager->GetScaleName(scale, name, IsStandardScaleMode(), nullptr)))
    return name;
  name.Format(u"%g", scale);
  return name;
}

void ShowScaleText(double scale, bool fromSelection) {
  KvPane* pane = gScaleState.gScalePane;
  if (!pane) return;
  const KvsStringW text = FormatScaleText(scale, true, fromSelection);
  pane->SetText(kRepaintText);
  pane->SetText(text.GetString());
}
