// The editor's one input loop: every interactive input (keyword input, the jig's acquisitions, an
// interactive selection) takes its scripted events through it.
//
// Implementation notes:
// - Before each event the loop drains the posted messages. A WM_KEYDOWN of VK_ESCAPE or VK_RETURN that
//   reaches a document window (after the keyboard hooks) while an input runs becomes an Escape or an
//   Enter for the innermost running input, handed to it before any event is taken.
// - The loop handles the generic kinds itself: Key (keyboard hooks; an unswallowed Enter or Escape
//   key-down becomes that event), MenuPick (message-filter hooks, then a Type of the returned text),
//   DynInputClick and DynInputMove (mouse hooks), Throw (InputThrown) and Call. Every other kind, and
//   the Enter, Escape, Type and DynInputClick events the generic kinds turn into, goes to the input's
//   handler when the input accepts that kind; otherwise it is refused as misuse naming the input and the
//   kind ("script: getKword cannot take Hover").
// - Inputs nest (a Call or a handler may start another input); posted keys reach the innermost one.
#pragma once

#include <Host/AcBase.h>
#include <Windows/Testing/Script.h>
#include <Windows/Types.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace kvs::standin::host {

class ScriptedInput {
 public:
  // Gets each event the input accepts and answers true when the input is over.
  using Handler = std::function<bool(const kvs::testing::ScriptEvent& event)>;

  // consumer names the input in misuse ("getKword", "acquirePoint"); accepted lists the event kinds
  // its handler takes ("Type", "Enter", "Escape", "Hover", "Click", "Select", "DynInputClick").
  ScriptedInput(const char* consumer, std::u16string prompt, std::initializer_list<const char*> accepted);
  ~ScriptedInput();
  ScriptedInput(const ScriptedInput&) = delete;
  ScriptedInput& operator=(const ScriptedInput&) = delete;

  // The items of the keyword menu a MenuPick is chosen from (the input's local keywords).
  void SetMenuItems(std::vector<std::u16string> items) { m_menuItems = std::move(items); }
  // Journals "reprompt <prompt>" to "host.prompt"; the handler calls it before answering false.
  void Reprompt() const;
  const std::u16string& Prompt() const { return m_prompt; }
  const char* Consumer() const { return m_consumer; }
  bool Accepts(const char* kind) const;

  // Runs until the handler answers true. A Throw event throws kvs::testing::host::InputThrown out of
  // here; a refused event is misuse (thrown). Outside test mode the handler gets one Escape at once.
  void Run(const Handler& handler);

  // The innermost running input; null when none runs.
  static ScriptedInput* Running();
  // A key-down posted to a document window was delivered: VK_ESCAPE and VK_RETURN are noted for the
  // innermost running input; false when no input runs or the key is another one.
  static bool NoteDocumentKey(WPARAM virtualKey);

 private:
  bool HandOver(const kvs::testing::ScriptEvent& event, const Handler& handler);
  bool TakePending(const Handler& handler);
  bool Dispatch(const kvs::testing::ScriptEvent& event, const Handler& handler);
  bool OnKey(const kvs::testing::ScriptEvent& event, const Handler& handler);
  bool OnMenuPick(const kvs::testing::ScriptEvent& event, const Handler& handler);
  bool OnDynInput(const kvs::testing::ScriptEvent& event, const Handler& handler);

  const char* m_consumer;
  std::u16string m_prompt;
  std::vector<const char*> m_accepted;
  std::vector<std::u16string> m_menuItems;
  WPARAM m_pendingKey = 0;  // VK_ESCAPE or VK_RETURN posted to a document window, not yet handed over
  ScriptedInput* m_outer = nullptr;
};

// The window procedure of the host's document windows: posted Enter and Escape key-downs end the
// running input (see the notes); everything else goes to DefWindowProcW.
LRESULT DocumentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kvs::standin::host
