// The event bridge as database reactor of the open drawings: objects appended, changed and erased are
// told to the platform's object manager, new dimensions and multileaders are collected for the end of the
// command, and the text size and dimension scale follow the drawing scale.
#include "EventsCaller/CEventsCaller.h"
#include "EventsCaller/FlagScope.h"

#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "Documents/CKvDocumentSwitch.h"
#include "EntCvt/CEntCvt.h"
#include "IGate/CKvNativeGate.h"
#include "KVSEntity/CKVSEntity2.h"
#include "KVSHostGate/ClassChain.h"
#include "Managers/IdLinkMap.h"
#include "GateObjects/kvsDbNoGraphicObject.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <IKvObjects.h>
#include <KvsDebug.h>
#include <KvsPtr.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/KvStyleManagerPrototype.h>

#include <Host/AcDbAttribute.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbSymbolTables.h>

#include <cmath>
#include <memory>

namespace {

constexpr std::int32_t kStandard = 0x8000;
constexpr std::int32_t kParamDimensionScale = 1035;
constexpr std::int32_t kParamTextSize = 1036;
constexpr std::int32_t kParamNewDimensions = 3039;
// Object manager notices: a module entity (1) or a user entity (0 appended or erased, 7 changed).
constexpr std::int32_t kModuleObject = 1;
constexpr std::int32_t kUserObject = 0;
constexpr std::int32_t kUserObjectChanged = 7;
constexpr const ACHAR* kAssocNetwork = u"ACAD_ASSOCNETWORK";

bool ContextFlag24() { return gpKvContext && (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_24); }

bool DefParam(std::int32_t id) { return gpKvDefParamManager && gpKvDefParamManager->GetDefParam(id, kStandard, 0); }

CKvNativeGate* NativeGate() { return dynamic_cast<CKvNativeGate*>(gpKvNativeGate); }

// The platform object part of a host object of the module's carrier classes (kvsDbObject,
// kvsDbObject3dSolid, kvsDbNoGraphicObject and their subclasses); null for any other object. The classes
// are those of the object.
CKVSEntity2* CarrierOf(const AcDbObject* object, const ClassChain& classes) {
  if (kvsDbObject* carrier = classes.Cast<kvsDbObject>()) return carrier;
  if (kvsDbNoGraphicObject* carrier = classes.Cast<kvsDbNoGraphicObject>()) return carrier;
  return classes.IsKindOf(ModuleClassDesc(ModuleClass::kvsDbObject3dSolid))
             ? dynamic_cast<CKVSEntity2*>(const_cast<AcDbObject*>(object))
             : nullptr;
}

// CarrierOf from the kinds of the object's classes.
CKVSEntity2* CarrierOf(const AcDbObject* object, const BridgeKinds& kinds) {
  auto* own = const_cast<AcDbObject*>(object);
  switch (kinds.carrier) {
    case BridgeKinds::Carrier::DbObject:
      return static_cast<kvsDbObject*>(own);
    case BridgeKinds::Carrier::NoGraphicObject:
      return static_cast<kvsDbNoGraphicObject*>(own);
    case BridgeKinds::Carrier::Solid:
      return dynamic_cast<CKVSEntity2*>(own);
    case BridgeKinds::Carrier::None:
      break;
  }
  return nullptr;
}

// The module's carrier classes as the kind tests see them now (each may be null while unregistered).
struct CarrierClasses {
  const AcRxClass* dbObject = kvsDbObject::desc();
  const AcRxClass* noGraphicObject = kvsDbNoGraphicObject::desc();
  const AcRxClass* solid = ModuleClassDesc(ModuleClass::kvsDbObject3dSolid);

  bool operator==(const CarrierClasses&) const = default;
};

// The kinds of an object with the given classes, asked of the classes and, for the user-entity answer,
// of IsUserEntity.
BridgeKinds FindKinds(const AcDbObject* object, const ClassChain& classes, const CarrierClasses& carriers) {
  BridgeKinds kinds;
  if (classes.IsKindOf(carriers.dbObject))
    kinds.carrier = BridgeKinds::Carrier::DbObject;
  else if (classes.IsKindOf(carriers.noGraphicObject))
    kinds.carrier = BridgeKinds::Carrier::NoGraphicObject;
  else if (classes.IsKindOf(carriers.solid))
    kinds.carrier = BridgeKinds::Carrier::Solid;
  kinds.entity = classes.IsKindOf(AcDbEntity::desc());
  kinds.blockReference = classes.IsKindOf(AcDbBlockReference::desc());
  kinds.dimension = classes.IsKindOf(AcDbDimension::desc());
  kinds.mleader = classes.IsKindOf(AcDbMLeader::desc());
  kinds.blockTableRecord = classes.IsKindOf(AcDbBlockTableRecord::desc());
  kinds.layerTableRecord = classes.IsKindOf(AcDbLayerTableRecord::desc());
  kinds.attribute = classes.IsKindOf(AcDbAttribute::desc());
  // A block reference's answer depends on its block, which may change: asked each time.
  kinds.userEntity = kinds.blockReference ? std::int8_t(-1) : std::int8_t(IsUserEntity(object, classes) ? 1 : 0);
  return kinds;
}

// The kinds of the last few lists of classes the reactor met, with the carrier classes they were found
// against. A class's parents can be linked after it is made, so every object's classes are walked and
// an answer is reused only for the same list and the same carrier classes: the answers are then those
// the tests would give. A list cut short (a hierarchy deeper than ClassChain holds) is not kept.
struct KnownKinds {
  ClassChain classes{nullptr};
  CarrierClasses carriers;
  BridgeKinds kinds;
};
constexpr std::size_t kKnownKinds = 4;
KnownKinds gKnownKinds[kKnownKinds];
std::size_t gNextKnownKinds = 0;

BridgeKinds KindsOf(const AcDbObject* object, const ClassChain& classes) {
  const CarrierClasses carriers;
  for (const KnownKinds& known : gKnownKinds)
    if (known.classes.SameClasses(classes) && known.carriers == carriers) return known.kinds;
  const BridgeKinds kinds = FindKinds(object, classes, carriers);
  if (classes.Complete()) {
    gKnownKinds[gNextKnownKinds] = {classes, carriers, kinds};
    gNextKnownKinds = (gNextKnownKinds + 1) % kKnownKinds;
  }
  return kinds;
}

// The work id linked to a host id; null when none is linked.
kvsWorkID LinkedId(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, false); }

// The platform id of an appended object: the id already linked to it; for a carrier, the carried
// platform object's own id, linked now, so that the object manager hears of the id the carrier's close
// links anyway; otherwise a new linked id.
kvsWorkID AppendedId(const AcDbObject* object, CKVSEntity2* carrier) {
  const AcDbObjectId hostId = object->objectId();
  if (IKvDbObject* platform = carrier ? carrier->dbObject() : nullptr) {
    const kvsWorkID linked = LinkedId(hostId);
    if (!linked.isNull()) return linked;
    const kvsWorkID own = platform->getWorkID();
    if (!own.isNull() && gIdsManager.Link(own, hostId) && LinkedId(hostId) == own) return own;
  }
  // One probe: the linked id, else a new one linked now.
  return gIdsManager.getKvsIdByAcadId(hostId, true);
}

bool Known(const kvsWorkID& id) { return !id.isNull() && gpKvObjManager && gpKvObjManager->IsKnownObject(id); }

void AddKnown(KvsArray<kvsWorkID>& ids, const AcDbObjectId& hostId) {
  const kvsWorkID id = LinkedId(hostId);
  if (Known(id) && !ids.Contains(id)) ids.Add(id);
}

// The known entries of an object's extension dictionary.
void AddKnownExtensionEntries(KvsArray<kvsWorkID>& ids, const AcDbObjectId& dictionaryId) {
  AcDbObject* object = nullptr;
  if (dictionaryId.isNull() || acdbOpenObject(object, dictionaryId, AcDb::kForRead) != Acad::eOk) return;
  if (auto* dictionary = AcDbDictionary::cast(object)) {
    std::unique_ptr<AcDbDictionaryIterator> entries(dictionary->newIterator());
    for (; entries && !entries->done(); entries->next()) AddKnown(ids, entries->objectId());
  }
  object->close();
}

// The id under key of a dictionary; null when the dictionary or the entry is missing.
AcDbObjectId DictionaryEntry(const AcDbObjectId& dictionaryId, const ACHAR* key) {
  AcDbObjectId entry;
  AcDbObject* object = nullptr;
  if (dictionaryId.isNull() || acdbOpenObject(object, dictionaryId, AcDb::kForRead) != Acad::eOk) return entry;
  if (auto* dictionary = AcDbDictionary::cast(object)) dictionary->getAt(key, entry);
  object->close();
  return entry;
}

// The platform ids the object manager knows among an erased block's contents: its entities, the
// entries of each entity's extension dictionary and the actions of the block's associative network (the
// objects the network keeps as its entries), each once. Objects that do not open are skipped.
KvsArray<kvsWorkID> KnownBlockContents(const AcDbBlockTableRecord* record) {
  KvsArray<kvsWorkID> ids;
  AcDbBlockTableRecordIterator* rawEntities = nullptr;
  if (record->newIterator(rawEntities) == Acad::eOk && rawEntities) {
    const std::unique_ptr<AcDbBlockTableRecordIterator> entities(rawEntities);
    for (; !entities->done(); entities->step()) {
      AcDbEntity* entity = nullptr;
      if (entities->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
      AddKnown(ids, entity->objectId());
      const AcDbObjectId extension = entity->extensionDictionary();
      entity->close();
      AddKnownExtensionEntries(ids, extension);
    }
  }
  const AcDbObjectId network = DictionaryEntry(DictionaryEntry(record->extensionDictionary(), kAssocNetwork), kAssocNetwork);
  AddKnownExtensionEntries(ids, network);
  return ids;
}

// The host object of each platform id opened for read and closed again, so that it is loaded before the
// object manager hears of the change.
void TouchHostObjects(const KvsArray<kvsWorkID>& ids) {
  for (int i = 0; i < ids.GetSize(); ++i) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, gIdsManager.getIdByKvsId(ids[i]), AcDb::kForRead) == Acad::eOk) object->close();
  }
}

// Marks the platform block object of a known block record as changed, as a changed platform object is
// marked; the host record is not written (its own notification is running).
void MarkBlockChanged(const AcDbObjectId& recordId) {
  const kvsWorkID id = LinkedId(recordId);
  if (!Known(id)) return;
  IKvObject* object = nullptr;
  if (gpKvObjManager->GetObjectByID(id, &object) != S_OK || !object) return;
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> block(object);
  object->Release();
  if (block) block->m_lStatus |= KVS_DB_CHANGED;
}

bool SameName(const ACHAR* name, const ACHAR* expected) { return _wcsicmp(name, expected) == 0; }

}  // namespace

void CEventsCaller::objectAppended(const AcDbDatabase* database, const AcDbObject* object) {
  if (!database) return;
  CKvNativeGate* gate = NativeGate();
  if (gate) gate->EmptyWorkSet(const_cast<AcDbDatabase*>(database));
  if (!object) return;
  // Every kind test below is answered from one walk of the object's classes.
  const ClassChain classes(object);
  const BridgeKinds kinds = KindsOf(object, classes);

  // New dimensions (and multileaders during their command) appended to the working drawing are kept. The
  // context and parameter queries are asked for those objects only, and for another drawing only while
  // the watch setting has not been read, so that it is first read at such an append.
  const bool kept = kinds.dimension || (gbMLeaderCommand && kinds.mleader);
  if (kept) {
    const bool working = database == acdbHostApplicationServices()->workingDatabase();
    if ((working || gnWatchForNewDimensions == 0xFFFFFFFFu) && !ContextFlag24() &&
        (DefParam(kParamDimensionScale) || DefParam(kParamNewDimensions)) && KvWatchForNewDimensions() && working) {
      if (kinds.dimension)
        m_newDimensions.append(object->objectId());
      else
        m_newMLeaders.append(object->objectId());
    }
  }

  CKVSEntity2* carrier = CarrierOf(object, kinds);
  if (!gGateAppending) {
    const kvsWorkID id = AppendedId(object, carrier);
    if (!id.isNull() && gpKvObjManager) {
      if (carrier)
        gpKvObjManager->OnObjectAppended(id, kModuleObject);
      else if (kinds.userEntity >= 0 ? kinds.userEntity == 1 : IsUserEntity(object, classes))
        gpKvObjManager->OnObjectAppended(id, kUserObject);
    }
    if (carrier && carrier->dbObject()) carrier->dbObject()->onHostObjectAppended();
  }
  if (gate && gate->m_pAppendedEntities && kinds.entity) gate->m_pAppendedEntities->append(object->objectId());
  m_appended = {object, object->isA(), kinds, carrier};
}

void CEventsCaller::objectReAppended(const AcDbDatabase* database, const AcDbObject*) {
  if (CKvNativeGate* gate = NativeGate()) gate->EmptyWorkSet(const_cast<AcDbDatabase*>(database));
}

void CEventsCaller::objectModified(const AcDbDatabase* database, const AcDbObject* object) {
  // The close of an object just appended: the append's kind answers hold (an object's class stays while
  // it lives).
  const bool afterAppend = object && m_appended.object == object && object->isA() == m_appended.cls;
  m_appended.object = nullptr;
  if (gGateAppending || gbSaving || isSaving(database) || !object) return;
  const BridgeKinds kinds = afterAppend ? m_appended.kinds : KindsOf(object, ClassChain(object));
  if (kinds.blockTableRecord) {
    MarkBlockChanged(object->objectId());
    return;
  }
  if (kinds.layerTableRecord) {
    if (auto* styles = dynamic_cast<KvStyleManagerPrototype*>(gpKvStyleManager)) styles->OnLayersTableChangedInternal();
    return;
  }
  if (!gpKvObjManager) return;
  if ((afterAppend ? m_appended.carrier : CarrierOf(object, kinds)) != nullptr) {
    const kvsWorkID id = LinkedId(object->objectId());
    if (!id.isNull()) gpKvObjManager->OnDependency(kvsWorkID(), id, kModuleObject);
  } else if (kinds.userEntity >= 0 ? kinds.userEntity == 1 : IsUserEntity(object, ClassChain(object))) {
    // An attribute changes as part of its block reference.
    const AcDbObjectId reported = kinds.attribute ? object->ownerId() : object->objectId();
    const kvsWorkID id = LinkedId(reported);
    if (!id.isNull()) gpKvObjManager->OnDependency(kvsWorkID(), id, kUserObjectChanged);
  }
}

void CEventsCaller::objectErased(const AcDbDatabase*, const AcDbObject* object, bool erased) {
  if (!erased || !object) return;
  const AcDbObjectId hostId = object->objectId();
  if (!m_newDimensions.remove(hostId)) m_newMLeaders.remove(hostId);
  if (!gpKvObjManager) return;

  const ClassChain classes(object);
  if (const auto* record = classes.Cast<AcDbBlockTableRecord>()) {
    const KvsArray<kvsWorkID> contents = KnownBlockContents(record);
    TouchHostObjects(contents);
    for (int i = 0; i < contents.GetSize(); ++i) gpKvObjManager->OnIdChanged(contents[i]);
    gpKvObjManager->OnIdChanged(gIdsManager.getKvsIdByAcadId(hostId, true));
    return;
  }
  const kvsWorkID id = LinkedId(hostId);
  if (id.isNull()) return;
  if (CarrierOf(object, classes))
    gpKvObjManager->OnObjectErased(id, kModuleObject);
  else if (IsUserEntity(object, classes))
    gpKvObjManager->OnObjectErased(id, kUserObject);
}

void CEventsCaller::headerSysVarChanged(const AcDbDatabase* database, const ACHAR* name, bool success) {
  if (gbInHeaderSysVarChanged || !success || !database || !name) return;
  auto* pDb = const_cast<AcDbDatabase*>(database);
  IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(pDb, false);
  CKvDocument* pDoc = AsDocument(document.p);
  if (!pDoc) return;
  const bool flag24 = ContextFlag24();
  const bool textSize = SameName(name, u"TEXTSIZE");
  const bool textStyle = SameName(name, u"TEXTSTYLE");
  const bool dimStyle = SameName(name, u"DIMSTYLE");
  if (!textSize && (flag24 || (!textStyle && !dimStyle))) return;

  CKvDocumentSwitch current(pDb);
  FlagScope inside(gbInHeaderSysVarChanged);
  const double scale = gpKvStyleManager ? gpKvStyleManager->GetCurrentScale(true) : 1.0;
  // A scale that is not a positive number gives no text size to store or derive.
  if (!(scale > 0.0) || !std::isfinite(scale)) return;
  if (textSize) pDoc->m_dTextHeight = pDb->textsize() / scale;
  if (flag24) return;
  // A stored text size not known yet (negative) is not written back.
  if (textStyle && DefParam(kParamTextSize) && pDoc->m_dTextHeight > 0.0) {
    LOGERRIF(pDb->setTextsize(scale * pDoc->m_dTextHeight) != Acad::eOk, E_FAIL);
  }
  if (dimStyle && DefParam(kParamDimensionScale)) {
    LOGERRIF(pDb->setDimscale(scale) != Acad::eOk, E_FAIL);
  }
}
