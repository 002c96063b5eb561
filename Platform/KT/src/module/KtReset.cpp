// The KT layer's per-test reset hook, registered on first use.
#include "module/KtReset.h"

#include "alloc/KtAllocator.h"
#include "settings/KtSettings.h"

#include <Windows/Testing/Testing.h>

namespace kvs::standin::kt {

void EnsureReset() {
  static bool registered = false;
  if (registered || !kvs::testing::active()) return;
  registered = true;
  // Blocks and settings that exist before the first use belong to no test.
  KtAllocator::Instance().StartTest();
  kvs::testing::registerReset(kvs::testing::ResetOrder::KT, "kt", [] {
    KtAllocator::Instance().StartTest();
    KtSettings::Instance().Clear();
  });
}

}  // namespace kvs::standin::kt
