// Erase, close, hand-over and transform of the carried platform object: its status bits, host id, owner,
// work id, registration and links follow the host object through each of them.
#include "KVSEntity/CKVSEntity2.h"

#include "EventsCaller/CEventsCaller.h"
#include "IGate/GateFlags.h"
#include "KVSEntity/CBaseStdGeometry.h"
#include "KVSHostGate/KvGetEntityStyle.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <CDbObject.h>
#include <IKvEntities.h>
#include <KVSGeometry.h>
#include <KvTyp/KvTyp.h>
#include <KvsHostBridge.h>
#include <KvxCtl/CDbEntityPrototype.h>
#include <KvxCtl/KvxCtl.h>

#include <bit>
#include <cstdint>

namespace {

// Bits of m_lStatus these operations set, clear or test.
constexpr LONG kHostMarked = 0x2;    // the host object was marked modified since the last update
constexpr LONG kHostGone = 0x4;      // the host object is erased or in another document
constexpr LONG kSecondList = 0x10;   // draw the sink's second list
constexpr LONG kEraseRefused = 0x200;
// The object manager's mode bit under which close and hand-over leave the sink alone.
constexpr DWORD kModeQuiet = 0x10;
// The link kind close gives a platform object's work id and its host id.
constexpr std::uint32_t kLinkOnClose = 2;
// What the sync of close takes from the host's style item into the standard geometry's item.
constexpr DWORD kSyncPropertyMask = 0xD001FFFF;

// The work id linked to a host id; null for a null id or one without a link (none is made).
kvsWorkID LinkedWorkId(const AcDbObjectId& id) {
  if (id.isNull()) return kvsWorkID();
  return gIdsManager.getKvsIdByAcadId(id, false);
}

// The sink's standard geometry object (with a reference the holder releases); null for any other sink.
class StdGeometryOf {
 public:
  explicit StdGeometryOf(IKvEntity* sink) {
    void* answer = nullptr;
    if (sink && SUCCEEDED(sink->QueryInterface(CLSID_CBaseStdGeometry, &answer)))
      m_geometry = static_cast<kvs::gate::CBaseStdGeometry*>(answer);
  }
  ~StdGeometryOf() {
    if (m_geometry) m_geometry->Release();
  }
  StdGeometryOf(const StdGeometryOf&) = delete;
  StdGeometryOf& operator=(const StdGeometryOf&) = delete;
  kvs::gate::CBaseStdGeometry* operator->() const { return m_geometry; }
  explicit operator bool() const { return m_geometry != nullptr; }

 private:
  kvs::gate::CBaseStdGeometry* m_geometry = nullptr;
};

// Brings the standard geometry sink of a changed pseudo-primitive in line with its host entity's style
// and geometry. The list item is compared as it was before the sync, so that a style change alone
// counts as a change the object manager hears of.
void SyncStdGeometry(IKvDbObject* platform, AcDbObject* object) {
  AcDbEntity* entity = AcDbEntity::cast(object);
  if (!entity) return;
  KvsEntityGeometry read;
  if (FAILED(KvGetEntityStyle(read, entity))) return;
  StdGeometryOf geometry(platform->m_pSink.p);
  if (!geometry || geometry->m_2dOriginalCache.GetSize() < 1) return;
  KvsEntityGeometry& item = geometry->item();
  KvsEntityGeometry styled = item;
  styled.setColor(read.color());
  styled.setLinetypeCode(read.linetypeCode());
  styled.setLineWeight(read.lineWeight());
  read.setPropertiesFrom(styled, kSyncPropertyMask);
  if (item == read) return;
  platform->m_lStatus |= KVS_DB_CHANGED;
  if (gpKvObjManager) gpKvObjManager->OnObjectChanged(platform->m_ID, 0);
  item = read;
  geometry->covering().RemoveAll();
  geometry->covering().Add(read);
  const CHeldOpenObject held(object);
  geometry->updateCovering();
}

}  // namespace

Acad::ErrorStatus CKVSEntity2::erase(bool erasing) {
  IKvDbObject* platform = dbObject();
  if (!platform) return Acad::eOk;
  if (!erasing && gpKvObjManager) gpKvObjManager->RegisterObject(platform);
  if (platform->m_lStatus & kEraseRefused) return Acad::eNotApplicable;
  if (!erasing) {
    platform->m_lStatus &= ~(kHostMarked | kHostGone | kSecondList);
    return Acad::eOk;
  }
  platform->m_lStatus |= kHostMarked;
  // The host class calls this with its entity held open.
  CDbObjectPrototype* base = prototype();
  if (base && !(platform->m_lStatus & kHostGone)) base->OnErase();
  if (auto* bound = dynamic_cast<CDbObject*>(platform)) bound->m_ownerId = kvsWorkID();
  return Acad::eOk;
}

void CKVSEntity2::close(AcDbObject* object, bool sync) {
  IKvDbObject* platform = dbObject();
  if (!object || !platform) return;
  // A database being destroyed keeps its objects as they are; a null database is never that one.
  if (AcDbDatabase* database = object->database(); database && gEventsCaller.isInDestroy(database)) return;
  auto* bound = dynamic_cast<CDbObject*>(platform);
  const AcDbObjectId id = object->objectId();
  // An erased copy whose platform object still names its source changes nothing.
  if (bound) {
    const AcDbObjectId named = bound->m_acadId;
    if (named != id && LinkedWorkId(named) == LinkedWorkId(id) && object->isErased()) return;
  }

  const bool changed = object->isModified() && object->isWriteEnabled();
  if (changed && gpKvObjManager && !gpKvObjManager->_slot43())
    if (CDbEntityPrototype* entity = entityPrototype()) entity->m_propCache.removeAll();
  if (sync && changed && platform->m_pSink.p) SyncStdGeometry(platform, object);

  const bool isNew = object->isNewObject();
  if (bound) {
    const AcDbObjectId old = bound->m_acadId;
    bound->m_acadId = id;
    if (bound->m_acadId.isNull() || !(platform->m_lStatus & kHostGone)) bound->m_ownerId = kvsWorkID();
    const kvsWorkID oldWorkId = LinkedWorkId(old);
    const kvsWorkID newWorkId = LinkedWorkId(id);
    if (oldWorkId != newWorkId || isNew) {
      if (!old.isNull() && !isNew && gpKvObjManager) {
        gpKvObjManager->OnIdChanged(oldWorkId);
        gpKvObjManager->OnIdChanged(newWorkId);
      }
      gIdsManager.updateLink(platform->m_ID, id, kLinkOnClose);
      const RefreshDisplaySuspension suspension;
      if (gpKvObjManager) gpKvObjManager->RegisterObject(platform);
      if (old.isNull() && isNew) {
        const CHeldOpenObject held(object);
        platform->update();
      }
    }
  }

  if (platform->m_pSink.p && changed && gpKvObjManager && !(gpKvObjManager->GetMode() & kModeQuiet)) {
    const CHeldOpenObject held(object);
    platform->m_pSink->onHostClosed(isNew);
  }
}

Acad::ErrorStatus CKVSEntity2::handOverTo(AcDbObject* newObject) {
  IKvDbObject* platform = dbObject();
  if (!platform) return Acad::eOk;
  if (!gpKvObjManager || !(gpKvObjManager->GetMode() & kModeQuiet)) {
    // The host class holds this object open around the call.
    const kvsDbObject* successor = kvsDbObject::cast(newObject);
    IKvDbObject* next = successor ? successor->dbObject() : nullptr;
    if (next) {
      CDbObjectPrototype* from = prototype();
      CDbObjectPrototype* to = successor->prototype();
      if (from && to) {
        to->m_guid = from->m_guid;
        if (!from->m_pExtra) {
          delete to->m_pExtra;
          to->m_pExtra = nullptr;
        } else if (to->m_pExtra || (to->m_pExtra = new KvDbObjectExtra)) {
          *to->m_pExtra = *from->m_pExtra;
        }
      }
      if (platform->m_pSink.p) {
        // The address travels as the 8 bytes of a real, copied bit for bit.
        KvsParamList params;
        KvsParam param;
        param.m_name = u"newobject";
        param.m_type = KvsParam::kReal;
        param.m_real = std::bit_cast<double>(reinterpret_cast<std::uint64_t>(next->m_pSink.p));
        params.m_params.Add(param);
        platform->m_pSink->setParameters(params, KVS_PARAMS_HANDED_OVER);
      }
      next->m_lStatus |= KVS_DB_CHANGED;
    }
  }
  if (gpKvObjManager) {
    gpKvObjManager->OnObjectChanged(platform->m_ID, 0);
    gpKvObjManager->OnIdChanged(platform->m_ID);
  }
  // The old object no longer answers to the work id its successor takes over.
  platform->m_ID.Generate();
  return Acad::eOk;
}

Acad::ErrorStatus CKVSEntity2::transformBy(const AcGeMatrix3d& xform) {
  assertWriteEnabled(true, true);
  IKvDbObject* platform = dbObject();
  if (!platform) return Acad::eOk;
  platform->m_lStatus |= kHostMarked;
  if (platform->m_pSink.p) platform->m_pSink->transformBy(ac2kv(xform));
  return Acad::eOk;
}
