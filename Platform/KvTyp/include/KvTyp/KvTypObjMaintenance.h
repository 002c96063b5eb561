// The object manager's regeneration and erase operations, a further part of the object manager (the
// system's code reaches them through gpKvObjManager; their slot numbers are not known).
#pragma once

#include <KvTyp/KvTyp.h>
#include <Windows/Types.h>

struct IKvObjMaintenance {
  // Regenerates the platform's objects.
  virtual HRESULT RegenerateObjects() = 0;
  // Erases the platform object of the id.
  virtual HRESULT EraseObject(const kvsWorkID& id) = 0;

 protected:
  ~IKvObjMaintenance() = default;
};

// The regeneration and erase part of the object manager; null when the manager has none.
inline IKvObjMaintenance* KvObjMaintenance(IKvObjManager* manager) {
  return dynamic_cast<IKvObjMaintenance*>(manager);
}
