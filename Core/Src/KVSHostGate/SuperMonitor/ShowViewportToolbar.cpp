// The viewport toolbar's forward call.
#include "SuperMonitor/ShowViewportToolbar.h"

#include <Windows/Kernel.h>

namespace {

HRESULT NoToolbar(AcDbObjectId, int, int, HWND) {
  OutputDebugStringW(u"ShowViewportToolbar: no toolbar component\n");
  return E_ABORT;
}

}  // namespace

constinit WiringRow<HRESULT(AcDbObjectId, int, int, HWND)> ShowViewportToolbar(&NoToolbar);
