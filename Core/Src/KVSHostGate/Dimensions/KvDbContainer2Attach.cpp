// Attaching an association object to a host dimension through the container in the dimension's
// extension dictionary.
#include "Dimensions/KvDbContainer2.h"
#include "Dimensions/KvDbContainer2Stream.h"

#include "Dimensions/KvDbMarker.h"
#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"

#include <KvDimensionData.h>
#include <KvTyp/KvTypDimension.h>
#include <KvsDebug.h>
#include <KvsIds.h>

#include <Host/AcDbDictionary.h>
#include <Host/AcDbDimensions.h>

namespace {

// Closes what OpenObject gave when the scope ends.
class ClosedAtEnd {
 public:
  explicit ClosedAtEnd(AcDbObject*& object) : m_object(object) {}
  ~ClosedAtEnd() {
    if (m_object) CloseObject(m_object);
  }
  ClosedAtEnd(const ClosedAtEnd&) = delete;
  ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;

 private:
  AcDbObject*& m_object;
};

// A marker text the platform dimension keeps for a host dimension without a marker is dropped.
void ClearOrphanMarkerText(IKvObject* association, const AcDbDimension* pDim) {
  MComQIPtr<IKvDimensionData, &IID_IKvDimensionData> data;
  KvsQueryInterface(association, IID_IKvDimensionData, data);
  KvDimensionData* record = data.p ? data->data() : nullptr;
  if (!record || record->markerText.IsEmpty()) return;
  if (!KvDbMarker::FindMarker(pDim).isNull()) return;
  record->markerText.Empty();
}

// The stored bytes of a container move into the association object.
void MoveStoredBytes(KvDbContainer2* container, IKvDbObject* object, AcDbDimension* pDim) {
  const AcDbObjectId dimensionId = pDim->objectId();
  const HRESULT hr =
      KvReadAssocObject(object, container->m_bytes, KvWatchedAssocIds(container->m_ids, dimensionId));
  LOGERRIF(FAILED(hr), hr);
  container->m_bytes.RemoveAll();
  container->m_ids.removeAll();
  KvBindAssocDimension(object, dimensionId, pDim->ownerId());
  ClearOrphanMarkerText(object, pDim);
}

}  // namespace

HRESULT KvAttachDimAssocContainer(AcDbDimension* pDim, IKvObject* association, const ACHAR* entry, bool create) {
  if (!association) return S_FALSE;
  if (!pDim || !association->isKindOf(IID_IKvDimension)) return E_INVALIDARG;
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> object;
  KvsQueryInterface(association, IID_IKvDbObject, object);
  if (!object.p) return E_INVALIDARG;

  AcDbObjectId dictionaryId = pDim->extensionDictionary();
  if (dictionaryId.isNull()) {
    if (!create) return S_FALSE;
    if (!pDim->isWriteEnabled()) return S_OK;
    if (pDim->createExtensionDictionary() != Acad::eOk) return E_ACCESSDENIED;
    dictionaryId = pDim->extensionDictionary();
    if (dictionaryId.isNull()) return E_UNEXPECTED;
  }

  AcDbObject* opened = nullptr;
  if (OpenObject(opened, dictionaryId, AcDb::kForWrite) != S_OK || !opened) return E_FAIL;
  ClosedAtEnd dictionaryClosed(opened);
  AcDbDictionary* dictionary = AcDbDictionary::cast(opened);
  if (!dictionary) return E_UNEXPECTED;

  AcDbObjectId containerId;
  if (dictionary->getAt(entry, containerId) != Acad::eOk || containerId.isNull()) {
    if (!create) return S_FALSE;
    auto* container = new KvDbContainer2;
    if (dictionary->setAt(entry, container, containerId) != Acad::eOk) {
      delete container;
      return E_FAIL;
    }
    container->setAssociation(object.p, pDim->objectId());
    container->recordLinks();
    if (pDim->isWriteEnabled()) pDim->addPersistentReactor(containerId);
    container->close();
    return S_OK;
  }

  AcDbObject* held = nullptr;
  if (OpenObject(held, containerId, AcDb::kForWrite) != S_OK || !held) return E_FAIL;
  ClosedAtEnd containerClosed(held);
  KvDbContainer2* container = KvDbContainer2::cast(held);
  if (!container) return E_FAIL;
  if (!container->m_pAssocObject.p && container->m_bytes.GetSize() > 0) MoveStoredBytes(container, object.p, pDim);
  container->setAssociation(object.p, pDim->objectId());
  container->recordLinks();
  return S_OK;
}
