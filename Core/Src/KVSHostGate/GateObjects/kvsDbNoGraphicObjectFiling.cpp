// kvsDbNoGraphicObject's records. DWG: the version, the sink's class id, the platform object's stream
// and the host ids the stream met. DXF: two markers with the host class name, the version and the
// platform object's property pairs.
//
// Implementation notes: the DWG read changes the current document, the default parameters' document,
// the object manager's mode, the thread's stream-ids watcher and the object manager's load bracket;
// each is undone by a scope guard on every path. Lengths and counts are refused before anything is
// allocated when they are negative or beyond what the filer holds (caps where it cannot tell), and the
// read stops at the first filer error.
#include "GateObjects/kvsDbNoGraphicObject.h"

#include "Documents/CDefParamDocumentGuard.h"
#include "Documents/CKvDocumentSwitch.h"
#include "GateObjects/CAcGateStreamIdsWatcher.h"
#include "KVSEntity/PlatformReadScope.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OwnerLookups.h"
#include "kvsBaseObject/DxfPropertyPairs.h"

#include <CDbObject.h>
#include <CKvDbObject.h>
#include <IKvEntities.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypStream.h>
#include <KvsContext.h>
#include <KvsDebug.h>
#include <Windows/Com.h>

#include <Host/AcDbFiler.h>

#include <functional>
#include <optional>

namespace {

constexpr Adesk::Int32 kRecordVersion = 1;
// The object manager's mode while a file is read.
constexpr DWORD kFileReadMode = 32;
// The watcher's kind of a reference filed as a hard pointer.
constexpr std::int32_t kHardReference = 20;

const ACHAR* ClassNameOf(const AcRxClass* aClass) {
  const ACHAR* name = aClass ? aClass->name() : nullptr;
  return name ? name : u"";
}

}  // namespace

Acad::ErrorStatus kvsDbNoGraphicObject::dwgOutFields(AcDbDwgFiler* filer) const {
  assertReadEnabled();
  if (const Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeInt32(kRecordVersion);
  IKvDbObject* platform = dbObject();
  IKvEntity* sink = platform ? platform->m_pSink.p : nullptr;
  if (!sink) {
    const GUID none = GUID_NULL;
    filer->writeBytes(&none, sizeof none);
    return Acad::eOk;
  }
  const GUID classId = sink->getTypeID() ? *sink->getTypeID() : GUID_NULL;
  filer->writeBytes(&classId, sizeof classId);

  KvsStreamPtr stream;
  if (FAILED(kvsCreateStream(stream)) || !stream.p) {
    // Without a stream the record still holds an empty stream and no ids; the platform object's read
    // decides what an empty stream means.
    ReportError(KVS_E_STREAM_FORMAT, u"kvsDbNoGraphicObject::dwgOutFields: no stream for the platform object",
                __FILE__, __LINE__);
    filer->writeInt32(0);
    filer->writeInt32(0);
    return Acad::eOk;
  }
  stream->setMode(static_cast<DWORD>(KvEffectiveFilerType(filer->filerType())));
  stream->resetRead();
  CAcGateStreamIdsWatcher watcher;
  {
    const StreamIdsWatcherRun watching(watcher);
    try {
      const CHeldOpenObject held(const_cast<kvsDbNoGraphicObject*>(this));
      LOGERR2(platform->write(stream.p));
    } catch (...) {
      LOGERR(E_UNEXPECTED);
    }
  }
  const DWORD size = stream->getStreamDataSize(0);
  filer->writeInt32(static_cast<Adesk::Int32>(size));
  filer->writeBytes(stream->getStreamData(0), size);
  const AcDbObjectIdArray& ids = watcher.Ids();
  const KvsArray<std::int32_t>& kinds = watcher.Kinds();
  filer->writeInt32(ids.length());
  for (int i = 0; i < ids.length(); ++i) {
    if (i < kinds.GetSize() && kinds[i] == kHardReference)
      filer->writeHardPointerId(ids[i]);
    else
      filer->writeSoftPointerId(ids[i]);
  }
  return Acad::eOk;
}

// A refused record leaves the object's fields and its platform object as they were.
Acad::ErrorStatus kvsDbNoGraphicObject::dwgInFields(AcDbDwgFiler* filer) {
  const std::function<void()> undo = kvsFilingSnapshot();
  const MObjPtr<IKvDbObject> before(m_pDbObject.p);
  const Acad::ErrorStatus status = readRecord(filer);
  if (status != Acad::eOk) {
    undo();
    m_pDbObject = before.p;
  }
  return status;
}

Acad::ErrorStatus kvsDbNoGraphicObject::readRecord(AcDbDwgFiler* filer) {
  using Acad::eOk;  // the name the read's first report gives
  assertWriteEnabled(true, true);
  Acad::ErrorStatus es = AcDbObject::dwgInFields(filer);
  RETERRIF3(es != eOk, E_FAIL, es);
  Adesk::Int32 iVersion = 0;
  if (!KvFiledReadOk(filer, filer->readInt32(&iVersion))) return Acad::eRecordNotReadable;
  RETERRIF3(iVersion != 1, E_FAIL, Acad::eRecordNotReadable);

  const AcDbObjectId hostId = objectId();
  AcDbDatabase* database = KvReadDatabase(hostId);
  const CKvDocumentSwitch documentSwitch(database);
  const CDefParamDocumentGuard parameters(KvCurrentDocument());

  GUID classId = GUID_NULL;
  if (!KvFiledReadOk(filer, filer->readBytes(&classId, sizeof classId))) return Acad::eRecordNotReadable;
  const AcDb::FilerType type = filer->filerType();
  const KvsObjectLock mode(type == AcDb::kFileFiler ? kFileReadMode : gpKvObjManager->GetMode());

  // A platform object without a sink is not read into: one is made from the class id instead.
  if (m_pDbObject.p && !m_pDbObject->m_pSink.p) m_pDbObject = nullptr;
  if (!m_pDbObject.p) {
    IKvObject* made = nullptr;
    gpKvObjManager->CreateObject(classId, &made, 1);
    MObjPtr<IKvObject> holder;
    holder.Attach(made);  // the manager hands out one reference
    void* answer = nullptr;
    if (made && SUCCEEDED(made->QueryInterface(CLSID_CKvDbObject, &answer)) && answer) {
      auto* object = static_cast<CKvDbObject*>(answer);
      setDbObject(object);
      object->Release();  // the query's reference; the mix-in holds its own
    }
    RETERRIF3(!m_pDbObject, E_FAIL, Acad::eRecordNotReadable);
    bound()->m_acadId = hostId;
  }
  CDbObject* object = bound();
  RETERRIF3(!object, E_FAIL, Acad::eRecordNotReadable);
  if (AcDbObjectId(object->m_acadId) != hostId) {
    gpKvObjManager->OnIdChanged(gIdsManager.getKvsIdByAcadId(object->m_acadId, false));
    gpKvObjManager->OnIdChanged(gIdsManager.getKvsIdByAcadId(hostId, false));
    object->m_acadId = hostId;
  }

  Adesk::Int32 length = 0;
  if (!KvFiledReadOk(filer, filer->readInt32(&length))) return Acad::eRecordNotReadable;
  RETERRIF3(!KvFiledLengthFits(filer, length), KVS_E_STREAM_FORMAT, Acad::eRecordNotReadable);
  KvsArray<BYTE> buffer;
  try {
    buffer.SetSize(length);
  } catch (...) {
    RETERRIF3(true, E_OUTOFMEMORY, Acad::eRecordNotReadable);
  }
  if (length > 0 &&
      !KvFiledReadOk(filer, filer->readBytes(buffer.GetData(), static_cast<Adesk::UIntPtr>(length))))
    return Acad::eRecordNotReadable;
  KvsStreamPtr pStream;
  ERRRET3(kvsCreateStream(pStream), Acad::eRecordNotReadable);
  RETERRIF3(!pStream.p, E_FAIL, Acad::eRecordNotReadable);
  pStream->setMode(static_cast<DWORD>(KvEffectiveFilerType(type)));
  ERRRET3(pStream.p->setStreamRawData(buffer.GetData(), buffer.GetSize()), Acad::eRecordNotReadable);

  CAcGateStreamIdsWatcher watcher;
  const AcDbObjectId ownId = object->m_acadId;
  if (watcher.ReadIds(filer, database, &ownId) != Acad::eOk) return Acad::eRecordNotReadable;

  KvResolveObjectDocument(object->m_ownerId, m_pDbObject->m_lStatus, this, object->m_acadId, false);
  pStream->resetRead();
  HRESULT hRes = E_FAIL;
  {
    const KvLoadBracket load(database);
    const StreamIdsWatcherRun watching(watcher);
    watcher.OnReadBegin(pStream.p);
    try {
      const CHeldOpenObject held(this);
      hRes = m_pDbObject->read(pStream.p);
      if (FAILED(hRes)) ReportError(hRes, u"LOGERR2 marco, expr:m_pDbObject->read(pStream) ", __FILE__, __LINE__);
    } catch (...) {
      LOGERR(E_UNEXPECTED);
      hRes = E_FAIL;
    }
    watcher.OnReadEnd(pStream.p);
  }
  ERRRET3(hRes, Acad::eRecordNotReadable);

  const bool idFiler = type == AcDb::kIdXlateFiler || type == AcDb::kIdFiler || type == AcDb::kPurgeFiler;
  if (!m_pDbObject->m_ID.isNull() && !object->m_ownerId.isNull() && !AcDbObjectId(object->m_acadId).isErased() &&
      !idFiler)
    gpKvObjManager->RegisterObject(m_pDbObject.p);
  m_pDbObject->m_lStatus &= ~KVS_DB_CHANGED;
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbNoGraphicObject::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  AcDbObject::dxfOutFields(filer);
  filer->writeString(AcDb::kDxfSubclass, ClassNameOf(kvsDbNoGraphicObject::desc()));
  filer->writeString(AcDb::kDxfSubclass, ClassNameOf(isA()));
  filer->writeInt32(AcDb::kDxfInt32, kRecordVersion);
  if (IKvDbObject* platform = dbObject()) WriteDxfPropertyPairs(filer, platform);
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbNoGraphicObject::dxfInFields(AcDbDxfFiler* filer) {
  assertWriteEnabled(true, true);
  IKvDbObject* platform = DxfReadTarget(dbObject());
  if (!platform) return Acad::eRecordNotReadable;
  const std::function<void()> undo = kvsDxfFilingSnapshot();
  auto refuse = [&](Acad::ErrorStatus status) {
    undo();
    return status;
  };
  if (const Acad::ErrorStatus status = AcDbObject::dxfInFields(filer); status != Acad::eOk) return refuse(status);
  for (const ACHAR* marker : {ClassNameOf(kvsDbNoGraphicObject::desc()), ClassNameOf(isA())})
    if (!filer->atSubclassData(marker)) return refuse(Acad::eMissingSubclass);
  if (filer->atEndOfObject()) return refuse(Acad::eRecordNotReadable);
  resbuf rb{};
  if (filer->readItem(&rb) != Acad::eOk || rb.restype != AcDb::kDxfInt32 || rb.resval.rlong > kRecordVersion)
    return refuse(Acad::eRecordNotReadable);
  if (ReadDxfPropertyPairs(filer, platform) != Acad::eOk) return refuse(Acad::eRecordNotReadable);
  platform->update();
  return Acad::eOk;
}
