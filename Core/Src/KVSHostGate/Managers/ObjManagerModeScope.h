// Keeping the platform object manager's mode word at a value for a scope.
#pragma once

#include <KvTyp/KvTyp.h>

// Sets the mode word when built (nothing without an object manager) and puts the one it replaced
// back when destroyed.
class ObjManagerModeScope {
 public:
  explicit ObjManagerModeScope(DWORD mode) : m_previous(gpKvObjManager ? gpKvObjManager->SetMode(mode) : 0) {}
  ~ObjManagerModeScope() {
    if (gpKvObjManager) gpKvObjManager->SetMode(m_previous);
  }
  ObjManagerModeScope(const ObjManagerModeScope&) = delete;
  ObjManagerModeScope& operator=(const ObjManagerModeScope&) = delete;

 private:
  DWORD m_previous;
};
