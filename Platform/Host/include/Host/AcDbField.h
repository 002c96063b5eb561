// A field: a plain database object placed under the object that carries it. The carrier's extension
// dictionary holds the dictionary "ACAD_FIELD", which holds the field under a property name
// (AcDbObject::setField), so a field's owner is that dictionary, whose owner is the extension
// dictionary, whose owner is the carrier. A field keeps its field code (filed with it), a format, named
// data and the value of its last evaluation (kept in memory only).
//
// A new field is not in a drawing: its maker attaches it (setField) or deletes it. While it is not
// resident its maker may change it without opening it.
//
// Journal "host.fields": "getFieldCode <field> <flags>", "setFieldCode <field> <option>",
// "attach <carrier> <name> <field>", "remove <carrier> <name> <field>", "evaluate <field> <context>
// <database>" (ids and databases by their journal names, a field not in a drawing as "new").
#pragma once

#include <Host/AcDb.h>
#include <Host/AcValue.h>

#include <map>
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

  // When an evaluation happens; evaluate is given the context it runs in.
  enum EvalContext : int {
    kOpen = 0x1,
    kSave = 0x2,
    kPlot = 0x4,
    kEtransmit = 0x8,
    kRegen = 0x10,
    kDemand = 0x20,
    kPreview = 0x40,
    kPlotPreview = 0x80,
  };

  AcDbField() = default;
  // A new field with the code (null: none); textField is kept by the host for text fields and not used.
  explicit AcDbField(const ACHAR* code, bool textField = false);

  // A heap copy of the field code, freed by the caller with acutDelString (empty when none was set).
  // Journals "getFieldCode <id> <flags>" to "host.fields".
  ACHAR* getFieldCode(int flags) const;
  // eInvalidInput for null; needs write access. The option (the host's code flags) is journaled, not
  // used: "setFieldCode <id> <option>".
  [[nodiscard]] Acad::ErrorStatus setFieldCode(const ACHAR* code, int option = 0);

  // The format the value is shown with: a heap copy (acutDelString), empty when none was set.
  Acad::ErrorStatus getFormat(ACHAR*& format) const;
  // eInvalidInput for null (an empty text clears it); needs write access.
  [[nodiscard]] Acad::ErrorStatus setFormat(const ACHAR* format);

  // Evaluates the field (needs write access): its value becomes the value a test set for its code
  // (kvs::testing::host::setFieldValue), else the text "<code>" without a format and "<code>|<format>"
  // with one. Journal "evaluate <id> <context> <database>" (the database as given, "null" for none).
  // The fault point "host.field.evaluate" (keyed by the code in UTF-8) answers its status and leaves
  // the value as it was. found and evaluated, when given, receive 1 and 1 (0 after a failure).
  Acad::ErrorStatus evaluate(int context, AcDbDatabase* database = nullptr, int* found = nullptr,
                             int* evaluated = nullptr);
  // The value of the last evaluation (kUnknown, and the empty text, before any).
  Acad::ErrorStatus getValue(AcValue& value) const;
  // The value as a heap text (acutDelString): integers in decimal, reals as %g, texts as they are, ids
  // by their handle in hexadecimal; empty for kUnknown.
  Acad::ErrorStatus getValue(ACHAR*& text) const;

  // Named data ("ObjectPropertyId" holds the id of the object a field reads): setData needs write access
  // and answers eInvalidInput for a null or empty key; null data removes the key. getData answers
  // eKeyNotFound for a key never set (keys compare exactly) and eInvalidInput for null arguments.
  [[nodiscard]] Acad::ErrorStatus setData(const ACHAR* key, const AcValue* data);
  Acad::ErrorStatus getData(const ACHAR* key, AcValue* data) const;

  // Removes the carrier's field of the name (ignoring case) and erases it. The carrier needs write
  // access (eNotOpenForWrite); eInvalidInput for a null carrier or name, eKeyNotFound when it has no
  // such field; the field's open status when it does not open for write. Journal "remove <carrier>
  // <name> <field>".
  static Acad::ErrorStatus removeField(AcDbObject* carrier, const ACHAR* propName);

  // The base fields, then the field code (DXF: subclass "AcDbField", group 2).
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 private:
  std::u16string m_code;
  std::u16string m_format;
  AcValue m_value;
  std::map<std::u16string, AcValue> m_data;
};
