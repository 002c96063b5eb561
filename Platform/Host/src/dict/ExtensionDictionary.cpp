// Objects' extension dictionaries.
#include <Host/AcDb.h>

#include "db/ObjectAccess.h"

#include <Host/AcDbDictionary.h>
#include "tables/HostNames.h"

#include <Windows/Testing/Faults.h>

using kvs::standin::host::ObjectAccess;

// Gives an object a dictionary of its own, made on request and released only while it holds no
// entries. Creation and release both ask this lookup first, so an id whose dictionary is gone
// counts as none, and a new one can then be created in its place.
AcDbObjectId AcDbObject::extensionDictionary() const {
  // A new object answers the id it was filed in with; the loader resolves it.
  if (!m_pStub) return m_extensionDictionary;
  if (m_extensionDictionary.isNull()) return {};
  // A dictionary whose creation was undone is no longer there.
  if (ObjectAccess::CheckExists(m_extensionDictionary, true) != Acad::eOk) return {};
  return m_extensionDictionary;
}

Acad::ErrorStatus AcDbObject::createExtensionDictionary() {
  AcDbDatabase* db = database();
  if (!db || !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!extensionDictionary().isNull()) return Acad::eAlreadyInDb;
  if (auto injected = kvs::testing::faults().check("host.dict.create", ObjectAccess::Name(*this)))
    return kvs::standin::host::InjectedStatus(*injected);
  auto* dictionary = new AcDbDictionary;
  dictionary->setOwnerId(objectId());
  AcDbObjectId id;
  if (Acad::ErrorStatus status = db->addAcDbObject(id, dictionary); status != Acad::eOk) {
    // A dictionary the database did not take still belongs to this function; one it took is closed
    // instead, never deleted.
    delete dictionary;
    return status;
  }
  dictionary->close();
  assertWriteEnabled();
  // Stored last, so a failed creation leaves the old id untouched.
  m_extensionDictionary = id;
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
  // Erasing a dictionary with entries is refused, and the object opened for the check must be
  // closed on this way out too.
  if (dictionary && dictionary->numEntries() > 0) {
    object->close();
    return Acad::eContainerNotEmpty;
  }
  object->erase();
  object->close();
  assertWriteEnabled();
  m_extensionDictionary.setNull();
  return Acad::eOk;
}
