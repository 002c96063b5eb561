// Test control of the host's interactive input: the scripted events the editor's input calls take.
//
// Implementation notes:
// - Every input call (keyword input, the jig's acquisitions, an interactive selection) runs the one
//   input loop: it drains posted messages, takes the next event of any kind, handles the generic kinds
//   (Key, Enter, Escape, MenuPick, DynInputClick, DynInputMove, Throw, Call) itself and hands the kinds
//   the running input accepts to it. An event no running input accepts is misuse
//   ("script: getKword cannot take Hover").
#pragma once

#include <Host/AcBase.h>
#include <Host/AcDb.h>
#include <Host/AcGe.h>
#include <Windows/Testing/Script.h>
#include <Windows/Types.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kvs::testing::host {

// A nested path under the cursor: ids from the outermost (the entity in the space) to the innermost,
// with the graphics marker of what was hit.
struct InputPath {
  std::vector<AcDbObjectId> ids;
  Adesk::GsMarker marker = 0;
};

// The cursor rests at a point. Taken only by point, distance and angle acquisitions, which run the
// document's input point manager for it (filter, osnap exclusion, monitors) and then take the next
// event.
struct Hover : kvs::testing::ScriptEvent {
  AcGePoint3d raw;                           // the raw cursor point
  std::vector<InputPath> picked;             // entities under the pick box
  std::vector<InputPath> keyPoints;          // key-point (snap candidate) entities; the first one snaps
  std::optional<AcGePoint3d> osnapPoint;     // the object-snapped point, when the cursor snapped
  int osnapMask = 0;                         // the snap mask of that snap (Near 0x200, ...)
  std::optional<AcGePoint3d> computedPoint;  // the computed point when it differs from the snapped one
  int historyBits = 0;                       // extra history bits (0x2000 asks for the pick box)
  std::vector<std::vector<AcDbObjectId>> alignmentPaths;
  // The draw context's view direction for this hover (the recorder's viewport direction while the pass
  // runs, put back after it); none keeps the viewport's own.
  std::optional<AcGeVector3d> viewDirection;
  // False: this hover's record has no draw context (whatever setHoverDrawContext says).
  bool drawContext = true;
  Hover() = default;
  explicit Hover(const AcGePoint3d& point) : raw(point) {}
  const char* kind() const override { return "Hover"; }
};

// A click, at the last hover's raw point unless a point is given (a new point runs a hover pass there
// first). Ends a point, distance or angle acquisition with the point the last pass computed.
struct Click : kvs::testing::ScriptEvent {
  std::optional<AcGePoint3d> point;
  Click() = default;
  explicit Click(const AcGePoint3d& at) : point(at) {}
  const char* kind() const override { return "Click"; }
};

// A mouse button message (WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, ...) at a
// screen point with Shift, Ctrl and Alt as given (kvs::testing::kModShift, ...). The host first runs its
// input point pass for the cursor (the hover's raw point and picked entities, which reach the monitors
// as the pick box's) through the current document's monitors, also while no acquisition runs; then the
// key state is set and the message goes through the WH_MOUSE hooks to the window (the current
// document's window unless one is given). Run it with kvs::testing::host::mouse (it answers whether a
// hook swallowed the message); an input loop that takes it from the script runs it the same way and
// goes on.
struct Mouse : kvs::testing::ScriptEvent {
  UINT message = 0;
  POINT screen{0, 0};
  unsigned modifiers = 0;
  Hover hover;
  HWND window = nullptr;
  Mouse() = default;
  Mouse(UINT mouseMessage, POINT screenPoint, unsigned mods = 0) : message(mouseMessage), screen(screenPoint),
                                                                   modifiers(mods) {}
  const char* kind() const override { return "Mouse"; }
};

// Text typed on the command line, then Enter.
struct Type : kvs::testing::ScriptEvent {
  std::u16string text;
  Type() = default;
  explicit Type(std::u16string typed) : text(std::move(typed)) {}
  const char* kind() const override { return "Type"; }
};

// Enter on an empty command line: the null response.
struct Enter : kvs::testing::ScriptEvent {
  const char* kind() const override { return "Enter"; }
};

// Escape: the cancel.
struct Escape : kvs::testing::ScriptEvent {
  const char* kind() const override { return "Escape"; }
};

// A key goes down or up with modifiers held (kvs::testing::kModShift, ...), after focus (when not null)
// got the focus. It passes the keyboard hooks; unswallowed, an Enter or Escape key-down acts as that
// event and any other key reaches the focus window. A key is no answer by itself.
struct Key : kvs::testing::ScriptEvent {
  WPARAM virtualKey = 0;
  bool down = true;
  unsigned modifiers = 0;
  HWND focus = nullptr;
  Key() = default;
  explicit Key(WPARAM vk, bool isDown = true, unsigned mods = 0, HWND focusWindow = nullptr)
      : virtualKey(vk), down(isDown), modifiers(mods), focus(focusWindow) {}
  const char* kind() const override { return "Key"; }
};

// An item of the input's keyword menu is picked: the message-filter hooks see WM_MENUSELECT (MSGF_MENU)
// for it, then the input goes on as if returned (the item text when not given) had been typed.
struct MenuPick : kvs::testing::ScriptEvent {
  std::u16string item;
  std::optional<std::u16string> returned;
  bool opensSubmenu = false;
  MenuPick() = default;
  explicit MenuPick(std::u16string itemText, std::optional<std::u16string> returnedText = std::nullopt,
                    bool submenu = false)
      : item(std::move(itemText)), returned(std::move(returnedText)), opensSubmenu(submenu) {}
  const std::u16string& returnedText() const { return returned ? *returned : item; }
  const char* kind() const override { return "MenuPick"; }
};

// A click on the dynamic-input window's child control with the text control: the mouse hooks see
// WM_LBUTTONDOWN on it; unswallowed, a running keyword input answers returned.
struct DynInputClick : kvs::testing::ScriptEvent {
  std::u16string control;
  std::u16string returned;
  DynInputClick() = default;
  DynInputClick(std::u16string controlText, std::u16string returnedText)
      : control(std::move(controlText)), returned(std::move(returnedText)) {}
  const char* kind() const override { return "DynInputClick"; }
};

// The mouse moves over the dynamic-input control with the text control (WM_MOUSEMOVE through the mouse
// hooks); the input then takes the next event.
struct DynInputMove : kvs::testing::ScriptEvent {
  std::u16string control;
  DynInputMove() = default;
  explicit DynInputMove(std::u16string controlText) : control(std::move(controlText)) {}
  const char* kind() const override { return "DynInputMove"; }
};

// The running input throws InputThrown; nothing else is consumed.
struct Throw : kvs::testing::ScriptEvent {
  const char* kind() const override { return "Throw"; }
};

// Runs test code at that moment; the input then takes the next event.
struct Call : kvs::testing::ScriptEvent {
  std::function<void()> fn;
  Call() = default;
  explicit Call(std::function<void()> code) : fn(std::move(code)) {}
  const char* kind() const override { return "Call"; }
};

// The user selects these entities: an interactive acedSSGet answers them as a set (RTNORM), run
// through the current document's selection filters.
struct Select : kvs::testing::ScriptEvent {
  std::vector<AcDbObjectId> ids;
  Select() = default;
  explicit Select(std::vector<AcDbObjectId> selected) : ids(std::move(selected)) {}
  const char* kind() const override { return "Select"; }
};

// A keyword entered at a ":K" selection (acedSSGet): the host's selection keyword callback gets the
// keyword it names (a local keyword, or a global one with a leading "_"); any other text re-prompts.
struct SelectKeyword : kvs::testing::ScriptEvent {
  std::u16string text;
  SelectKeyword() = default;
  explicit SelectKeyword(std::u16string keyword) : text(std::move(keyword)) {}
  const char* kind() const override { return "SelectKeyword"; }
};

// An entity is picked at a point: acedEntSel answers RTNORM with them (the null id gives a null name).
struct Pick : kvs::testing::ScriptEvent {
  AcDbObjectId id;
  AcGePoint3d point;
  Pick() = default;
  Pick(const AcDbObjectId& picked, const AcGePoint3d& at) : id(picked), point(at) {}
  const char* kind() const override { return "Pick"; }
};

// A pick where nothing lies: acedEntSel answers RTERROR with ERRNO 7.
struct PickNothing : kvs::testing::ScriptEvent {
  const char* kind() const override { return "PickNothing"; }
};

// An empty input at a pick prompt: acedEntSel answers RTERROR with ERRNO 52.
struct EmptyInput : kvs::testing::ScriptEvent {
  const char* kind() const override { return "EmptyInput"; }
};

// What a Throw event makes the running input throw.
struct InputThrown : std::runtime_error {
  InputThrown() : std::runtime_error("scripted input threw") {}
};

// What answers an input that finds the script empty, in place of the misuse an empty script is (a
// program that plays a user, such as the host run, sets it): it gets the input's prompt, its name
// ("getKword", "acquirePoint", ...) and whether it takes typed text (a Type), and answers the event to
// hand over (a Type, an Escape, ...), or null for the misuse after all. The test reset removes it.
using InputAnswerer = std::function<std::unique_ptr<kvs::testing::ScriptEvent>(
    const std::u16string& prompt, const char* consumer, bool takesText)>;
KVS_HOST_API void setInputAnswerer(InputAnswerer answerer);

// The texts acedGrText last put in the status line (box -1) and the mode line (box -3); empty at the
// start of a test.
KVS_HOST_API std::u16string statusLineText();
KVS_HOST_API std::u16string modeLineText();

}  // namespace kvs::testing::host
