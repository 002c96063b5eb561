// The host entity made for a whole platform object: plain geometry, the custom entity that carries a
// platform entity, or the host dimension of a platform dimension.
#include "EntCvt/CEntCvt.h"

#include "Dimensions/CKvDimStyle.h"
#include "Dimensions/DimensionKinds.h"
#include "Dimensions/KvDbDimension.h"
#include "Documents/CKvDocumentManager.h"
#include "EntCvt/ExplodeSupport.h"
#include "GateObjects/ImplementingObject.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/NewDbObjectForClass.h"

#include <CDbObject.h>
#include <IKvGeometry.h>
#include <KvsDebug.h>
#include <KvsIds.h>
#include <KvTyp/KvTyp.h>

#include <Host/AcDbDimensions.h>

#include <cstring>

using namespace kvs::gate;

namespace {

// The drawing standard a dimension's properties are applied with.
constexpr std::int32_t kDimensionStandard = 0x8000;

bool SameId(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// True when the object is already bound to a host object: its own host id, else a link of its work id.
bool IsBound(IKvObject* object) {
  if (auto* platform = dynamic_cast<CDbObject*>(object); platform && platform->m_acadId) return true;
  AcDbObjectId hostId;
  return gIdsManager.LookupByKvsId(object->getWorkID(), hostId) && !hostId.isNull();
}

// The drawing standard of the object (its style number); 0 when it is no database object.
std::int32_t StandardOf(IKvObject* object) {
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> dbObject(object);
  return dbObject ? dbObject->_dbSlot16() : 0;
}

// The display properties of a platform entity as extended properties: layer, colour, lineweight, line
// code and linetype scale; none for an object that is no entity.
KvGeomExtendedPropArray ObjectProperties(IKvObject* object) {
  KvGeomExtendedPropArray properties;
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity(object);
  if (!entity) return properties;
  const KvsStringW layer = entity->getLayer();
  if (!layer.IsEmpty()) properties.setSProperty(kGEP_LayerName, layer);
  properties.setIProperty(kGEP_Color, static_cast<std::int32_t>(entity->getColor()));
  properties.setIProperty(kGEP_LineWeight, entity->getLineWeight());
  properties.setIProperty(kGEP_LinetypeCode, entity->getLinetype());
  properties.setRProperty(kGEP_LinetypeScale, entity->getLinetypeScale());
  return properties;
}

// The class id of the platform object a platform entity wraps (its entity part's), else the plain
// platform entity's.
GUID WrappedClassId(IKvObject* object) {
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> dbObject(object);
  if (dbObject && dbObject->m_pSink.p)
    if (const IID* id = dbObject->m_pSink->getTypeID()) return *id;
  return CLSID_CKvDbEntityFactory;
}

IKvDocumentPtr DocumentOf(AcDbDatabase* pDB) {
  auto* manager = dynamic_cast<CKvDocumentManager*>(gpKvDocManager);
  return manager && pDB ? manager->GetOrCreateDocument(pDB, true) : IKvDocumentPtr();
}

// A platform dimension's host dimension, styled and filled from it.
HRESULT CreateDimension(AcDbEntity*& pOut, IKvObject* pObject, AcDbDatabase* pDB, AcDbEntity* pContext) {
  KvsStringW msStyle = gpKvStyleManager ? gpKvStyleManager->CurrentDimStyle(false) : KvsStringW();
  const DimensionKindRow* row = FindDimensionKind(pObject);
  AcDbDimension* pDim = row ? NewDimensionForRow(*row, row->readsOrdinateParameter ? DocumentOf(pDB) : nullptr)
                            : nullptr;
  RETERRIF(!pDim, E_FAIL);
  EntityGuard guard(pDim);
  auto* pDbDim = dynamic_cast<KvDbDimension*>(pObject);
  RETERRIF(!pDbDim, E_POINTER);
  // The child style of the kind; SetDimStyle falls back to the plain name when the child is missing.
  msStyle += row->suffix;
  LOGERR2(SetDimStyle(pDim, msStyle, pDB, true));
  ERRRET2(KvDbDimension::set(pDim, pDbDim->m_pSink));
  CEntCvt::ApplyExtendedProperties(pDim, ObjectProperties(pObject), kDimensionStandard, pContext);
  pOut = guard.release();
  return S_OK;
}

}  // namespace

HRESULT CEntCvt::CreateEntityForObject(AcDbEntity*& pOut, IKvObject* pObject, AcDbObject* pContext) {
  pOut = nullptr;
  AcDbDatabase* pDB = pContext && pContext->database() ? pContext->database()
                                                       : acdbHostApplicationServices()->workingDatabase();
  RETERRIF(!pObject, E_FAIL);
  AcDbEntity* pContextEnt = AcDbEntity::cast(pContext);

  if (AnswersImplementation(pObject)) {
    if (IsBound(pObject)) return S_FALSE;
    if (pObject->isKindOf(IID_IKvGeometry)) {
      MComQIPtr<IKvGeometry, &IID_IKvGeometry> pG(pObject);
      RETERRIF(!pG.p, E_FAIL);
      return CreateEntity(pOut, pG->getGeometry(), StandardOf(pObject), pContextEnt, nullptr);
    }
    if (const IID* classId = pObject->getTypeID(); classId && SameId(*classId, CLSID_CKvDbEntityFactory)) {
      kvsDbObject* pEnt = NewDbObjectForClass(WrappedClassId(pObject));
      RETERRIF(!pEnt, E_OUTOFMEMORY);
      EntityGuard guard(pEnt);
      pEnt->setDbObject(MComQIPtr<IKvDbObject, &IID_IKvDbObject>(pObject).p);
      ApplyExtendedProperties(pEnt, ObjectProperties(pObject), StandardOf(pObject), pContextEnt);
      pOut = guard.release();
      return S_OK;
    }
  }

  RETERRIF(!pObject->isKindOf(CLSID_KvDbDimensionFactory), E_FAIL);
  return CreateDimension(pOut, pObject, pDB, pContextEnt);
}
