// The event bridge's rows and their defaults: reactor objects of the bridge registered with the host,
// the module's applications registered in the open drawings.
#include "EventsCaller/EventBridgeRows.h"

#include "Documents/DocumentStreams.h"
#include "EventsCaller/BridgeCommands.h"

#include <Host/AcAp.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbLongTransaction.h>
#include <Host/AcEdReactor.h>
#include <Host/AdUiTheme.h>

#include <memory>

namespace {

// The bridge's reactors; their notifications come with the bridge's own components. The editor reactor
// already records the running command, which the dispatch of platform commands looks up.
struct BridgeReactors {
  struct Editor final : AcEditorReactor {
    void commandWillStart(const ACHAR* command) override { BridgeCommandWillStart(command); }
    void commandEnded(const ACHAR*) override { BridgeCommandStopped(); }
    void commandCancelled(const ACHAR*) override { BridgeCommandStopped(); }
    void commandFailed(const ACHAR*) override { BridgeCommandStopped(); }
  } editor;
  struct DocManager final : AcApDocManagerReactor {} docManager;
  struct LongTransaction final : AcApLongTransactionReactor {} longTransaction;
  struct Theme final : CAdUiThemeModifiedReactor {} theme;
  struct Layout final : AcDbLayoutManagerReactor {} layout;
};
BridgeReactors& Reactors() {
  static BridgeReactors reactors;
  return reactors;
}

// The editor, reached through the host's "AcEditor" service.
AcEditor* Editor() {
  AcRxObject* service = acrxServiceDictionary ? acrxServiceDictionary->at(ACED_EDITOR_OBJ) : nullptr;
  return AcEditor::cast(service);
}

void AddEditor() {
  if (AcEditor* editor = Editor()) editor->addReactor(&Reactors().editor);
}
void RemoveEditor() {
  if (AcEditor* editor = Editor()) editor->removeReactor(&Reactors().editor);
}
void AddDocManager() {
  if (acDocManager) acDocManager->addReactor(&Reactors().docManager);
}
void RemoveDocManager() {
  if (acDocManager) acDocManager->removeReactor(&Reactors().docManager);
}
void AddLongTransaction() {
  if (acapLongTransactionManager) acapLongTransactionManager->addReactor(&Reactors().longTransaction);
}
void RemoveLongTransaction() {
  if (acapLongTransactionManager) acapLongTransactionManager->removeReactor(&Reactors().longTransaction);
}
void AddTheme(CAdUiTheme* theme) {
  if (theme) theme->RegisterReactor(&Reactors().theme);
}
void RemoveTheme(CAdUiTheme* theme) {
  if (theme) theme->UnregisterReactor(&Reactors().theme);
}
AcDbLayoutManager* LayoutManager() {
  return acdbHostApplicationServices() ? acdbHostApplicationServices()->layoutManager() : nullptr;
}
void AddLayout() {
  if (AcDbLayoutManager* manager = LayoutManager()) manager->addReactor(&Reactors().layout);
}
void RemoveLayout() {
  if (AcDbLayoutManager* manager = LayoutManager()) manager->removeReactor(&Reactors().layout);
}

void Nothing() {}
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
constinit WiringRow<void()> AddLongTransactionReactor(&AddLongTransaction);
constinit WiringRow<void()> RemoveLongTransactionReactor(&RemoveLongTransaction);
constinit WiringRow<void(CAdUiTheme*)> AddThemeReactor(&AddTheme);
constinit WiringRow<void(CAdUiTheme*)> RemoveThemeReactor(&RemoveTheme);
constinit WiringRow<void()> AddLayoutManagerReactor(&AddLayout);
constinit WiringRow<void()> RemoveLayoutManagerReactor(&RemoveLayout);
constinit WiringRow<void()> AttachOpenDocuments(&RegisterApplicationsInOpenDocuments);
constinit WiringRow<void()> DetachOpenDocuments(&Nothing);
constinit WiringRow<void(void*, int)> SetContextMenus(&NoMenus);
