// KT allocations of the core: accounting by file, line and kind, and failures handed back.
#include <KVSTypes.h>
#include <KvsMem.h>

#include "MonitorWindow.h"

#include <KT/Testing/KtTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kvs::testing::kt::LiveBlock;

bool IsLive(const LiveBlock& wanted) {
  const auto blocks = kvs::testing::kt::liveBlocks();
  return std::any_of(blocks.begin(), blocks.end(), [&](const LiveBlock& b) {
    return b.file == wanted.file && b.line == wanted.line && b.kind == wanted.kind && b.size == wanted.size;
  });
}

TEST(KvsMem, BlocksAreAccountedWithFileLineAndKind) {
  void* object = KvsNew(24);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(IsLive({"KVSTypes.h", 2137, 0, 24}));
  const int line = __LINE__ + 1;
  void* raw = KvsMemAlloc(40, __FILE__, line);
  ASSERT_NE(raw, nullptr);
  EXPECT_TRUE(IsLive({"KvsMemTests.cpp", line, 1, 40}));

  KvsDelete(object);
  KvsMemFree(raw, __FILE__, __LINE__);
  EXPECT_FALSE(IsLive({"KVSTypes.h", 2137, 0, 24}));
  EXPECT_FALSE(IsLive({"KvsMemTests.cpp", line, 1, 40}));
  KvsMemFree(nullptr, __FILE__, __LINE__);
  KvsDelete(nullptr);
}

TEST(KvsMem, FailedAllocationIsHandedBack) {
  const std::size_t live = kvs::testing::kt::liveBlocks().size();
  kvs::testing::failNthAllocation(1);
  EXPECT_EQ(KvsMemAlloc(16, __FILE__, __LINE__), nullptr);
  kvs::testing::failNthAllocation(1);
  EXPECT_EQ(KvsNew(16), nullptr);
  EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), live);
}

// A strict recording allocator put in KT's export for a module that has not asked for it yet; every
// call is logged and passed to KT's own allocator.
class RecordingAllocator : public IKtAllocator {
 public:
  RecordingAllocator() : m_slot(reinterpret_cast<IKtAllocator**>(
                             GetProcAddress(GetModuleHandleA("KT.DLL"), MAKEINTRESOURCEA(KT_ORDINAL_ALLOCATOR)))) {
    m_real = *m_slot;
    *m_slot = this;
  }
  ~RecordingAllocator() { *m_slot = m_real; }

  void* Alloc(std::uint64_t size, const char* file, std::int32_t line, std::uint8_t kind) override {
    calls.push_back("Alloc " + std::to_string(size) + " kind " + std::to_string(kind));
    return m_real->Alloc(size, file, line, kind);
  }
  void* Realloc(void* block, std::uint64_t size, const char* file, std::int32_t line) override {
    calls.push_back("Realloc");
    return m_real->Realloc(block, size, file, line);
  }
  void Free(void* block, const char* file, std::int32_t line, std::uint8_t kind) override {
    calls.push_back(std::string("Free ") + (block ? "block" : "null") + " kind " + std::to_string(kind));
    m_real->Free(block, file, line, kind);
  }

  std::vector<std::string> calls;

 private:
  IKtAllocator** m_slot;
  IKtAllocator* m_real;
};

TEST(KvsMem, RawBlocksGoThroughKtsExportedAllocatorAndANullBlockIsNotPassed) {
  using AllocFn = void*(std::size_t);
  using FreeFn = void(void*);
  RecordingAllocator recorder;
  kvs::testing::core::ProbeModule probe("allocating");
  ASSERT_NE(probe.handle(), nullptr);
  probe.get<FreeFn>("ProbeMemFree")(nullptr);
  void* block = probe.get<AllocFn>("ProbeMemAlloc")(8);
  ASSERT_NE(block, nullptr);
  probe.get<FreeFn>("ProbeMemFree")(block);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Alloc 8 kind 1", "Free block kind 1"}));
}

}  // namespace
