// The drawing-scale component's entry that makes a scale current, through a replaceable hook.
#include "Styles/KvScale.h"

namespace {

KvScale::Hook gHook = &KvScale::SetCurrentScaleDefault;

}  // namespace

HRESULT KvScale::SetCurrentScale(double scale, bool drawing, AcDbDatabase* database) {
  return gHook(scale, drawing, database);
}

HRESULT KvScale::SetCurrentScaleDefault(double /*scale*/, bool /*drawing*/, AcDbDatabase* /*database*/) {
  return S_OK;
}

KvScale::Hook KvScale::SetHook(Hook hook) {
  const Hook previous = gHook;
  gHook = hook ? hook : &KvScale::SetCurrentScaleDefault;
  return previous;
}
