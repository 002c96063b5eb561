// Crossed objects: plain host curves turned into pseudo-primitives carrying their platform objects.
#include "GateUtils/CrossedObjects.h"

#include "GateUtils/PseudoCopy.h"
#include "Managers/IdLinkMap.h"
#include "Pseudo/PseudoPrimitives.h"

#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvsPtr.h>

#include <Host/AcDb.h>

KvsArray<kvsWorkID>* gpCrossedObjects = nullptr;

void CreateCrossedObjects() {
  if (!gpCrossedObjects) gpCrossedObjects = new KvsArray<kvsWorkID>;
}

void DestroyCrossedObjects() {
  delete gpCrossedObjects;
  gpCrossedObjects = nullptr;
}

namespace {

// The platform object registered under the work id, or empty.
MObjPtr<IKvDbObject, &IID_IKvDbObject> PlatformObject(const kvsWorkID& workId) {
  MObjPtr<IKvDbObject, &IID_IKvDbObject> pDbObject;
  IKvObject* pObject = nullptr;
  if (gpKvObjManager && gpKvObjManager->GetObjectByID(workId, &pObject) == S_OK && pObject) {
    pDbObject = pObject;
    pObject->Release();
  }
  return pDbObject;
}

void ConvertOne(const kvsWorkID& workId) {
  AcDbEntity* pEnt = nullptr;
  if (acdbOpenObject(pEnt, gIdsManager.getIdByKvsId(workId), AcDb::kForWrite) != Acad::eOk) return;
  if (!IsConvertibleCurve(pEnt)) {
    pEnt->close();
    return;
  }
  MObjPtr<IKvDbObject, &IID_IKvDbObject> pDbObject = PlatformObject(workId);
  AcDbEntity* pCopy = nullptr;
  if (!pDbObject || FAILED(MakePseudoCopy(pCopy, pEnt)) || !pCopy) {
    pEnt->close();
    return;
  }
  if (pEnt->handOverTo(pCopy, true, true) != Acad::eObjectToBeDeleted) {
    pEnt->close();
    delete pCopy;
    return;
  }
  // The copy holds the id now, open for write; the old entity is out of the database.
  BindPseudoObject(pCopy, pDbObject);
  gIdsManager.Link(pDbObject->getWorkID(), pCopy->objectId());
  pCopy->recordGraphicsModified(true);
  pCopy->close();
  delete pEnt;
}

}  // namespace

HRESULT ConvertCrossedObjects() {
  if (!gpCrossedObjects) return S_OK;
  for (int i = 0; i < gpCrossedObjects->GetSize(); ++i) ConvertOne((*gpCrossedObjects)[i]);
  gpCrossedObjects->RemoveAll();
  return S_OK;
}
