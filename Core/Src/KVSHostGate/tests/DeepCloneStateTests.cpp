// The deep-clone state: which ids are sources and clones of the running translation, and when none runs.
#include "EventsCaller/DeepCloneState.h"
#include "GateHostFixture.h"

#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

using DeepCloneStateTest = kvs::testing::gate::GateHostTest;

TEST_F(DeepCloneStateTest, AnswersSourcesAndClonesOfTheRunningTranslationOnly) {
  const AcDbObjectId sources[] = {Add(), Add(), Add()};
  const AcDbObjectId clones[] = {Add(), Add(), Add()};
  const AcDbObjectId other = Add();
  CDeepCloneState state;
  state.Begin();
  for (int i = 0; i < 3; ++i) state.Map(sources[i], clones[i]);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(state.IsSource(sources[i]));
    EXPECT_FALSE(state.IsClone(sources[i]));
    EXPECT_TRUE(state.IsClone(clones[i]));
    EXPECT_FALSE(state.IsSource(clones[i]));
  }
  EXPECT_FALSE(state.IsSource(other));
  EXPECT_FALSE(state.IsClone(other));
  EXPECT_FALSE(state.IsSource(AcDbObjectId::kNull));

  // Ending forgets every pair; a new translation starts empty.
  state.End();
  EXPECT_FALSE(state.IsSource(sources[0]));
  state.Begin();
  EXPECT_FALSE(state.IsSource(sources[0]));
  EXPECT_FALSE(state.IsClone(clones[0]));
  state.Map(other, sources[0]);
  EXPECT_TRUE(state.IsSource(other));
  EXPECT_TRUE(state.IsClone(sources[0]));
  state.End();
}

}  // namespace KVS_UNITY_ID
}  // namespace
