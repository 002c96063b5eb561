// The native gate's object query (slot 22): the platform object that stands for the host object behind
// a work id.
#include "IGate/CKvNativeGate.h"

#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvDbDimension.h"
#include "Dimensions/KvDimensionPieces.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"
#include "Documents/DocumentLock.h"
#include "EntCvt/CEntCvt.h"
#include "GateObjects/kvsDbNoGraphicObject.h"
#include "IGate/QueryObjectCarrier.h"
#include "KVSEntity/CKVSEntity2.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "kvsBaseObject/kvsDbObject3dSolid.h"

#include <CDbObject.h>
#include <IKvDocuments.h>
#include <KT/KtObjectClass.h>
#include <KvTyp/KvTypContextLog.h>
#include <KvsDebug.h>
#include <KvsIds.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>

namespace {

using ObjectPtr = MComQIPtr<IKvObject, &IID_IKvObject>;

// The object manager's mode while the platform reads the properties of host entities: plain entities
// are then handed out as property carriers.
constexpr DWORD kPropertyReadingMode = 4096;
// The extension-dictionary entry of a host dimension that keeps its association container.
constexpr const WCHAR* kAssociationEntry = u"KV_XOBJECT1";

// The class id the object manager makes for a host dimension, the kinds told apart in this order (the
// module's own dimensions before the host classes they derive from); GUID_NULL for any other kind.
GUID DimensionClassId(const AcDbDimension* pDim) {
  const struct {
    AcRxClass* hostClass;
    GUID classId;
  } kinds[] = {
      {AcDbRotatedDimension::desc(), CLSID_KvsRotatedDimension},
      {KvOffsetDimension::desc(), IID_IKvOffsetDimension},
      {AcDbAlignedDimension::desc(), CLSID_KvsRotatedDimension},
      {KvHugeRadius::desc(), CLSID_KvsHugeRadiusDimension},
      {AcDbRadialDimension::desc(), CLSID_KvsRadialDimension},
      {AcDbDiametricDimension::desc(), CLSID_KvsDiametricDimension},
      {KvArcDimension::desc(), CLSID_KvsArcDimension},
      {AcDbArcDimension::desc(), CLSID_KvsArcDimension},
      {AcDb2LineAngularDimension::desc(), CLSID_KvsAngularDimension},
      {AcDb3PointAngularDimension::desc(), CLSID_KvsAngularDimension},
      {AcDbOrdinateDimension::desc(), CLSID_KvsOrdinateDimension},
  };
  for (const auto& kind : kinds)
    if (kind.hostClass && pDim->isKindOf(kind.hostClass)) return kind.classId;
  return GUID_NULL;
}

// The cached host-id index forgotten and the object brought up to date from its host object.
void Refresh(IKvDbObject* object, const kvsWorkID& id) {
  if (!object) return;
  object->m_nHostIdIndex = -1;
  object->syncEntity(&id);
}

// The adapter of a host dimension (open for read): the object manager's object of the dimension's
// kind, bound to it and filled from it. Null for a kind the platform has no class for (logged through
// the platform context) or when the object cannot be made.
ObjectPtr QueryDimension(AcDbDimension* pDim, const kvsWorkID& id) {
  const GUID classId = DimensionClassId(pDim);
  if (classId == GUID_NULL) {
    if (IKvContextLog* log = KvContextLog(gpKvContext))
      log->LogMessage(u"Unknown dimension type %s.", pDim->isA()->name());
    return ObjectPtr();
  }
  IKvObject* created = nullptr;
  if (!gpKvObjManager || FAILED(gpKvObjManager->CreateObject(classId, &created)) || !created)
    return ObjectPtr();
  ObjectPtr result;
  result.Attach(created);
  // The aligned kind is made as the rotated one and then answers as aligned.
  if (pDim->isKindOf(AcDbAlignedDimension::desc()) && !pDim->isKindOf(KvOffsetDimension::desc()))
    KtSetObjectClassId(result.p, CLSID_KvsAlignedDimension);

  auto* adapter = dynamic_cast<KvDbDimension*>(result.p);
  if (!adapter) return result;
  adapter->m_acadId = pDim->objectId();
  adapter->m_ID = id;
  adapter->m_ownerId = gIdsManager.getKvsIdByAcadId(pDim->ownerId(), true);
  const CDocumentLock lock(pDim->database());
  KvAttachDimAssociations(pDim, result.p, kAssociationEntry, false);
  adapter->readFromHost(pDim);
  return result;
}

// What stands for an entity (open for read) that is neither a property carrier's nor a dimension: the
// platform object of the module's own entities, a new platform entity for any other.
ObjectPtr QueryEntity(AcDbEntity* pEnt, const kvsWorkID& id) {
  ObjectPtr result;
  if (kvsDbObject::cast(pEnt) || kvsDbObject3dSolid::cast(pEnt)) {
    CKVSEntity2* carrier = GetKVSEntity2(pEnt);
    IKvDbObject* object = carrier ? carrier->dbObject() : nullptr;
    result = object;
    Refresh(object, id);
    return result;
  }
  IKvObject* created = nullptr;
  if (!gpKvObjManager || FAILED(gpKvObjManager->CreateObject(CLSID_CKvDbEntityFactory, &created)) || !created)
    return result;
  result.Attach(created);
  auto* entity = dynamic_cast<CDbObject*>(result.p);
  if (!entity) return result;
  entity->m_acadId = pEnt->objectId();
  entity->m_ID = id;
  Refresh(entity, id);
  return result;
}

}  // namespace

MComQIPtr<IKvObject, &IID_IKvObject> CKvNativeGate::QueryObject(const kvsWorkID& id, const kvsWorkID& subId) {
  if (!subId.isNull()) {
    LOGERR(E_NOTIMPL);
    return ObjectPtr();
  }
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(id);
  if (hostId.isNull()) return ObjectPtr();
  AcDbObject* pObj = nullptr;
  if (OpenObject(pObj, hostId, AcDb::kForRead, true) != S_OK || !pObj) return ObjectPtr();
  const bool erased = pObj->isErased();

  if (pObj->isA() == AcDbBlockTableRecord::desc()) {
    CloseObject(pObj);
    return gpKvDocManager ? ObjectPtr(gpKvDocManager->GetDocumentById(id).p) : ObjectPtr();
  }
  if (kvsDbNoGraphicObject* carrier = kvsDbNoGraphicObject::cast(pObj)) {
    IKvDbObject* object = carrier->dbObject();
    ObjectPtr result(object);
    CloseObject(pObj);
    Refresh(object, id);
    return result;
  }
  AcDbEntity* pEnt = AcDbEntity::cast(pObj);
  if (!pEnt) {
    CloseObject(pObj);
    return ObjectPtr();
  }
  const bool readingProperties = gpKvObjManager && gpKvObjManager->GetMode() == kPropertyReadingMode;
  if (!readingProperties && !IsUserEntity(pEnt)) {
    CloseObject(pObj);
    return ObjectPtr();
  }

  ObjectPtr result;
  AcDbDimension* pDim = AcDbDimension::cast(pEnt);
  // The module's own entities answer through their platform objects in every mode: their key is a
  // platform part's class, which may name a standard group whose getters expect another host class.
  const bool moduleEntity = kvsDbObject::cast(pEnt) || kvsDbObject3dSolid::cast(pEnt);
  if (readingProperties && !pDim && !moduleEntity && pEnt->isA() != AcDbBlockReference::desc())
    result = QueryStdPropertyCarrier(pEnt, id);
  else if (pDim)
    result = QueryDimension(pDim, id);
  else
    result = QueryEntity(pEnt, id);
  CloseObject(pObj);

  if (erased && result.p) {
    if (auto* object = dynamic_cast<IKvDbObject*>(result.p))
      object->setObjChangesFlags(object->getObjChangesFlags() | KVS_DB_HOST_GONE);
  }
  return result;
}
