// Test control of the host's context menus: the registrations, and a right click played through them.
#pragma once

#include <Host/AcEdUIContext.h>
#include <Windows/Types.h>

#include <optional>
#include <string>
#include <vector>

namespace kvs::testing::host {

struct ObjectContextMenu {
  AcRxClass* objectClass;
  AcEdUIContext* context;
  const void* appId;
};
struct DefaultContextMenu {
  AcEdUIContext* context;
  const void* appId;
  std::u16string title;
};
// The registrations in the order made.
KVS_HOST_API std::vector<ObjectContextMenu> objectContextMenus();
KVS_HOST_API std::vector<DefaultContextMenu> defaultContextMenus();

// A right click as the host plays it: the context registered for the class (the default context when
// objectClass is null) gets OnUpdateMenu and getMenuContext with the selected ids and no sub-entity
// paths; the menu handle it answers (null when none is registered, or it answers none). When chosen is
// set and a menu was answered, onCommand(chosen) follows.
KVS_HOST_API HMENU rightClick(AcRxClass* objectClass, const std::vector<AcDbObjectId>& selected,
                              std::optional<UINT> chosen = std::nullopt);

}  // namespace kvs::testing::host
