// Sample platform objects with a companion (KvTyp/KvTypCompanion.h) for tests. Never included by the
// system's own code.
#pragma once

#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvTyp/KvTypCompanion.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Types.h>

#include <optional>
#include <string>

namespace kvs::testing {

// A companion with a settable platform id and flag byte. A refresh is counted, journaled to
// "kvxctl.samples" as "TestCompanion.refresh <flag byte before>" and clears the pending bit.
class TestCompanion final : public IKvCompanion {
 public:
  kvsWorkID id;
  BYTE flags = 0;
  int refreshes = 0;

  kvsWorkID companionId() override { return id; }
  BYTE companionFlags() override { return flags; }
  void refresh() override {
    record("kvxctl.samples", "TestCompanion.refresh", std::to_string(flags));
    ++refreshes;
    flags = static_cast<BYTE>(flags & ~KVS_COMPANION_REFRESH_PENDING);
  }
};

// A platform object with a settable work id that holds its companion through the platform base: none
// until a test sets one in `held`. Made with new; its last Release deletes it.
class TestCompanionObject final : public IKvObject, public IKvCompanionBase {
 public:
  kvsWorkID id;
  std::optional<TestCompanion> held;

  const kvsWorkID& getWorkID() override { return id; }
  IKvCompanion* companion() override { return held ? &*held : nullptr; }
};

}  // namespace kvs::testing
