// The host's 3D solid entity: only its class and typed open so far (no geometry).
#pragma once

#include <Host/AcDb.h>

// A 3D solid body. Registered in the class system as "AcDb3dSolid" (DXF name "3DSOLID") under
// AcDbEntity, with a pseudo-constructor.
class KVS_HOST_API AcDb3dSolid : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDb3dSolid)
  AcDb3dSolid() = default;
};

// Typed open: eNotThatKindOfClass (nothing left open) for an object that is not a 3D solid; otherwise
// as the plain open.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDb3dSolid*& solid, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
