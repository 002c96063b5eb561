// The legacy sample reads the wrapper layout that the custom entity's legacy path builds (with or
// without its section, by the flags), writes the same layout back, and refuses a damaged one unchanged.
#include "scenario/LegacySample.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::LegacyShapeData;
using kvs::testing::TestLegacyShape;

KvsEntityGeometry Line(double y) { return KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, y, 0), KvGePoint3d(5, y, 0))); }

// A legacy sample made by the object manager, held.
struct Made {
  MObjPtr<IKvObject> object;
  TestLegacyShape* legacy = nullptr;
  Made() {
    IKvObject* made = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestLegacyShape, &made), S_OK);
    object.Attach(made);
    legacy = kvs::testing::testLegacyShapeOf(made);
  }
  kvs::testing::TestShape* shape() { return kvs::testing::testShapeOf(object.p); }
};

class LegacySampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvs::testing::registerSamples();
    kvs::testing::registerLegacySample();
  }
};

// The wrapper as the legacy path writes it, item by item, with the converter's stream appended.
KvsStreamPtr Wrapper(const kvsWorkID& id, std::int32_t flags) {
  KvsStreamPtr stream, converter;
  EXPECT_EQ(kvsCreateStream(stream), S_OK);
  EXPECT_EQ(kvsCreateStream(converter), S_OK);
  EXPECT_EQ(kvs::testing::writeLegacyShapeData(converter.p, u"старый", 17), S_OK);
  kvsGeomEntArray first, second, third;
  first.Add(Line(1));
  second.Add(Line(2));
  third.Add(Line(3));
  third[0].setColor(5);
  const KvsArray<std::int32_t> empty;
  stream->putVersion(1, 0, 0);
  stream->writeWorkID(id, 0xFFFFFFFF);
  stream->writeDouble(2.0);
  stream->writeBool(true);
  stream->writeGeometryList(first, true);
  if (flags & 0x7) {
    stream->writeInt(flags);
    stream->writeDouble(0.5);
    stream->writeIntArray(empty);
    if (flags & 0x3) stream->writeGeometryList(third, true);
    if (flags & 0x6) stream->writeGeometryList(second, true);
    stream->writeVersionBlockEnd();
  }
  stream->writeIntArray(empty);
  EXPECT_EQ(stream->appendStream(converter.p), S_OK);
  EXPECT_EQ(stream->writeVersionBlockEnd(), S_OK);
  stream->setPosition(0, -1);
  return stream;
}

void ExpectRead(const LegacyShapeData& data, const kvsWorkID& id, std::int32_t flags) {
  EXPECT_EQ(data.version[0], 1);
  EXPECT_EQ(data.workId, id);
  EXPECT_EQ(data.scale, 2.0);
  EXPECT_TRUE(data.marker);
  EXPECT_EQ(data.first.GetSize(), 1);
  EXPECT_EQ(data.hasSection, flags != 0);
  EXPECT_EQ(data.flags, flags);
  EXPECT_EQ(data.sectionScale, flags ? 0.5 : 0.0);
  EXPECT_EQ(data.third.GetSize(), (flags & 0x3) ? 1 : 0);
  EXPECT_EQ(data.second.GetSize(), (flags & 0x6) ? 1 : 0);
  if (data.third.GetSize() == 1) {
    EXPECT_EQ(data.third[0].color(), 5u);
  }
  EXPECT_EQ(data.name, KvsStringW(u"старый"));
  EXPECT_EQ(data.value, 17);
}

// Each flags value gives its section, the object takes the work id and the first list, and what it
// writes reads back the same into another object.
TEST_F(LegacySampleTest, ReadsTheWrapperAndWritesItBack) {
  for (const std::int32_t flags : {0, 0x1, 0x2, 0x4}) {
    SCOPED_TRACE(flags);
    Made target;
    ASSERT_TRUE(target.legacy && target.shape());
    EXPECT_EQ(*target.shape()->getTypeID(), kvs::testing::CLSID_TestLegacyShape);
    kvsWorkID id;
    id.Generate();
    KvsStreamPtr wrapper = Wrapper(id, flags);
    ASSERT_EQ(target.legacy->read(wrapper.p), S_OK);
    EXPECT_EQ(wrapper->getRemainingSize(), 0u);
    ExpectRead(target.legacy->lastRead, id, flags);
    EXPECT_EQ(target.legacy->m_ID, id);
    EXPECT_EQ(target.shape()->covering().GetSize(), 1);

    KvsStreamPtr saved;
    ASSERT_EQ(kvsCreateStream(saved), S_OK);
    ASSERT_EQ(target.legacy->write(saved.p), S_OK);
    Made again;
    ASSERT_TRUE(again.legacy);
    saved->resetRead();
    ASSERT_EQ(again.legacy->read(saved.p), S_OK);
    ExpectRead(again.legacy->lastRead, id, flags);
    EXPECT_EQ(again.legacy->reads, 1);
  }
}

// Every cut of the wrapper is refused: the object keeps its work id and list, nothing is kept as read,
// and the stream is back at its start.
TEST_F(LegacySampleTest, DamagedWrapperIsRefusedUnchanged) {
  kvsWorkID id;
  id.Generate();
  KvsStreamPtr wrapper = Wrapper(id, 0x2);
  const BYTE* data = wrapper->getStreamData(0);
  const std::vector<BYTE> bytes(data, data + wrapper->getStreamDataSize(0));
  Made target;
  ASSERT_TRUE(target.legacy && target.shape());
  const kvsWorkID own = target.legacy->m_ID;
  for (std::size_t kept = 0; kept < bytes.size(); ++kept) {
    KvsStreamPtr cut;
    ASSERT_EQ(kvsCreateStream(cut), S_OK);
    ASSERT_EQ(cut->setStreamRawData(bytes.data(), static_cast<DWORD>(kept)), S_OK);
    EXPECT_NE(target.legacy->read(cut.p), S_OK) << "cut at " << kept;
    EXPECT_EQ(cut->getPosition(), 0u);
  }
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::vector<BYTE> flipped = bytes;
    flipped[at] ^= 0xFF;
    KvsStreamPtr stream;
    ASSERT_EQ(kvsCreateStream(stream), S_OK);
    ASSERT_EQ(stream->setStreamRawData(flipped.data(), static_cast<DWORD>(flipped.size())), S_OK);
    Made other;
    ASSERT_TRUE(other.legacy);
    const kvsWorkID before = other.legacy->m_ID;
    if (FAILED(other.legacy->read(stream.p))) {
      EXPECT_EQ(other.legacy->m_ID, before) << "flip at " << at;
    }
  }
  EXPECT_EQ(target.legacy->m_ID, own);
  EXPECT_EQ(target.legacy->reads, 0);
  EXPECT_EQ(target.shape()->covering().GetSize(), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
