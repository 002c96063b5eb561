// KT allocations of the core: accounting by file, line and kind, and failures handed back.
#include <KVSGeometry.h>
#include <KVSTypes.h>
#include <KvsMem.h>
#include <kvstempl.h>

#include "MonitorWindow.h"

#include <KT/Testing/KtTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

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

// Core classes with their own operator new and delete: each object is a KT block of kind 0 accounted
// with the declaring header and line, and an allocation that fails gives null and builds nothing.
struct ClassAllocation {
  bool accounted;      // the object's block is live at the class's site
  bool freed;          // delete gave it back
  bool nullOnFailure;  // a failed allocation gave null
};
template <class T>
ClassAllocation NewAndDelete(const char* file, int line) {
  const LiveBlock wanted{file, line, 0, sizeof(T)};
  T* object = new T;
  ClassAllocation seen{object && IsLive(wanted), false, false};
  delete object;
  seen.freed = !IsLive(wanted);
  kvs::testing::failNthAllocation(1);
  T* failed = new T;
  kvs::testing::faults().clear();
  seen.nullOnFailure = failed == nullptr;
  delete failed;
  return seen;
}

TEST(KvsMem, CoreClassesAreAccountedWithTheirHeaderAndLine) {
  struct Case {
    const char* name;
    ClassAllocation (*run)(const char*, int);
    const char* file;
    int line;
  };
  const Case cases[] = {
      {"map", NewAndDelete<KvsMap<std::int32_t, std::int32_t, std::int32_t>>, "KvsMap.h", 47},
      {"set over the map", NewAndDelete<KvsHashset<std::int32_t>>, "KvsMap.h", 971},
      {"extended map", NewAndDelete<KvsMapEx<std::int32_t, std::int32_t, std::int32_t>>, "kvstempl.h", 2515},
      {"set over the extended map", NewAndDelete<KvsHashsetEx<std::int32_t>>, "kvstempl.h", 2515},
      {"parameter", NewAndDelete<KvsParam>, "KVSGeometry.h", 3904},
      {"parameter list", NewAndDelete<KvsParamList>, "KVSGeometry.h", 2351},
      {"command record", NewAndDelete<kvsCmd>, "KVSTypes.h", 1298},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ClassAllocation seen = c.run(c.file, c.line);
    EXPECT_TRUE(seen.accounted);
    EXPECT_TRUE(seen.freed);
    EXPECT_TRUE(seen.nullOnFailure);
  }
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

// A module whose first allocation finds no KT (not loaded, or without the allocator export) shows the
// box and ends the process with -1.
TEST(KvsMem, WithoutKtTheFirstAllocationShowsTheBoxAndEndsTheProcess) {
  using AllocFn = void*(std::size_t);
  struct Case {
    const char* name;
    void (*takeKtAway)();
  };
  const Case cases[] = {
      {"ktMissing", [] { kvs::testing::makeModuleMissing(u"KT.DLL"); }},
      {"ktWithoutAllocator", [] { kvs::testing::makeExportMissing(u"KT.DLL", "#552"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::core::ProbeModule probe(c.name);  // a fresh module: no allocator cached yet
    ASSERT_NE(probe.handle(), nullptr);
    kvs::testing::journal("win.msgbox").clear();
    kvs::testing::script().add(kvs::testing::MessageBoxAnswer(IDOK));
    c.takeKtAway();
    std::optional<UINT> exitCode;
    try {
      probe.get<AllocFn>("ProbeMemAlloc")(8);
    } catch (const kvs::testing::ProcessExit& exit) {
      exitCode = exit.code;
    }
    kvs::testing::faults().clear();
    EXPECT_EQ(exitCode, std::optional<UINT>(0xFFFFFFFFu));
    EXPECT_EQ(kvs::testing::journal("win.msgbox").lines(),
              std::vector<std::string>{"msgbox KvsMem|KT.DLL not loaded, program terminating...|0x52010"});
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
