// The platform stream exercise runs to its end on the stream stand-in and leaves nothing allocated,
// also when any one of its allocations fails.
#include <KT/KtWatcher.h>
#include <KT/Testing/KtAllocationCount.h>
#include <KT/Testing/KtTesting.h>
#include <KVSTypes.h>
#include <KvsStreamSelfTest.h>
#include <Windows/Testing/Faults.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Notes the work ids the streams write and read, and the ends of reading.
class IdsWatcher : public KtStreamIdsWatcher {
 public:
  HRESULT OnReadEnd(IKvObject*) override {
    ++m_readEnds;
    return S_OK;
  }
  HRESULT OnId(kvsWorkID& id, DWORD) override {
    m_written.push_back(id);
    return S_OK;
  }
  HRESULT OnIdRead(kvsWorkID& id, DWORD) override {
    m_read.push_back(id);
    return S_OK;
  }

  std::vector<kvsWorkID> m_written;
  std::vector<kvsWorkID> m_read;
  int m_readEnds = 0;
};

// Every write and read runs once: the ids, written after the text section, are read back once each
// (the four passes over the text resume where the first one ended), and reading reaches the end.
TEST(KvsStreamSelfTest, RunsToTheEndAndFreesEverything) {
  kvs::testing::kt::checkLiveBlocksAtEnd();
  IdsWatcher watcher;
  watcher.Start();
  KvsStreamSelfTest();
  watcher.Stop();

  const kvsWorkID id24(KvsPlatformGuid(0x00000024, 0x0001));
  const kvsWorkID idObject(KvsPlatformGuid(0x00000001, 0x0001));
  const std::vector<kvsWorkID> ids = {id24, kvsWorkID(), kvsWorkID(), id24, idObject};
  EXPECT_EQ(watcher.m_written, ids);
  EXPECT_EQ(watcher.m_read, ids);
  EXPECT_EQ(watcher.m_readEnds, 1) << "only the last read ends at the end of the data";
}

// The text pass into the wide buffer asks for no more characters than the buffer holds: texts longer
// than it are cut, nothing is written past its end.
TEST(KvsStreamSelfTest, TheWideBufferTakesNoMoreThanItsCharacters) {
  using namespace kvs::streamselftest;
  KvsStreamPtr a;
  ASSERT_EQ(kvsCreateStream(a, 0), S_OK);
  const std::u16string longText(80, u'w');
  for (int i = 0; i < kStringCount; ++i) a->writeString(longText.c_str(), -1, 0, true);
  for (int i = 0; i < kStringArrayCount; ++i) a->writeStringArray(KvsArray<KvsStringW>(), 0, true);
  KvsStreamPtr b;
  ASSERT_EQ(kvsCreateStream(b, 0), S_OK);
  b->setStreamRawData(a->getStreamData(0), a->getStreamDataSize(0));
  b->resetRead();
  EXPECT_EQ(ReadStrings(b), a->getStreamDataSize(0)) << "the first pass read the whole section";
}

// Each allocation of a clean run fails in turn (N from 1 to the clean run's count): whatever ends the
// run, an exception out of it or its end with the failure taken in, every block it made is freed.
TEST(KvsStreamSelfTest, EachAllocationFailingInTurnFreesEverything) {
  kvs::testing::kt::checkLiveBlocksAtEnd();
  const std::uint64_t before = kvs::testing::kt::allocationRequests();
  KvsStreamSelfTest();
  const std::uint64_t count = kvs::testing::kt::allocationRequests() - before;
  ASSERT_GT(count, 0u);

  int thrown = 0;
  for (std::uint64_t n = 1; n <= count; ++n) {
    SCOPED_TRACE(n);
    const std::size_t live = kvs::testing::kt::liveBlocks().size();
    kvs::testing::failNthAllocation(static_cast<int>(n));
    try {
      KvsStreamSelfTest();
    } catch (...) {
      ++thrown;
    }
    kvs::testing::faults().clear();
    EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), live);
  }
  RecordProperty("allocations", static_cast<int>(count));
  RecordProperty("exceptions", thrown);
}

}  // namespace KVS_UNITY_ID
}  // namespace
