// Keyword input over the editor's input loop: acedInitGet/acedGetKword/acedGetInput, the generic
// events (keys, menu picks, dynamic input, Call, Throw), posted Enter and Escape, and refused events.
#include <Host/AcEdInput.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using kvs::testing::script;
using Lines = std::vector<std::string>;
using Event = std::function<void()>;  // queues one scripted event

// The helpers from here to PostKey return a closure and queue nothing themselves, so a whole table
// of cases can be built while the script stays empty. Ask runs the closures of one case just
// before its prompt. Text is captured by value because the closure outlives this call.
Event Typed(std::u16string text) {
  return [text] { script().add(host::Type(text)); };
}
Event Enter() {
  return [] { script().add(host::Enter{}); };
}
Event Escape() {
  return [] { script().add(host::Escape{}); };
}
// A pick can answer with text other than the item's own: Menu(u"Show", u"_Hide") picks Show but is
// matched as _Hide, which gives Hide. With nullopt the item's own text is the answer.
Event Menu(std::u16string item, std::optional<std::u16string> returned = std::nullopt) {
  return [item, returned] { script().add(host::MenuPick(item, returned)); };
}
Event Key(WPARAM key) {
  return [key] { script().add(host::Key(key)); };
}
// A Call that posts a key-down and its key-up to the document's window.
Event PostKey(AcApDocument* document, WPARAM key) {
  return [document, key] {
    // The posting is wrapped in a Call so that it happens when the input loop reaches this event,
    // not when the event is queued. The keys then travel through the window's message queue and
    // the keyboard hooks.
    script().add(host::Call([document, key] {
      PostMessageW(host::documentWindow(document), WM_KEYDOWN, key, 1);
      // RecordKey tests KF_UP_BIT to tell "up" from "down"; without it here, the key would be
      // logged as going down twice.
      PostMessageW(host::documentWindow(document), WM_KEYUP, key, 1 | KF_REPEAT_BIT | KF_UP_BIT);
    }));
  };
}

std::vector<std::string> Reprompts() {
  std::vector<std::string> lines;
  // With a start position of 0, rfind matches only at the beginning of the line, so this is a
  // prefix test. Lines that begin with "prompt" are left out, and the first showing of a prompt is
  // not counted.
  for (const std::string& line : kvs::testing::journal("host.prompt").lines())
    if (line.rfind("reprompt", 0) == 0) lines.push_back(line);
  return lines;
}

// Every keyboard hook call: the key and whether it went down.
Lines* gKeys = nullptr;
// A hook procedure gets no context argument, so it reaches the test's local list through the
// global pointer. A test sets the pointer before hooking and clears it after unhooking, since the
// list dies with the test.
LRESULT RecordKey(int code, WPARAM key, LPARAM flags) {
  if (gKeys) gKeys->push_back(std::to_string(key) + ((flags & KF_UP_BIT) ? " up" : " down"));
  return CallNextHookEx(nullptr, code, key, flags);
}
// Every WM_MENUSELECT the message-filter hooks see: the item's text by command (or "popup <index>").
Lines* gMenus = nullptr;
LRESULT RecordMenu(int code, WPARAM wParam, LPARAM lParam) {
  // For WH_MSGFILTER hooks lParam points to the MSG itself. WM_MENUSELECT carries the item in the
  // low word of its wParam, the MF_ flags in the high word, and the menu handle in its lParam.
  const MSG& message = *reinterpret_cast<const MSG*>(lParam);
  if (gMenus && code == MSGF_MENU && message.message == WM_MENUSELECT) {
    const UINT item = message.wParam & 0xFFFF;
    char16_t text[64] = {};
    HMENU menu = reinterpret_cast<HMENU>(message.lParam);
    // For an item that opens a submenu the low word is a zero-based position, not a command, so a
    // lookup with MF_BYCOMMAND would not find its text. The position is logged instead.
    if ((message.wParam >> 16) & MF_POPUP) {
      gMenus->push_back("popup " + std::to_string(item));
    } else {
      GetMenuStringW(menu, item, text, 64, MF_BYCOMMAND);
      gMenus->push_back(kvs::testing::text(text));
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class KeywordInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_document = host::openDocument();
    ASSERT_NE(m_document, nullptr);
  }
  // Runs acedGetKword over the events with the list and flags; the answer's text in m_buffer.
  int Ask(const char16_t* list, int flags, const std::vector<Event>& events, int size = 64) {
    // Everything must be queued before acedGetKword, which consumes the script while it runs and
    // returns only with an answer. acedInitGet comes right before it because its setup serves a
    // single call.
    for (const Event& event : events) event();
    acedInitGet(flags, list);
    return acedGetKword(u"Choose [Hide/Show]:", m_buffer, size);
  }
  std::string Answer() const { return kvs::testing::text(m_buffer); }

  AcApDocument* m_document = nullptr;
  char16_t m_buffer[64] = {};
};

// Words before the lone "_" are the local ones and words after it the global ones, paired by
// position. In kLocal, "zeigen" matches the second local word, so the answer is the second global
// word, Show.
constexpr const char16_t* kSame = u"Hide Show _ Hide Show";
constexpr const char16_t* kLocal = u"Verbergen Zeigen _ Hide Show";

TEST_F(KeywordInputTest, KeywordAnswersFollowTheListFlagsAndEvents) {
  struct Case {
    const char* name;
    const char16_t* list;
    int flags;
    std::vector<Event> events;
    int status;
    std::string text;
    std::size_t reprompts;
  };
  // An event that gives no answer needs a later one to end the call, hence the trailing Escape in
  // some rows. With kLocal a typed "Show" is refused with one re-prompt, and Escape then returns
  // RTCAN. Key('A') also gives no answer, but it causes no re-prompt.
  const Case cases[] = {
      {"local word", kSame, 0, {Typed(u"Show")}, RTNORM, "Show", 0},
      {"mixed case", kSame, 0, {Typed(u"sHoW")}, RTNORM, "Show", 0},
      {"global word with _", kSame, 0, {Typed(u"_hide")}, RTNORM, "Hide", 0},
      {"other local word answers the global", kLocal, 0, {Typed(u"zeigen")}, RTNORM, "Show", 0},
      {"global with _ in the other list", kLocal, 0, {Typed(u"_SHOW")}, RTNORM, "Show", 0},
      {"global without _ is no keyword", kLocal, 0, {Typed(u"Show"), Escape()}, RTCAN, "", 1},
      {"list without _", u"Hide Show", 0, {Typed(u"hide")}, RTNORM, "Hide", 0},
      {"unknown word with 0x80", kSame, RSG_OTHERKWD, {Typed(u"Other")}, RTNORM, "Other", 0},
      {"unknown word re-prompts", kSame, 0, {Typed(u"Other"), Typed(u"Hide")}, RTNORM, "Hide", 1},
      {"Enter", kSame, 0, {Enter()}, RTNONE, "", 0},
      {"empty text", kSame, 0, {Typed(u"")}, RTNONE, "", 0},
      {"Enter refused under 0x1", kSame, RSG_NONULL, {Enter(), Typed(u"Show")}, RTNORM, "Show", 1},
      {"Escape", kSame, 0, {Escape()}, RTCAN, "", 0},
      {"menu pick of a keyword", kSame, 0, {Menu(u"Show")}, RTNORM, "Show", 0},
      {"menu pick returning another text", kSame, 0, {Menu(u"Show", u"_Hide")}, RTNORM, "Hide", 0},
      {"menu pick of another item", kSame, RSG_OTHERKWD, {Menu(u"Extra")}, RTNORM, "Extra", 0},
      {"Enter key", kSame, 0, {Key(VK_RETURN)}, RTNONE, "", 0},
      {"other key is no answer", kSame, 0, {Key('A'), Escape()}, RTCAN, "", 0},
      {"Escape key", kSame, 0, {Key(VK_ESCAPE)}, RTCAN, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, re-prompts of earlier cases would add to this case's count.
    kvs::testing::journal("host.prompt").clear();
    // The marker shows that the call really writes the buffer. Where an empty answer is expected,
    // a call that left the buffer alone would still show text starting with "?".
    m_buffer[0] = u'?';
    EXPECT_EQ(Ask(c.list, c.flags, c.events), c.status);
    EXPECT_EQ(Answer(), c.text);
    EXPECT_EQ(Reprompts().size(), c.reprompts);
    // Proves that the case used each of its events, and that none is left to answer the next case.
    EXPECT_TRUE(script().empty());
  }
}

TEST_F(KeywordInputTest, ThePromptAndEachRepromptAreJournaled) {
  Ask(kSame, 0, {Typed(u"x"), Typed(u"Show")});
  EXPECT_EQ(kvs::testing::journal("host.prompt").lines(),
            (Lines{"prompt Choose [Hide/Show]:", "reprompt Choose [Hide/Show]:"}));
}

TEST_F(KeywordInputTest, TheSetupServesOneCallOnly) {
  ASSERT_EQ(Ask(kSame, 0, {Typed(u"Show")}), RTNORM);
  // No acedInitGet precedes this second call. If the first call's list were still in force, Show
  // would return RTNORM and the Escape would stay queued.
  script().add(host::Type(u"Show"));
  script().add(host::Escape{});
  EXPECT_EQ(acedGetKword(u"Again:", m_buffer, 64), RTCAN);  // no keywords: a re-prompt, then Escape
  EXPECT_EQ(Reprompts(), (Lines{"reprompt Again:"}));
}

TEST_F(KeywordInputTest, ALongAnswerIsTruncatedToTheBufferAndKeptWholeForGetInput) {
  char16_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  script().add(host::Type(u"Unterbrechung"));
  acedInitGet(0, u"Unterbrechung");
  // The size counts the terminator, so 5 leaves room for four characters, "Unte", and a null at
  // index 4. Index 5 must still hold the "#" fill, which shows that nothing was written past the
  // given size.
  ASSERT_EQ(acedGetKword(u"", buffer, 5), RTNORM);
  EXPECT_EQ(std::u16string(buffer), u"Unte");
  EXPECT_EQ(buffer[5], u'#');

  char16_t input[kvsGetInputSize];
  // acedGetInput takes no size, so its buffer must have kvsGetInputSize elements. It returns all
  // 13 letters although the keyword call handed out only four.
  EXPECT_EQ(acedGetInput(input), RTNORM);
  EXPECT_EQ(std::u16string(input), u"Unterbrechung");
  EXPECT_EQ(acedGetKword(u"", nullptr, 5), RTERROR);
  EXPECT_EQ(acedGetKword(u"", buffer, 0), RTERROR);
}

TEST_F(KeywordInputTest, GetInputWithoutAKeywordAnswerFails) {
  // The "x" makes the clearing visible: on failure the result must be an empty string, not the
  // caller's old content. The test relies on no keyword answer being held over from an earlier
  // one.
  char16_t input[kvsGetInputSize] = {u'x'};
  EXPECT_EQ(acedGetInput(input), RTERROR);
  EXPECT_EQ(input[0], 0);
}

TEST_F(KeywordInputTest, TheMessageFilterHooksSeeTheMenuItemPicked) {
  Lines menus;
  gMenus = &menus;
  HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, &RecordMenu, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  // The hook and the caller see different texts: the hook logs the item "Show", while the answer
  // is "typed". RSG_OTHERKWD lets an answer through that is not in the list.
  Ask(kSame, RSG_OTHERKWD, {Menu(u"Show", u"typed")});
  EXPECT_EQ(Answer(), "typed");
  Ask(kSame, RSG_OTHERKWD, {Menu(u"Extra")});
  EXPECT_EQ(Answer(), "Extra");
  // The third argument makes the pick a submenu item, which the hook logs as "popup 2", the third
  // place counted from zero. The answer is still the item's text.
  script().add(host::MenuPick(u"More", std::nullopt, true));
  acedInitGet(RSG_OTHERKWD, kSame);
  acedGetKword(u"", m_buffer, 64);
  UnhookWindowsHookEx(hook);
  gMenus = nullptr;
  // The keyword menu holds Hide (1) and Show (2); another item comes third, a submenu item by position.
  EXPECT_EQ(menus, (Lines{"Show", "Extra", "popup 2"}));
  EXPECT_EQ(Answer(), "More");
}

TEST_F(KeywordInputTest, PostedEscapeCancelsBeforeTheNextEventAndPostedEnterIsTheNullResponse) {
  Lines keys;
  gKeys = &keys;
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD, &RecordKey, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  // Posted messages are handled before the next scripted event is taken, so Escape ends the call
  // while Type is still waiting.
  EXPECT_EQ(Ask(kSame, 0, {PostKey(m_document, VK_ESCAPE), Typed(u"Show")}), RTCAN);
  EXPECT_EQ(script().size(), 1u);  // the Type stays queued
  // The leftover "Show" would otherwise be the first event of the next Ask.
  script().clear();
  EXPECT_EQ(Ask(kSame, 0, {PostKey(m_document, VK_RETURN)}), RTNONE);
  UnhookWindowsHookEx(hook);
  gKeys = nullptr;
  EXPECT_EQ(keys, (Lines{"27 down", "27 up", "13 down", "13 up"}));
}

// Every mouse hook call: the message, the text of the window and of its parent; swallows clicks on
// the control "Blocked".
Lines* gMouse = nullptr;
LRESULT RecordMouse(int code, WPARAM message, LPARAM lParam) {
  const auto& mouse = *reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
  char16_t text[64] = {}, parent[64] = {};
  GetWindowTextW(mouse.hwnd, text, 64);
  GetWindowTextW(GetParent(mouse.hwnd), parent, 64);
  if (gMouse)
    gMouse->push_back(std::to_string(message) + " " + kvs::testing::text(text) + " in " +
                      kvs::testing::text(parent));
  // A nonzero return drops the click, and the rest of the hook chain is skipped. The entry was
  // logged above, so a blocked click still appears in the list.
  if (message == WM_LBUTTONDOWN && std::u16string(text) == u"Blocked") return 1;
  return CallNextHookEx(nullptr, code, message, lParam);
}

TEST_F(KeywordInputTest, ADynamicInputClickPassesTheMouseHooksAndAnswersTheReturnedText) {
  Lines mouse;
  gMouse = &mouse;
  HHOOK hook = SetWindowsHookExW(WH_MOUSE, &RecordMouse, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  script().add(host::DynInputMove(u"Show"));
  script().add(host::DynInputClick(u"Blocked", u"Hide"));  // swallowed: no answer
  // "shown" is not in kSame and the flags are 0, yet it is answered as it stands. A dynamic input
  // click's returned text is thus not matched against the keywords, unlike the menu pick that
  // turns "_Hide" into "Hide".
  script().add(host::DynInputClick(u"Show", u"shown"));
  acedInitGet(0, kSame);
  EXPECT_EQ(acedGetKword(u"", m_buffer, 64), RTNORM);
  UnhookWindowsHookEx(hook);
  gMouse = nullptr;
  EXPECT_EQ(Answer(), "shown");
  // 512 is WM_MOUSEMOVE and 513 is WM_LBUTTONDOWN.
  EXPECT_EQ(mouse, (Lines{"512 Show in CAcDynInputWndControl", "513 Blocked in CAcDynInputWndControl",
                          "513 Show in CAcDynInputWndControl"}));
}

// A keyboard hook that swallows Escape: the posted key never reaches the document window.
LRESULT SwallowEscape(int code, WPARAM key, LPARAM flags) {
  if (key == VK_ESCAPE) return 1;
  return CallNextHookEx(nullptr, code, key, flags);
}

TEST_F(KeywordInputTest, ASwallowedKeyIsNoAnswer) {
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD, &SwallowEscape, nullptr, GetCurrentThreadId());
  // Escape arrives by both routes, posted to the window and as a scripted key. The hook stops each
  // of them, so the prompt lives on until Hide answers it.
  EXPECT_EQ(Ask(kSame, 0, {PostKey(m_document, VK_ESCAPE), Key(VK_ESCAPE), Typed(u"Hide")}), RTNORM);
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(Answer(), "Hide");
}

TEST_F(KeywordInputTest, CallRunsAtItsTurnAndThrowLeavesTheRestQueued) {
  int calls = 0;
  script().add(host::Call([&calls] { ++calls; }));
  script().add(host::Throw{});
  script().add(host::Type(u"Show"));
  acedInitGet(0, kSame);
  // The exception leaves through acedGetKword itself. Call and Throw are used up by then, so the
  // one event still queued is the Type.
  EXPECT_THROW(acedGetKword(u"", m_buffer, 64), host::InputThrown);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(script().size(), 1u);
  script().clear();
}

TEST_F(KeywordInputTest, AnEventKeywordInputCannotTakeIsMisuse) {
  script().add(host::Hover(AcGePoint3d(1, 2, 0)));
  // The misuse surfaces twice, as an exception and as a log entry that names both the asking
  // function and the refused event.
  EXPECT_THROW(acedGetKword(u"", m_buffer, 64), kvs::testing::StandInMisuse);
  ASSERT_EQ(kvs::testing::misuseLog().size(), 1u);
  EXPECT_EQ(kvs::testing::misuseLog().front(), "script: getKword cannot take Hover");
  kvs::testing::acknowledgeMisuse();
}

}  // namespace KVS_UNITY_ID
}  // namespace
