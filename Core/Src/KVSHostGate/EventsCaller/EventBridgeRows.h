// The event bridge's place in the host, as the module's entry sequence adds and removes it: the bridge
// (gEventsCaller) as a reactor of the editor, the document manager, long transactions, the colour theme
// and the layout manager, its attachment to every open drawing, and the context menus. Each is a wiring
// row whose default registers the bridge itself; the context menus' default does nothing.
#pragma once

#include "KVSHostGate/WiringRow.h"

class CAdUiTheme;

// The bridge as editor reactor (through the host's "AcEditor" service) and as document-manager reactor.
extern WiringRow<void()> AddEditorReactor;
extern WiringRow<void()> RemoveEditorReactor;
extern WiringRow<void()> AddDocManagerReactor;
extern WiringRow<void()> RemoveDocManagerReactor;
// The bridge as long-transaction reactor.
extern WiringRow<void()> AddLongTransactionReactor;
extern WiringRow<void()> RemoveLongTransactionReactor;
// The bridge as reactor of the theme (the caller fetches and releases the theme).
extern WiringRow<void(CAdUiTheme* theme)> AddThemeReactor;
extern WiringRow<void(CAdUiTheme* theme)> RemoveThemeReactor;
// The bridge as reactor of the host's layout manager (added by the platform's re-initialisation, removed
// at unload).
extern WiringRow<void()> AddLayoutManagerReactor;
extern WiringRow<void()> RemoveLayoutManagerReactor;

// Registers the module's applications in the working drawing and attaches the bridge to every open
// drawing (AttachBridgeToOpenDocuments); removes the bridge from them again (DetachBridgeFromOpenDocuments).
extern WiringRow<void()> AttachOpenDocuments;
extern WiringRow<void()> DetachOpenDocuments;
// The rows' bodies (CEventsCallerAttach.cpp). Attach: "KVS_DIM1" and "KvsXdata5" registered in the
// working database; each open drawing bound to its platform document (a never-saved one cleaned of
// platform data), its version stamped, the selection filter, database and transaction reactors added.
// Detach: the platform documents dropped, the filter, database and transaction reactors removed.
void AttachBridgeToOpenDocuments();
void DetachBridgeFromOpenDocuments();

// With add 1 adds the object context menus of kvsDbObject and AcDbDimension and the default context menu
// for the application id; with 0 removes them (KvSetContextMenus, ContextMenu/CKvContextMenu.h).
extern WiringRow<void(void* appId, int add)> SetContextMenus;
