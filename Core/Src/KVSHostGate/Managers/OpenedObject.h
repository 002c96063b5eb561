// A host object opened with OpenObject and closed with CloseObject when the holder goes out of scope.
#pragma once

#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"

#include <Host/AcDb.h>

// T is AcDbObject or AcDbEntity (the two forms OpenObject has). Null when the id is null or the object
// does not open.
template <class T>
class OpenedObject {
 public:
  OpenedObject(const AcDbObjectId& id, AcDb::OpenMode mode) {
    if (!id.isNull() && OpenObject(m_pObject, id, mode) != S_OK) m_pObject = nullptr;
  }
  ~OpenedObject() {
    if (m_pObject) CloseObject(m_pObject);
  }
  OpenedObject(const OpenedObject&) = delete;
  OpenedObject& operator=(const OpenedObject&) = delete;

  T* get() const { return m_pObject; }
  T* operator->() const { return m_pObject; }
  explicit operator bool() const { return m_pObject != nullptr; }

 private:
  T* m_pObject = nullptr;
};
