// CKvDocument's data in the drawing: named blobs and streams (slots 31-35), cleanCustomData (slot 64)
// and the document settings "KvDocData" (hatch defaults).
#include "Documents/CKvDocument.h"

#include "Documents/DocumentStreams.h"
#include "GateObjects/XdataStream.h"
#include "GateObjects/kvsDbDataContainer.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvsStrings.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypStream.h>

#include <Host/AcAp.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEd.h>

#include <cmath>

namespace {

constexpr DWORD kMSType_PureData = KVS_STREAM_COPY;
constexpr const WCHAR* KV_DOC_DATA = u"KvDocData";

// The answer of use on the sub-document's block table record opened in mode, closed after. A record
// that does not open answers, reported, E_ACCESSDENIED when its drawing is not locked, else E_FAIL.
template <class Use>
HRESULT OnRecord(const AcDbObjectId& id, AcDb::OpenMode mode, Use use) {
  AcDbObject* record = nullptr;
  const Acad::ErrorStatus es = acdbOpenObject(record, id, mode);
  RETERRIF(es == Acad::eLockViolation, E_ACCESSDENIED);
  RETERRIF(es != Acad::eOk, E_FAIL);
  const HRESULT hr = use(record);
  record->close();
  return hr;
}

// E_ACCESSDENIED, reported, when the document lock was refused (a database without a document needs
// none); else S_OK.
HRESULT LockAnswer(const AcAxDocLock& lock) {
  const Acad::ErrorStatus es = lock.lockStatus();
  RETERRIF(es != Acad::eOk && es != Acad::eNoDocument, E_ACCESSDENIED);
  return S_OK;
}

// Empties the stream.
HRESULT ResetStream(IKvsStream* stream) { return stream->setStreamRawData(nullptr, 0); }

// The stream's data and size: from the read position first, else the whole data.
const BYTE* StreamData(IKvsStream* stream, DWORD& size) {
  if (const BYTE* data = stream->getStreamData(1)) {
    size = stream->getStreamDataSize(1);
    return data;
  }
  size = stream->getStreamDataSize(0);
  return stream->getStreamData(0);
}

// The record's named values with the stream stored under name (a null stream, or one without data,
// removes the name).
HRESULT WriteNamedValue(AcDbObject* record, const WCHAR* name, IKvsStream* stream) {
  KvsArray<KvsStringW> names;
  KvsArray<KVSVariant> values;
  ERRRET2(ReadStreamFromXdata(record, kKvsXdataApp, names, values));
  int at = -1;
  FindNoCase(names, name, at);
  DWORD size = 0;
  const BYTE* data = stream ? StreamData(stream, size) : nullptr;
  if (!data || size == 0) {
    if (at >= 0) {
      names.RemoveAt(at);
      values.RemoveAt(at);
    }
  } else {
    if (at < 0) {
      at = names.Add(KvsStringW(name));
      values.Add(KVSVariant());
    }
    KvsArray<BYTE>& bytes = values[at].ByteArray();
    bytes.RemoveAll();
    bytes.Append(size, data);
  }
  RegisterAppName(record->database(), kKvsXdataApp);
  return WriteStreamToXdata(record, kKvsXdataApp, names, values);
}

// The named value into the stream: S_FALSE when absent, DISP_E_TYPEMISMATCH for a value that is
// neither text nor bytes.
HRESULT ReadNamedValue(AcDbObject* record, const WCHAR* name, IKvsStream* stream) {
  ERRRET2(ResetStream(stream));
  KvsArray<KvsStringW> names;
  KvsArray<KVSVariant> values;
  ERRRET2(ReadStreamFromXdata(record, kKvsXdataApp, names, values));
  int at = -1;
  if (!FindNoCase(names, name, at)) return S_FALSE;
  KVSVariant& value = values[at];
  if (value.GetType() == KVSVariant::kKvsString) return stream->writeString(static_cast<const WCHAR*>(value));
  if (value.GetType() != KVSVariant::kKvsBytes) return DISP_E_TYPEMISMATCH;
  const KvsArray<BYTE>& bytes = value.ByteArray();
  return stream->setStreamRawData(bytes.GetData(), static_cast<DWORD>(bytes.GetSize()));
}

// A real system variable of the database; fallback when it cannot be read.
double GetRealVariable(AcDbDatabase* database, const ACHAR* name, double fallback) {
  if (!database) return fallback;
  WorkingDatabaseGuard guard(database);
  resbuf value{};
  if (acedGetVar(name, &value) != RTNORM || value.restype != RTREAL) return fallback;
  return value.resval.rreal;
}

// Sets the real variable in the database; false (reported) when the host refuses the value.
bool SetRealVariable(AcDbDatabase* database, const ACHAR* name, double number) {
  if (!database) return true;
  WorkingDatabaseGuard guard(database);
  resbuf value{};
  value.restype = RTREAL;
  value.resval.rreal = number;
  RETERRIF3(acedSetVar(name, &value) != RTNORM, E_FAIL, false);
  return true;
}

// Erases every platform non-graphic object of the named-objects dictionary.
void EraseNonGraphicObjects(AcDbDictionary* named) {
  AcRxClass* nonGraphic = acrxFindAcRxClass(u"kvsDbNoGraphicObject");
  AcDbDictionaryIterator* pDI = named->newIterator();
  for (; !pDI->done(); pDI->next()) {
    AcDbObject* pObj = nullptr;
    if (pDI->objectId().isErased()) continue;
    CONTINUEERRIF(Acad::eOk != pDI->getObject(pObj, AcDb::kForWrite), E_FAIL);
    if (nonGraphic && pObj->isKindOf(nonGraphic)) pObj->erase();
    pObj->close();
  }
  delete pDI;
}

// The top document's stream dictionary open for read, under the caller's document lock: S_OK with it
// open, S_FALSE (nothing open) when the drawing has none; E_ACCESSDENIED or E_FAIL, reported, when it
// cannot be opened. eraseNonGraphic first erases the platform's non-graphic objects (cleanCustomData).
HRESULT OpenStreamsForRead(const AcAxDocLock& lock, AcDbDatabase* database, bool eraseNonGraphic,
                           AcDbDictionary*& pDI) {
  pDI = nullptr;
  if (const HRESULT hr = LockAnswer(lock); FAILED(hr)) return hr;
  if (database->namedObjectsDictionaryId().isNull()) return S_FALSE;
  AcDbDictionary* pNamedobj = nullptr;
  if (Acad::eOk != database->getNamedObjectsDictionary(pNamedobj, AcDb::kForRead)) {
    ReportError(
        E_FAIL,
        u"RETERRIF marco, expr: eOk != m_pDbBase->getNamedObjectsDictionary(pNamedobj, AcDb::kForRead) ",
        __FILE__, __LINE__);
    return E_FAIL;
  }
  if (eraseNonGraphic) EraseNonGraphicObjects(pNamedobj);
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus es = pNamedobj->getAt(KVS_STREAM_DICT, object, AcDb::kForRead);
  pNamedobj->close();
  if (IsMissingEntry(es)) return S_FALSE;
  LOGERRIF(es != Acad::eOk, E_FAIL);
  pDI = AcDbDictionary::cast(object);
  if (object && !pDI) object->close();
  RETERRIF(!pDI, E_FAIL);
  return S_OK;
}

}  // namespace

// ---- Slots 31-35 ----

HRESULT CKvDocument::writeData(const WCHAR* name, const void* data, DWORD size) {
  const WCHAR* stName = name;
  RETERRIF(isSub(), E_NOTIMPL);
  RETERRIF(!m_pDbBase, E_UNEXPECTED);
  RETERRIF(!stName, E_INVALIDARG);
  AcAxDocLock lock(m_pDbBase);
  AcDbDictionary* streams = nullptr;
  const HRESULT hr = OpenStreamDictionaryForWrite(m_pDbBase, size != 0, streams);
  if (hr != S_OK) return hr == S_FALSE ? S_OK : hr;
  if (size == 0) {
    RemoveEntry(streams, stName);
    streams->close();
    return S_OK;
  }
  kvsDbDataContainer* container = OpenOrAddEntry<kvsDbDataContainer>(streams, stName);
  streams->close();
  if (!container) return E_FAIL;
  const Acad::ErrorStatus es = container->setData(data, size);
  container->close();
  return es == Acad::eOk ? S_OK : E_FAIL;
}

// A sub-document's streams live in its block table record only, whatever the dictionary flag says: the
// drawing's dictionary belongs to the top document.
HRESULT CKvDocument::writeCustomData(const WCHAR* name, IKvsStream* stream, bool /*intoDictionary*/) {
  if (!name) return E_INVALIDARG;
  if (!m_idTableRecord.isNull()) {
    AcAxDocLock lock(m_idTableRecord.database());
    if (const HRESULT hr = LockAnswer(lock); FAILED(hr)) return hr;
    return OnRecord(m_idTableRecord, AcDb::kForWrite,
                    [&](AcDbObject* record) { return WriteNamedValue(record, name, stream); });
  }
  if (!m_pDbBase) return E_POINTER;
  AcAxDocLock lock(m_pDbBase);
  if (const HRESULT hr = LockAnswer(lock); FAILED(hr)) return hr;
  return WriteStreamRecord(m_pDbBase, name, stream);
}

HRESULT CKvDocument::readData(const WCHAR* name, KvsArray<BYTE>& data) {
  const WCHAR* stName = name;
  RETERRIF(isSub(), E_NOTIMPL);
  RETERRIF(!m_pDbBase, E_UNEXPECTED);
  RETERRIF(!stName, E_INVALIDARG);
  AcAxDocLock lock(m_pDbBase);
  AcDbObject* entry = nullptr;
  const HRESULT hr = OpenStoredEntry(m_pDbBase, stName, AcDb::kForWrite, entry);
  if (FAILED(hr)) return hr;
  kvsDbDataContainer* container = kvsDbDataContainer::cast(entry);
  if (container) data.Copy(container->data());
  entry->close();
  return container ? S_OK : E_FAIL;
}

HRESULT CKvDocument::readCustomData(const WCHAR* name, IKvsStream* stream, bool /*fromDictionary*/) {
  if (!stream) return E_POINTER;
  if (!m_idTableRecord.isNull())
    return OnRecord(m_idTableRecord, AcDb::kForRead,
                    [&](AcDbObject* record) { return ReadNamedValue(record, name, stream); });
  if (!name) return E_INVALIDARG;
  if (!m_pDbBase) return E_POINTER;
  AcAxDocLock lock(m_pDbBase);
  if (const HRESULT hr = LockAnswer(lock); FAILED(hr)) return hr;
  const HRESULT reset = ResetStream(stream);
  if (FAILED(reset)) return reset;
  return ReadStreamRecordInto(m_pDbBase, name, stream);
}

HRESULT CKvDocument::getCustomDataNames(KvsArray<KvsStringW>& names, bool /*fromDictionary*/) {
  names.RemoveAll();
  if (!m_idTableRecord.isNull()) {
    KvsArray<KVSVariant> values;
    return OnRecord(m_idTableRecord, AcDb::kForRead,
                    [&](AcDbObject* record) { return ReadStreamFromXdata(record, kKvsXdataApp, names, values); });
  }
  RETERRIF(!m_pDbBase, E_UNEXPECTED);
  AcAxDocLock lock(m_pDbBase);
  AcDbDictionary* pDI = nullptr;
  if (const HRESULT hr = OpenStreamsForRead(lock, m_pDbBase, false, pDI); hr != S_OK) return hr;
  AcDbDictionaryIterator* entries = pDI->newIterator();
  for (; !entries->done(); entries->next()) {
    if (_wcsicmp(entries->name(), KVS_DOCUMENT_ID) == 0 || entries->objectId().isErased()) continue;
    names.Add(KvsStringW(entries->name()));
  }
  delete entries;
  pDI->close();
  return S_OK;
}

// ---- Slot 64 ----

namespace {

// Erases every entry of the stream dictionary but the document's identity.
void EraseStreams(AcDbDictionary* streams) {
  AcDbDictionaryIterator* pDI = streams->newIterator();
  for (; !pDI->done(); pDI->next()) {
    AcDbObject* pObj = nullptr;
    if (KvsStringW(pDI->name()).Compare(KVS_DOCUMENT_ID) == 0 || pDI->objectId().isErased()) continue;
    CONTINUEERRIF(Acad::eOk != pDI->getObject(pObj, AcDb::kForWrite), E_FAIL);
    pObj->erase();
    pObj->close();
  }
  delete pDI;
}

}  // namespace

HRESULT CKvDocument::cleanCustomData() {
  RETERRIF(!m_pDbBase, E_UNEXPECTED);
  AcAxDocLock lock(m_pDbBase);
  AcDbDictionary* pDI = nullptr;
  if (const HRESULT hr = OpenStreamsForRead(lock, m_pDbBase, true, pDI); hr != S_OK) return hr;
  EraseStreams(pDI);
  pDI->close();
  return S_OK;
}

// ---- Document settings ----

HRESULT CKvDocument::WriteDocData() {
  if (!m_bDataChanged || isSub()) return S_FALSE;
  KvsStreamPtr pStream;
  ERRRET2(kvsCreateStream(pStream, kMSType_PureData));
  ERRRET2(pStream->putVersion(1, 0));
  ERRRET2(pStream->writeDouble(m_dHatchScale));
  ERRRET2(pStream->writeDouble(m_dHatchSpace));
  ERRRET2(pStream->writeVersionBlockEnd());
  // A top document's stream always goes to the drawing's dictionary.
  ERRRET2(writeCustomData(KV_DOC_DATA, pStream));
  m_bDataChanged = false;
  return S_OK;
}

HRESULT CKvDocument::ReadDocData() {
  if (isSub()) return S_FALSE;
  KvsStreamPtr pStream;
  ERRRET2(kvsCreateStream(pStream, kMSType_PureData));
  const HRESULT hr = readCustomData(KV_DOC_DATA, pStream, true);
  if (hr == KVS_E_DATA_NOT_FOUND) return S_FALSE;
  ERRRET(hr);
  std::int32_t vMajor = 0;
  std::int32_t vMinor = 0;
  ERRRET(pStream->getVersion(&vMajor, &vMinor));
  RETERRIF(vMajor != 1, KVS_E_STREAM_FORMAT);
  double scale = 0.0;
  double space = 0.0;
  ERRRET(pStream->readDouble(scale));
  ERRRET(pStream->readDouble(space));
  ERRRET(pStream->readVersionBlockEnd());
  m_dHatchScale = scale;
  m_dHatchSpace = space;
  return S_OK;
}

HRESULT CKvDocument::SetHatchDefaults(bool apply) {
  if (isSub()) return S_FALSE;
  double s = gpKvStyleManager ? gpKvStyleManager->GetCurrentScale(true) : 1.0;
  if (!(s > 0.0) || !std::isfinite(s)) s = 1.0;  // a scale that cannot divide
  if (m_dTextHeight < 0) {
    const double size = GetRealVariable(m_pDbBase, u"TEXTSIZE", m_dTextHeight);
    m_dTextHeight = apply ? size : size / s;
  }
  const auto known = [this] { return m_dHatchScale >= 0 && m_dHatchSpace >= 0; };
  if (known()) return S_OK;
  ReadDocData();
  if (known()) return S_OK;
  m_dHatchSpace = GetRealVariable(m_pDbBase, u"HPSPACE", 1.0);
  m_dHatchScale = GetRealVariable(m_pDbBase, u"HPSCALE", 1.0);
  if (apply) {
    // The drawing's values scaled by the platform's scale: both are offered, a refusal fails.
    const bool space = SetRealVariable(m_pDbBase, u"HPSPACE", m_dHatchSpace * s);
    const bool scale = SetRealVariable(m_pDbBase, u"HPSCALE", m_dHatchScale * s);
    if (!space || !scale) return E_FAIL;
  } else {
    m_dHatchSpace /= s;
    m_dHatchScale /= s;
  }
  return S_OK;
}

void CKvDocument::StoreInKvsDict(AcDbObject* object, AcDbObjectId& id, AcDbDatabase* database, const ACHAR* key) {
  id.setNull();
  if (!database) return;
  AcDbDictionary* named = nullptr;
  if (database->getNamedObjectsDictionary(named, AcDb::kForWrite) != Acad::eOk) return;
  AcDbDictionary* kvsDict = OpenOrAddEntry<AcDbDictionary>(named, u"KVS_DICT");
  named->close();
  if (!kvsDict) return;
  // A refusal leaves id null, which the caller reads as not filed.
  LOGERRIF(kvsDict->setAt(key, object, id) != Acad::eOk, E_FAIL);
  kvsDict->close();
}
