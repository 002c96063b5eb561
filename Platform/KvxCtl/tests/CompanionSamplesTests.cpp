// The companion of a platform object: found through the platform base only, and its refresh journaled
// once per call with the pending bit cleared.
#include <KT/KtObject.h>
#include <KvTyp/KvTypCompanion.h>
#include <KvxCtl/Testing/CompanionSamples.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// A platform object without the platform base.
class PlainCompanionlessObject final : public IKvObject {};

TEST(CompanionSamples, TheCompanionIsFoundThroughThePlatformBaseAndItsRefreshIsRecorded) {
  kvs::testing::journal("kvxctl.samples").clear();
  EXPECT_EQ(KvsCompanionOf(nullptr), nullptr);
  auto* plain = new PlainCompanionlessObject;
  plain->AddRef();
  EXPECT_EQ(KvsCompanionOf(plain), nullptr);
  plain->Release();

  auto* object = new kvs::testing::TestCompanionObject;
  object->AddRef();
  EXPECT_EQ(KvsCompanionOf(object), nullptr) << "none held yet";
  object->held.emplace();
  object->held->id.Generate();
  object->held->flags = KVS_COMPANION_REFRESH_PENDING | 0x80;
  IKvCompanion* companion = KvsCompanionOf(object);
  ASSERT_EQ(companion, &*object->held);
  EXPECT_EQ(companion->companionId(), object->held->id);
  companion->refresh();
  EXPECT_EQ(companion->companionFlags(), 0x80) << "only the pending bit goes";
  companion->refresh();
  EXPECT_EQ(object->held->refreshes, 2);
  EXPECT_EQ(kvs::testing::journal("kvxctl.samples").lines(),
            (std::vector<std::string>{"TestCompanion.refresh 129", "TestCompanion.refresh 128"}));
  object->Release();
}

}  // namespace KVS_UNITY_ID
}  // namespace
