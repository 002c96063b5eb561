// The legacy sample: the gate-bound platform entity that reads the legacy wrapper's layout.
#include "scenario/LegacySample.h"

#include <KvTyp/Testing/KvTypTesting.h>

namespace kvs::testing {

namespace {

// Bit 0x2 is in both list masks: flags 0x1 bring the third list alone, 0x4 the second alone, and
// 0x2 both.
constexpr DWORD kAnySection = 0x1 | 0x2 | 0x4;
constexpr DWORD kThirdList = 0x1 | 0x2;
constexpr DWORD kSecondList = 0x2 | 0x4;

// Takes a version block's end only when it is the next item (readVersionBlockEnd would skip to one).
HRESULT ReadBlockEnd(IKvsStream* stream) {
  if (stream->getCurrentTagType() != kMST_VersionEnd) return KVS_E_STREAM_FORMAT;
  return stream->readVersionBlockEnd();
}

// Takes an array of any length and reports its size, without insisting that it is empty. On
// failure count keeps its value.
HRESULT ReadEmptyArrayCount(IKvsStream* stream, std::int32_t& count) {
  KvsArray<std::int32_t> values;
  const HRESULT hr = stream->readIntArray(values);
  if (SUCCEEDED(hr)) count = static_cast<std::int32_t>(values.GetSize());
  return hr;
}

// Reads back what writeLegacyShapeData writes: a nested block with a version of its own, separate
// from the layout's. Only the major number is asked for and checked.
HRESULT ReadOwnData(IKvsStream* stream, LegacyShapeData& data) {
  std::int32_t major = 0;
  HRESULT hr = stream->getVersion(&major);
  if (FAILED(hr)) return hr;
  if (major != 1) return KVS_E_STREAM_FORMAT;
  hr = stream->readString(data.name);
  if (SUCCEEDED(hr)) hr = stream->readInt(data.value);
  if (SUCCEEDED(hr)) hr = ReadBlockEnd(stream);
  return hr;
}

// Each step runs only while hr is a success, so the first failure skips the rest and its code is
// returned. By then data may be partly filled, which is why read passes a local.
HRESULT ReadLayout(IKvsStream* stream, LegacyShapeData& data) {
  if (stream->getCurrentTagType() != kMST_Version) return KVS_E_STREAM_FORMAT;
  HRESULT hr = stream->getVersion(&data.version[0], &data.version[1], &data.version[2]);
  if (SUCCEEDED(hr) && data.version[0] != 1) hr = KVS_E_STREAM_FORMAT;
  if (SUCCEEDED(hr)) hr = stream->readWorkID(data.workId);
  if (SUCCEEDED(hr)) hr = stream->readDouble(data.scale);
  if (SUCCEEDED(hr)) hr = stream->readBool(data.marker);
  if (SUCCEEDED(hr)) hr = stream->readGeometryList(data.first);
  if (FAILED(hr)) return hr;
  // Looks at the next item's type without taking it. With no section the flags stay 0, so a later
  // write leaves the section out too.
  data.hasSection = stream->getCurrentTagType() == kMST_Int32;
  if (data.hasSection) {
    hr = stream->readInt(data.flags);
    // The writer opens a section only for these bits, so flags of 8 are refused, while 9 passes
    // because of its 0x1.
    if (SUCCEEDED(hr) && !(static_cast<DWORD>(data.flags) & kAnySection)) hr = KVS_E_STREAM_FORMAT;
    if (SUCCEEDED(hr)) hr = stream->readDouble(data.sectionScale);
    if (SUCCEEDED(hr)) hr = ReadEmptyArrayCount(stream, data.sectionArrayCount);
    // The third list comes before the second in the stream. With flags 0x3 both are read; with 0x4
    // the third stays empty.
    if (SUCCEEDED(hr) && (data.flags & kThirdList)) hr = stream->readGeometryList(data.third);
    if (SUCCEEDED(hr) && (data.flags & kSecondList)) hr = stream->readGeometryList(data.second);
    // The section has no version item to match this end, as it starts straight at the flags. A
    // stream with a section thus holds two versions and three ends.
    if (SUCCEEDED(hr)) hr = ReadBlockEnd(stream);
    if (FAILED(hr)) return hr;
  }
  hr = ReadEmptyArrayCount(stream, data.arrayCount);
  if (SUCCEEDED(hr)) hr = ReadOwnData(stream, data);
  if (SUCCEEDED(hr)) hr = ReadBlockEnd(stream);
  return hr;
}

// Version, marker and both integer arrays are written as fixed values, whatever data holds for
// them, and the section depends on data.flags, not on hasSection. Items must keep the order of
// ReadLayout.
HRESULT WriteLayout(IKvsStream* stream, const LegacyShapeData& data, const kvsWorkID& id,
                    const kvsGeomEntArray& first) {
  const KvsArray<std::int32_t> empty;
  HRESULT hr = stream->putVersion(1, 0, 0);
  if (SUCCEEDED(hr)) hr = stream->writeWorkID(id, 0xFFFFFFFF);
  if (SUCCEEDED(hr)) hr = stream->writeDouble(data.scale);
  if (SUCCEEDED(hr)) hr = stream->writeBool(true);
  if (SUCCEEDED(hr)) hr = stream->writeGeometryList(first, true);
  if (SUCCEEDED(hr) && (static_cast<DWORD>(data.flags) & kAnySection)) {
    hr = stream->writeInt(data.flags);
    if (SUCCEEDED(hr)) hr = stream->writeDouble(data.sectionScale);
    if (SUCCEEDED(hr)) hr = stream->writeIntArray(empty);
    if (SUCCEEDED(hr) && (data.flags & kThirdList)) hr = stream->writeGeometryList(data.third, true);
    if (SUCCEEDED(hr) && (data.flags & kSecondList)) hr = stream->writeGeometryList(data.second, true);
    if (SUCCEEDED(hr)) hr = stream->writeVersionBlockEnd();
  }
  if (SUCCEEDED(hr)) hr = stream->writeIntArray(empty);
  if (SUCCEEDED(hr)) hr = writeLegacyShapeData(stream, data.name.GetString(), data.value);
  if (SUCCEEDED(hr)) hr = stream->writeVersionBlockEnd();
  return hr;
}

HRESULT CreateLegacyShape(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvDbEntity*>(new TestLegacyShape);
  // The class's operator new is noexcept, so a failed allocation gives null here and not an
  // exception.
  return *object ? S_OK : E_OUTOFMEMORY;
}

HRESULT CreateLegacyShapeSink(IKvDbObject* owner, IKvObject** sink) {
  const HRESULT hr = createTestShapeSink(owner, sink);
  // Done only on success, when there is a sink to change. It relies on createTestShapeSink making
  // a TestShape.
  if (SUCCEEDED(hr)) dynamic_cast<TestShape*>(*sink)->classId = CLSID_TestLegacyShape;
  return hr;
}

}  // namespace

HRESULT TestLegacyShape::write(IKvsStream* pStream) {
  if (!pStream) return E_POINTER;
  // Without a TestShape the first list is written empty. An object that was never read writes the
  // defaults of lastRead: scale 1.0, no section and an empty name.
  TestShape* shape = testShapeOf(static_cast<IKvDbEntity*>(this));
  const kvsGeomEntArray none;
  const HRESULT hr = WriteLayout(pStream, lastRead, m_ID, shape ? shape->covering() : none);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT TestLegacyShape::read(IKvsStream* pStream) {
  if (!pStream) return E_POINTER;
  // Kept so that a failed read can put the stream back where it began.
  const DWORD start = pStream->getPosition();
  LegacyShapeData data;
  const HRESULT hr = ReadLayout(pStream, data);
  if (FAILED(hr)) {
    pStream->setPosition(start, -1);
    return hr;
  }
  // From here on nothing can fail: the object changes only after the whole layout was accepted.
  m_ID = data.workId;
  if (TestShape* shape = testShapeOf(static_cast<IKvDbEntity*>(this))) shape->covering() = data.first;
  lastRead = data;
  ++reads;
  return S_OK;
}

HRESULT writeLegacyShapeData(IKvsStream* stream, const WCHAR* name, std::int32_t value) {
  if (!stream) return E_POINTER;
  HRESULT hr = stream->putVersion(1, 0, 0);
  if (SUCCEEDED(hr)) hr = stream->writeString(name);
  if (SUCCEEDED(hr)) hr = stream->writeInt(value);
  if (SUCCEEDED(hr)) hr = stream->writeVersionBlockEnd();
  return hr;
}

TestLegacyShape* testLegacyShapeOf(IKvObject* object) { return dynamic_cast<TestLegacyShape*>(object); }

void registerLegacySample() {
  kvs::testing::kvtyp::RecordingObjManager& manager = kvs::testing::kvtyp::objManager();
  manager.RegisterFactory(CLSID_TestLegacyShapeDb, &CreateLegacyShape, u"TestLegacyShape", -1, 0, 0);
  manager.registerEntityClass(CLSID_TestLegacyShape, &CreateLegacyShapeSink, CLSID_TestLegacyShapeDb);
}

}  // namespace kvs::testing
