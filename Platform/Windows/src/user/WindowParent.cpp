// Moving a window under another parent.
#include <Windows/User.h>

#include "user/WindowRegistry.h"

using kvs::standin::WindowRegistry;

// Moves a window in the registry and returns its earlier parent, so null answers both a refused
// move and a window that was top-level.
HWND SetParent(HWND window, HWND newParent) {
  WindowRegistry& registry = WindowRegistry::instance();
  if (!registry.isWindow(window) || (newParent && !registry.isWindow(newParent))) return nullptr;
  if (newParent == window || (newParent && IsChild(window, newParent))) return nullptr;
  const HWND old = GetParent(window);
  registry.reparent(window, newParent);
  return old;
}
