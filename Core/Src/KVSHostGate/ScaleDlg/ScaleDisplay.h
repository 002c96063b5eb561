// The drawing-scale user interface as the rest of the module calls it: the scale display, the scale
// pane's layout switch and shown value, and the scale dialog's refresh. The scale component installs the
// bodies; until then each row does nothing.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <KVSTypes.h>
#include <KvsArray.h>

#include <Host/AcDb.h>

// Refreshes the drawing-scale display for the selection (the platform ids selected now; may be empty).
extern WiringRow<void(const KvsArray<kvsWorkID>&)> UpdateScaleDisplay;
// The scale pane's layout-manager notice of a switched layout (the bridge passes an empty name and a
// null id after MSPACE and PSPACE).
extern WiringRow<void(const ACHAR*, const AcDbObjectId&)> ScalePaneLayoutSwitched;
// The scale pane shows the scale value.
extern WiringRow<void(double)> ScalePaneShowScale;
// Refills the scale dialog's list and shows the current scale, when the dialog is open.
extern WiringRow<void()> RefreshScaleDialog;
