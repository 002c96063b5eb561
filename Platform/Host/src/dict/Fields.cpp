// Fields and where they lie: the carrier's extension dictionary, its "ACAD_FIELD" dictionary, the field.
#include <Host/AcDbDictionary.h>
#include <Host/AcDbField.h>

#include "rx/HostClass.h"

KVS_HOST_DEFINE_CLASS(AcDbField, AcDbObject, u"FIELD")

namespace {

constexpr const ACHAR* kFieldDictionaryKey = u"ACAD_FIELD";

// Opens the "ACAD_FIELD" dictionary of the extension dictionary for write, made when missing.
Acad::ErrorStatus OpenFieldDictionary(AcDbObjectId extensionId, AcDbDictionary*& fields) {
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
    status = extension->setAt(kFieldDictionaryKey, made, madeId);
    if (status == Acad::eOk)
      found = made;
    else
      delete made;
  }
  extension->close();
  if (status != Acad::eOk) return status;
  fields = AcDbDictionary::cast(found);
  if (fields) return Acad::eOk;
  found->close();
  return Acad::eWrongObjectType;
}

}  // namespace

Acad::ErrorStatus AcDbObject::setField(const ACHAR* propName, AcDbField* field, AcDbObjectId& fieldId) {
  fieldId.setNull();
  if (!field || !propName || !*propName) return Acad::eInvalidInput;
  if (!database() || !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!field->objectId().isNull()) return Acad::eAlreadyInDb;
  if (extensionDictionary().isNull())
    if (Acad::ErrorStatus status = createExtensionDictionary(); status != Acad::eOk) return status;
  AcDbDictionary* fields = nullptr;
  if (Acad::ErrorStatus status = OpenFieldDictionary(extensionDictionary(), fields); status != Acad::eOk)
    return status;
  const Acad::ErrorStatus status = fields->setAt(propName, field, fieldId);
  fields->close();
  return status;
}

AcDbObjectId AcDbObject::getFieldDictionary() const {
  AcDbObject* object = nullptr;
  AcDbObjectId id;
  if (acdbOpenObject(object, extensionDictionary(), AcDb::kForRead) != Acad::eOk) return id;
  if (const auto* extension = AcDbDictionary::cast(object)) extension->getAt(kFieldDictionaryKey, id);
  object->close();
  return id;
}

Acad::ErrorStatus AcDbObject::getField(const ACHAR* propName, AcDbObjectId& fieldId) const {
  fieldId.setNull();
  if (!propName || !*propName) return Acad::eInvalidInput;
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, getFieldDictionary(), AcDb::kForRead) != Acad::eOk) return Acad::eKeyNotFound;
  const auto* fields = AcDbDictionary::cast(object);
  const Acad::ErrorStatus status = fields ? fields->getAt(propName, fieldId) : Acad::eKeyNotFound;
  object->close();
  return status;
}
