// The event bridge's rows and their defaults: reactor objects of the bridge registered with the host,
// the module's applications registered in the open drawings.
#include "EventsCaller/EventBridgeRows.h"

#include "Documents/DocumentStreams.h"

#include <Host/AcAp.h>
#include <Host/AcEdReactor.h>

#include <memory>

namespace {

// The bridge's reactors; their notifications come with the bridge's own components.
class BridgeEditorReactor final : public AcEditorReactor {};
class BridgeDocManagerReactor final : public AcApDocManagerReactor {};

BridgeEditorReactor& EditorReactor() {
  static BridgeEditorReactor reactor;
  return reactor;
}
BridgeDocManagerReactor& DocManagerReactor() {
  static BridgeDocManagerReactor reactor;
  return reactor;
}

void AddEditor() { acedEditor->addReactor(&EditorReactor()); }
void RemoveEditor() { acedEditor->removeReactor(&EditorReactor()); }
void AddDocManager() {
  if (acDocManager) acDocManager->addReactor(&DocManagerReactor());
}
void RemoveDocManager() {
  if (acDocManager) acDocManager->removeReactor(&DocManagerReactor());
}

void Nothing() {}
void NothingWithTheme(CAdUiTheme*) {}
void NoMenus(void*, int) {}

void RegisterApplicationsInOpenDocuments() {
  if (!acDocManager) return;
  std::unique_ptr<AcApDocumentIterator> documents(acDocManager->newAcApDocumentIterator());
  for (; documents && !documents->done(); documents->step()) {
    AcDbDatabase* database = documents->document()->database();
    if (!database) continue;
    RegisterAppName(database, u"KVS_DIM1");
    RegisterAppName(database, kKvsXdataApp);
  }
}

}  // namespace

constinit WiringRow<void()> AddEditorReactor(&AddEditor);
constinit WiringRow<void()> RemoveEditorReactor(&RemoveEditor);
constinit WiringRow<void()> AddDocManagerReactor(&AddDocManager);
constinit WiringRow<void()> RemoveDocManagerReactor(&RemoveDocManager);
constinit WiringRow<void()> AddLongTransactionReactor(&Nothing);
constinit WiringRow<void()> RemoveLongTransactionReactor(&Nothing);
constinit WiringRow<void(CAdUiTheme*)> AddThemeReactor(&NothingWithTheme);
constinit WiringRow<void(CAdUiTheme*)> RemoveThemeReactor(&NothingWithTheme);
constinit WiringRow<void()> AddLayoutManagerReactor(&Nothing);
constinit WiringRow<void()> RemoveLayoutManagerReactor(&Nothing);
constinit WiringRow<void()> AttachOpenDocuments(&RegisterApplicationsInOpenDocuments);
constinit WiringRow<void()> DetachOpenDocuments(&Nothing);
constinit WiringRow<void(void*, int)> SetContextMenus(&NoMenus);
