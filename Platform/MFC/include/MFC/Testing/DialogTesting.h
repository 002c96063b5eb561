// Test control of the dialogs: the script a CDialog's DoModal runs.
//
// A DialogScript names the dialog id it is for and lists steps; each step calls one action function
// of the dialog host (MFC/DialogHost.h), which sends what a person's action sends:
//   text(id, text)       EnterText      select(id, index)     SelectItem
//   click(id)            Click          select(id, text)      SelectItemText
//   check(id, on)        Check          notify(id, code)      Notify
//   sysCommand(command)  SysCommand     resize(width, height) Resize
//   call(fn)             runs test code with the dialog's window
// Controls are found by id among the dialog's descendants (its own controls first, then its pages').
//
//   kvs::testing::script().add(kvs::testing::DialogScript(130).check(1068).text(1049, u"a.bak").click(IDOK));
#pragma once

#include <MFC/Afx.h>
#include <Windows/Testing/Script.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kvs::testing {

struct DialogStep {
  enum class Kind { Text, Click, Select, SelectText, Check, Notify, SysCommand, Resize, Call };
  Kind kind = Kind::Click;
  int id = 0;             // the control (Text, Click, Select, SelectText, Check, Notify)
  int value = 0;          // index, check state, code, command, width
  int value2 = 0;         // height
  std::u16string text;    // Text, SelectText
  std::function<void(HWND dialog)> call;
};

struct KVS_MFC_API DialogScript : ScriptEvent {
  UINT dialogId = 0;
  std::vector<DialogStep> steps;

  DialogScript() = default;
  explicit DialogScript(UINT id) : dialogId(id) {}
  const char* kind() const override { return "DialogScript"; }

  DialogScript& text(int id, std::u16string value) { return add({DialogStep::Kind::Text, id, 0, 0, std::move(value), {}}); }
  DialogScript& click(int id) { return add({DialogStep::Kind::Click, id, 0, 0, {}, {}}); }
  DialogScript& select(int id, int index) { return add({DialogStep::Kind::Select, id, index, 0, {}, {}}); }
  DialogScript& select(int id, std::u16string item) {
    return add({DialogStep::Kind::SelectText, id, 0, 0, std::move(item), {}});
  }
  DialogScript& check(int id, bool on = true) { return add({DialogStep::Kind::Check, id, on ? 1 : 0, 0, {}, {}}); }
  DialogScript& notify(int id, int code) { return add({DialogStep::Kind::Notify, id, code, 0, {}, {}}); }
  DialogScript& sysCommand(UINT command) {
    return add({DialogStep::Kind::SysCommand, 0, static_cast<int>(command), 0, {}, {}});
  }
  DialogScript& resize(int width, int height) { return add({DialogStep::Kind::Resize, 0, width, height, {}, {}}); }
  DialogScript& call(std::function<void(HWND dialog)> fn) {
    return add({DialogStep::Kind::Call, 0, 0, 0, {}, std::move(fn)});
  }

 private:
  DialogScript& add(DialogStep step) {
    steps.push_back(std::move(step));
    return *this;
  }
};

}  // namespace kvs::testing
