// Fields and where they lie: the carrier's extension dictionary, its "ACAD_FIELD" dictionary, the field;
// a field's code and its filing.
#include <Host/AcDbDictionary.h>
#include <Host/AcDbField.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbXdata.h>
#include <Windows/Testing/Journal.h>

#include <string>

#include "db/ObjectAccess.h"
#include "db/ObjectFiling.h"
#include "dxf/DxfFiling.h"
#include "dxf/DxfForm.h"
#include "rx/HostClass.h"

// Attaches fields to objects by property name and files each field's code. Attaching makes
// whichever of the carrier's dictionaries is missing, while lookup and removal walk the same way,
// create nothing and answer with a null id, false or eKeyNotFound where a step is absent. The
// objects opened on the way are closed again before the outermost call returns. Both readers take
// the code into a local first and store it only after a successful read.
KVS_HOST_DEFINE_CLASS(AcDbField, AcDbObject, u"FIELD")
KVS_HOST_DXF_FORM(AcDbField)

using kvs::standin::host::ObjectAccess;

namespace {

// The DXF group of the field code.
constexpr int kDxfFieldCode = 2;

constexpr const ACHAR* kFieldDictionaryKey = u"ACAD_FIELD";

// Opens the "ACAD_FIELD" dictionary of the extension dictionary for write, made when missing.
Acad::ErrorStatus OpenFieldDictionary(AcDbObjectId extensionId, AcDbDictionary*& fields) {
  // Stays null on each failure, so the caller has something to close only after eOk.
  fields = nullptr;
  AcDbObject* object = nullptr;
  if (Acad::ErrorStatus status = acdbOpenObject(object, extensionId, AcDb::kForWrite); status != Acad::eOk)
    return status;
  auto* extension = AcDbDictionary::cast(object);
  if (!extension) {
    object->close();
    return Acad::eWrongObjectType;
  }
  AcDbObject* found = nullptr;
  Acad::ErrorStatus status = extension->getAt(kFieldDictionaryKey, found, AcDb::kForWrite);
  if (status == Acad::eKeyNotFound) {
    auto* made = new AcDbDictionary;
    AcDbObjectId madeId;
    // On success the new dictionary stays open and goes on as if it had been found; on failure it
    // was never taken in and is deleted here.
    status = extension->setAt(kFieldDictionaryKey, made, madeId);
    if (status == Acad::eOk)
      found = made;
    else
      delete made;
  }
  // Closed whatever the outcome, while the inner dictionary stays open: the caller receives it and
  // must close it.
  extension->close();
  if (status != Acad::eOk) return status;
  fields = AcDbDictionary::cast(found);
  if (fields) return Acad::eOk;
  // The key names an object of another class. The caller gets null, so it has to be closed here.
  found->close();
  return Acad::eWrongObjectType;
}

}  // namespace

Acad::ErrorStatus AcDbObject::setField(const ACHAR* propName, AcDbField* field, AcDbObjectId& fieldId) {
  fieldId.setNull();
  if (!field || !propName || !*propName) return Acad::eInvalidInput;
  if (!database() || !isWriteEnabled()) return Acad::eNotOpenForWrite;
  // A field that already has an id lies in a database and cannot be attached a second time.
  if (!field->objectId().isNull()) return Acad::eAlreadyInDb;
  if (extensionDictionary().isNull())
    if (Acad::ErrorStatus status = createExtensionDictionary(); status != Acad::eOk) return status;
  AcDbDictionary* fields = nullptr;
  if (Acad::ErrorStatus status = OpenFieldDictionary(extensionDictionary(), fields); status != Acad::eOk)
    return status;
  // Just the dictionary is closed afterwards. The field is neither closed nor deleted here, so it
  // remains the caller's to deal with, also when setAt fails.
  const Acad::ErrorStatus status = fields->setAt(propName, field, fieldId);
  fields->close();
  if (status == Acad::eOk)
    kvs::testing::record("host.fields", "attach",
                         ObjectAccess::Name(*this) + " " + kvs::testing::text(propName) + " " + ObjectAccess::Name(fieldId));
  return status;
}

Acad::ErrorStatus AcDbField::removeField(AcDbObject* carrier, const ACHAR* propName) {
  if (!carrier || !propName) return Acad::eInvalidInput;
  if (!carrier->isWriteEnabled()) return Acad::eNotOpenForWrite;
  AcDbObject* object = nullptr;
  // Any failure to open, as for a carrier without a field dictionary, is reported as a missing
  // key.
  if (acdbOpenObject(object, carrier->getFieldDictionary(), AcDb::kForWrite) != Acad::eOk) return Acad::eKeyNotFound;
  auto* fields = AcDbDictionary::cast(object);
  AcDbObjectId fieldId;
  Acad::ErrorStatus status = fields ? fields->getAt(propName, fieldId) : Acad::eKeyNotFound;
  AcDbObject* field = nullptr;
  // The field is opened before anything changes, so a field that does not open stays where it is.
  if (status == Acad::eOk) status = acdbOpenObject(field, fieldId, AcDb::kForWrite);
  if (status == Acad::eOk) {
    // The entry goes first and the field is erased only once that worked, so a refused removal
    // does not leave an entry naming an erased field.
    status = fields->remove(fieldId);
    if (status == Acad::eOk) {
      field->erase();
      kvs::testing::record("host.fields", "remove",
                           ObjectAccess::Name(*carrier) + " " + kvs::testing::text(propName) + " " +
                               ObjectAccess::Name(fieldId));
    }
    // Closed whether or not the removal worked; the dictionary is closed after it on each path.
    field->close();
  }
  object->close();
  return status;
}

AcDbObjectId AcDbObject::getFieldDictionary() const {
  AcDbObject* object = nullptr;
  AcDbObjectId id;
  // A null id stands for a missing extension dictionary as well as for one that does not open;
  // callers pass it on to acdbOpenObject and treat the failed open as "no fields".
  if (acdbOpenObject(object, extensionDictionary(), AcDb::kForRead) != Acad::eOk) return id;
  if (const auto* extension = AcDbDictionary::cast(object)) extension->getAt(kFieldDictionaryKey, id);
  object->close();
  return id;
}

Acad::ErrorStatus AcDbObject::getField(const ACHAR* propName, AcDbObjectId& fieldId) const {
  // Cleared before the checks, so a failing call does not leave the caller with an id from an
  // earlier one.
  fieldId.setNull();
  if (!propName || !*propName) return Acad::eInvalidInput;
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, getFieldDictionary(), AcDb::kForRead) != Acad::eOk) return Acad::eKeyNotFound;
  const auto* fields = AcDbDictionary::cast(object);
  const Acad::ErrorStatus status = fields ? fields->getAt(propName, fieldId) : Acad::eKeyNotFound;
  object->close();
  return status;
}

bool AcDbObject::hasFields() const {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, getFieldDictionary(), AcDb::kForRead) != Acad::eOk) return false;
  const auto* fields = AcDbDictionary::cast(object);
  // The dictionary alone proves nothing: removeField takes out the entry but leaves the
  // dictionary, which may then be empty.
  const bool any = fields && fields->numEntries() > 0;
  object->close();
  return any;
}

// ---- The field code ----

ACHAR* AcDbField::getFieldCode(int flags) const {
  assertReadEnabled();
  kvs::testing::record("host.fields", "getFieldCode",
                       ObjectAccess::Name(*this) + " " + std::to_string(flags));
  // A fresh copy for the caller to free; later changes to the code do not reach it.
  return acutNewString(m_code.c_str());
}

AcDbField::AcDbField(const ACHAR* code, bool /*textField*/) {
  // A null code leaves the field with an empty one.
  if (code) m_code = code;
}

Acad::ErrorStatus AcDbField::setFieldCode(const ACHAR* code, int option) {
  if (!code) return Acad::eInvalidInput;
  assertWriteEnabled();
  kvs::testing::record("host.fields", "setFieldCode", ObjectAccess::Name(*this) + " " + std::to_string(option));
  // Changes the code alone. The held value still comes from the old code until evaluate() runs.
  m_code = code;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbField::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer); status != Acad::eOk) return status;
  // The code is the one member filed after the parent's data; format, value and named data are not
  // written. dwgInFields must read in the same order.
  filer->writeString(m_code.c_str());
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbField::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbObject::dwgInFields(filer); };
  return kvs::standin::host::ReadAfterParent(*this, *filer, parent, [&] {
    std::u16string code;
    filer->readString(code);
    // Checked before the code is stored, so a failed read keeps the old one.
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    m_code = std::move(code);
    return Acad::eOk;
  });
}

Acad::ErrorStatus AcDbField::dxfOutFields(AcDbDxfFiler* filer) const {
  return kvs::standin::host::WriteDxfAfterParent(
      *filer, [&] { return AcDbObject::dxfOutFields(filer); },
      [&] {
        filer->writeString(AcDb::kDxfSubclass, u"AcDbField");
        filer->writeString(kDxfFieldCode, m_code.c_str());
      });
}

Acad::ErrorStatus AcDbField::dxfInFields(AcDbDxfFiler* filer) {
  using namespace kvs::standin::host;
  return ReadDxfAfterParent(
      *this, *filer, [&] { return AcDbObject::dxfInFields(filer); },
      [&] {
        if (Acad::ErrorStatus status = ReadSubclass(*filer, u"AcDbField"); status != Acad::eOk) return status;
        std::u16string code;
        // With several code groups the last one wins: "A" followed by "B" gives "B". With none the
        // code becomes empty and the read still succeeds.
        const Acad::ErrorStatus status = ReadDxfGroups(*filer, [&](const resbuf& rb) {
          if (rb.restype != kDxfFieldCode) return Acad::eNotApplicable;
          // The string member of the union may be read only for a code whose kind is text, so the
          // kind is tested before the pointer.
          if (kvsRbKind(rb.restype) != KvsRbKind::kText || !rb.resval.rstring) return DxfUnreadable(*filer);
          code = rb.resval.rstring;
          return Acad::eOk;
        });
        if (status != Acad::eOk) return status;
        m_code = std::move(code);
        return Acad::eOk;
      });
}
