// Samples for the document's add operation: the adding entities.
#include <KvxCtl/Testing/AddSamples.h>

#include <Windows/Testing/Journal.h>

namespace kvs::testing {

// Gives the add operation sample entities whose outcome a test decides. The addToDocument
// overrides all lead here: the call is logged first, so a refused add is seen too, then the onAdd
// hook answers if one is set, else the fixed addAnswer. The samples differ in the interface they
// register and, for the image, in further calls that are logged and refused.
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

// The image calls other than adding are logged by name and answered E_NOTIMPL, with output
// arguments left as the caller had them.
HRESULT TestImageReference::vectorize(kvsGeomEntArray*, const KvVectorizeOptions*) {
  calls.emplace_back("vectorize");
  return E_NOTIMPL;
}
HRESULT TestImageReference::getTransform(KvGeMatrix3d&) {
  calls.emplace_back("getTransform");
  return E_NOTIMPL;
}
HRESULT TestImageReference::setClipBoundary(bool, const KvsArray<KvGePoint3d>&) {
  calls.emplace_back("setClipBoundary");
  return E_NOTIMPL;
}
HRESULT TestImageReference::getClipBoundary(bool&, KvsArray<KvGePoint3d>&) {
  calls.emplace_back("getClipBoundary");
  return E_NOTIMPL;
}
HRESULT TestImageReference::setFileName(const WCHAR*) {
  calls.emplace_back("setFileName");
  return E_NOTIMPL;
}
KvsStringW TestImageReference::getFileName() {
  calls.emplace_back("getFileName");
  // There is no result code to refuse with here, so the name is empty.
  return KvsStringW();
}
HRESULT TestImageReference::setOrientation(const KvGePoint3d&, const KvGeVector3d&, const KvGeVector3d&) {
  calls.emplace_back("setOrientation");
  return E_NOTIMPL;
}
HRESULT TestImageReference::getOrientation(KvGePoint3d&, KvGeVector3d&, KvGeVector3d&) {
  calls.emplace_back("getOrientation");
  return E_NOTIMPL;
}

HRESULT TestImageReference::addToDocument(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) {
  return RecordAdd(idTableRecord, idLayer);
}

}  // namespace kvs::testing
