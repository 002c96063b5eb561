// The host's right-click menu extensions: a UI context hands the host a menu for a selection of objects
// of a class (object context menus) or for an empty selection (default context menus), and gets the
// chosen item's id back.
//
// Implementation notes: registrations are kept per test (the host reset forgets them) and journaled to
// "host.ui": "addObjectContextMenu <class> <context> <app>", "removeObjectContextMenu <class> <context>",
// "addDefaultContextMenu <context> <app> \"<title>\"", "removeDefaultContextMenu <context>" (context
// and application id as pointers, 0x...; the class by name). Adding a registration present already
// replaces it; removing one that is not there answers false. kvs::testing::host::rightClick plays the
// menu (Host/Testing/UIContextTesting.h).
#pragma once

#include <Host/AcBase.h>
#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>
#include <Host/AcRx.h>

#include <vector>

class KVS_HOST_API AcEdUIContext : public AcRxObject {
 public:
  ~AcEdUIContext() override;
  // A pointer to the menu handle (HMENU) the host shows for the selected objects of the class; a null
  // pointer, or a pointer to a null handle, shows nothing.
  virtual void* getMenuContext(const AcRxClass* objectClass, const AcDbObjectIdArray& selected,
                               const std::vector<AcDbFullSubentPath>& subentPaths) = 0;
  // The item of that id was chosen.
  virtual void onCommand(Adesk::UInt32 id) = 0;
  // The host is about to show the menu.
  virtual void OnUpdateMenu() {}
};

// Registers the context for objects of the class (null class or context: false).
KVS_HOST_API bool acedAddObjectContextMenu(AcRxClass* objectClass, AcEdUIContext* context, const void* appId);
KVS_HOST_API bool acedRemoveObjectContextMenu(AcRxClass* objectClass, AcEdUIContext* context);
// Registers the context for an empty selection under the title (null context: false).
KVS_HOST_API bool acedAddDefaultContextMenu(AcEdUIContext* context, const void* appId, const ACHAR* title = nullptr);
KVS_HOST_API bool acedRemoveDefaultContextMenu(AcEdUIContext* context);
