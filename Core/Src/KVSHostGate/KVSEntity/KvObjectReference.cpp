// Object reference items of the geometry-list renderer.
//
// Implementation notes: references are stored data, and two objects may refer to each other (or one
// to itself, directly or through a block). Drawing follows references by nesting draws, so a cycle
// would nest until the stack runs out. The module keeps the objects being drawn through references
// (host objects by id, temporary objects by address, and the entity whose list holds the reference);
// a reference to one already on that list is skipped with a trace line. Acyclic data draws as before.
#include "KVSEntity/KvObjectReference.h"

#include "KVSEntity/CKVSEntity2.h"
#include "KVSEntity/KvGeometryRenderer.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <IKvEntities.h>
#include <IKvObjects.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvsPtr.h>
#include <KvxCtl/CDbEntityPrototype.h>

#include <Host/AcDbSymbolTables.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr DWORD kMarkers = 0x4;

// What is being drawn through references right now, innermost last.
std::vector<const void*> gDrawnThroughReferences;

// Puts a key on the list for its lifetime; entered() is false (and nothing is put on) when the key is
// null or on the list already.
class ReferenceEntry {
 public:
  explicit ReferenceEntry(const void* key) {
    if (!key || std::find(gDrawnThroughReferences.begin(), gDrawnThroughReferences.end(), key) !=
                    gDrawnThroughReferences.end())
      return;
    gDrawnThroughReferences.push_back(key);
    m_entered = true;
  }
  ~ReferenceEntry() {
    if (m_entered) gDrawnThroughReferences.pop_back();
  }
  ReferenceEntry(const ReferenceEntry&) = delete;
  ReferenceEntry& operator=(const ReferenceEntry&) = delete;
  bool entered() const { return m_entered; }

 private:
  bool m_entered = false;
};

const void* KeyOf(const AcDbObjectId& id) { return reinterpret_cast<const void*>(id.asOldId()); }

void TraceCycle() {
  TraceToDebugMonitorW(u"Object reference skipped: its object is already being drawn through a reference",
                       KVS_CATEGORY_TRACE, KVS_COLOUR_WARNING, __FILE__, __LINE__);
}

// A model transform pushed for the scope; popped at its end when the push was taken.
class PushedTransform {
 public:
  PushedTransform(AcGiGeometry& geometry, const KvGeMatrix3d& matrix)
      : m_geometry(geometry), m_pushed(geometry.pushModelTransform(kv2ac(matrix))) {}
  ~PushedTransform() {
    if (m_pushed) m_geometry.popModelTransform();
  }
  PushedTransform(const PushedTransform&) = delete;
  PushedTransform& operator=(const PushedTransform&) = delete;

 private:
  AcGiGeometry& m_geometry;
  bool m_pushed;
};

// The renderer call's arguments, handed on to what the reference draws.
struct ReferenceCall {
  AcGiCommonDraw* draw;
  DWORD flags;
  KVS_STANDARD standard;
  KvHatchCache** hatchCache;
  AcDbEntity* entity;
  AcDbDatabase* database;
  const KvsEntityGeometry* parent;
  double scale;
};

// The live entities of a block record, in order, until the iteration ends or the draw is aborted.
void DrawBlockRecord(const ReferenceCall& call, const AcDbBlockTableRecord& block) {
  AcDbBlockTableRecordIterator* pBTRI = nullptr;
  if (block.newIterator(pBTRI, true, true) != Acad::eOk || !pBTRI) return;
  const std::unique_ptr<AcDbBlockTableRecordIterator> owned(pBTRI);
  for (pBTRI->start(true, true); !pBTRI->done() && !call.draw->regenAbort(); pBTRI->step(true, true)) {
    AcDbEntity* pEnt = nullptr;
    CONTINUEERRIF(Acad::eOk != pBTRI->getEntity(pEnt, AcDb::kForRead), E_FAIL);
    KvDrawBlockEntity(call.draw, pEnt, call.entity, call.database);
    pEnt->close();
  }
}

// The referenced platform object takes the referencing one's highlighted bit and highlight colour word
// for the scope; both are put back at its end.
class BorrowedHighlight {
 public:
  BorrowedHighlight(CKVSEntity2* referenced, const CKVSEntity2* referencing) {
    if (!referenced || !referencing || !referenced->dbObject() || !referencing->dbObject()) return;
    m_object = referenced->dbObject();
    m_status = m_object->m_lStatus;
    m_object->m_lStatus = (m_status & ~KVS_DB_HIGHLIGHTED) | (referencing->dbObject()->m_lStatus & KVS_DB_HIGHLIGHTED);
    m_entity = referenced->entityPrototype();
    const CDbEntityPrototype* source = referencing->entityPrototype();
    if (!m_entity || !source) {
      m_entity = nullptr;
      return;
    }
    m_marker = m_entity->m_highlightMarker;
    m_entity->m_highlightMarker = source->m_highlightMarker;
  }
  ~BorrowedHighlight() {
    if (m_object) m_object->m_lStatus = (m_object->m_lStatus & ~KVS_DB_HIGHLIGHTED) | (m_status & KVS_DB_HIGHLIGHTED);
    if (m_entity) m_entity->m_highlightMarker = m_marker;
  }
  BorrowedHighlight(const BorrowedHighlight&) = delete;
  BorrowedHighlight& operator=(const BorrowedHighlight&) = delete;

 private:
  IKvDbObject* m_object = nullptr;
  LONG m_status = 0;
  CDbEntityPrototype* m_entity = nullptr;
  DWORD m_marker = 0;
};

// The inverse of the placement the platform object reports; the identity when it reports a failure,
// has none or has one that cannot be inverted.
KvGeMatrix3d InversePlacement(IKvDbObject* object) {
  KvGeMatrix3d placement;
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity;
  if (FAILED(KvsQueryInterface(static_cast<IKvObject*>(object), IID_IKvDbEntity, entity)) || !entity.p)
    return KvGeMatrix3d();
  if (FAILED(entity->getMatrix(placement))) return KvGeMatrix3d();
  if (placement.isSingular()) return KvGeMatrix3d();
  return placement.inverse();
}

bool IsPlatformEntityClass(const AcDbEntity& entity) {
  if (entity.isKindOf(kvsDbObject::desc())) return true;
  AcRxClass* solid = ModuleClassDesc(ModuleClass::kvsDbObject3dSolid);
  return solid && entity.isKindOf(solid);
}

// A host entity carrying a platform object draws its own placement, so it is drawn under the inverse
// of that placement: what shows is the reference's placement alone.
void DrawPlatformEntity(const ReferenceCall& call, AcDbEntity& entity) {
  CKVSEntity2* pRefEnt2 = GetKVSEntity2(&entity);
  AcGiGeometry& geometry = *call.draw->rawGeometry();
  if (!pRefEnt2 || !pRefEnt2->m_pDbObject.p) {
    geometry.draw(&entity);
    return;
  }
  LOGWARNIF(pRefEnt2->m_pDbObject->m_lStatus & KVS_DB_CHANGED, E_FAIL);
  const KvGeMatrix3d inverse = InversePlacement(pRefEnt2->m_pDbObject.p);
  const BorrowedHighlight borrowed(pRefEnt2, GetKVSEntity2(call.entity));
  const PushedTransform pushed(geometry, inverse);
  geometry.draw(&entity);
}

// The host object linked to the work id, opened for read and drawn by its kind.
void DrawHostObject(const ReferenceCall& call, const kvsWorkID& idSrcObj) {
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(idSrcObj);
  const ReferenceEntry entry(KeyOf(hostId));
  if (!hostId.isNull() && !entry.entered()) {
    TraceCycle();
    return;
  }
  AcDbObject* object = nullptr;
  if (FAILED(OpenObject(object, hostId, AcDb::kForRead)) || !object) return;
  if (const AcDbBlockTableRecord* block = AcDbBlockTableRecord::cast(object)) {
    DrawBlockRecord(call, *block);
  } else if (AcDbEntity* entity = AcDbEntity::cast(object)) {
    if (IsPlatformEntityClass(*entity))
      DrawPlatformEntity(call, *entity);
    else
      call.draw->rawGeometry()->draw(entity);
  }
  CloseObject(object);
}

// The temporary object's platform entity (through its class interface); null when it has none.
MObjPtr<CDbEntityPrototype> TemporaryEntity(IKvObject* temporary) {
  MObjPtr<CDbEntityPrototype> found;
  if (temporary) KvsQueryInterface(temporary, CLSID_CDbEntityPrototype, found);
  return found;
}

// A temporary object that was never stored has no host object: its own list is drawn here.
void DrawTemporaryInPlace(const ReferenceCall& call, CDbEntityPrototype* pObjGeomRefTmpDBE) {
  const ReferenceEntry entry(static_cast<const void*>(pObjGeomRefTmpDBE));
  if (!entry.entered()) {
    TraceCycle();
    return;
  }
  LOGWARNIF(pObjGeomRefTmpDBE->m_lStatus & KVS_DB_CHANGED, E_FAIL);
  IKvEntity* sink = pObjGeomRefTmpDBE->m_pSink.p;
  if (!sink) return;
  drawEntityGeometry(call.draw, sink->covering(), call.flags, call.standard, nullptr, call.hatchCache, call.entity,
                     call.database, call.parent, call.scale);
}

}  // namespace

void KvDrawObjectReference(AcGiCommonDraw* draw, const kvsObjGeomRef& reference, DWORD flags, KVS_STANDARD standard,
                           KvHatchCache** hatchCache, AcDbEntity* entity, AcDbDatabase* database,
                           const KvsEntityGeometry* parent, double scale) {
  if (!draw || !draw->rawGeometry()) return;
  const ReferenceCall call{draw, flags, standard, hatchCache, entity, database, parent, scale};
  AcGiSubEntityTraits& traits = draw->subEntityTraits();
  if (flags & kMarkers) traits.setSelectionMarker(0);
  {
    // The entity whose list holds the reference counts as being drawn: a reference back to it is a
    // cycle. Already on the list when the entity itself is drawn through a reference.
    const ReferenceEntry referencing(entity ? KeyOf(entity->objectId()) : nullptr);
    const PushedTransform placement(*draw->rawGeometry(), reference.transform);

    kvsWorkID idSrcObj = reference.id;
    const MObjPtr<CDbEntityPrototype> temporary = TemporaryEntity(reference.getTmpObj());
    if (temporary.p && temporary.p->m_ID.isNull()) {
      DrawTemporaryInPlace(call, temporary.p);
    } else {
      if (temporary.p) idSrcObj = temporary.p->m_ID;
      LOGERRIF(idSrcObj.isNull(), E_FAIL);
      if (!idSrcObj.isNull()) DrawHostObject(call, idSrcObj);
    }
  }
  if (flags & kMarkers) traits.setSelectionMarker(0);
}
