// Opening host objects: the one way the module opens a host object by id. It takes the module's
// transaction route when "UseTransactionForOpen" is on, an object a host callback holds open when there
// is one, and a plain host open otherwise.
#pragma once

#include <Windows/Types.h>

#include <Host/AcDb.h>

// Opens the object of an id. S_OK with object set; E_FAIL when the host refuses (an object already open
// elsewhere is also traced); other failures of the transaction route (S_FALSE) leave object null too.
// Off the transaction route a held object is answered without a host open for read and notify, and for
// write when it is write-enabled.
HRESULT OpenObject(AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode, bool openErased = false);
// As above for entities only: an object of another class fails with E_FAIL (E_INVALIDARG when it is a
// held object).
HRESULT OpenObject(AcDbEntity*& entity, const AcDbObjectId& id, AcDb::OpenMode mode, bool openErased = false);
