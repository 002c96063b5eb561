// The dimension associativity container's filing: the DWG record (marker, class id, the association
// object's stream bytes, the host ids they name and the dimension id), the DXF record, and the move of
// stored bytes into a live association object that attach and read share.
//
// Implementation notes: counts and lengths read from the filer are checked before anything is
// allocated (KvFiledCountFits, KvFiledLengthFits); the first read error ends the read with 301, and a
// refused record leaves the fields empty.
#include "Dimensions/KvDbContainer2.h"
#include "Dimensions/KvDbContainer2Stream.h"

#include "Dimensions/DimAssocContainers.h"
#include "Dimensions/KvDbDimension.h"
#include "Dimensions/KvDbMarker.h"
#include "Documents/CKvDocumentSwitch.h"
#include "EventsCaller/DeepCloneState.h"
#include "GateObjects/CAcGateStreamIdsWatcher.h"
#include "IGate/CKvNativeGate.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OwnerLookups.h"

#include <KvDimensionData.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypDimension.h>
#include <KvTyp/KvTypStream.h>
#include <KvsDebug.h>

#include <cmath>
#include <vector>

namespace {

// The host's answer when no platform stream can be made for a read.
constexpr Acad::ErrorStatus kNoStream = static_cast<Acad::ErrorStatus>(53);

Acad::ErrorStatus LegacyReader(KvDbContainer2* container, AcDbDwgFiler* filer) {
  return container->readOldFormat(filer);
}

DimAssocOldFormatReader gOldFormatReader = &LegacyReader;

// Copies and deep-clone translations carry only the references the clone maps; the container's own id
// is always kept.
class IdScreen {
 public:
  IdScreen(const AcDbDwgFiler* filer, const AcDbObjectId& own)
      : m_own(own), m_screened(gDeepCloneState.IsRunning() || filer->filerType() == AcDb::kCopyFiler) {}
  AcDbObjectId operator()(const AcDbObjectId& id) const {
    if (!m_screened || id.isNull() || id == m_own || gDeepCloneState.IsSource(id)) return id;
    return AcDbObjectId();
  }

 private:
  AcDbObjectId m_own;
  bool m_screened;
};

void WriteIdRecord(AcDbDwgFiler* filer, const AcDbObjectIdArray& ids, const AcDbObjectId& dimensionId,
                   const IdScreen& screen) {
  filer->writeInt32(ids.length() + 1);
  for (int i = 0; i < ids.length(); ++i) filer->writeSoftPointerId(screen(ids[i]));
  filer->writeSoftPointerId(screen(dimensionId));
}

}  // namespace

DimAssocOldFormatReader SetDimAssocOldFormatReader(DimAssocOldFormatReader reader) {
  const DimAssocOldFormatReader previous = gOldFormatReader;
  gOldFormatReader = reader ? reader : &LegacyReader;
  return previous;
}

AcDbObjectId KvOwnerOfHostObject(const AcDbObjectId& id) {
  AcDbObject* host = nullptr;
  if (id.isNull() || acdbOpenObject(host, id, AcDb::kForRead, true) != Acad::eOk) return AcDbObjectId();
  const AcDbObjectId owner = host->ownerId();
  host->close();
  return owner;
}

void KvBindAssocDimension(IKvDbObject* object, const AcDbObjectId& dimensionId, const AcDbObjectId& ownerId) {
  auto* dimension = dynamic_cast<KvDbDimension*>(object);
  if (!dimension) return;
  dimension->m_acadId = dimensionId;
  kvsWorkID ownerWorkId;
  if (!dimensionId.isNull() && !ownerId.isNull()) gIdsManager.LookupByAcadId(ownerId, ownerWorkId, true);
  dimension->m_ownerId = ownerWorkId;
  dimension->m_lStatus &= ~KVS_DB_CHANGED;
}

AcDbObjectIdArray KvWatchedAssocIds(const AcDbObjectIdArray& ids, const AcDbObjectId& leading) {
  AcDbObjectIdArray watched = ids;
  if (watched.isEmpty())
    watched.append(leading);
  else
    watched[0] = leading;
  return watched;
}

HRESULT KvReadAssocObject(IKvDbObject* object, const KvsArray<BYTE>& bytes, const AcDbObjectIdArray& watched) {
  if (!object) return E_POINTER;
  KvsStreamPtr stream;
  if (FAILED(kvsCreateStream(stream)) || !stream.p) return E_OUTOFMEMORY;
  if (stream->setStreamRawData(bytes.GetData(), static_cast<DWORD>(bytes.GetSize())) != S_OK) return E_OUTOFMEMORY;
  CAcGateStreamIdsWatcher watcher;
  watcher.Ids() = watched;
  stream->resetRead();
  StreamIdsWatcherRun watching(watcher);
  try {
    return object->read(stream.p);
  } catch (...) {
    return E_FAIL;
  }
}

Acad::ErrorStatus KvDbContainer2::dwgOutFields(AcDbDwgFiler* filer) const {
  m_oldFormat = false;
  const Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer);
  if (status != Acad::eOk) return status;
  filer->writeDouble(KVS_DIM_ASSOC_MARKER);
  const IdScreen screen(filer, objectId());
  if (!m_pAssocObject.p) {
    filer->writeBytes(&m_classId, sizeof m_classId);
    filer->writeInt32(m_bytes.GetSize());
    if (m_bytes.GetSize() > 0) {
      filer->writeBytes(m_bytes.GetData(), static_cast<Adesk::UIntPtr>(m_bytes.GetSize()));
      WriteIdRecord(filer, m_ids, m_dimensionId, screen);
    }
    return filer->filerStatus();
  }

  CAcGateStreamIdsWatcher watcher;
  KvsStreamPtr stream;
  {
    StreamIdsWatcherRun watching(watcher);
    if (SUCCEEDED(kvsCreateStream(stream)) && stream.p) {
      stream->setMode(static_cast<DWORD>(KvEffectiveFilerType(filer->filerType())));
      HRESULT hr = E_FAIL;
      try {
        hr = m_pAssocObject->write(stream.p);
      } catch (...) {
        hr = E_UNEXPECTED;
      }
      LOGERRIF(FAILED(hr), hr);
    }
  }
  const IID* type = m_pAssocObject->getTypeID();
  const GUID classId = type ? *type : GUID_NULL;
  filer->writeBytes(&classId, sizeof classId);
  const DWORD size = stream.p ? stream->getStreamDataSize(0) : 0;
  filer->writeInt32(static_cast<Adesk::Int32>(size));
  if (size > 0) {
    filer->writeBytes(stream->getStreamData(0), size);
    WriteIdRecord(filer, watcher.Ids(), m_dimensionId, screen);
  }
  return filer->filerStatus();
}

Acad::ErrorStatus KvDbContainer2::dwgInFields(AcDbDwgFiler* filer) {
  if (m_oldFormat) return gOldFormatReader(this, filer);
  AcDbDatabase* base = database() ? database() : filer->database();
  CKvDocumentSwitch documentSwitch(base);
  // A refused record leaves the container empty: no class id, bytes or ids.
  m_classId = GUID_NULL;
  m_bytes.RemoveAll();
  m_ids.removeAll();
  Acad::ErrorStatus status = AcDbObject::dwgInFields(filer);
  if (status != Acad::eOk) return status;
  double marker = 0.0;
  if (!KvFiledReadOk(filer, filer->readDouble(&marker)) || !std::isfinite(marker))
    return Acad::eRecordNotReadable;
  if (std::floor(marker) > 0.0) return Acad::eRecordNotReadable;
  status = readRecord(filer, marker);
  if (status != Acad::eOk) {
    m_classId = GUID_NULL;
    m_bytes.RemoveAll();
    m_ids.removeAll();
    return status;
  }
  return filer->filerStatus();
}

Acad::ErrorStatus KvDbContainer2::readRecord(AcDbDwgFiler* filer, double marker) {
  GUID classId = GUID_NULL;
  Adesk::Int32 length = 0;
  if (!KvFiledReadOk(filer, filer->readBytes(&classId, sizeof classId)) ||
      !KvFiledReadOk(filer, filer->readInt32(&length)))
    return Acad::eRecordNotReadable;
  if (!KvFiledLengthFits(filer, length)) return Acad::eRecordNotReadable;
  m_classId = classId;
  // Ids read while the container has no object id yet name objects it cannot hold on to, and are
  // nulled; a deep clone's copy has no id either when it is first filed in, and keeps its ids for the
  // translation to map.
  const AcDb::FilerType type = filer->filerType();
  const bool cloning = gDeepCloneState.IsRunning() || type == AcDb::kDeepCloneFiler ||
                       type == AcDb::kWblockCloneFiler || type == AcDb::kIdXlateFiler;
  const bool fresh = objectId().isNull() && !cloning;
  AcDbObjectIdArray watched(0, 8);
  if (length != 0) {
    std::vector<BYTE> bytes(static_cast<std::size_t>(length));
    if (!KvFiledReadOk(filer, filer->readBytes(bytes.data(), static_cast<Adesk::UIntPtr>(length))))
      return Acad::eRecordNotReadable;
    Adesk::Int32 count = 0;
    if (!KvFiledReadOk(filer, filer->readInt32(&count)) || !KvFiledCountFits(filer, count, KVS_MAX_FILED_IDS))
      return Acad::eRecordNotReadable;
    AcDbObjectIdArray ids(0, 8);
    for (Adesk::Int32 i = 0; i < count; ++i) {
      AcDbObjectId id;
      if (!KvFiledReadOk(filer, filer->readSoftPointerId(&id))) return Acad::eRecordNotReadable;
      if (fresh) id.setNull();
      ids.append(id);
    }
    m_bytes.Append(length, bytes.data());
    m_ids = ids;
    AcDbObjectId leading;
    if (marker <= -1.0) {
      if (!m_ids.isEmpty()) {
        m_dimensionId = m_ids.last();
        m_ids.removeAt(m_ids.length() - 1);
      }
      leading = m_dimensionId;
    } else {
      if (!m_ids.isEmpty()) m_dimensionId = m_ids.last();
      dimensionId(leading);
    }
    watched = KvWatchedAssocIds(m_ids, leading);
  }

  // A clone's first read keeps the source's ids for the translation, which does the rest with the
  // mapped ones: links, the association object and the read set would otherwise name the source.
  if (objectId().isNull() && cloning) return Acad::eOk;

  if (!m_dimensionId.isNull()) recordLinks();

  if (m_pAssocObject.p) {
    const HRESULT hr = KvReadAssocObject(m_pAssocObject.p, m_bytes, watched);
    if (hr == E_OUTOFMEMORY) return kNoStream;
    LOGERRIF(FAILED(hr), hr);
    m_pAssocObject->m_lChangeCount = 0;
    m_bytes.RemoveAll();
    KvBindAssocDimension(m_pAssocObject.p, m_dimensionId, KvOwnerOfHostObject(m_dimensionId));
  }

  if (marker > KVS_DIM_ASSOC_MARKER) RequestDimAssocRefresh(database());

  if (IsDimensionClassId(m_classId)) {
    kvsWorkID workId;
    if (m_pAssocObject.p)
      workId = m_pAssocObject->getWorkID();
    else
      gIdsManager.LookupByAcadId(m_dimensionId, workId, true);
    if (auto* gate = dynamic_cast<CKvNativeGate*>(gpKvNativeGate); gate && !workId.isNull()) gate->AddReadDimID(workId);
  }
  return Acad::eOk;
}

Acad::ErrorStatus KvDbContainer2::dxfOutFields(AcDbDxfFiler* filer) const {
  const Acad::ErrorStatus status = AcDbObject::dxfOutFields(filer);
  if (status != Acad::eOk) return status;
  const AcRxClass* aClass = desc();
  filer->writeString(AcDb::kDxfSubclass, aClass && aClass->dxfName() ? aClass->dxfName() : u"");
  return filer->filerStatus();
}

Acad::ErrorStatus KvDbContainer2::dxfInFields(AcDbDxfFiler*) { return Acad::eRecordNotReadable; }
