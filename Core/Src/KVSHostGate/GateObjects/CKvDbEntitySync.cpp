// CKvDbEntity's refresh from its host entity, once per refresh stamp: dependents, children, named
// values, and the entity part that stands for the host entity, chosen by its class and refreshed.
#include <CKvDbEntity.h>

#include "EntCvt/CEntCvt.h"
#include "GateObjects/CKvBlockRef.h"
#include "GateObjects/CKvImageRef.h"
#include "GateObjects/CKvUnknownEntity.h"
#include "GateObjects/EntityFactoryRows.h"
#include "GateObjects/StdGeometryPart.h"
#include "GateObjects/XdataStream.h"
#include "KVSHostGate/KvModuleEntities.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "Managers/OwnerLookups.h"
#include "PropManager2/StdPropertyKeys.h"
#include "GateObjects/kvsDbNoGraphicObject.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <IKv3dBodyObjectSource.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbRasterImage.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>

namespace {

// The key of a new standard geometry object: it selects the object's rows of the standard property table.
const IID& StdPropertyKeyOf(const AcDbEntity* pEnt) {
  const AcRxClass* cls = pEnt->isA();
  if (cls == AcDbMText::desc()) return kStdPropertyKeyMText;
  if (cls == AcDb3dPolyline::desc()) return kStdPropertyKeyPolyline3d;
  if (cls == AcDb2dPolyline::desc()) return kStdPropertyKeyPolyline2d;
  return kStdPropertyKeyGeneral;
}

// The kinds a standard geometry object keeps its entity flags word for.
bool KeepsKindWord(std::int32_t kind) {
  switch (kind) {
    case KvsEntityGeometry::kNull:
    case KvsEntityGeometry::kLine:
    case KvsEntityGeometry::kCircArc:
    case KvsEntityGeometry::kEllipArc:
    case KvsEntityGeometry::kSpline:
    case KvsEntityGeometry::kPolyline:
    case KvsEntityGeometry::kHatch:
      return true;
    default:
      return false;
  }
}

// Makes part the entity part of owner: a part it replaces is unlinked first, so that it no longer
// names the owner.
void AttachPart(IKvDbObject* owner, IKvEntity* part) {
  MObjPtr<IKvEntity, &IID_IKvEntity> previous = owner->m_pSink;
  if (previous.p) previous.p->attachTo(nullptr);
  part->attachTo(owner);
}

// A new part from a factory row, attached to owner; false (nothing changed) when the row makes none.
bool AttachNewPart(IKvDbObject* owner, const WiringRow<HRESULT(IKvObject** object)>& make) {
  IKvObject* made = nullptr;
  if (FAILED(make(&made)) || !made) return false;
  MObjPtr<IKvObject> holder(made);
  MObjPtr<IKvEntity, &IID_IKvEntity> part(made);
  if (!part.p) return false;
  AttachPart(owner, part.p);
  return true;
}

// The entity's children: the non-graphic objects in its extension dictionary, by platform id (made
// and linked when missing); when there are none, the object that holds the entity part's 3D body.
void ReadChildren(CKvDbEntity& self, AcDbObject* pObj) {
  MObjPtr<IKvObject> bodyObject;
  if (self.m_childrenIDs.GetSize() > 0 && self.m_pSink.p) {
    void* answer = nullptr;
    if (SUCCEEDED(self.m_pSink.p->QueryInterface(IID_IKv3dBodyObjectSource, &answer)) && answer) {
      auto* source = static_cast<IKv3dBodyObjectSource*>(answer);
      bodyObject = source->bodyObject();
      source->Release();
    }
  }
  self.m_childrenIDs.RemoveAll();
  AcRxClass* childClass = kvsDbNoGraphicObject::desc();
  const AcDbObjectId dictionaryId = AcDbEntity::cast(pObj) ? pObj->extensionDictionary() : AcDbObjectId();
  AcDbObject* dictionary = nullptr;
  if (childClass && !dictionaryId.isNull() && SUCCEEDED(OpenObject(dictionary, dictionaryId, AcDb::kForRead)) &&
      dictionary) {
    if (const AcDbDictionary* entries = AcDbDictionary::cast(dictionary)) {
      AcDbDictionaryIterator* it = entries->newIterator();
      for (; it && !it->done(); it->next()) {
        AcDbObject* entry = nullptr;
        if (FAILED(OpenObject(entry, it->objectId(), AcDb::kForRead)) || !entry) continue;
        const bool child = entry->isKindOf(childClass);
        CloseObject(entry);
        if (child) self.m_childrenIDs.Add(gIdsManager.getKvsIdByAcadId(it->objectId(), true));
      }
      delete it;
    }
    CloseObject(dictionary);
  }
  if (self.m_childrenIDs.GetSize() == 0 && bodyObject.p) self.m_childrenIDs.Add(bodyObject.p->getWorkID());
}

// A converting host entity's standard geometry object: the one in the part refreshed, else a new one
// with the host class's key replacing whatever part there was. Empty when the entity does not convert.
void RefreshStdGeometry(CKvDbEntity& self, AcDbEntity* pEnt) {
  StdGeometryPart kept(self.m_pSink.p);
  if (kept) {
    if (kept->m_2dOriginalCache.GetSize() == 0) kept->m_2dOriginalCache.SetSize(1);
    CEntCvt::GetEntityGeometry(kept->m_2dOriginalCache[0], pEnt);
    return;
  }
  KvsEntityGeometry geometry;
  if (CEntCvt::GetEntityGeometry(geometry, pEnt) != S_OK) return;
  MObjPtr<kvs::gate::CBaseStdGeometry> made(new kvs::gate::CBaseStdGeometry(StdPropertyKeyOf(pEnt)));
  if (!made.p) return;
  AttachPart(&self, made.p);
  if (made->m_2dOriginalCache.GetSize() == 0)
    made->m_2dOriginalCache.Add(geometry);
  else
    made->m_2dOriginalCache[0] = geometry;
  made->m_modified = true;
  if (!KeepsKindWord(geometry.geometryType())) made->entityFlags() = 0;
}

// The host entity's common properties into the standard geometry object's item, and the item into
// the base's bound block (a text's box comes from the host) and into the list the object shows.
void TakeHostProperties(CKvDbEntity& self, kvs::gate::CBaseStdGeometry* std, AcDbEntity* pEnt) {
  if (std->m_2dOriginalCache.GetSize() == 0) std->m_2dOriginalCache.SetSize(1);
  KvsEntityGeometry& item = std->m_2dOriginalCache[0];
  item.setColor(CEntCvt::ColorFromAc(pEnt->color()));
  item.setLineWeight(CEntCvt::LineWeightFromAc(pEnt->lineWeight()));
  item.setLinetypeCode(CEntCvt::GetLinetypeCode(pEnt->linetypeId()));
  std::int32_t partKey = 0;
  const bool hasPartKey = item.getIProperty(kGEP_PartKey, partKey);
  item.removeAllProperties();
  if (hasPartKey) item.setIProperty(kGEP_PartKey, partKey);
  if (*std->getTypeID() != IID_IKvText) {
    self.m_bound = item.getBoundBlock();
    self.m_lStatus &= ~KVS_DB_BOUND_DIRTY;
  }
  self.m_linetypeScale = pEnt->linetypeScale();
  // A curve-like object (entity flags word not 0: its list is not a plain copy of its geometry) whose
  // list holds more than the one item shows edited geometry of its own, which the item must not replace.
  kvsGeomEntArray& shown = std->covering();
  const bool keepsOwnGeometry = std->entityFlags() != 0 && shown.GetSize() > 1;
  if (shown.GetSize() == 0)
    shown.Add(item);
  else if (!keepsOwnGeometry)
    shown[0] = item;
  std->m_modified = false;
}

// A host entity that does not convert: a block reference (not a legacy table) or a raster image gets
// its object, made when there is no part, and the part reads the host entity.
void RefreshOtherPart(CKvDbEntity& self, AcDbEntity* pEnt) {
  AcRxClass* tableClass = TableClass();
  if (AcDbBlockReference::cast(pEnt) && !(tableClass && pEnt->isKindOf(tableClass))) {
    if (!self.m_pSink.p) AttachNewPart(&self, CreateKvBlockRef);
    if (auto* blockRef = dynamic_cast<CKvBlockRef*>(self.m_pSink.p)) {
      LOGERR2(blockRef->readFromBlockRef(pEnt));
    }
    self.m_linetypeScale = pEnt->linetypeScale();
  } else if (pEnt->isA() == AcDbRasterImage::desc()) {
    if (!self.m_pSink.p) AttachNewPart(&self, CreateKvImageRef);
    if (auto* image = dynamic_cast<CKvImageRef*>(self.m_pSink.p)) {
      LOGERR2(image->readFromImage(pEnt));
    }
    self.m_linetypeScale = pEnt->linetypeScale();
  }
  if (!self.m_pSink.p) AttachNewPart(&self, CreateKvUnknownEntity);
}

// The entity part of a plain host entity chosen and refreshed; a module entity carries its own data.
void SyncEntityPart(CKvDbEntity& self, AcDbEntity* pEnt) {
  if (!(self.m_lStatus & KVS_DB_CHANGED)) self.m_visibility = KVS_VISIBILITY_UNSET;
  if (IsModuleEntity(pEnt)) return;
  self.m_lStatus |= KVS_DB_BOUND_DIRTY;
  self.m_boundsDirty = true;
  RefreshStdGeometry(self, pEnt);
  StdGeometryPart std(self.m_pSink.p);
  if (std)
    TakeHostProperties(self, std.get(), pEnt);
  else
    RefreshOtherPart(self, pEnt);
  if (self.m_pSink.p && self.m_pSink.p->isKindOf(IID_IKvAlienEntity)) {
    if (auto* alien = dynamic_cast<CKvUnknownEntity*>(self.m_pSink.p)) alien->attachHostEntity(pEnt, &self.m_linetypeScale);
  }
}

// True when the entity's layer refuses changes: locked, or not to be opened.
bool LayerRefusesChanges(const AcDbEntity* pEnt) {
  AcDbObject* layer = nullptr;
  if (FAILED(OpenObject(layer, pEnt->layerId(), AcDb::kForRead)) || !layer) return true;
  const AcDbLayerTableRecord* record = AcDbLayerTableRecord::cast(layer);
  const bool refuses = !record || record->isLocked();
  CloseObject(layer);
  return refuses;
}

}  // namespace

HRESULT CKvDbEntity::syncEntity(const kvsWorkID* /*id*/) {
  if (!gpKvObjManager) return S_FALSE;
  const LONG stamp = gpKvObjManager->GetRefreshStamp();
  if (stamp == m_lStamp || gpKvObjManager->IsRefreshSuspended() || !m_acadId) return S_FALSE;
  m_lStamp = stamp;
  m_propCache.removeAll();
  KvResolveObjectDocument(m_ownerId, m_lStatus, nullptr, m_acadId, true);
  if (m_lStatus & KVS_DB_HOST_GONE) return KVS_E_HOST_OBJECT_ERASED;

  // A carrier that holds its own entity open gets it back here without a second open.
  AcDbObject* pObj = nullptr;
  const HRESULT opened = OpenObject(pObj, m_acadId, AcDb::kForRead);
  if (!pObj) return FAILED(opened) ? opened : E_FAIL;
  loadDependentIds(pObj);
  ReadChildren(*this, pObj);
  // Damaged named values are logged and leave both arrays empty; the refresh itself goes on and
  // succeeds, so that no caller takes a live object with damaged data for one that is gone.
  LOGERR2(ReadStreamFromXdata(pObj, KVS_XDATA_APP, m_xdataNames, m_xdataValues));
  if (AcDbEntity* pEnt = AcDbEntity::cast(pObj)) {
    SyncEntityPart(*this, pEnt);
    if (LayerRefusesChanges(pEnt))
      m_lStatus |= KVS_DB_UPDATE_REFUSED;
    else
      m_lStatus &= ~KVS_DB_UPDATE_REFUSED;
  }
  CloseObject(pObj);
  return S_OK;
}
