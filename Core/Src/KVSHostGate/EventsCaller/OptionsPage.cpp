// The options page row and the module's page object.
#include "EventsCaller/OptionsPage.h"

#include "EventsCaller/CExTabOptionsDialog.h"
#include "KVSHostGate/ModuleSlot.h"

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
  if (gOptionsPageSlot.m_object.GetSafeHwnd()) gOptionsPageSlot.m_object.DestroyWindow();
  gOptionsPageSlot.Destroy();
}

CExTabOptionsDialog* ModuleOptionsPage() { return gOptionsPageMade ? &gOptionsPageSlot.m_object : nullptr; }
