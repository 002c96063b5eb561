// COM initialisation: calls must balance, and the end-of-test check says when they do not.
#include <Windows/Com.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Checks that successful CoInitialize calls are counted, S_FALSE included, that each needs its own
// CoUninitialize, and that runEndChecks reports one left open.
TEST(ComInit, NestedCallsBalance) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE) << "already initialised";
  int reserved = 0;
  EXPECT_EQ(CoInitialize(&reserved), E_INVALIDARG) << "not counted";
  CoUninitialize();
  EXPECT_FALSE(kvs::testing::runEndChecks().empty()) << "one CoInitialize is still open";
  CoUninitialize();
  EXPECT_TRUE(kvs::testing::runEndChecks().empty());
}

TEST(ComInit, EndCheckAndMisuse) {
  CoInitialize(nullptr);
  EXPECT_EQ(
      kvs::testing::runEndChecks(),
      (std::vector<std::string>{"win.com: CoInitialize was called 1 more time(s) than CoUninitialize"}));
  CoUninitialize();
  // The count is already back at zero, so a further close has nothing to match and throws.
  EXPECT_THROW(CoUninitialize(), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();
}

}  // namespace KVS_UNITY_ID
}  // namespace
