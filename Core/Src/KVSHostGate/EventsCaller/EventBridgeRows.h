// The event bridge's place in the host, as the module's entry sequence adds and removes it: the bridge as
// a reactor of the editor, the document manager, long transactions, the colour theme and the layout
// manager, its attachment to every open drawing, and the context menus. Each is a wiring row; the
// reactor rows' defaults register reactor objects of the bridge with the host (their notifications come
// with the bridge itself), the context menus' default does nothing.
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

// Registers the module's applications in every open drawing and attaches the bridge's per-drawing
// reactors; the default registers "KVS_DIM1" and "KvsXdata5" in each open drawing's database.
extern WiringRow<void()> AttachOpenDocuments;
// Removes the bridge's per-drawing reactors from every open drawing; the default does nothing.
extern WiringRow<void()> DetachOpenDocuments;

// With add 1 adds the object context menus of kvsDbObject and AcDbDimension and the default context menu
// for the application id; with 0 removes them. The default does nothing.
extern WiringRow<void(void* appId, int add)> SetContextMenus;
