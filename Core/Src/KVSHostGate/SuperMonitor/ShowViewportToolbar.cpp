// The viewport toolbar shown for a viewport: the dialog run modally with this module's resources.
#include "SuperMonitor/ShowViewportToolbar.h"

#include "KVSHostGate/ModuleEntry.h"
#include "KVSHostGate/ResourceHandleScope.h"
#include "SuperMonitor/CdlgViewport.h"

#include <KvxCtl/KvxScaleControl.h>
#include <MFC/AfxResource.h>
#include <MFC/AfxWin.h>

#include <memory>

namespace {

HRESULT RunViewportToolbar(AcDbObjectId viewport, int screenX, int screenY, HWND parent) {
  const ResourceHandleScope resources(GetModuleInstance());
  KvxRegisterScaleControl();
  auto dialog = std::make_unique<CdlgViewport>(viewport, screenX, screenY, CWnd::FromHandle(parent));
  return dialog->DoModal() == IDOK ? S_OK : E_ABORT;
}

}  // namespace

constinit WiringRow<HRESULT(AcDbObjectId, int, int, HWND)> ShowViewportToolbar(&RunViewportToolbar);
