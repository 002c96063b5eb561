// The legacy sample: a gate-bound platform entity whose stream is the layout that the custom entity's
// legacy read builds in front of a converter's data, so the converter path can be followed item by item.
//
// Its stream (write and read), each item through the stream call named:
//   putVersion(1, 0, 0); writeWorkID(work id, -1); writeDouble(scale); writeBool(true);
//   writeGeometryList(first list, true);
//   when the flags have any of 0x1, 0x2, 0x4, a section: writeInt(flags), writeDouble(section scale),
//     writeIntArray(empty), the third list when the flags have 0x1 or 0x2, the second list when they
//     have 0x2 or 0x4 (each through writeGeometryList), writeVersionBlockEnd();
//   writeIntArray(empty);
//   the sample's own data, as a converter writes it (writeLegacyShapeData): putVersion(1, 0, 0),
//     writeString(name), writeInt(value), writeVersionBlockEnd();
//   writeVersionBlockEnd().
// The section is there when the item after the first list is a 32-bit integer. read takes all of it or
// nothing: on success the object's work id becomes the one read, its TestShape's current list the first
// list, and lastRead keeps every item; a failure leaves both as they were and answers the stream's code
// (KVS_E_STREAM_FORMAT for an item out of place). write writes what the object holds in the same order
// (the first list being its TestShape's current list), so a saved legacy object reads back the normal way.
#pragma once

#include <CKvDbEntity.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypStream.h>
#include <KvxCtl/Testing/Samples.h>

#include <cstdint>

namespace kvs::testing {

// Everything the legacy sample read, in stream order.
struct LegacyShapeData {
  std::int32_t version[3] = {0, 0, 0};
  kvsWorkID workId;
  double scale = 1.0;
  bool marker = false;  // the boolean after the scale (true as written)
  kvsGeomEntArray first;
  bool hasSection = false;
  std::int32_t flags = 0;
  double sectionScale = 0.0;
  std::int32_t sectionArrayCount = 0;
  kvsGeomEntArray third;
  kvsGeomEntArray second;
  std::int32_t arrayCount = 0;
  KvsStringW name;  // the sample's own data
  std::int32_t value = 0;
};

class TestLegacyShape : public CKvDbEntity {
 public:
  // What the last successful read took (its reads counts them); write writes it back with the work id
  // and the first list taken from the object.
  LegacyShapeData lastRead;
  int reads = 0;

  HRESULT write(IKvsStream* pStream) override;
  HRESULT read(IKvsStream* pStream) override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// The sample's own data as a converter writes it into its stream.
HRESULT writeLegacyShapeData(IKvsStream* stream, const WCHAR* name, std::int32_t value);

// The TestLegacyShape behind a platform object; null for any other.
TestLegacyShape* testLegacyShapeOf(IKvObject* object);

// Registers CLSID_TestLegacyShape as a platform entity for the current test: its database object a
// TestLegacyShape (made by the factory of CLSID_TestLegacyShapeDb), its sink a TestShape whose class id
// is CLSID_TestLegacyShape.
void registerLegacySample();

}  // namespace kvs::testing
