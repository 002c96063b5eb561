// Tests of focus, enabled state and the "win.msg" journal of the headless windows.
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Drives headless windows through focus, enabling, sending and posting, and compares the return
// values with the "win.msg" journal. The windows share one procedure that counts WM_NULL in this
// global, so a test that reads the count first sets it to 0. A sent message reaches the procedure
// within the call, while a posted one waits until the queue is drained; the last two tests depend
// on that difference.
int g_nullMessages = 0;

// Passes nothing on to DefWindowProcW, so default processing plays no part in these tests.
LRESULT CountNull(HWND, UINT message, WPARAM, LPARAM) {
  if (message == WM_NULL) ++g_nullMessages;
  return 0;
}

// The result of the registration is not looked at; callers test the returned handle before they
// use it.
HWND MakeWindow(const char16_t* className, DWORD style) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CountNull;
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, className, u"", style, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}


TEST(WindowFocus, FocusMovesBetweenWindowsAndIsLostWithTheWindow) {
  HWND main = MakeWindow(u"KvsMain", 0);
  HWND other = MakeWindow(u"KvsOther", 0);
  ASSERT_TRUE(main && other);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetFocus(main), nullptr);
  EXPECT_EQ(SetFocus(other), main);
  // SetFocus returns the previous focus, and null also stands for a refusal. The GetFocus call
  // that follows tells the two apart.
  EXPECT_EQ(SetFocus(reinterpret_cast<HWND>(0x5)), nullptr) << "not a window: nothing changes";
  EXPECT_EQ(GetFocus(), other);
  // Destroying the focused window leaves no focus at all; it does not go back to the window that
  // had it before.
  ASSERT_TRUE(DestroyWindow(other));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(SetFocus(main), nullptr);
  // A null handle is a valid request here: it takes the focus away and returns the last holder.
  EXPECT_EQ(SetFocus(nullptr), main);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST(WindowFocus, EnableWindowAnswersWhetherTheWindowWasDisabled) {
  HWND window = MakeWindow(u"KvsMain", WS_DISABLED);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowEnabled(window)) << "created disabled";
  // The result is the earlier state, not success: TRUE means the window was disabled before the
  // call. Enabling it a second time therefore gives FALSE.
  EXPECT_TRUE(EnableWindow(window, TRUE));
  EXPECT_TRUE(IsWindowEnabled(window));
  EXPECT_FALSE(EnableWindow(window, TRUE));
  EXPECT_FALSE(EnableWindow(window, FALSE));
  EXPECT_FALSE(IsWindowEnabled(window));
  EXPECT_TRUE(EnableWindow(window, FALSE));
  EXPECT_FALSE(EnableWindow(nullptr, TRUE));
  EXPECT_FALSE(IsWindowEnabled(nullptr));
}

TEST(WindowFocus, CallsAreJournaledByClassName) {
  HWND window = MakeWindow(u"KvsMain", 0);
  ASSERT_NE(window, nullptr);
  g_nullMessages = 0;
  SendMessageW(window, WM_NULL, 0, 0);
  SendMessageW(window, WM_USER, 0, 0);  // other messages are not journaled
  SetFocus(window);
  EnableWindow(window, FALSE);
  EnableWindow(window, TRUE);
  // A send without a window is journaled as "none" but reaches no procedure, so the count stays at
  // 1.
  SendMessageW(nullptr, WM_NULL, 0, 0);
  EXPECT_EQ(g_nullMessages, 1);
  const std::vector<std::string> expected = {"WM_NULL KvsMain", "SetFocus KvsMain", "EnableWindow KvsMain 0",
                                             "EnableWindow KvsMain 1", "WM_NULL none"};
  EXPECT_EQ(kvs::testing::journal("win.msg").lines(), expected);
}

TEST(WindowFocus, PostsAreJournaledWhenQueuedAndDrainBeforeAScriptedEvent) {
  HWND window = MakeWindow(u"KvsPost", 0);
  ASSERT_NE(window, nullptr);
  g_nullMessages = 0;
  SetFocus(window);
  ASSERT_TRUE(PostMessageW(window, WM_NULL, 0, 0));
  SetFocus(window);
  EXPECT_EQ(g_nullMessages, 0);
  // The post has its line between the two focus lines, which shows it is written when queued and
  // not when delivered. The fields after the class name are the message number and its two
  // parameters.
  const std::vector<std::string> expected = {"SetFocus KvsPost", "PostMessage KvsPost 0x0000 0 0",
                                             "SetFocus KvsPost"};
  EXPECT_EQ(kvs::testing::journal("win.msg").lines(), expected);

  kvs::testing::script().add(kvs::testing::MessageBoxAnswer(IDOK));
  // Taking a scripted event first delivers what is waiting in the queue, so the procedure has run
  // by the time the call returns.
  kvs::testing::script().take<kvs::testing::MessageBoxAnswer>();
  EXPECT_EQ(g_nullMessages, 1) << "the post ran before the event was taken";
  // PumpMessages returns how many messages it took; 0 shows that the queue was already empty.
  EXPECT_EQ(kvs::standin::PumpMessages(), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
