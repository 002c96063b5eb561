// Walking the window tree: descendants and the children of a parent by class and text.
#include <Windows/User.h>

#include "user/WindowRegistry.h"

#include <algorithm>

using kvs::standin::ClassKey;
using kvs::standin::Window;
using kvs::standin::WindowClass;
using kvs::standin::WindowRegistry;

BOOL IsChild(HWND parent, HWND window) {
  WindowRegistry& registry = WindowRegistry::instance();
  if (!registry.isWindow(parent) || !registry.isWindow(window)) return FALSE;
  for (HWND walk = GetParent(window); walk; walk = GetParent(walk))
    if (walk == parent) return TRUE;
  return FALSE;
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  WindowRegistry& registry = WindowRegistry::instance();
  if (parent && !registry.isWindow(parent)) return nullptr;
  // A copy: the list is only read, but the lookups below go through the registry.
  const std::vector<HWND> children = registry.childrenOf(parent);
  auto from = children.begin();
  if (childAfter) {
    from = std::find(children.begin(), children.end(), childAfter);
    if (from == children.end()) return nullptr;
    ++from;
  }
  const WindowClass* wanted = nullptr;
  if (className) {
    wanted = registry.findClass(ClassKey{className});
    if (!wanted) return nullptr;
  }
  for (auto it = from; it != children.end(); ++it) {
    const Window* window = registry.find(*it);
    if (!window) continue;
    if (wanted && window->classAtom != wanted->atom) continue;
    if (windowName && window->text != std::u16string(windowName)) continue;
    return *it;
  }
  return nullptr;
}
