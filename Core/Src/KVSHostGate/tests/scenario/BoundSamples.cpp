// The gate-bound samples: TestGeometry and TestRecord.
#include "scenario/BoundSamples.h"

#include <KvTyp/KvTypStream.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Journal.h>

namespace kvs::testing {

// ---- TestGeometry ---------------------------------------------------------------------------------

HRESULT TestGeometry::setGeometry(const KvsEntityGeometry& geometry) {
  item = geometry;
  return S_OK;
}

// Hands back the caller's own smart pointer, so the returned reference lives exactly as long as
// the argument does.
MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& TestGeometry::getDbEntity(MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& entity) {
  entity.Release();
  return entity;
}

// Answers the two ids this class decides about itself before asking the base. Each answer is cast
// to the interface's own base first, because with two bases the address inside the object may
// differ from one to the other.
HRESULT TestGeometry::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IKvGeometry) {
    // Refuses here and does not fall through, so the base never gets to answer for the geometry
    // id; *ppv is already null by then.
    if (!answerGeometry) return E_NOINTERFACE;
    *ppv = static_cast<IKvGeometry*>(this);
    AddRef();
    return S_OK;
  }
  if (riid == IID_KvsPlatformObjectPrototype) {
    *ppv = static_cast<CKvDbObject*>(this);
    AddRef();
    return S_OK;
  }
  return CKvDbObject::QueryInterface(riid, ppv);
}

HRESULT TestGeometry::onHostObjectAppended() {
  record("kvxctl.samples", "TestGeometry.onHostObjectAppended", "");
  return S_OK;
}

bool TestGeometry::isKindOf(REFIID id) {
  return id == IID_IKvGeometry || id == CLSID_TestGeometry || CKvDbObject::isKindOf(id);
}

HRESULT createTestGeometry(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvDbObject*>(new TestGeometry);
  return S_OK;
}

// ---- TestRecord -----------------------------------------------------------------------------------

HRESULT TestRecord::onHostObjectAppended() {
  record("kvxctl.samples", "TestRecord.onHostObjectAppended", "");
  return S_OK;
}

HRESULT TestRecord::QueryInterface(REFIID riid, void** ppv) {
  // A null ppv skips this branch and goes to the base with all other ids.
  if (ppv && noHostObject && riid == IID_KvsNoHostObject) {
    *ppv = static_cast<IKvObject*>(this);
    AddRef();
    return S_OK;
  }
  return CKvDbObject::QueryInterface(riid, ppv);
}

bool TestRecord::isKindOf(REFIID id) {
  // Follows the same flag as QueryInterface, so the two agree on whether the record has a host
  // object.
  return (noHostObject && id == IID_KvsNoHostObject) || CKvDbObject::isKindOf(id);
}

HRESULT createTestRecord(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvObject*>(new TestRecord);
  return S_OK;
}

TestNote::TestNote() {
  // The class id is set before the sink is attached, so the note never holds a sink that carries
  // another id.
  m_sink = new TestNoteSink;
  m_sink->classId = CLSID_TestNote;
  m_sink->attachTo(this);
}

HRESULT TestNote::write(IKvsStream* pStream) {
  if (const HRESULT hr = TestRecord::write(pStream); FAILED(hr)) return hr;
  pStream->writeInt(static_cast<std::int32_t>(references.size()));
  // With three references the stream gets the count 3, then the ids with flags 20, 4 and 4; with
  // none it gets just the count 0.
  for (std::size_t i = 0; i < references.size(); ++i) pStream->writeWorkID(references[i], i == 0 ? 20 : 4);
  return S_OK;
}

HRESULT TestNote::read(IKvsStream* pStream) {
  if (const HRESULT hr = TestRecord::read(pStream); FAILED(hr)) return hr;
  std::int32_t count = 0;
  // Bounds the loop below before it starts: 0 and 64 pass, -1 and 65 fail, so a misplaced integer
  // cannot drive a long run of reads.
  if (FAILED(pStream->readInt(count)) || count < 0 || count > 64) return E_FAIL;
  // Cleared only once the count is accepted: an earlier failure keeps the ids of the previous
  // read, a later one leaves those read so far. The references member is not touched.
  readBack.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    kvsWorkID id;
    if (FAILED(pStream->readWorkID(id))) return E_FAIL;
    readBack.push_back(id);
  }
  return S_OK;
}

HRESULT createTestNote(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvObject*>(new TestNote);
  return S_OK;
}

void registerBoundSamples() {
  kvs::testing::kvtyp::RecordingObjManager& manager = kvs::testing::kvtyp::objManager();
  manager.RegisterFactory(CLSID_TestGeometry, &createTestGeometry, u"TestGeometry", -1, 0, 0);
  manager.RegisterFactory(CLSID_TestRecord, &createTestRecord, u"TestRecord", -1, 0, 0);
  manager.RegisterFactory(CLSID_TestNote, &createTestNote, u"TestNote", -1, 0, 0);
}

}  // namespace kvs::testing
