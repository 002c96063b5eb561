// The toolbar function hook.
#include "KVSHostGate/KvShowToolbar.h"

namespace {

HRESULT NotImplemented(const WCHAR*, bool, bool, bool) { return E_NOTIMPL; }

ShowToolbarHook gShowToolbar = &NotImplemented;

}  // namespace

HRESULT KvShowToolbar(const WCHAR* toolbarName, bool visible, bool flag2, bool flag3) {
  return gShowToolbar(toolbarName, visible, flag2, flag3);
}

ShowToolbarHook SetShowToolbarHook(ShowToolbarHook hook) {
  const ShowToolbarHook previous = gShowToolbar;
  gShowToolbar = hook ? hook : &NotImplemented;
  return previous;
}
