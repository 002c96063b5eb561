// Storage for one of the module's global objects whose life the module controls: the slot holds no
// object until Make and none again after Destroy, and a reference to its object can be bound before
// either (constant initialisation), so the rest of the module names the object as a plain global.
#pragma once

#include <new>
#include <utility>

template <class T>
union ModuleSlot {
  constexpr ModuleSlot() : m_none() {}
  ~ModuleSlot() {}
  ModuleSlot(const ModuleSlot&) = delete;
  ModuleSlot& operator=(const ModuleSlot&) = delete;

  template <class... Args>
  void Make(Args&&... args) {
    ::new (static_cast<void*>(&m_object)) T(std::forward<Args>(args)...);
  }
  void Destroy() { m_object.~T(); }

  char m_none;
  T m_object;
};
