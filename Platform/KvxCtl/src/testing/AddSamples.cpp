// Samples for the document's add operation: the adding entities.
#include <KvxCtl/Testing/AddSamples.h>

#include <Windows/Testing/Journal.h>

namespace kvs::testing {

HRESULT TestAddingEntity::RecordAdd(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) {
  calls.emplace_back("addToDocument");
  if (onAdd) return onAdd(idTableRecord, idLayer);
  return addAnswer;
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

}  // namespace kvs::testing
