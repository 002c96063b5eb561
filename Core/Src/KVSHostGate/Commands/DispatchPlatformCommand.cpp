// The host command function of the platform commands: runs the command's handler in the drawing's
// platform document and restores the state around it.
#include "Commands/DispatchPlatformCommand.h"

#include <Host/AcAp.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <MFC/AfxResource.h>
#include <Windows/User.h>

#include "Commands/CKvCommandRegistry.h"
#include "Documents/CKvDocumentSwitch.h"
#include "IGate/GateFlags.h"

#include <utility>

namespace {

// Disables document activation for the run unless the record keeps it; answers whether the disabling
// happened (and so must be undone).
bool DisableActivation(const kvsCmd& record) {
  if (record.m_dwFlags & KVS_CMD_KEEP_ACTIVATION) return false;
  AcApDocManager* manager = acDocManager;
  if (!manager || !manager->isDocumentActivationEnabled()) return false;
  return manager->disableDocumentActivation() == Acad::eOk;
}

// Calls the handler; an exception stops here, and the host's main window is enabled again.
void RunHandler(kvsCmd& record) {
  try {
    record.Run(nullptr);
  } catch (...) {
    EnableWindow(gpKvContext->GetMainWnd(), TRUE);
  }
}

}  // namespace

void DispatchPlatformCommand() {
  CKvCommandRegistry* registry = gpKvCommandRegistry;
  if (!registry) return;
  kvsCmd* record = registry->FindCommand(nullptr, true);
  if (!record) return;
  // Declared first, so that a registry the handler ends lives until everything below is put back.
  CommandRunScope run;
  AcApDocument* document = acDocManager ? acDocManager->curDocument() : nullptr;
  const bool outerMark = registry->IsInCommand(document);
  CKvDocumentSwitch switchDocument(document ? document->database() : nullptr);

  const HINSTANCE resource = AfxGetResourceHandle();
  // A nested run puts back the outer run's flag.
  const bool outerRuns = std::exchange(gbPlatformCommandRuns, true);
  const bool reenable = DisableActivation(*record);
  registry->SetInCommand(document, 1);
  RunHandler(*record);
  if (reenable) acDocManager->enableDocumentActivation();
  gbPlatformCommandRuns = outerRuns;

  if (AfxGetResourceHandle() != resource) {
    TraceToDebugMonitor("Alarm!!! Resource handle changed!", KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, __FILE__,
                        __LINE__);
    AfxSetResourceHandle(resource);
  }
  if (!outerMark) registry->ClearInCommand(document);
}
