// A field: a plain database object placed under the object that carries it. The carrier's extension
// dictionary holds the dictionary "ACAD_FIELD", which holds the field under a property name
// (AcDbObject::setField), so a field's owner is that dictionary, whose owner is the extension
// dictionary, whose owner is the carrier. The stand-in keeps no field code or value yet: a field files
// the object's base fields only.
#pragma once

#include <Host/AcDb.h>

class KVS_HOST_API AcDbField : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbField)
  AcDbField() = default;
};
