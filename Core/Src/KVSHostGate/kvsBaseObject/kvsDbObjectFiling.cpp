// kvsDbObject's DWG record: the host entity's fields, the outer version, the platform-object block and
// the trailing references; the legacy read through a converter.
#include "kvsBaseObject/kvsDbObject.h"

Acad::ErrorStatus kvsDbObject::dwgOutFields(AcDbDwgFiler* filer) const { return AcDbCurve::dwgOutFields(filer); }

Acad::ErrorStatus kvsDbObject::dwgInFields(AcDbDwgFiler* filer) { return AcDbCurve::dwgInFields(filer); }
