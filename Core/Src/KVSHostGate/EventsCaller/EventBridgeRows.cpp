// The event bridge's rows and their defaults.
#include "EventsCaller/EventBridgeRows.h"

namespace {

void Nothing() {}
void NothingWithTheme(CAdUiTheme*) {}
void NoMenus(void*, int) {}

}  // namespace

constinit WiringRow<void()> AddEditorReactor(&Nothing);
constinit WiringRow<void()> RemoveEditorReactor(&Nothing);
constinit WiringRow<void()> AddDocManagerReactor(&Nothing);
constinit WiringRow<void()> RemoveDocManagerReactor(&Nothing);
constinit WiringRow<void()> AddLongTransactionReactor(&Nothing);
constinit WiringRow<void()> RemoveLongTransactionReactor(&Nothing);
constinit WiringRow<void(CAdUiTheme*)> AddThemeReactor(&NothingWithTheme);
constinit WiringRow<void(CAdUiTheme*)> RemoveThemeReactor(&NothingWithTheme);
constinit WiringRow<void()> AddLayoutManagerReactor(&Nothing);
constinit WiringRow<void()> RemoveLayoutManagerReactor(&Nothing);
constinit WiringRow<void()> AttachOpenDocuments(&Nothing);
constinit WiringRow<void()> DetachOpenDocuments(&Nothing);
constinit WiringRow<void(void*, int)> SetContextMenus(&NoMenus);
