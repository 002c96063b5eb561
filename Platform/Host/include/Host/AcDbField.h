// A field: a plain database object placed under the object that carries it. The carrier's extension
// dictionary holds the dictionary "ACAD_FIELD", which holds the field under a property name
// (AcDbObject::setField), so a field's owner is that dictionary, whose owner is the extension
// dictionary, whose owner is the carrier. A field keeps its field code (filed with it); it keeps no
// evaluated value.
#pragma once

#include <Host/AcDb.h>

#include <string>

class KVS_HOST_API AcDbField : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbField)
  // Forms of the field code a reader may ask for. The stand-in keeps no evaluated text, so every form
  // answers the code as it was set.
  enum FieldCodeFlag : int {
    kFieldCode = 0x1,
    kEvaluatedText = 0x2,
    kEvaluatedChildren = 0x4,
    kObjectReference = 0x8,
    kAddMarkers = 0x10,
    kEscapeBackslash = 0x20,
    kStripOptions = 0x40,
    kPreserveFields = 0x80,
    kTextField = 0x100,
  };

  AcDbField() = default;

  // A heap copy of the field code, freed by the caller with acutDelString (empty when none was set).
  // Journals "getFieldCode <id> <flags>" to "host.fields".
  ACHAR* getFieldCode(int flags) const;
  // eInvalidInput for null; needs write access.
  Acad::ErrorStatus setFieldCode(const ACHAR* code);

  // The base fields, then the field code (DXF: subclass "AcDbField", group 2).
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 private:
  std::u16string m_code;
};
