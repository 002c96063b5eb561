// Tests of the headless window registry: classes, creation, lookup, messages and destruction.
#include <Windows/User.h>

#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

struct Call {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool alive;  // IsWindow while the message was handled
};

// What the recording procedure saw and how it answers WM_CREATE; emptied by each test's fixture.
struct Recorder {
  std::vector<Call> calls;
  LRESULT createAnswer = 0;
  CREATESTRUCTW created{};
  std::u16string createdName;
};
Recorder* g_recorder = nullptr;

LRESULT Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_recorder->calls.push_back({window, message, wParam, lParam, IsWindow(window) != FALSE});
  if (message == WM_CREATE) {
    g_recorder->created = *reinterpret_cast<const CREATESTRUCTW*>(lParam);
    g_recorder->createdName = g_recorder->created.lpszName ? g_recorder->created.lpszName : u"";
    return g_recorder->createAnswer;
  }
  if (message == WM_CLOSE) DestroyWindow(window);
  return static_cast<LRESULT>(message + wParam);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_recorder = &recorder;
    for (const char16_t* name : {u"KvsFrame", u"KvsChild"}) {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = Record;
      windowClass.lpszClassName = name;
      ASSERT_NE(RegisterClassW(&windowClass), 0);
    }
  }
  void TearDown() override { g_recorder = nullptr; }

  HWND frame(const char16_t* text, HWND owner = nullptr) {
    return CreateWindowExW(0, u"KvsFrame", text, WS_OVERLAPPED, 0, 0, 100, 50, owner, nullptr, nullptr, nullptr);
  }
  HWND child(HWND parent, int id, const char16_t* className = u"KvsChild") {
    return CreateWindowExW(0, className, u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  }
  std::vector<HWND> destroyed() const {
    std::vector<HWND> order;
    for (const Call& call : recorder.calls)
      if (call.message == WM_DESTROY) order.push_back(call.window);
    return order;
  }

  Recorder recorder;
};

TEST_F(WindowTest, ClassNamesIgnoreCaseAndStayWhileWindowsUseThem) {
  WNDCLASSW again{};
  again.lpfnWndProc = Record;
  again.lpszClassName = u"KVSFRAME";
  EXPECT_EQ(RegisterClassW(&again), 0) << "a name taken in another case";
  again.lpszClassName = nullptr;
  EXPECT_EQ(RegisterClassW(&again), 0);

  HWND window = CreateWindowExW(0, u"kvsframe", u"Main", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(kvs::standin::GetWindowClassName(window), u"KvsFrame");
  EXPECT_EQ(CreateWindowExW(0, u"KvsMissing", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);

  EXPECT_FALSE(UnregisterClassW(u"KVSFRAME", nullptr)) << "a window of the class exists";
  ASSERT_TRUE(DestroyWindow(window));
  EXPECT_TRUE(UnregisterClassW(u"KVSFRAME", nullptr));
  EXPECT_FALSE(UnregisterClassW(u"KvsFrame", nullptr));
  EXPECT_EQ(CreateWindowExW(0, u"KvsFrame", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowTest, FindWindowGivesTheFirstTopLevelMatch) {
  HWND first = frame(u"One");
  HWND hiddenChild = child(first, 7);
  HWND second = frame(u"Two");
  HWND third = frame(u"One");
  HWND owned = frame(u"\u041E\u043A\u043D\u043E", second);  // owned windows are top-level
  ASSERT_TRUE(first && hiddenChild && second && third && owned);

  struct Case {
    const char16_t* className;
    const char16_t* windowName;
    HWND expected;
  } cases[] = {
      {u"kvsFRAME", nullptr, first},
      {u"KvsFrame", u"Two", second},
      {u"KvsFrame", u"two", nullptr},  // the window name is matched exactly
      {nullptr, u"Two", second},       // any class
      {u"KvsChild", nullptr, nullptr},  // children are never found
      {u"KvsFrame", u"\u041E\u043A\u043D\u043E", owned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(FindWindowW(c.className, c.windowName), c.expected);
  }
  // The 8-bit form converts through the ANSI code page (Windows-1251 by default).
  EXPECT_EQ(FindWindowA("KVSFRAME", nullptr), first);
  EXPECT_EQ(FindWindowA("KvsFrame", "\xCE\xEA\xED\xEE"), owned);

  ASSERT_TRUE(DestroyWindow(first));
  EXPECT_EQ(FindWindowW(u"KvsFrame", nullptr), second);
  EXPECT_EQ(FindWindowW(u"KvsFrame", u"One"), third);
}

TEST_F(WindowTest, CreationSendsWmCreateWithTheArguments) {
  int param = 0;
  HWND owner = frame(u"Owner");
  HWND window = CreateWindowExW(0, u"KvsFrame", u"Shown", WS_POPUP, 1, 2, 30, 40, owner, nullptr, nullptr, &param);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[1].window, window);
  EXPECT_EQ(recorder.calls[1].message, WM_CREATE);
  EXPECT_TRUE(recorder.calls[1].alive);
  EXPECT_EQ(recorder.created.lpCreateParams, &param);
  EXPECT_EQ(recorder.created.hwndParent, owner);
  EXPECT_EQ(recorder.created.style, WS_POPUP);
  EXPECT_EQ(recorder.created.cx, 30);
  EXPECT_EQ(recorder.createdName, u"Shown");
}

TEST_F(WindowTest, CreationIsRefused) {
  HWND gone = frame(u"Gone");
  ASSERT_TRUE(DestroyWindow(gone));
  recorder.calls.clear();

  EXPECT_EQ(child(nullptr, 1), nullptr) << "a child without a parent";
  EXPECT_EQ(child(gone, 1), nullptr) << "a dead parent";
  EXPECT_TRUE(recorder.calls.empty());

  recorder.createAnswer = -1;
  EXPECT_EQ(frame(u"Refused"), nullptr);
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[0].message, WM_CREATE);
  EXPECT_EQ(recorder.calls[1].message, WM_DESTROY);
  EXPECT_FALSE(IsWindow(recorder.calls[0].window));
  EXPECT_EQ(FindWindowW(u"KvsFrame", nullptr), nullptr);
}

TEST_F(WindowTest, SendMessageCallsTheProcedureSynchronously) {
  HWND window = frame(u"Main");
  recorder.calls.clear();
  EXPECT_EQ(SendMessageW(window, WM_USER + 5, 7, -3), static_cast<LRESULT>(WM_USER + 12));
  ASSERT_EQ(recorder.calls.size(), 1u);
  const Call& call = recorder.calls[0];
  EXPECT_EQ(call.window, window);
  EXPECT_EQ(call.message, WM_USER + 5);
  EXPECT_EQ(call.wParam, 7u);
  EXPECT_EQ(call.lParam, -3);

  EXPECT_EQ(SendMessageW(window, WM_CLOSE, 0, 0), static_cast<LRESULT>(WM_CLOSE)) << "destroys itself";
  EXPECT_FALSE(IsWindow(window));
  recorder.calls.clear();
  EXPECT_EQ(SendMessageW(window, WM_USER, 1, 1), 0);
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(WindowTest, DestroyWindowTakesChildrenAndHandlesStayDead) {
  HWND parent = frame(u"Parent");
  HWND first = child(parent, 1);
  HWND second = child(parent, 2);
  HWND grandchild = child(second, 3);
  HWND owned = frame(u"Owned", parent);
  HWND other = frame(u"Other");
  ASSERT_TRUE(parent && first && second && grandchild && owned && other);
  recorder.calls.clear();

  ASSERT_TRUE(DestroyWindow(parent));
  EXPECT_EQ(destroyed(), (std::vector<HWND>{parent, first, second, grandchild, owned}));
  for (const Call& call : recorder.calls) EXPECT_TRUE(call.alive) << "alive while WM_DESTROY is handled";
  const std::vector<HWND> dead = {parent, first, second, grandchild, owned};
  for (HWND window : dead) EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindow(other));
  EXPECT_FALSE(DestroyWindow(parent)) << "destroying twice";

  std::vector<HWND> fresh;
  for (int i = 0; i < 8; ++i) fresh.push_back(frame(u"Fresh"));
  for (HWND window : dead) {
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), window), 0) << "a handle was reused";
  }
}

TEST_F(WindowTest, ResetForgetsWindowsAndClassesSilently) {
  HWND window = frame(u"Main");
  child(window, 1);
  recorder.calls.clear();

  kvs::testing::resetAll();
  EXPECT_TRUE(recorder.calls.empty()) << "no message during the reset";
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(FindWindowW(u"KvsFrame", nullptr), nullptr);
  WNDCLASSW again{};
  again.lpfnWndProc = Record;
  again.lpszClassName = u"KvsFrame";
  EXPECT_NE(RegisterClassW(&again), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
