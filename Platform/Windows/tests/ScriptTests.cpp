// Tests of the script: order, wrong kind and empty queue as misuse, standing defaults, the hook.
#include <Windows/Testing/Script.h>

#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kvs::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {
namespace KVS_UNITY_ID {

// Tests the script, a queue of events shared by the whole process from which code under test takes
// its inputs by kind. Tests put events in, take them out through take or takeAny, and provoke
// misuse through misuseOf, which returns the message for comparison. TestClick is an event kind of
// the tests' own, mixed with MessageBoxAnswer to show how kinds are told apart. Tests that leave a
// default, a hook or the ran-dry mark behind reset the script before they end.
struct TestClick : ScriptEvent {
  int x = 0;
  TestClick() = default;
  explicit TestClick(int x_) : x(x_) {}
  const char* kind() const override { return "TestClick"; }
};

// The misuse message of the call, which must be misuse; acknowledged, since the test provokes it.
template <class F>
std::string misuseOf(F call) {
  try {
    call();
  } catch (const StandInMisuse& e) {
    acknowledgeMisuse();
    return e.what();
  }
  // A call that returns normally is recorded as a failure without stopping the test, and the empty
  // result then fails the caller's comparison too.
  ADD_FAILURE() << "no misuse";
  return {};
}


TEST(Script, EventsAreTakenInOrder) {
  script().add(TestClick(1));
  script().add(MessageBoxAnswer(6));
  script().add(TestClick(2));
  EXPECT_EQ(script().size(), 3u);
  EXPECT_EQ(script().take<TestClick>().x, 1);
  EXPECT_EQ(script().take<MessageBoxAnswer>().answer, 6);
  EXPECT_EQ(script().take<TestClick>().x, 2);
  EXPECT_TRUE(script().empty());
}

TEST(Script, WrongKindIsMisuseAndConsumesTheEvent) {
  script().add(MessageBoxAnswer(1));
  script().add(TestClick(5));
  EXPECT_EQ(misuseOf([] { script().take<TestClick>(); }), "script: expected TestClick, got MessageBoxAnswer");
  // The refused MessageBoxAnswer has left the queue; otherwise this take would meet it again.
  EXPECT_EQ(script().take<TestClick>().x, 5);
}

TEST(Script, EmptyQueueIsMisuseAndFailsTheEndCheck) {
  EXPECT_EQ(misuseOf([] { script().take<MessageBoxAnswer>(); }),
            "script: expected MessageBoxAnswer, but the script is empty");
  EXPECT_TRUE(script().ranDry());
  // Events added now do not clear the ran-dry mark, so the end checks below report both the
  // leftovers and the earlier empty take.
  script().add(TestClick(1));
  script().add(MessageBoxAnswer(2));
  EXPECT_THAT(runEndChecks(),
              ElementsAre("script: 2 event(s) left: TestClick MessageBoxAnswer", "script: an input met an empty script"));
  script().reset();
  EXPECT_FALSE(script().ranDry());
}

TEST(Script, StandingDefaultAnswersOnlyWhenTheQueueIsEmpty) {
  // The default is set before the event is queued, yet the queued 1 comes first. The default is
  // not used up, so 7 answers twice.
  script().setDefault(MessageBoxAnswer(7));
  script().add(MessageBoxAnswer(1));
  EXPECT_EQ(script().take<MessageBoxAnswer>().answer, 1);
  EXPECT_EQ(script().take<MessageBoxAnswer>().answer, 7);
  EXPECT_EQ(script().take<MessageBoxAnswer>().answer, 7);
  EXPECT_THAT(misuseOf([] { script().take<TestClick>(); }), HasSubstr("script is empty"));  // default of one kind only
  script().reset();
  // The same request was answered with 7 before the reset, so its misuse now shows that the reset
  // dropped the default.
  EXPECT_THAT(misuseOf([] { script().take<MessageBoxAnswer>(); }), HasSubstr("script is empty"));
  script().reset();
}

TEST(Script, BeforeEventHookRunsBeforeEachTakeUntilReset) {
  int runs = 0;
  // The hook may queue the very event about to be taken, as a drained posted message might.
  script().setBeforeEvent([&] {
    ++runs;
    // The counter rises before the event is queued, so the first take gets 1 and the second 2.
    if (script().empty()) script().add(TestClick(runs));
  });
  EXPECT_EQ(script().take<TestClick>().x, 1);
  EXPECT_EQ(script().take<TestClick>().x, 2);
  // The hook holds a reference to the local counter, so it has to be removed before this test
  // returns. The count staying at 2 below shows that it no longer runs.
  resetAll();
  EXPECT_EQ(misuseOf([] { script().take<TestClick>(); }), "script: expected TestClick, but the script is empty");
  EXPECT_EQ(runs, 2);
  script().reset();
}

TEST(Script, TakeAnyAnswersEveryKindAndRefuseNamesBothKinds) {
  int runs = 0;
  script().setBeforeEvent([&] { ++runs; });
  script().setDefault(MessageBoxAnswer(7));
  script().add(TestClick(3));
  script().add(MessageBoxAnswer(1));
  // The caller owns the event it takes; it is kept here because refuse needs it further down. The
  // name passed in serves as the taker's name in the misuse messages.
  std::unique_ptr<ScriptEvent> first = script().takeAny("getKword");
  // This must stop the test on a mismatch, because the cast below is valid only for a TestClick.
  ASSERT_STREQ(first->kind(), "TestClick");
  EXPECT_EQ(static_cast<TestClick&>(*first).x, 3);
  EXPECT_STREQ(script().takeAny("getKword")->kind(), "MessageBoxAnswer");
  EXPECT_EQ(runs, 2) << "the hook runs before every take";
  EXPECT_EQ(misuseOf([&] { script().refuse("getKword", *first); }), "script: getKword cannot take TestClick");
  EXPECT_EQ(misuseOf([] { script().takeAny("getKword"); }), "script: getKword expected an event, but the script is empty")
      << "standing defaults do not apply to a take of any kind";
  EXPECT_TRUE(script().ranDry());
  // Also drops the hook, which refers to the local counter.
  script().reset();
}

}  // namespace KVS_UNITY_ID
}  // namespace
