// The native gate's slots that pass objects through a platform stream as a whole drawing file.
//
// Implementation notes: the stream holds the tag 4096, a version block 1.0 and in it one byte-array
// value with the bytes of a drawing file. Each way goes through a temporary file of its own (mode
// 0600, never a guessed name), which is deleted on every way out, failures included.
#include "IGate/CKvNativeGate.h"

#include "Documents/CKvDocumentManager.h"
#include "GateUtils/CTempFile.h"
#include "GateUtils/DrawingVariables.h"
#include "IGate/MappedHostIds.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <KvTyp/KvTypStream.h>
#include <KvTyp/KvTypValues.h>
#include <KvsDebug.h>

#include <memory>
#include <string>

namespace {

constexpr std::int32_t kStreamTag = 4096;
constexpr std::int32_t kStreamVersion = 1;
// Versions from this one on are not read.
constexpr std::int32_t kFirstUnreadVersion = 2;
constexpr const WCHAR* kTempPrefix = u"dwg";

// A read drawing whose extents start right of the origin gets the extents (0,0,0)..(10,10,0) before it
// is inserted.
void ResetExtentsRightOfOrigin(AcDbDatabase* pDb) {
  resbuf extmin{};
  if (!KvGetDrawingVar(pDb, u"EXTMIN", extmin) || extmin.restype != RT3DPOINT || !(extmin.resval.rpoint[0] > 0.0))
    return;
  resbuf corner{};
  corner.restype = RT3DPOINT;
  KvSetDrawingVar(pDb, u"EXTMIN", corner);
  corner.resval.rpoint[0] = 10.0;
  corner.resval.rpoint[1] = 10.0;
  KvSetDrawingVar(pDb, u"EXTMAX", corner);
}

// The objects written out of the working drawing into a new drawing that holds a default drawing;
// null when they cannot be.
std::unique_ptr<AcDbDatabase> WriteOut(AcDbDatabase* pWorkDb, const AcDbObjectIdArray& hostIds) {
  AcAxDocLock lock(pWorkDb);
  AcDbDatabase* written = nullptr;
  if (pWorkDb->wblock(written, hostIds, AcGePoint3d(0, 0, 0)) != Acad::eOk || !written) return nullptr;
  const std::unique_ptr<AcDbDatabase> pTempDb(written);
  auto pDb = std::make_unique<AcDbDatabase>(true, true);
  if (pDb->insert(AcGeMatrix3d::kIdentity, pTempDb.get(), true) != Acad::eOk) return nullptr;
  return pDb;
}

// Saves the drawing into the file and deletes it, with its platform document.
bool SaveAndDelete(std::unique_ptr<AcDbDatabase> pDb, const CTempFile& file) {
  AcApDocManager* manager = acDocManager;
  if (AcApDocument* document = manager ? manager->document(pDb.get()) : nullptr)
    (void)manager->setCurDocument(document, AcAp::kNone, false);  // the manager's own document
  // The file is this slot's own new empty file, so a backup of it would only be left behind.
  const Acad::ErrorStatus es = pDb->saveAs(file.name(), false, AcDbDatabase::kDrawingVersion);
  gKvDocManager.DropDocument(pDb.get());
  return es == Acad::eOk;
}

// A new stream holding the tag, the version and the bytes; null when it cannot be made.
IKvsStream* NewDrawingStream(const std::string& bytes) {
  KVSVariant value;
  KvsArray<BYTE>& block = value.ByteArray();
  block.Append(static_cast<std::int64_t>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
  IKvsStream* stream = nullptr;
  if (FAILED(kvsCreateStream(&stream, KVS_STREAM_COPY)) || !stream) return nullptr;
  if (FAILED(stream->writeInt(kStreamTag)) || FAILED(stream->putVersion(kStreamVersion, 0)) ||
      FAILED(stream->writeVariant(value)) || FAILED(stream->writeVersionBlockEnd())) {
    stream->Release();
    return nullptr;
  }
  return stream;
}

// The drawing bytes of a stream written by slot 64: the tag, a version below 2 and the byte block.
bool ReadDrawingBytes(IKvsStream* stream, KVSVariant& value) {
  std::int32_t tag = 0, major = 0;
  if (FAILED(stream->readInt(tag)) || tag != kStreamTag) return false;
  if (FAILED(stream->getVersion(&major)) || major >= kFirstUnreadVersion) return false;
  return SUCCEEDED(stream->readVariant(value)) && value.GetType() == KVSVariant::kKvsBytes;
}

}  // namespace

HRESULT CKvNativeGate::WriteObjectsToStream(IKvsStream** stream, const KvsArray<kvsWorkID>& ids) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  const AcDbObjectIdArray hostIds = MappedHostIds(ids);
  AcDbDatabase* pWorkDb = acdbHostApplicationServices()->workingDatabase();
  if (hostIds.isEmpty() || !pWorkDb) return E_FAIL;

  std::unique_ptr<AcDbDatabase> pDb = WriteOut(pWorkDb, hostIds);
  if (!pDb) return E_FAIL;
  const CTempFile file(kTempPrefix);
  if (!file.valid()) return E_FAIL;
  std::string bytes;
  if (!SaveAndDelete(std::move(pDb), file) || !file.Read(bytes)) return E_FAIL;
  *stream = NewDrawingStream(bytes);
  return *stream ? S_OK : E_FAIL;
}

HRESULT CKvNativeGate::ReadObjectsFromStream(KvsArray<kvsWorkID>& ids, IKvsStream* stream) {
  // The caller's reference is the slot's to release, on every way out.
  const std::unique_ptr<IKvsStream, void (*)(IKvsStream*)> held(stream, [](IKvsStream* s) { ReleasePtr(s); });
  ids.RemoveAll();
  if (!stream) return E_POINTER;
  stream->resetRead();
  const CTempFile file(kTempPrefix);
  if (!file.valid()) return E_FAIL;
  KVSVariant value;
  if (!ReadDrawingBytes(stream, value)) return E_FAIL;
  const KvsArray<BYTE>& bytes = value.ByteArray();
  if (!file.Write(bytes.GetData(), static_cast<std::size_t>(bytes.GetSize()))) return E_FAIL;

  AcDbDatabase* pWorkDb = acdbHostApplicationServices()->workingDatabase();
  if (!pWorkDb) return E_FAIL;
  const std::unique_ptr<AcDbDatabase> pDb(new AcDbDatabase(false, true));
  if (pDb->readDwgFile(file.name()) != Acad::eOk) return E_FAIL;
  ResetExtentsRightOfOrigin(pDb.get());
  AcDbObjectIdArray appended;
  m_pAppendedEntities = &appended;
  const Acad::ErrorStatus es = pWorkDb->insert(AcGeMatrix3d::kIdentity, pDb.get(), false);
  m_pAppendedEntities = nullptr;
  if (es != Acad::eOk) return E_FAIL;
  gIdsManager.LookupByAcadIds(ids, appended, true);
  return S_OK;
}
