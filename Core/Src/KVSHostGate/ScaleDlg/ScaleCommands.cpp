// The commands "GetScale" and "SetScale" and the hand-over the scale user interface gives "SetScale".
#include "ScaleDlg/ScaleCommands.h"

#include "EventsCaller/CEventsCaller.h"
#include "ScaleDlg/ApplyScale.h"
#include "ScaleDlg/ScaleDisplay.h"
#include "ScaleDlg/ScaleState.h"
#include "ScaleDlg/ScaleVariables.h"
#include "ScaleDlg/SelectionScale.h"

#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>

namespace {

// The user's selection: one object (mode 1) or several (mode 0), no prompt of the gate's own. Empty
// when the selection fails.
KvsArray<kvsWorkID> SelectedByUser(std::int32_t mode) {
  KvsArray<kvsWorkID> ids;
  if (!gpKvObjManager || FAILED(gpKvObjManager->SelectObjects(ids, mode, nullptr))) ids.RemoveAll();
  return ids;
}

void MakeCurrent(double scale) {
  if (gpKvStyleManager) gpKvStyleManager->SetCurrentScale(scale, LikeScaleRules());
}

}  // namespace

void RequestSetScale(double scale, const KvsArray<kvsWorkID>& selection) {
  gScaleState.PendingScale = scale;
  gScaleState.PendingSelection.RemoveAll();
  gScaleState.PendingSelection.Append(selection);
  if (gpKvNativeGate) gpKvNativeGate->ExecuteCommand(u"SetScale", true, nullptr, false);
}

void RequestSetScaleForSelection(double scale) { RequestSetScale(scale, gEventsCaller.Selection()); }

void SetScaleHandler(void*) {
  if (gScaleState.PendingScale != 0.0) {
    const double scale = gScaleState.PendingScale;
    // Cleared first: whatever the scale's application starts sees nothing pending.
    gScaleState.PendingScale = 0.0;
    KvsArray<kvsWorkID> selection;
    selection.Append(gScaleState.PendingSelection);
    gScaleState.PendingSelection.RemoveAll();
    if (selection.GetSize() > 0)
      ApplyScaleToSelection(scale, selection);
    else
      MakeCurrent(scale);
  } else {
    const KvsArray<kvsWorkID> selection = SelectedByUser(0);
    if (selection.GetSize() > 0 && gpKvStyleManager)
      ApplyScaleToSelection(gpKvStyleManager->GetCurrentScale(LikeScaleRules()), selection);
  }
  UpdateScaleDisplay(gEventsCaller.Selection());
}

void GetScaleHandler(void*) {
  const KvsArray<kvsWorkID> selection = SelectedByUser(1);
  if (selection.GetSize() != 1) return;
  const double scale = GetSelectionScale(selection);
  if (scale > 0.0) MakeCurrent(scale);
}
