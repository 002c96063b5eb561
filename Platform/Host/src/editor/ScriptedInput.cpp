// The editor's one input loop over the script: posted keys, the generic event kinds and the hooks.
#include "editor/ScriptedInput.h"

#include <Host/Testing/EditorWindows.h>
#include <Host/Testing/InputPointTesting.h>
#include <Host/Testing/InputTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <cstring>

#include "docs/DocumentList.h"

namespace kvs::standin::host {

namespace {

namespace test = kvs::testing::host;

ScriptedInput* gRunning = nullptr;

test::InputAnswerer& Answerer() {
  static auto* answerer = new test::InputAnswerer();  // never destroyed: inputs may run at exit
  return *answerer;
}

bool IsKind(const kvs::testing::ScriptEvent& event, const char* kind) {
  return std::strcmp(event.kind(), kind) == 0;
}

// Makes the input the innermost running one for the scope of Run, also when it throws.
class RunningScope {
 public:
  explicit RunningScope(ScriptedInput* input) : m_outer(gRunning) { gRunning = input; }
  ~RunningScope() { gRunning = m_outer; }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  ScriptedInput* m_outer;
};

}  // namespace

ScriptedInput::ScriptedInput(const char* consumer, std::u16string prompt,
                             std::initializer_list<const char*> accepted)
    : m_consumer(consumer), m_prompt(std::move(prompt)), m_accepted(accepted) {}

ScriptedInput::~ScriptedInput() = default;

void ScriptedInput::Reprompt() const {
  kvs::testing::record("host.prompt", "reprompt", ToUtf8(m_prompt));
}

bool ScriptedInput::Accepts(const char* kind) const {
  for (const char* accepted : m_accepted)
    if (std::strcmp(accepted, kind) == 0) return true;
  return false;
}

ScriptedInput* ScriptedInput::Running() {
  return gRunning;
}

bool ScriptedInput::NoteDocumentKey(WPARAM virtualKey) {
  if (!gRunning || (virtualKey != VK_ESCAPE && virtualKey != VK_RETURN)) return false;
  gRunning->m_pendingKey = virtualKey;
  return true;
}

void ScriptedInput::Run(const Handler& handler) {
  if (!kvs::testing::active()) {  // no one to ask in a program: the input is cancelled
    handler(test::Escape{});
    return;
  }
  RunningScope running(this);
  for (;;) {
    kvs::standin::PumpMessages();
    if (m_pendingKey) {
      if (TakePending(handler)) return;
      continue;
    }
    std::unique_ptr<kvs::testing::ScriptEvent> event;
    if (Answerer() && kvs::testing::script().empty()) {
      const test::InputAnswerer answerer = Answerer();  // the call may replace it
      event = answerer(m_prompt, m_consumer, Accepts("Type"));
    }
    if (!event) event = kvs::testing::script().takeAny(m_consumer);
    if (event && Dispatch(*event, handler)) return;
  }
}

bool ScriptedInput::TakePending(const Handler& handler) {
  const WPARAM key = m_pendingKey;
  m_pendingKey = 0;
  if (key == VK_ESCAPE) return HandOver(test::Escape{}, handler);
  return HandOver(test::Enter{}, handler);
}

bool ScriptedInput::HandOver(const kvs::testing::ScriptEvent& event, const Handler& handler) {
  if (Accepts(event.kind())) return handler(event);
  kvs::testing::script().refuse(m_consumer, event);
  return false;  // reached only where refusing does not throw: the event is dropped
}

bool ScriptedInput::Dispatch(const kvs::testing::ScriptEvent& event, const Handler& handler) {
  if (IsKind(event, "Key")) return OnKey(event, handler);
  if (IsKind(event, "MenuPick")) return OnMenuPick(event, handler);
  if (IsKind(event, "DynInputClick") || IsKind(event, "DynInputMove")) return OnDynInput(event, handler);
  if (IsKind(event, "Mouse")) {
    test::mouse(static_cast<const test::Mouse&>(event));
    return false;
  }
  if (IsKind(event, "Throw")) throw test::InputThrown();
  if (IsKind(event, "Call")) {
    const auto& call = static_cast<const test::Call&>(event);
    if (call.fn) call.fn();
    return false;
  }
  return HandOver(event, handler);
}

bool ScriptedInput::OnKey(const kvs::testing::ScriptEvent& event, const Handler& handler) {
  const auto& key = static_cast<const test::Key&>(event);
  const bool swallowed = kvs::testing::deliverKeyboard(key.virtualKey, key.down, key.modifiers, key.focus);
  const bool endsInput = key.down && (key.virtualKey == VK_RETURN || key.virtualKey == VK_ESCAPE);
  // A key handed to a document window noted itself as posted; this event acts for it below instead.
  if (endsInput && m_pendingKey == key.virtualKey) m_pendingKey = 0;
  if (swallowed) return false;
  if (endsInput && key.virtualKey == VK_RETURN) return HandOver(test::Enter{}, handler);
  if (endsInput) return HandOver(test::Escape{}, handler);
  return false;  // any other key reached the focus window (journaled there)
}

bool ScriptedInput::OnMenuPick(const kvs::testing::ScriptEvent& event, const Handler& handler) {
  const auto& pick = static_cast<const test::MenuPick&>(event);
  if (!Accepts("Type")) {
    kvs::testing::script().refuse(m_consumer, event);
    return false;
  }
  // The keyword menu: one item per keyword (ids from 1), the picked item added when it is none of them
  // or when it opens a submenu (then WM_MENUSELECT names it by position, as for any popup item).
  HMENU menu = CreatePopupMenu();
  HMENU submenu = nullptr;
  UINT item = 0;
  UINT flags = MF_HILITE | MF_MOUSESELECT;
  for (std::size_t i = 0; i < m_menuItems.size(); ++i) {
    if (pick.opensSubmenu && CompareNoCase(m_menuItems[i], pick.item) == 0) continue;
    const UINT id = static_cast<UINT>(i + 1);
    AppendMenuW(menu, MF_STRING, id, m_menuItems[i].c_str());
    if (!item && CompareNoCase(m_menuItems[i], pick.item) == 0) item = id;
  }
  if (pick.opensSubmenu) {
    item = static_cast<UINT>(GetMenuItemCount(menu));
    submenu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), pick.item.c_str());
    flags |= MF_POPUP;
  } else if (!item) {
    item = static_cast<UINT>(m_menuItems.size() + 1);
    AppendMenuW(menu, MF_STRING, item, pick.item.c_str());
  }
  MSG message{DocumentList::Instance().MainWindow(),
              WM_MENUSELECT,
              MAKEWPARAM(static_cast<WORD>(item), static_cast<WORD>(flags)),
              reinterpret_cast<LPARAM>(menu),
              0,
              POINT{0, 0}};
  kvs::testing::deliverMsgFilter(message, MSGF_MENU);
  DestroyMenu(menu);
  if (submenu) DestroyMenu(submenu);  // destroying a menu leaves its submenus
  return HandOver(test::Type(pick.returnedText()), handler);
}

bool ScriptedInput::OnDynInput(const kvs::testing::ScriptEvent& event, const Handler& handler) {
  const bool click = IsKind(event, "DynInputClick");
  if (click && !Accepts("DynInputClick")) {
    kvs::testing::script().refuse(m_consumer, event);
    return false;
  }
  const std::u16string& text = click ? static_cast<const test::DynInputClick&>(event).control
                                     : static_cast<const test::DynInputMove&>(event).control;
  HWND control = test::dynInputControl(text);
  const bool swallowed =
      kvs::testing::deliverMouse(click ? WM_LBUTTONDOWN : WM_MOUSEMOVE, control, POINT{0, 0});
  if (!click || swallowed) return false;
  return handler(event);
}

}  // namespace kvs::standin::host

namespace kvs::testing::host {

void setInputAnswerer(InputAnswerer answerer) {
  static bool registered = false;
  if (!registered && kvs::testing::active()) {
    registered = true;
    kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.inputAnswerer",
                                [] { kvs::standin::host::Answerer() = nullptr; });
  }
  kvs::standin::host::Answerer() = std::move(answerer);
}

}  // namespace kvs::testing::host

namespace kvs::standin::host {

LRESULT DocumentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && ScriptedInput::NoteDocumentKey(wParam)) return 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kvs::standin::host
