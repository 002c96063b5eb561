// KT's stream-ids watcher base: the thread's stack of started watchers and its misuse.
#include <KT/KtWatcher.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

TEST(KtStreamIdsWatcher, StartAndStopNestAsAStack) {
  EXPECT_EQ(KtStreamIdsWatcher::Current(), nullptr);
  KtStreamIdsWatcher outer;
  KtStreamIdsWatcher inner;
  outer.Start();
  EXPECT_EQ(KtStreamIdsWatcher::Current(), &outer);
  inner.Start();
  EXPECT_EQ(KtStreamIdsWatcher::Current(), &inner);
  EXPECT_TRUE(outer.IsStarted());
  inner.Stop();
  EXPECT_EQ(KtStreamIdsWatcher::Current(), &outer);
  EXPECT_FALSE(inner.IsStarted());
  // A stopped watcher can be started again.
  inner.Start();
  inner.Stop();
  outer.Stop();
  EXPECT_EQ(KtStreamIdsWatcher::Current(), nullptr);
}

TEST(KtStreamIdsWatcher, MisuseIsLoudAndLeavesTheStack) {
  KtStreamIdsWatcher outer;
  KtStreamIdsWatcher inner;
  outer.Start();
  inner.Start();
  EXPECT_THROW(outer.Stop(), kvs::testing::StandInMisuse);   // not the current one
  EXPECT_THROW(inner.Start(), kvs::testing::StandInMisuse);  // already started
  EXPECT_EQ(KtStreamIdsWatcher::Current(), &inner);
  inner.Stop();
  EXPECT_THROW(inner.Stop(), kvs::testing::StandInMisuse);  // not started
  EXPECT_EQ(KtStreamIdsWatcher::Current(), &outer);
  {
    // Destroyed while started: logged, and taken off the stack.
    KtStreamIdsWatcher forgotten;
    forgotten.Start();
  }
  EXPECT_EQ(KtStreamIdsWatcher::Current(), &outer);
  outer.Stop();
  EXPECT_EQ(kvs::testing::misuseLog().size(), 4u);
  kvs::testing::acknowledgeMisuse();
}

TEST(KtStreamIdsWatcher, DefaultCallbacks) {
  KtStreamIdsWatcher watcher;
  EXPECT_EQ(watcher.OnReadBegin(nullptr), S_OK);
  EXPECT_EQ(watcher.OnReadEnd(nullptr), S_OK);
  EXPECT_EQ(watcher._ktSlot3(), E_NOTIMPL);
  EXPECT_EQ(watcher._ktSlot4(), E_NOTIMPL);
}

}  // namespace KVS_UNITY_ID
}  // namespace
