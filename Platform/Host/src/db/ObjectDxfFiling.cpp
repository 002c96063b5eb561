// DXF groups of every database object (handle, reactors, extension dictionary, owner, xdata) and of
// every entity (the common properties).
#include "dxf/DxfForm.h"

#include <Host/AcDb.h>
#include <Host/AcDbFiler.h>

KVS_HOST_DXF_FORM(AcDbObject)
KVS_HOST_DXF_FORM(AcDbEntity)
KVS_HOST_DXF_FORM(AcDbCurve)

using kvs::standin::host::HasDxfForm;

Acad::ErrorStatus AcDbObject::dxfOutFields(AcDbDxfFiler* filer) const {
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  if (!HasDxfForm(isA())) return Acad::eNotImplementedYet;
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dxfInFields(AcDbDxfFiler* filer) {
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  if (!HasDxfForm(isA())) return Acad::eNotImplementedYet;
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbObject::dxfOut(AcDbDxfFiler* filer) const { return dxfOutFields(filer); }

Acad::ErrorStatus AcDbObject::dxfIn(AcDbDxfFiler* filer) { return dxfInFields(filer); }

Acad::ErrorStatus AcDbEntity::dxfOutFields(AcDbDxfFiler* filer) const { return AcDbObject::dxfOutFields(filer); }

Acad::ErrorStatus AcDbEntity::dxfInFields(AcDbDxfFiler* filer) { return AcDbObject::dxfInFields(filer); }
