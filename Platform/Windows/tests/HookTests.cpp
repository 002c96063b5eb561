// Tests of the thread hooks: chains of each type, swallowing, removal during a chain, refusals, the
// journal and the end check.
#include <Windows/Kernel.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kvs::testing;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
namespace KVS_UNITY_ID {

// What each recording hook does after noting its call.
enum class Act { Pass, Swallow, UnhookOther, UnhookSelf };

// Names of the hooks in the order they ran. A hook procedure has no parameter for data of its own,
// so this and the state below are globals.
std::vector<std::string> g_calls;
// What each hook does on its next call. Tests set these before delivering a message, and SetUp
// puts them back to Pass.
Act g_actOlder = Act::Pass;
Act g_actNewer = Act::Pass;
// Handles of the two hooks in order of installation. They let a hook name itself to CallNextHookEx
// and remove itself or the other one.
HHOOK g_older = nullptr;
HHOOK g_newer = nullptr;

// The shared body of both hooks. It notes the call first, so even a swallowing hook is recorded,
// then acts. Swallowing returns 1 without calling on; every other act hands the message to the
// next hook and returns that hook's answer.
LRESULT Run(const char* name, Act act, HHOOK self, HHOOK other, int code, WPARAM wParam, LPARAM lParam) {
  g_calls.push_back(name);
  switch (act) {
    case Act::Swallow: return 1;
    // Removal happens before the message is passed on, so the chain has to notice that its next
    // hook has just gone.
    case Act::UnhookOther: UnhookWindowsHookEx(other); break;
    case Act::UnhookSelf: UnhookWindowsHookEx(self); break;
    case Act::Pass: break;
  }
  // After UnhookSelf this handle has already been removed, yet the call must still reach the older
  // hook.
  return CallNextHookEx(self, code, wParam, lParam);
}
LRESULT OlderHook(int code, WPARAM wParam, LPARAM lParam) {
  return Run("older", g_actOlder, g_older, g_newer, code, wParam, lParam);
}
LRESULT NewerHook(int code, WPARAM wParam, LPARAM lParam) {
  return Run("newer", g_actNewer, g_newer, g_older, code, wParam, lParam);
}

std::vector<UINT> g_received;
LRESULT Target(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Creating and destroying the window sends messages of its own. Leaving them out means an empty
  // list says that no delivered message arrived.
  if (message != WM_CREATE && message != WM_DESTROY) g_received.push_back(message);
  return DefWindowProcW(window, message, wParam, lParam);
}

// The window covers x from 10 to 110 and y from 20 to 120, so the mouse point (15, 25) used by
// Deliver lies inside it.
HWND MakeTarget() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Target;
  windowClass.lpszClassName = u"HookTarget";
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, u"HookTarget", u"", 0, 10, 20, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

// One message of the hook type through its chain, as the system sends it; true when swallowed.
bool Deliver(int type, HWND target) {
  switch (type) {
    case WH_MSGFILTER: {
      // A message filter hook sees a whole message, not a key or a mouse event, so one is made up
      // here as if it came from a menu loop.
      MSG message{target, WM_MENUSELECT, 0, 0, 0, {0, 0}};
      return deliverMsgFilter(message, MSGF_MENU);
    }
    case WH_KEYBOARD: return deliverKeyboard('A', true, 0, target);
    default: return deliverMouse(WM_LBUTTONDOWN, target, POINT{15, 25});
  }
}

// Every test runs once for each hook type, given as the parameter, with two hooks of that type
// installed on the current thread.
class Hooks : public ::testing::TestWithParam<int> {
 protected:
  // The globals outlive a test, so they are cleared first. The window is made before the hooks,
  // and g_older is installed before g_newer, which puts g_newer at the front of the chain.
  void SetUp() override {
    g_calls.clear();
    g_received.clear();
    g_actOlder = g_actNewer = Act::Pass;
    m_target = MakeTarget();
    g_older = SetWindowsHookExW(GetParam(), OlderHook, nullptr, GetCurrentThreadId());
    g_newer = SetWindowsHookExW(GetParam(), NewerHook, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(m_target && g_older && g_newer);
  }
  // A test may already have removed one of the hooks. The call then just returns false, which is
  // ignored here.
  void TearDown() override {
    UnhookWindowsHookEx(g_older);
    UnhookWindowsHookEx(g_newer);
  }
  // Whether the message's own effect happened: the target got it (the message filter has none).
  bool TargetReached() const { return GetParam() == WH_MSGFILTER || !g_received.empty(); }

  HWND m_target = nullptr;
};

TEST_P(Hooks, RunNewestFirstAndCallNextReachesTheOlder) {
  // False means no hook swallowed the message, so it goes on to the target.
  EXPECT_FALSE(Deliver(GetParam(), m_target));
  EXPECT_THAT(g_calls, ElementsAre("newer", "older"));
  EXPECT_TRUE(TargetReached());
}

TEST_P(Hooks, SwallowingStopsTheChainAndTheMessage) {
  g_actNewer = Act::Swallow;
  EXPECT_TRUE(Deliver(GetParam(), m_target));
  EXPECT_THAT(g_calls, ElementsAre("newer"));
  // The message filter has no target window to deliver to, so there is nothing to look at for that
  // type.
  if (GetParam() != WH_MSGFILTER) {
    EXPECT_THAT(g_received, IsEmpty());
  }
  // An older hook's answer comes back through CallNextHookEx.
  g_calls.clear();
  g_actNewer = Act::Pass;
  // The newer hook passes on and the older one returns 1. The newer returns that answer as its
  // own, and so the message counts as swallowed.
  g_actOlder = Act::Swallow;
  EXPECT_TRUE(Deliver(GetParam(), m_target));
  EXPECT_THAT(g_calls, ElementsAre("newer", "older"));
}

TEST_P(Hooks, HookRemovedDuringTheChainIsNotCalledAgain) {
  // The newer hook removes the older and then calls the next one. With nobody left behind it, the
  // chain ends unswallowed and the target gets the message.
  g_actNewer = Act::UnhookOther;
  EXPECT_FALSE(Deliver(GetParam(), m_target));
  EXPECT_THAT(g_calls, ElementsAre("newer"));
  EXPECT_TRUE(TargetReached());
  EXPECT_THAT(installedHookTypes(), ElementsAre(GetParam()));
  EXPECT_FALSE(UnhookWindowsHookEx(g_older)) << "already removed";
  // A hook that removes itself while it runs still passes the message on to the older one.
  g_calls.clear();
  // Installing again puts the hook at the front, so OlderHook now runs before NewerHook in spite
  // of its name.
  g_older = SetWindowsHookExW(GetParam(), OlderHook, nullptr, GetCurrentThreadId());  // now the newest
  g_actNewer = Act::Pass;
  g_actOlder = Act::UnhookSelf;
  EXPECT_FALSE(Deliver(GetParam(), m_target));
  EXPECT_THAT(g_calls, ElementsAre("older", "newer"));
  // One hook of the type is left, the one that did not remove itself.
  EXPECT_THAT(installedHookTypes(), ElementsAre(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(EachType, Hooks, ::testing::Values(WH_MSGFILTER, WH_KEYBOARD, WH_MOUSE),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Turns the numeric hook type into a readable suffix for the test name.
                           return info.param == WH_MSGFILTER ? "MsgFilter" : info.param == WH_KEYBOARD ? "Keyboard" : "Mouse";
                         });

TEST(HookInstall, RefusesOtherThreadsTypesAndNullProcedures) {
  const DWORD self = GetCurrentThreadId();
  // Any id other than the current thread's will do; a hook can be set only on the calling thread.
  EXPECT_EQ(SetWindowsHookExW(WH_KEYBOARD, NewerHook, nullptr, self + 1), nullptr);
  EXPECT_EQ(SetWindowsHookExW(WH_KEYBOARD, NewerHook, nullptr, 0), nullptr) << "a global hook";
  EXPECT_EQ(SetWindowsHookExW(WH_KEYBOARD, nullptr, nullptr, self), nullptr);
  EXPECT_EQ(SetWindowsHookExW(5, NewerHook, nullptr, self), nullptr) << "a type the editor does not hook";
  EXPECT_FALSE(UnhookWindowsHookEx(nullptr));
  // With no chain running there is no next hook, so the answer is 0, which means not swallowed.
  EXPECT_EQ(CallNextHookEx(nullptr, HC_ACTION, 0, 0), 0) << "outside a chain";
  // None of the refused calls above may have left a hook behind.
  EXPECT_THAT(installedHookTypes(), IsEmpty());
}

TEST(HookInstall, LeftoverHookFailsTheEndCheckByType) {
  HHOOK hook = SetWindowsHookExW(WH_MOUSE, NewerHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  // The report names the hook by its type. Contains is used because only this one line matters
  // here.
  EXPECT_THAT(runEndChecks(), Contains("win.hooks: WH_MOUSE hook left installed"));
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  EXPECT_THAT(runEndChecks(), IsEmpty());
  std::vector<std::string> lines;
  // Hook changes are noted in the same channel as window messages. Both the installation and the
  // removal must appear, in that order.
  for (const JournalEntry& entry : journal("win.msg").entries()) lines.push_back(entry.kind + " " + entry.text);
  EXPECT_THAT(lines, ElementsAre("SetWindowsHookEx WH_MOUSE", "UnhookWindowsHookEx WH_MOUSE"));
}

TEST(HookInstall, ResetRemovesEveryHook) {
  // The handle is dropped on purpose: nothing but the reset below can remove this hook.
  ASSERT_NE(SetWindowsHookExW(WH_KEYBOARD, NewerHook, nullptr, GetCurrentThreadId()), nullptr);
  resetAll();
  EXPECT_THAT(installedHookTypes(), IsEmpty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
