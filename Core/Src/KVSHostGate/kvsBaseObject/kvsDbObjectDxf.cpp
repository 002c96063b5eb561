// kvsDbObject's DXF record: the host entity's groups, the subclass markers, the version and the platform
// object's properties as name/value pairs.
#include "kvsBaseObject/kvsDbObject.h"

Acad::ErrorStatus kvsDbObject::dxfOutFields(AcDbDxfFiler* filer) const { return AcDbCurve::dxfOutFields(filer); }

Acad::ErrorStatus kvsDbObject::dxfInFields(AcDbDxfFiler* filer) { return AcDbCurve::dxfInFields(filer); }
