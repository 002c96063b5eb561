// The typed open the image classes share: eNotThatKindOfClass, with nothing left open, for an object of
// another class.
#pragma once

#include <Host/AcDb.h>

#include "db/ObjectAccess.h"

namespace kvs::standin::host {

template <class Class>
Acad::ErrorStatus TypedOpen(Class*& out, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  out = nullptr;
  if (ObjectAccess::CheckExists(id, true) == Acad::eOk && !Class::cast(ObjectAccess::Stub(id)->object))
    return Acad::eNotThatKindOfClass;
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus status = ObjectAccess::Open(object, id, mode, openErased);
  out = static_cast<Class*>(object);
  return status;
}

}  // namespace kvs::standin::host
