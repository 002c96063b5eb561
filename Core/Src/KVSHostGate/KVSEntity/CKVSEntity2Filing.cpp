// The platform-object block of a custom entity's DWG record: the platform class id, the platform
// object's own stream bytes, the host ids the stream met and the style references of its geometry.
//
// Implementation notes: the read changes the current document, the default parameters' document, the
// object manager's mode, the thread's stream-ids watcher and the object manager's load bracket; each is
// undone by a scope guard, so every answer and every exception leaves them as they were. The lengths and
// counts read from the filer are capped (the filer does not say how much remains), refused before
// anything is allocated, and every read stops at the first filer error.
#include "KVSEntity/CKVSEntity2.h"

#include "Documents/CDefParamDocumentGuard.h"
#include "Documents/CKvDocumentSwitch.h"
#include "GateObjects/CAcGateStreamIdsWatcher.h"
#include "GateObjects/ImplementingObject.h"
#include "KVSEntity/KvStyleReferences.h"
#include "KVSEntity/PlatformReadScope.h"
#include "kvsBaseObject/PlatformObjectFetch.h"
#include "KVSHostGate/CastByType.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OwnerLookups.h"

#include <CDbObject.h>
#include <IKvDocuments.h>
#include <IKvEntities.h>
#include <KVSGeometry.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypStream.h>
#include <KvsContext.h>
#include <KvsDebug.h>
#include <KvxCtl/CDbEntityPrototype.h>
#include <Windows/Com.h>

#include <Host/AcAp.h>
#include <Host/AcDbFiler.h>

#include <cstddef>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// The block's inner version as written; a block above it is not read.
constexpr Adesk::Int32 kBlockVersion = 2;
// Cap of the style reference count a block may claim.
constexpr Adesk::Int32 kMaxStyleReferences = 16 * 1024 * 1024;
// The class of older drawings' products that product code 8 reads as its successor.
constexpr CLSID kOldGroup4Class = KvsPlatformGuid(0x0000001B, KVS_GUID_GROUP_0004);
constexpr CLSID kNewGroup16Class = KvsPlatformGuid(0x0000001B, KVS_GUID_GROUP_0016);
constexpr std::int32_t kProductReadingGroup16 = 8;
// The class whose objects take the host entity's linetype scale before they read.
constexpr CLSID kLinetypeScaleClass = {0xEB98CA4F, 0x8D76, 0x4D9C, {0xB7, 0x92, 0xC7, 0xA5, 0x89, 0xD9, 0x3E, 0xC5}};
// The object manager's mode while a file is read.
constexpr DWORD kFileReadMode = 32;
// A text parameter's type code.
constexpr std::int32_t kTextParameter = 16;

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

KvsStringW GuidText(const GUID& guid) {
  WCHAR buffer[40] = {};
  StringFromGUID2(guid, buffer, 40);
  return KvsStringW(buffer);
}

// The host object that carries the mix-in (null when the carrier is no host object).
AcDbObject* HostObject(const CKVSEntity2* entity) {
  return CastByType<AcDbObject>(const_cast<CKVSEntity2*>(entity));
}

// The gate's part of the platform object (where it keeps its host id, owner and flags); null for others.
CDbObject* BoundPart(IKvDbObject* object) { return CastByType<CDbObject>(object); }

// The platform object's own write into stream, with the host object held open. A failure does not stop
// the save of the host object: it is logged with the class and the object's work id.
void WritePlatformObject(IKvDbObject* object, IKvsStream* stream, const AcDbObject* host, const GUID& classId) {
  HRESULT hr = E_FAIL;
  try {
    CHeldOpenObject held(const_cast<AcDbObject*>(host));
    hr = object->write(stream);
  } catch (...) {
    hr = E_UNEXPECTED;
  }
  if (FAILED(hr)) {
    const KvsStringW text = KvsStringW(u"CKVSEntity2::dwgOutFields: the platform object of class ") +
                            GuidText(classId) + u" (work id " + GuidText(object->getWorkID().guid) +
                            u") was not written";
    ReportError(hr, text, __FILE__, __LINE__);
  }
}

// Buffers for a block's data on its way from the filer into the stream, kept with their room between
// blocks so that reading an object makes no buffer of its own; above the cap a buffer is freed after use.
// A module-wide pool, one buffer lent to each reader at a time, rather than a thread_local: the loader
// keeps a module whose thread-local objects need destruction loaded until the thread ends.
constexpr std::size_t kMaxKeptScratch = 64 * 1024;

struct ScratchPool {
  std::mutex guard;
  std::vector<std::vector<BYTE>> idle;
};

ScratchPool& Scratch() {
  static ScratchPool pool;
  return pool;
}

// A buffer of the pool for the scope, given back (trimmed to the cap) at its end.
class ScratchLease {
 public:
  ScratchLease() {
    ScratchPool& pool = Scratch();
    const std::lock_guard<std::mutex> guard(pool.guard);
    if (pool.idle.empty()) return;
    m_buffer = std::move(pool.idle.back());
    pool.idle.pop_back();
  }
  ~ScratchLease() {
    if (m_buffer.capacity() > kMaxKeptScratch) return;
    ScratchPool& pool = Scratch();
    const std::lock_guard<std::mutex> guard(pool.guard);
    try {
      pool.idle.push_back(std::move(m_buffer));
    } catch (...) {
      // Without room to keep it the buffer is simply freed.
    }
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;

  std::vector<BYTE>& Buffer() { return m_buffer; }

 private:
  std::vector<BYTE> m_buffer;
};

// The "OldClass" parameter for the sink of an object read under an older class name.
void TellOldClassName(IKvEntity* sink, const ACHAR* oldClassName) {
  KvsParamList params;
  KvsParam param;
  param.m_name = u"OldClass";
  param.m_type = kTextParameter;
  param.m_string = oldClassName;
  params.m_params.Add(param);
  sink->setParameters(params, KVS_PARAMS_OLD_CLASS);
}

}  // namespace

HRESULT CKVSEntity2::dwgOutFields(AcDbDwgFiler* filer, const AcDbObject* object) const {
  const AcDb::FilerType type = filer->filerType();
  filer->writeInt32(kBlockVersion);

  CAcGateStreamIdsWatcher watcher;
  if (const CDbObject* bound = m_pDbObject.p ? BoundPart(m_pDbObject.p) : nullptr)
    watcher.SetOwnHostId(AcDbObjectId(bound->m_acadId));
  StreamIdsWatcherRun watching(watcher);

  IKvEntity* sink = m_pDbObject.p ? m_pDbObject->m_pSink.p : nullptr;
  FetchPlatformObject(sink);  // its entity part, read by the object's write
  if (!sink) {
    const GUID none = GUID_NULL;
    filer->writeBytes(&none, sizeof none);
    return S_OK;
  }
  const GUID classId = sink->getTypeID() ? *sink->getTypeID() : GUID_NULL;
  filer->writeBytes(&classId, sizeof classId);

  // Without a stream the block still holds an empty data part, so a reader finds what it expects.
  KvsStreamPtr stream;
  DWORD size = 0;
  const BYTE* data = nullptr;
  if (SUCCEEDED(kvsCreateStream(stream)) && stream.p) {
    stream->setMode(static_cast<DWORD>(KvEffectiveFilerType(type)));
    stream->resetRead();
    WritePlatformObject(m_pDbObject.p, stream.p, object, classId);
    size = stream->getStreamDataSize(0);
    data = stream->getStreamData(0);
  } else {
    ReportError(KVS_E_STREAM_FORMAT, u"CKVSEntity2::dwgOutFields: no stream for the platform object", __FILE__,
                __LINE__);
  }
  filer->writeInt32(static_cast<Adesk::Int32>(size));
  filer->writeBytes(data, size);

  AcDbDatabase* database = object ? object->database() : nullptr;
  watcher.WriteIds(filer, database, m_pDbObject.p);

  KvWriteStyleReferences(filer, m_pDbObject.p ? m_pDbObject->m_pSink.p : nullptr, database);
  return S_OK;
}

HRESULT CKVSEntity2::dwgInFields(AcDbDwgFiler* filer, IKvsStream* stream, const CLSID* classId,
                                 const ACHAR* oldClassName) {
  Adesk::Int32 version = 0;
  if (!stream) {
    if (filer->readInt32(&version) != Acad::eOk || filer->filerStatus() != Acad::eOk) return KVS_E_STREAM_FORMAT;
    RETERRIF(version > kBlockVersion, KVS_E_STREAM_FORMAT);
  }

  AcDbObject* host = HostObject(this);
  AcDbObjectId hostId;
  objectId(hostId);
  AcDbDatabase* database = KvReadDatabase(hostId);
  CKvDocumentSwitch documentSwitch(database);
  CDefParamDocumentGuard parameters(KvCurrentDocument());

  GUID readClass = GUID_NULL;
  if (classId) {
    readClass = *classId;
  } else if (filer->readBytes(&readClass, sizeof readClass) != Acad::eOk || filer->filerStatus() != Acad::eOk) {
    return KVS_E_STREAM_FORMAT;
  }

  const AcDb::FilerType type = filer->filerType();
  ObjManagerModeGuard mode(type == AcDb::kFileFiler ? kFileReadMode : gpKvObjManager->GetMode());

  CAcGateStreamIdsWatcher ownWatcher;
  RETERRIF(SameGuid(readClass, GUID_NULL), E_FAIL);

  if (!m_pDbObject.p) {
    if (gpKvContext && gpKvContext->GetProductCode() == kProductReadingGroup16 && SameGuid(readClass, kOldGroup4Class))
      readClass = kNewGroup16Class;
    IKvObject* made = nullptr;
    gpKvObjManager->CreateObject(readClass, &made, 1);
    MObjPtr<IKvObject> holder;
    holder.Attach(made);  // the manager hands out one reference
    RETERRIF(!kvs::gate::AnswersImplementation(made), E_FAIL);
    MComQIPtr<IKvDbObject, &IID_IKvDbObject> object;
    KvsQueryInterface(made, IID_IKvDbObject, object);
    RETERRIF(!object.p || !BoundPart(object.p), E_FAIL);
    m_pDbObject = object.p;
    BoundPart(object.p)->m_acadId = hostId;
    if (CDbEntityPrototype* entity = entityPrototype()) entity->m_propCache.removeAll();
  }

  CDbObject* platform = BoundPart(m_pDbObject.p);
  bool moved = false;
  if (platform && AcDbObjectId(platform->m_acadId) != hostId) {
    moved = true;
    gpKvObjManager->OnIdChanged(gIdsManager.getKvsIdByAcadId(platform->m_acadId, false));
    gpKvObjManager->OnIdChanged(gIdsManager.getKvsIdByAcadId(hostId, false));
    platform->m_acadId = hostId;
  }

  CAcGateStreamIdsWatcher* watcher = &ownWatcher;
  KvsStreamPtr pStream;
  if (stream) {
    watcher = dynamic_cast<CAcGateStreamIdsWatcher*>(KtStreamIdsWatcher::Current());
    RETERRIF(!watcher, E_UNEXPECTED);
    KvsQueryInterface(static_cast<IKvObject*>(stream), IID_IKvsStream, pStream);
  } else {
    kvsCreateStream(pStream);
    RETERRIF(!pStream, KVS_E_STREAM_FORMAT);
    Adesk::Int32 length = 0;
    if (filer->readInt32(&length) != Acad::eOk || filer->filerStatus() != Acad::eOk) return KVS_E_STREAM_FORMAT;
    RETERRIF(!KvFiledLengthFits(filer, length), KVS_E_STREAM_FORMAT);
    ScratchLease lease;
    std::vector<BYTE>& bytes = lease.Buffer();
    try {
      bytes.resize(static_cast<std::size_t>(length));
    } catch (...) {
      RETERR(KVS_E_STREAM_FORMAT);
    }
    const bool read = filer->readBytes(bytes.data(), static_cast<Adesk::UIntPtr>(length)) == Acad::eOk &&
                      filer->filerStatus() == Acad::eOk;
    const bool copied = read && pStream->setStreamRawData(bytes.data(), static_cast<DWORD>(length)) == S_OK;
    if (!read) return KVS_E_STREAM_FORMAT;
    const AcDbObjectId ownId = platform ? AcDbObjectId(platform->m_acadId) : hostId;
    if (ownWatcher.ReadIds(filer, database, &ownId) != Acad::eOk) return KVS_E_STREAM_FORMAT;
    if (copied)
      pStream->setMode(static_cast<DWORD>(KvEffectiveFilerType(type)));
    else
      pStream = nullptr;
  }

  if (platform) KvResolveObjectDocument(platform->m_ownerId, platform->m_lStatus, host, platform->m_acadId, false);
  RETERRIF(!pStream, KVS_E_STREAM_FORMAT);

  pStream->resetRead();
  HRESULT result = E_FAIL;
  {
    KvLoadBracket load(database);
    try {
      std::optional<StreamIdsWatcherRun> watching;
      if (watcher == &ownWatcher) watching.emplace(ownWatcher);
      watcher->OnReadBegin(pStream.p);
      if (SameGuid(readClass, kLinetypeScaleClass))
        if (CDbEntityPrototype* entity = entityPrototype())
          entity->m_propCache.setRProperty(kGEP_LinetypeScale, linetypeScale());
      if (oldClassName && m_pDbObject->m_pSink.p) TellOldClassName(m_pDbObject->m_pSink.p, oldClassName);
      {
        CHeldOpenObject held(host);
        result = m_pDbObject->read(pStream.p) == S_OK ? S_OK : E_FAIL;
      }
      watcher->OnReadEnd(pStream.p);
    } catch (...) {
      // Silent: the answer alone reports the unreadable data; the load ends as on the normal path and
      // neither the notice nor the rest of the read runs.
      return KVS_E_STREAM_FORMAT;
    }
  }

  const bool erased = host ? host->isErased() : hostId.isErased();
  const bool idFiler = type == AcDb::kIdXlateFiler || type == AcDb::kIdFiler || type == AcDb::kPurgeFiler;
  if (platform && !platform->m_ID.isNull() && !platform->m_ownerId.isNull() && !erased && (moved || !idFiler))
    gpKvObjManager->RegisterObject(m_pDbObject.p);

  if (CDbEntityPrototype* entity = entityPrototype()) entity->m_propCache.removeAll();
  m_pDbObject->m_lStatus &= ~(KVS_DB_CHANGED | KVS_DB_HOST_MARKED);

  if (version > 1) {
    Adesk::Int32 count = 0;
    if (filer->readInt32(&count) != Acad::eOk || filer->filerStatus() != Acad::eOk) return KVS_E_STREAM_FORMAT;
    RETERRIF(count < 0 || count > kMaxStyleReferences, KVS_E_STREAM_FORMAT);
    for (Adesk::Int32 i = 0; i < count; ++i) {
      AcDbObjectId dropped;
      if (filer->readHardPointerId(&dropped) != Acad::eOk || filer->filerStatus() != Acad::eOk)
        return KVS_E_STREAM_FORMAT;
    }
  }
  return result;
}
