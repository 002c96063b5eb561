// Test control of the host's editor windows: the docked command line, the text command line window
// and the dynamic-input window with its controls, all children of the host's main window.
//
// The windows are made with the main window (the first document) and live until the reset; each
// answer is null while there is no main window. The classes are named in kEditorWindowClasses below.
#pragma once

#include <Host/AcBase.h>
#include <Windows/User.h>

#include <string>

namespace kvs::testing::host {

// Window classes of the editor windows, as the gate looks them up among the main window's children.
inline constexpr const char16_t* kCommandLineClass = u"AcHostCommandLine";
inline constexpr const char16_t* kTextCommandClass = u"AcHostTextWindow";
inline constexpr const char16_t* kDynInputClass = u"AcHostDynInput";
inline constexpr const char16_t* kDynInputControlClass = u"AcHostDynInputItem";
// The dynamic-input window's own text.
inline constexpr const char16_t* kDynInputText = u"CAcDynInputWndControl";

KVS_HOST_API HWND commandLineWindow();
KVS_HOST_API HWND textCommandWindow();
KVS_HOST_API HWND dynInputWindow();
// The dynamic-input control with that text, made on first use (null without a main window).
KVS_HOST_API HWND dynInputControl(const std::u16string& text);

}  // namespace kvs::testing::host
