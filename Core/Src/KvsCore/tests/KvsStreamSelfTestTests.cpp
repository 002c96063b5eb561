// The platform stream exercise runs to its end on the stream stand-in and leaves nothing allocated.
#include <KT/KtWatcher.h>
#include <KT/Testing/KtTesting.h>
#include <KVSTypes.h>
#include <KvsStreamSelfTest.h>
#include <gtest/gtest.h>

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

}  // namespace KVS_UNITY_ID
}  // namespace
