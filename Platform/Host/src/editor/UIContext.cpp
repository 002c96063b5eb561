// The host's context-menu registrations and the right click played through them.
#include <Host/AcEdUIContext.h>
#include <Host/Testing/UIContextTesting.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using kvs::testing::host::DefaultContextMenu;
using kvs::testing::host::ObjectContextMenu;

struct Registrations {
  std::vector<ObjectContextMenu> objects;
  std::vector<DefaultContextMenu> defaults;
};

Registrations& State() {
  static auto* state = [] {
    auto* made = new Registrations();
    kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.ui", [made] { *made = {}; });
    return made;
  }();
  return *state;
}

std::string Pointer(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer)));
  return text;
}
std::string ClassName(const AcRxClass* objectClass) {
  return objectClass && objectClass->name() ? kvs::standin::ToUtf8(objectClass->name()) : "null";
}

}  // namespace

AcEdUIContext::~AcEdUIContext() = default;

bool acedAddObjectContextMenu(AcRxClass* objectClass, AcEdUIContext* context, const void* appId) {
  if (!objectClass || !context) return false;
  kvs::testing::record("host.ui", "addObjectContextMenu",
                       ClassName(objectClass) + " " + Pointer(context) + " " + Pointer(appId));
  auto& objects = State().objects;
  auto found = std::find_if(objects.begin(), objects.end(), [&](const ObjectContextMenu& entry) {
    return entry.objectClass == objectClass && entry.context == context;
  });
  if (found != objects.end())
    found->appId = appId;
  else
    objects.push_back({objectClass, context, appId});
  return true;
}

bool acedRemoveObjectContextMenu(AcRxClass* objectClass, AcEdUIContext* context) {
  kvs::testing::record("host.ui", "removeObjectContextMenu", ClassName(objectClass) + " " + Pointer(context));
  auto& objects = State().objects;
  const auto removed = std::erase_if(objects, [&](const ObjectContextMenu& entry) {
    return entry.objectClass == objectClass && entry.context == context;
  });
  return removed != 0;
}

bool acedAddDefaultContextMenu(AcEdUIContext* context, const void* appId, const ACHAR* title) {
  if (!context) return false;
  const std::u16string name = title ? title : u"";
  kvs::testing::record("host.ui", "addDefaultContextMenu",
                       Pointer(context) + " " + Pointer(appId) + " \"" + kvs::standin::ToUtf8(name) + "\"");
  auto& defaults = State().defaults;
  std::erase_if(defaults, [&](const DefaultContextMenu& entry) { return entry.context == context; });
  defaults.push_back({context, appId, name});
  return true;
}

bool acedRemoveDefaultContextMenu(AcEdUIContext* context) {
  kvs::testing::record("host.ui", "removeDefaultContextMenu", Pointer(context));
  return std::erase_if(State().defaults, [&](const DefaultContextMenu& entry) { return entry.context == context; }) != 0;
}

namespace kvs::testing::host {

std::vector<ObjectContextMenu> objectContextMenus() { return State().objects; }
std::vector<DefaultContextMenu> defaultContextMenus() { return State().defaults; }

HMENU rightClick(AcRxClass* objectClass, const std::vector<AcDbObjectId>& selected, std::optional<UINT> chosen) {
  AcEdUIContext* context = nullptr;
  if (objectClass) {
    for (const ObjectContextMenu& entry : State().objects)
      if (entry.objectClass == objectClass) context = entry.context;
  } else if (!State().defaults.empty()) {
    context = State().defaults.back().context;
  }
  if (!context) return nullptr;
  AcDbObjectIdArray ids;
  for (const AcDbObjectId& id : selected) ids.append(id);
  context->OnUpdateMenu();
  void* answer = context->getMenuContext(objectClass, ids, {});
  const HMENU menu = answer ? *static_cast<HMENU*>(answer) : nullptr;
  if (menu && chosen) context->onCommand(*chosen);
  return menu;
}

}  // namespace kvs::testing::host
