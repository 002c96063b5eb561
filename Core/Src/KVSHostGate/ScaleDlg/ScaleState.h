// The drawing-scale component's module-wide values: the scale handed to the command "SetScale" with
// its selection, the last scale text shown, the scale dialog and status-bar pane (null while absent)
// and the name of the platform property that carries an entity's plain scale. Made with the module's
// other global objects, so each attach starts with nothing pending and no dialog or pane.
#pragma once

#include <KVSTypes.h>
#include <KvsArray.h>
#include <KvsStrings.h>

class AcPane;
class CScaleDlg;
class KvPane;

struct ScaleState {
  // The scale waiting for the command "SetScale"; 0 means none.
  double PendingScale = 0.0;
  // The objects that scale goes to (empty: it becomes the drawing's current scale).
  KvsArray<kvsWorkID> PendingSelection;
  // The bare scale name the last prefixed scale text showed.
  KvsStringW LastScaleText;
  CScaleDlg* gScaleDlg = nullptr;
  KvPane* gScalePane = nullptr;
  // The plain pane that stands right after the scale pane (null while absent).
  AcPane* gScaleSpacerPane = nullptr;
  // The platform property of an entity's scale outside the drafting-standard rules.
  KvsStringW DimScale{u"DimScale"};
};

extern ScaleState& gScaleState;
