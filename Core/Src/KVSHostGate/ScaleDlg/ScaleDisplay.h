// The drawing-scale user interface as the rest of the module calls it: the scale display, the scale
// pane's layout switch and shown value, and the scale dialog's refresh. Each row's default is the
// drawing-scale component's body; tests replace them for a while.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <KVSTypes.h>
#include <KvsArray.h>
#include <KvsStrings.h>

#include <Host/AcDb.h>

// Refreshes the drawing-scale display for the selection (the platform ids selected now; may be empty).
extern WiringRow<void(const KvsArray<kvsWorkID>&)> UpdateScaleDisplay;
// The scale pane's layout-manager notice of a switched layout (the bridge passes an empty name and a
// null id after MSPACE and PSPACE): the event bridge's layoutSwitched.
extern WiringRow<void(const ACHAR*, const AcDbObjectId&)> ScalePaneLayoutSwitched;
// The scale dialog and the pane show the scale value as the drawing's (ShowCurrentScale).
extern WiringRow<void(double)> ScalePaneShowScale;
// Refills the scale dialog's list of scale names, when the dialog exists.
extern WiringRow<void()> RefreshScaleDialog;

// The shown scale is the selection's common scale when it is not empty, else the drawing's current
// scale; it goes to the scale dialog (when open) and to the pane.
void RefreshScaleDisplay(const KvsArray<kvsWorkID>& selection);
// Shows the scale as the drawing's in the scale dialog (when open) and in the pane.
void ShowCurrentScale(double scale);
// The scale's text. Bare: "---" for a negative scale (no common scale), else the style manager's name
// of it in the list IsStandardScaleMode selects, or the scale with "%g" when it has none. Prefixed: "*"
// for a selection's scale, "m" under the drafting-standard rules else "M", the bare text (kept as the
// last scale text) and, under the rules, the name of the current model unit.
KvsStringW FormatScaleText(double scale, bool withPrefix, bool fromSelection);
// The pane (when there is one) shows the prefixed text; it gets a placeholder text first, so the host
// repaints it even when the text is unchanged.
void ShowScaleText(double scale, bool fromSelection);
