// The entity monitors' thread hooks put in place for an input: installed when missing, and removed
// again by whoever installed them.
#pragma once

#include <Windows/User.h>

// Installs the module's hook of the type (WH_MSGFILTER, WH_KEYBOARD or WH_MOUSE) on this thread when
// it is not installed; true when this call installed it, false when it was there or the system refused.
bool InstallEntityMonitorHook(int type);
// Removes the module's hook of the type and forgets its handle; nothing when it is not installed.
void RemoveEntityMonitorHook(int type);

// For one host call: the message-filter and keyboard hooks, and the mouse hook when asked, each
// installed when missing; the destructor removes those this scope installed and leaves the others.
class KvInputHooksScope {
 public:
  explicit KvInputHooksScope(bool withMouse);
  ~KvInputHooksScope();
  KvInputHooksScope(const KvInputHooksScope&) = delete;
  KvInputHooksScope& operator=(const KvInputHooksScope&) = delete;

 private:
  bool m_msgFilter;
  bool m_keyboard;
  bool m_mouse;
};
