// Samples for the document's add operation: the adding entities and the platform record.
#include <KvxCtl/Testing/AddSamples.h>

#include <Windows/Testing/Journal.h>

namespace kvs::testing {

HRESULT TestAddingEntity::RecordAdd(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) {
  calls.emplace_back("addToDocument");
  if (onAdd) return onAdd(idTableRecord, idLayer);
  const auto found = answers.results.find("addToDocument");
  return found == answers.results.end() ? S_OK : found->second;
}

TestForeignEntity::TestForeignEntity() { AddInterface(IID_IKvAlienEntity, static_cast<IKvDbEntity*>(this)); }

HRESULT TestForeignEntity::addToDocument(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) {
  return RecordAdd(idTableRecord, idLayer);
}

TestBlockReference::TestBlockReference() { AddInterface(IID_IKvBlockRef, static_cast<IKvDbEntity*>(this)); }

HRESULT TestBlockReference::addToDocument(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) {
  return RecordAdd(idTableRecord, idLayer);
}

HRESULT TestImageReference::addToDocument(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) {
  return RecordAdd(idTableRecord, idLayer);
}

HRESULT TestRecord::onHostObjectAppended() {
  record("kvxctl.samples", "TestRecord.onHostObjectAppended", "");
  return S_OK;
}

HRESULT TestRecord::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && noHostObject && riid == IID_KvsNoHostObject) {
    *ppv = static_cast<IKvObject*>(this);
    AddRef();
    return S_OK;
  }
  return CKvDbObject::QueryInterface(riid, ppv);
}

bool TestRecord::isKindOf(REFIID id) {
  return (noHostObject && id == IID_KvsNoHostObject) || CKvDbObject::isKindOf(id);
}

HRESULT createTestRecord(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvObject*>(new TestRecord);
  return S_OK;
}

}  // namespace kvs::testing
