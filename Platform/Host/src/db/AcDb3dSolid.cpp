// The 3D solid entity's class and its typed open.
#include <Host/AcDb3dSolid.h>

#include "db/ObjectAccess.h"
#include "rx/HostClass.h"

using kvs::standin::host::ObjectAccess;

KVS_HOST_DEFINE_CLASS(AcDb3dSolid, AcDbEntity, u"3DSOLID")

Acad::ErrorStatus acdbOpenObject(AcDb3dSolid*& solid, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  solid = nullptr;
  if (ObjectAccess::CheckExists(id, true) == Acad::eOk && !AcDb3dSolid::cast(ObjectAccess::Stub(id)->object))
    return Acad::eNotThatKindOfClass;
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus status = ObjectAccess::Open(object, id, mode, openErased);
  solid = static_cast<AcDb3dSolid*>(object);
  return status;
}
