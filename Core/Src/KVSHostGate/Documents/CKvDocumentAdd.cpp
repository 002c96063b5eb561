// CKvDocument slot 41: putting a platform object into the document's drawing. The kind of the object
// decides which host object carries it; the ids are linked in gIdsManager and the object learns its
// document. Drawing is suspended and the drawing locked for the whole operation, and every host object
// the operation opens is closed and every one it made but could not put into the drawing is deleted,
// whichever way it ends.
#include "Documents/CKvDocument.h"

#include "Dimensions/CKvDimStyle.h"
#include "Dimensions/DimensionKinds.h"
#include "Dimensions/KvDbDimension.h"
#include "EntCvt/CEntCvt.h"
#include "EventsCaller/CEventsCaller.h"
#include "IGate/GateFlags.h"
#include "KVSHostGate/KvLayers.h"
#include "Managers/IdLinkMap.h"
#include "GateObjects/kvsDbNoGraphicObject.h"
#include "kvsBaseObject/NewDbObjectForClass.h"

#include <CDbObject.h>
#include <IKvAddToDocument.h>
#include <IKvGeometry.h>
#include <KvPendingReferences.h>
#include <KvsDebug.h>
#include <KvTyp/KvTyp.h>

#include <Host/AcAp.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbDimensions.h>

#include <cstring>

namespace {

// The product whose drawings keep their point display mode.
constexpr std::int32_t kProductKeepingPointMode = 8;
// The point display mode a platform point geometry needs.
constexpr int kPlatformPointMode = 35;

bool SameId(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

bool HasClass(IKvObject* object, REFIID id) {
  const IID* classId = object->getTypeID();
  return classId && SameId(*classId, id);
}

// True when the object is of the kind: its class, a kind it reports or an id it answers. The answer's
// reference is released (an object may answer with another object) through the interface I the id
// names: the answer points at that part, which behind virtual bases is not the IKvObject part.
template <class I = IKvObject>
bool IsKind(IKvObject* object, REFIID id) {
  if (HasClass(object, id) || object->isKindOf(id)) return true;
  void* answer = nullptr;
  if (FAILED(object->QueryInterface(id, &answer)) || !answer) return false;
  static_cast<I*>(answer)->Release();
  return true;
}

// The interface part of the object for the id, with a reference of the holder's own; empty when it does
// not answer.
template <class I>
class Part {
 public:
  Part(IKvObject* object, REFIID id) {
    void* answer = nullptr;
    if (object && SUCCEEDED(object->QueryInterface(id, &answer))) m_p = static_cast<I*>(answer);
  }
  ~Part() {
    if (m_p) m_p->Release();
  }
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;

  I* operator->() const { return m_p; }
  bool operator!() const { return !m_p; }
  operator I*() const { return m_p; }

 private:
  I* m_p = nullptr;
};

// The object's geometry part, as the conversion reads it.
class GeometryPart {
 public:
  explicit GeometryPart(IKvObject* object) : m_part(object, IID_IKvGeometry) {}
  const GeometryPart* operator->() const { return this; }
  bool operator!() const { return !m_part; }
  operator IKvObject*() const { return static_cast<IKvGeometry*>(m_part); }
  const KvsEntityGeometry& asEntityGeometry() const { return m_part->getGeometry(); }

 private:
  Part<IKvGeometry> m_part;
};

// The platform object as slot 41 reads it: the object itself and its database object part (null for a
// plain platform object).
class PlatformObject {
 public:
  explicit PlatformObject(IKvObject* object) : m_object(object), m_db(object, IID_IKvDbObject) {}
  const PlatformObject* operator->() const { return this; }
  bool operator!() const { return !m_object; }

  IKvObject* object() const { return m_object; }
  IKvDbObject* dbObject() const { return m_db; }
  // The drawing standard (style number) the object's geometry is converted with; 0 without one.
  std::int32_t getStandard() const { return m_db ? m_db->_dbSlot16() : 0; }

 private:
  IKvObject* m_object;
  Part<IKvDbObject> m_db;
};

// The host id the object names; null when none.
AcDbObjectId HostIdOf(IKvObject* object) {
  AcDbObjectId id;
  if (auto* bound = dynamic_cast<CDbObject*>(object); bound && bound->m_acadId)
    id = bound->m_acadId;
  return id;
}

void SetHostId(IKvObject* object, const AcDbObjectId& id) {
  if (auto* bound = dynamic_cast<CDbObject*>(object)) bound->m_acadId = id;
}

// The layer name the object gives: a platform entity's layer, a geometry's layer property; empty
// (the current layer) otherwise.
KvsStringW LayerNameOf(IKvObject* object) {
  KvsStringW name;
  if (Part<IKvDbEntity> entity(object, IID_IKvDbEntity); !!entity) return entity->getLayer();
  if (GeometryPart geometry(object); !!geometry) geometry->asEntityGeometry().getSProperty(kGEP_LayerName, name);
  return name;
}

// The class id the custom entity of a platform entity is made for: its entity part's, else the plain
// platform entity's.
GUID EntityClassId(IKvDbObject* object) {
  if (object->m_pSink.p)
    if (const IID* id = object->m_pSink->getTypeID()) return *id;
  return CLSID_CKvDbEntityFactory;
}

// The object's visibility value is 0.
bool IsHidden(IKvObject* object) {
  Part<IKvDbEntity> entity(object, IID_IKvDbEntity);
  return !!entity && entity->getVisibility(nullptr, 0, nullptr) == 0.0;
}

// Drawing suspended for the scope; the flag is put back as it was.
class DrawingSuspension {
 public:
  DrawingSuspension() : m_previous(gbDrawingEnabled) { gbDrawingEnabled = false; }
  ~DrawingSuspension() { gbDrawingEnabled = m_previous; }
  DrawingSuspension(const DrawingSuspension&) = delete;
  DrawingSuspension& operator=(const DrawingSuspension&) = delete;

 private:
  bool m_previous;
};

// A host object the operation made or opened. When the scope ends it is closed when it is in a database
// (and so open) and deleted when it is not.
class HostObject {
 public:
  HostObject() = default;
  ~HostObject() { Drop(); }
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;

  void Hold(AcDbObject* object) {
    Drop();
    m_object = object;
  }
  AcDbObject* get() const { return m_object; }
  // Closes or deletes it now.
  void Drop() {
    AcDbObject* object = m_object;
    m_object = nullptr;
    if (!object) return;
    if (object->objectId().isNull())
      delete object;
    else
      object->close();
  }
  // Closes it with the gate's own-append flag raised.
  void CloseAsOwnAppend() {
    const bool previous = gGateAppending;
    gGateAppending = true;
    Drop();
    gGateAppending = previous;
  }

 private:
  AcDbObject* m_object = nullptr;
};

// A platform object being appended and the id its new host object gets.
struct Appended {
  explicit Appended(IKvObject* appended) : object(appended) {}
  Appended* operator->() { return this; }
  bool operator!() const { return !object; }
  IKvObject* object = nullptr;
  AcDbObjectId m_acadId;
};

// The name of a new dictionary entry: the object's host class name and the database's handle seed in
// hexadecimal, so that each name is new.
KvsStringW EntryName(const AcDbObject* object, AcDbDatabase* database) {
  const AcRxClass* cls = object->isA();
  KvsStringW name = cls && cls->name() ? cls->name() : u"";
  ACHAR seed[24] = {};
  database->handseed().getIntoAsciiBuffer(seed, sizeof seed / sizeof seed[0]);
  name += seed;
  return name;
}

// Links the object's work id with the host object made for it: an object that named another host id
// keeps both (AddLink), else a plain link.
void LinkIds(const kvsWorkID& workId, const AcDbObjectId& previous, const AcDbObjectId& made) {
  if (!previous.isNull() && previous != made) {
    gIdsManager.AddLink(workId, previous);
    gIdsManager.AddLink(workId, made);
    return;
  }
  gIdsManager.Link(workId, made);
}

// The object's pending references become persistent reactors of the new host object (open for write):
// a referenced object the new one accepts gets it as persistent reactor; every referenced object is then
// closed when it is in a database and deleted when it is not. The map is emptied.
void AttachPendingReferences(IKvDbObject* object, AcDbObject* made) {
  KvPendingReferenceMap* references = object ? object->pendingReferences() : nullptr;
  if (!references) return;
  const CKVSEntity2* carrier = dynamic_cast<const CKVSEntity2*>(made);
  for (KVSPOSITION position = references->GetStartPosition(); position;) {
    AcDbObject* referenced = nullptr;
    KvsStringW name;
    references->GetNextAssoc(position, referenced, name);
    if (!referenced) continue;
    if (referenced->objectId().isNull()) {
      delete referenced;
      continue;
    }
    if (carrier && carrier->acceptsReference(referenced, name)) referenced->addPersistentReactor(made->objectId());
    referenced->close();
  }
  object->clearPendingReferences();
}

// Records the new host object and the document in the object and links the ids; previous is the host id
// the object named before (null when it counts as none).
void BindAdded(IKvObject* object, const AcDbObjectId& previous, const AcDbObjectId& made, const kvsWorkID& document) {
  LinkIds(object->getWorkID(), previous, made);
  SetHostId(object, made);
  if (Part<IKvDbObject> dbObject(object, IID_IKvDbObject); !!dbObject) dbObject->m_documentId = document;
}

// The host id a platform entity named before, when it lies in the database; null otherwise.
AcDbObjectId PreviousIdIn(IKvObject* object, AcDbDatabase* database) {
  const AcDbObjectId previous = HostIdOf(object);
  return previous.database() == database ? previous : AcDbObjectId();
}

// The object is in the drawing already: the host id it names is a live object of the database, linked
// with the object's work id (a host id the object merely named before is not its carrier).
bool CarriedIn(IKvObject* object, AcDbDatabase* database) {
  const AcDbObjectId id = HostIdOf(object);
  return !id.isNull() && id.isValid() && id.database() == database && !id.isErased() &&
         gIdsManager.getKvsIdByAcadId(id, false) == object->getWorkID();
}

// The object's carrier is a live object of another drawing, linked with its work id. A new carrier here
// would hold the very same object, which the other drawing's changes (an erase among them) would then
// reach from there.
bool CarriedElsewhere(IKvObject* object, AcDbDatabase* database) {
  const AcDbObjectId id = HostIdOf(object);
  return !id.isNull() && id.isValid() && id.database() != database && !id.isErased() &&
         gIdsManager.getKvsIdByAcadId(id, false) == object->getWorkID();
}

// Tells the object that its host object is in place.
void TellAppended(IKvObject* object) {
  if (Part<IKvDbObject> dbObject(object, IID_IKvDbObject); !!dbObject) dbObject->onHostObjectAppended();
}

// Puts a new entity on the layer the object names. The id is the drawing's own layer record, made for
// the name; without one (a name the host does not take) the entity keeps the current layer.
void SetLayerOf(AcDbEntity* pEnt, const AcDbObjectId& idLayer) {
  if (!idLayer.isNull()) (void)pEnt->setLayer(idLayer);
}

}  // namespace

HRESULT CKvDocument::AddObjectToDocument(IKvObject* object) {
  RETERRIF(!m_pDbBase, E_FAIL);
  PlatformObject pMDBO(object);
  RETERRIF(!pMDBO, E_FAIL);
  DrawingSuspension suspension;
  AcAxDocLock lock(m_pDbBase);
  IKvDbObject* pDbObj = pMDBO->dbObject();

  if (!isSub()) {
    if (!HasClass(object, IID_IKvDbObject)) {
      IKvDocumentPtr pCurSub;
      getCurrentSpace(pCurSub);
      RETERRIF(!pCurSub, E_FAIL);
      // A top document's space is always a sub-document; anything else would pass the call round again.
      RETERRIF(!pCurSub->isSub(), E_FAIL);
      return pCurSub->AddObjectToDocument(object);
    }
    if (IsKind(object, IID_KvsNoHostObject)) return S_OK;
    if (const HRESULT hr = AlreadyInDrawing(object); !FAILED(hr)) return hr;
    RETERRIF(!pDbObj, E_FAIL);
    RETERRIF(CarriedElsewhere(object, m_pDbBase), E_FAIL);
    return AddToNamedObjects(pDbObj);
  }

  AcDbObjectId idLayer;
  KvGetLayerId(idLayer, LayerNameOf(object), true, m_pDbBase);

  if (IsKind<IKvGeometry>(object, IID_IKvGeometry)) return AddGeometry(object, idLayer);
  if (IsKind<IKvAlienEntity>(object, IID_IKvAlienEntity)) {
    Part<IKvAlienEntity2> pAlien(object, IID_IKvAlienEntity2);
    RETERRIF(!pAlien, E_FAIL);
    if (const HRESULT hr = AlreadyInDrawing(object); !FAILED(hr)) return hr;
    ERRRET2(pAlien->addToDocument(m_idTableRecord, idLayer));
    TellAppended(object);
    return S_OK;
  }
  if (IsKind<IKvBlockRef>(object, IID_IKvBlockRef)) {
    Part<IKvBlockRef2> pBR(object, IID_IKvBlockRef2);
    RETERRIF(!pBR, E_FAIL);
    if (const HRESULT hr = AlreadyInDrawing(object); !FAILED(hr)) return hr;
    ERRRET2(pBR->addToDocument(m_idTableRecord, idLayer));
    TellAppended(object);
    return S_OK;
  }
  if (IsKind<IKvImageRef>(object, CLSID_CKvImageRef)) {
    Part<IKvImageRef> pIR(object, CLSID_CKvImageRef);
    RETERRIF(!pIR, E_FAIL);
    if (const HRESULT hr = AlreadyInDrawing(object); !FAILED(hr)) return hr;
    ERRRET2(pIR->addToDocument(m_idTableRecord, idLayer));
    TellAppended(object);
    return S_OK;
  }
  if (HasClass(object, CLSID_CKvDbEntityFactory)) {
    RETERRIF(!pDbObj, E_FAIL);
    if (const HRESULT hr = AlreadyInDrawing(object); !FAILED(hr)) return hr;
    RETERRIF(CarriedElsewhere(object, m_pDbBase), E_FAIL);
    if (pDbObj->m_parentID.isNull()) return AddEntity(pDbObj, idLayer);
    const kvsWorkID idParent = pDbObj->m_parentID;
    AcDbObject* pObject = nullptr;
    RETERRIF(Acad::eOk != acdbOpenObject(pObject, gIdsManager.getIdByKvsId(idParent), AcDb::kForWrite), E_FAIL);
    return AddToExtensionDictionary(pDbObj, pObject);
  }
  if (HasClass(object, CLSID_KvDbDimensionFactory)) return AddDimension(object, idLayer);
  if (HasClass(object, IID_IKvDbObject)) {
    if (IsKind(object, IID_KvsNoHostObject)) return S_OK;
    RETERRIF(!pDbObj, E_FAIL);
    if (const HRESULT hr = AlreadyInDrawing(object); !FAILED(hr)) return hr;
    RETERRIF(CarriedElsewhere(object, m_pDbBase), E_FAIL);
    AcDbObject* pObject = nullptr;
    RETERRIF(Acad::eOk != acdbOpenObject(pObject, m_idTableRecord, AcDb::kForWrite), E_FAIL);
    return AddToExtensionDictionary(pDbObj, pObject);
  }
  return E_FAIL;
}

// The reuse of the host object already bound to the object, the custom entity of a platform entity
// included: the platform object keeps only its host id, so the bound object is the one that id names.
// One live in this drawing is not added again (S_FALSE, nothing made); one erased through the platform
// comes back (the restore's answer). A bound object never appended cannot be found and gets a new host
// object here; one carried live in another drawing is refused by the caller (CarriedElsewhere), as a
// carrier here would share it.
HRESULT CKvDocument::AlreadyInDrawing(IKvObject* object) {
  if (CarriedIn(object, m_pDbBase)) return S_FALSE;
  return RestoreErasedObject(object);
}

// Only an object erased through the platform (its host-gone mark set) gets its host object back.
HRESULT CKvDocument::RestoreErasedObject(IKvObject* object) {
  auto* bound = dynamic_cast<CDbObject*>(object);
  const AcDbObjectId id = HostIdOf(object);
  if (!bound || id.isNull() || !(bound->m_lStatus & KVS_DB_HOST_GONE)) return E_FAIL;
  AcDbObject* pObj = nullptr;
  RETERRIF(Acad::eOk != acdbOpenObject(pObj, id, AcDb::kForWrite, true), E_FAIL);
  if (!pObj->isErased()) {
    pObj->close();
    return S_FALSE;
  }
  const Acad::ErrorStatus es = pObj->erase(false);
  pObj->close();
  RETERRIF(es != Acad::eOk, E_FAIL);
  bound->m_lStatus &= ~KVS_DB_HOST_GONE;
  TellAppended(object);
  return S_OK;
}

// A non-graphic object of a top document: its carrier in the named-objects dictionary.
HRESULT CKvDocument::AddToNamedObjects(IKvDbObject* pDbObj) {
  HostObject made;
  made.Hold(new kvsDbNoGraphicObject(pDbObj));
  RETERRIF(!made.get(), E_OUTOFMEMORY);
  AcDbDictionary* pD = nullptr;
  RETERRIF(Acad::eOk != acdbOpenObject(pD, m_pDbBase->namedObjectsDictionaryId(), AcDb::kForWrite), E_FAIL);
  HostObject dictionary;
  dictionary.Hold(pD);
  AcDbObjectId id;
  const Acad::ErrorStatus es = pD->setAt(EntryName(made.get(), m_pDbBase), made.get(), id);
  RETERRIF(es != Acad::eOk, E_FAIL);
  dictionary.Drop();
  BindAdded(pDbObj, HostIdOf(pDbObj), id, getKey());
  made.Drop();
  return S_OK;
}

// A platform geometry: the host entity converted from it, appended to the space.
HRESULT CKvDocument::AddGeometry(IKvObject* object, const AcDbObjectId& idLayer) {
  PlatformObject pMDBO(object);
  GeometryPart pGeom(object);
  RETERRIF(!pGeom, E_FAIL);
  AcDbEntity* pEnt = nullptr;
  ERRRET2(CEntCvt::ConvertGeom(pEnt, pGeom->asEntityGeometry(), pMDBO->getStandard(), NULL, m_pDbBase, pGeom));
  HostObject made;
  made.Hold(pEnt);
  if (const HRESULT hr = AlreadyInDrawing(object); !FAILED(hr)) return hr;
  if (pGeom->asEntityGeometry().geometryType() == KvsEntityGeometry::kPoint &&
      (!gpKvContext || gpKvContext->GetProductCode() != kProductKeepingPointMode))
    (void)m_pDbBase->setPdmode(kPlatformPointMode);  // a constant
  const AcDbObjectId previous = HostIdOf(object);
  Appended pDbEnt(object);
  RETERRIF(!AddToSpace(pEnt, pDbEnt->m_acadId, m_idTableRecord), E_FAIL);
  BindAdded(object, previous, pDbEnt->m_acadId, m_idDocument);
  SetLayerOf(pEnt, idLayer);
  made.Drop();
  TellAppended(object);
  return S_OK;
}

// A platform entity without a parent: the custom entity that carries it, appended to the space.
HRESULT CKvDocument::AddEntity(IKvDbObject* pDbObj, const AcDbObjectId& idLayer) {
  IKvObject* const object = pDbObj;
  kvsDbObject* pEnt = NewDbObjectForClass(EntityClassId(pDbObj));
  if (!pEnt) pEnt = new kvsDbObject;
  RETERRIF(!pEnt, E_OUTOFMEMORY);
  HostObject made;
  made.Hold(pEnt);
  pEnt->setDatabaseDefaults(m_pDbBase);
  SetLayerOf(pEnt, idLayer);
  if (IsHidden(object)) (void)pEnt->setVisibility(AcDb::kInvisible);  // a constant
  pEnt->setDbObject(pDbObj);
  pDbObj->m_lStamp = gpKvObjManager ? gpKvObjManager->GetRefreshStamp() : -1;
  const AcDbObjectId previous = PreviousIdIn(object, m_pDbBase);
  Appended pDbEnt(object);
  RETERRIF(!AddToSpace(pEnt, pDbEnt->m_acadId, m_idTableRecord), E_FAIL);
  BindAdded(object, previous, pDbEnt->m_acadId, m_idDocument);
  AttachPendingReferences(pDbObj, pEnt);
  made.CloseAsOwnAppend();
  return S_OK;
}

// A platform object kept in the extension dictionary of a host object (open for write; closed here): its
// non-graphic carrier under a new entry name.
HRESULT CKvDocument::AddToExtensionDictionary(IKvDbObject* pDbObj, AcDbObject* owner) {
  HostObject held;
  held.Hold(owner);
  AcDbObjectId idDict = owner->extensionDictionary();
  if (idDict.isNull()) {
    owner->createExtensionDictionary();
    idDict = owner->extensionDictionary();
  }
  RETERRIF(idDict.isNull(), E_FAIL);
  held.Drop();
  AcDbDictionary* pD = nullptr;
  RETERRIF(Acad::eOk != acdbOpenObject(pD, idDict, AcDb::kForWrite), E_FAIL);
  HostObject dictionary;
  dictionary.Hold(pD);
  HostObject made;
  AcDbObject* pObject = new kvsDbNoGraphicObject(pDbObj);
  made.Hold(pObject);
  AcDbObjectId id;
  if (pObject && pD->setAt(EntryName(pObject, m_pDbBase), pObject, id) != Acad::eOk) {
    made.Drop();
    pObject = nullptr;
  }
  RETERRIF(!pObject, E_FAIL);
  dictionary.Drop();
  BindAdded(pDbObj, PreviousIdIn(pDbObj, m_pDbBase), id, m_idDocument);
  AttachPendingReferences(pDbObj, pObject);
  made.CloseAsOwnAppend();
  return S_OK;
}

// A platform dimension: the host dimension of its kind, styled, appended to the space.
HRESULT CKvDocument::AddDimension(IKvObject* object, const AcDbObjectId& idLayer) {
  Appended pDbDim(dynamic_cast<KvDbDimension*>(object));
  RETERRIF(!pDbDim, E_POINTER);
  if (!HostIdOf(object).isNull()) return S_FALSE;
  const DimensionKindRow* row = FindDimensionKind(object);
  AcDbDimension* pDim = row ? NewDimensionForRow(*row, this) : NULL;
  RETERRIF(pDim == NULL, E_UNEXPECTED);
  HostObject made;
  made.Hold(pDim);
  KvsStringW msStyle = gpKvStyleManager ? gpKvStyleManager->CurrentDimStyle(false) : KvsStringW();
  msStyle += row->suffix;
  pDim->setDatabaseDefaults(m_pDbBase);
  RETERRIF(!AddToSpace(pDim, pDbDim->m_acadId, m_idTableRecord), E_FAIL);
  SetLayerOf(pDim, idLayer);
  BindAdded(object, AcDbObjectId(), pDbDim->m_acadId, m_idDocument);
  LOGERR2(SetDimStyle(pDim, msStyle, m_pDbBase, true));
  made.CloseAsOwnAppend();
  TellAppended(object);
  return S_OK;
}
