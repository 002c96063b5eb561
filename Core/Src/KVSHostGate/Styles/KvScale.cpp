// The drawing-scale component's entry that makes a scale current, through a replaceable hook.
#include "Styles/KvScale.h"

namespace {

KvScale::Hook gHook = &KvScale::SetCurrentScaleDefault;

}  // namespace

HRESULT KvScale::SetCurrentScale(double scale, bool drawing, AcDbDatabase* database) {
  return gHook(scale, drawing, database);
}

// SetCurrentScaleDefault, the drawing's variables following the scale, is the drawing-scale
// component's (ScaleDlg/ScaleVariables.cpp).

KvScale::Hook KvScale::SetHook(Hook hook) {
  const Hook previous = gHook;
  gHook = hook ? hook : &KvScale::SetCurrentScaleDefault;
  return previous;
}
