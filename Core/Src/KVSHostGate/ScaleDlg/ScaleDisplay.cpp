// The drawing-scale user interface's rows, doing nothing until the scale component installs them.
#include "ScaleDlg/ScaleDisplay.h"

namespace {

void NoDisplay(const KvsArray<kvsWorkID>&) {}
void NoLayoutSwitch(const ACHAR*, const AcDbObjectId&) {}
void NoScaleValue(double) {}
void NoDialog() {}

}  // namespace

constinit WiringRow<void(const KvsArray<kvsWorkID>&)> UpdateScaleDisplay(&NoDisplay);
constinit WiringRow<void(const ACHAR*, const AcDbObjectId&)> ScalePaneLayoutSwitched(&NoLayoutSwitch);
constinit WiringRow<void(double)> ScalePaneShowScale(&NoScaleValue);
constinit WiringRow<void()> RefreshScaleDialog(&NoDialog);
