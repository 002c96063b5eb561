// The KT module's entry in the module table: the allocator behind ordinal 552 and the counters.
#include "alloc/KtAllocator.h"

#include <KT/KT.h>
#include <KT/Testing/KtTesting.h>

#include <Windows/Kernel.h>

#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

TEST(KtModule, TableAnswersTheAllocatorAndCounters) {
  const HMODULE kt = GetModuleHandleW(u"kt.dll");
  ASSERT_NE(kt, nullptr);
  // Lookup ignores case, and the name works without its extension; the wide and narrow calls give
  // the same handle.
  EXPECT_EQ(GetModuleHandleW(u"KT.DLL"), kt);
  EXPECT_EQ(GetModuleHandleA("KT"), kt);

  FARPROC slot = GetProcAddress(kt, MAKEINTRESOURCEA(KT_ORDINAL_ALLOCATOR));
  ASSERT_NE(slot, nullptr);
  // The ordinal yields the address of a variable holding the allocator pointer, not a function, so
  // it is cast and read through once.
  IKtAllocator* allocator = *reinterpret_cast<IKtAllocator* const*>(slot);
  EXPECT_EQ(allocator, &kvs::standin::kt::KtAllocator::Instance());
  // Counted relative to the start, since other blocks may already be live.
  const std::size_t before = kvs::testing::kt::liveBlocks().size();
  void* block = allocator->Alloc(8, "Module.cpp", 1, 0);
  EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), before + 1);
  allocator->Free(block, "Module.cpp", 2, 0);

  // The named entries are the counters' own addresses, so a reader sees their current values.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kt, "g_KtErrorCount")), &g_KtErrorCount);
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(kt, "g_KtWarningCount")), &g_KtWarningCount);
}

}  // namespace KVS_UNITY_ID
}  // namespace
