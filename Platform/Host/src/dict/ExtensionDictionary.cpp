// Objects' extension dictionaries, kept beside the objects by their stubs.
#include <Host/AcDb.h>

#include "db/ObjectAccess.h"

#include <Host/AcDbDictionary.h>

#include <unordered_map>

using kvs::standin::host::ObjectAccess;

namespace {

// Stubs are never freed, so they key the dictionaries safely. Never destroyed: objects may be asked
// at process exit.
std::unordered_map<const AcDbStub*, AcDbObjectId>& Extensions() {
  static auto* extensions = new std::unordered_map<const AcDbStub*, AcDbObjectId>;
  return *extensions;
}

}  // namespace

AcDbObjectId AcDbObject::extensionDictionary() const {
  const AcDbStub* stub = ObjectAccess::Stub(*this);
  if (!stub) return {};
  const auto found = Extensions().find(stub);
  if (found == Extensions().end()) return {};
  // A dictionary whose creation was undone is no longer there.
  if (ObjectAccess::CheckExists(found->second, true) != Acad::eOk) return {};
  return found->second;
}

Acad::ErrorStatus AcDbObject::createExtensionDictionary() {
  AcDbDatabase* db = database();
  if (!db || !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!extensionDictionary().isNull()) return Acad::eAlreadyInDb;
  auto* dictionary = new AcDbDictionary;
  dictionary->setOwnerId(objectId());
  AcDbObjectId id;
  if (Acad::ErrorStatus status = db->addAcDbObject(id, dictionary); status != Acad::eOk) {
    delete dictionary;
    return status;
  }
  dictionary->close();
  assertWriteEnabled();
  Extensions()[ObjectAccess::Stub(*this)] = id;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::releaseExtensionDictionary() {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  const AcDbObjectId id = extensionDictionary();
  if (id.isNull()) return Acad::eOk;
  AcDbDictionary* dictionary = nullptr;
  AcDbObject* object = nullptr;
  if (Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForWrite); status != Acad::eOk) return status;
  dictionary = AcDbDictionary::cast(object);
  if (dictionary && dictionary->numEntries() > 0) {
    object->close();
    return Acad::eContainerNotEmpty;
  }
  object->erase();
  object->close();
  assertWriteEnabled();
  Extensions().erase(ObjectAccess::Stub(*this));
  return Acad::eOk;
}
