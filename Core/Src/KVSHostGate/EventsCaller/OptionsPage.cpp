// The options page row and the module's page object.
#include "EventsCaller/OptionsPage.h"

#include "EventsCaller/CExTabOptionsDialog.h"
#include "KVSHostGate/ModuleSlot.h"

#include <Windows/User.h>

namespace {

ModuleSlot<CExTabOptionsDialog> gOptionsPageSlot;
bool gOptionsPageMade = false;

CAdUiTabChildDialog* PageOfModule() { return ModuleOptionsPage(); }

}  // namespace

constinit WiringRow<CAdUiTabChildDialog*()> OptionsPage(&PageOfModule);

void MakeOptionsPage() {
  if (gOptionsPageMade) return;
  gOptionsPageSlot.Make();
  gOptionsPageMade = true;
}

void DestroyOptionsPage() {
  if (!gOptionsPageMade) return;
  gOptionsPageMade = false;
  // A page the host still shows goes with its object.
  // Through the window, so that the page hears WM_DESTROY and has the embedded window closed.
  if (const HWND window = gOptionsPageSlot.m_object.GetSafeHwnd()) ::DestroyWindow(window);
  gOptionsPageSlot.Destroy();
}

CExTabOptionsDialog* ModuleOptionsPage() { return gOptionsPageMade ? &gOptionsPageSlot.m_object : nullptr; }
