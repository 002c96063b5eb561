// The event bridge's rows and their defaults: the bridge itself registered with the host's editor,
// document manager, long transactions, colour theme and layout manager, and attached to the open drawings.
#include "EventsCaller/EventBridgeRows.h"

#include "ContextMenu/CKvContextMenu.h"
#include "EventsCaller/CEventsCaller.h"

#include <Host/AcAp.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbLongTransaction.h>
#include <Host/AcEdReactor.h>
#include <Host/AdUiTheme.h>

namespace {

// The editor, reached through the host's "AcEditor" service.
AcEditor* Editor() {
  AcRxObject* service = acrxServiceDictionary ? acrxServiceDictionary->at(ACED_EDITOR_OBJ) : nullptr;
  return AcEditor::cast(service);
}

void AddEditor() {
  if (AcEditor* editor = Editor()) editor->addReactor(&gEventsCaller);
}
void RemoveEditor() {
  if (AcEditor* editor = Editor()) editor->removeReactor(&gEventsCaller);
}
void AddDocManager() {
  if (acDocManager) acDocManager->addReactor(&gEventsCaller);
}
void RemoveDocManager() {
  if (acDocManager) acDocManager->removeReactor(&gEventsCaller);
}
void AddLongTransaction() {
  if (acapLongTransactionManager) acapLongTransactionManager->addReactor(&gEventsCaller);
}
void RemoveLongTransaction() {
  if (acapLongTransactionManager) acapLongTransactionManager->removeReactor(&gEventsCaller);
}
void AddTheme(CAdUiTheme* theme) {
  if (theme) theme->RegisterReactor(&gEventsCaller);
}
void RemoveTheme(CAdUiTheme* theme) {
  if (theme) theme->UnregisterReactor(&gEventsCaller);
}
AcDbLayoutManager* LayoutManager() {
  return acdbHostApplicationServices() ? acdbHostApplicationServices()->layoutManager() : nullptr;
}
void AddLayout() {
  if (AcDbLayoutManager* manager = LayoutManager()) manager->addReactor(&gEventsCaller);
}
void RemoveLayout() {
  if (AcDbLayoutManager* manager = LayoutManager()) manager->removeReactor(&gEventsCaller);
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
constinit WiringRow<void()> AttachOpenDocuments(&AttachBridgeToOpenDocuments);
constinit WiringRow<void()> DetachOpenDocuments(&DetachBridgeFromOpenDocuments);
constinit WiringRow<void(void*, int)> SetContextMenus(&KvSetContextMenus);
