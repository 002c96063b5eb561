// Test control of the file dialog: the scripted answer a CFileDialog takes when it runs.
#pragma once

#include <MFC/Afx.h>
#include <Windows/Testing/Script.h>
#include <Windows/User.h>

#include <string>
#include <utility>

namespace kvs::testing {

// The answer of the next file dialog: its code (IDOK or IDCANCEL) and the path the user selected
// (empty: none was selected, so the file-name notification does not run).
struct KVS_MFC_API FileDialogAnswer : ScriptEvent {
  int answer = IDCANCEL;
  std::u16string path;
  FileDialogAnswer() = default;
  FileDialogAnswer(int a, std::u16string p) : answer(a), path(std::move(p)) {}
  const char* kind() const override { return "FileDialogAnswer"; }
};

}  // namespace kvs::testing
