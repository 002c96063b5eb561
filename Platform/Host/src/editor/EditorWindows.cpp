// The docked command line, the text command line window and the dynamic-input window: plain children of
// the main window that the hooks and the focus can name. Nothing is drawn.
#include "editor/EditorWindows.h"

#include <Host/Testing/EditorWindows.h>

#include "docs/DocumentList.h"
#include "module/HostReset.h"

namespace kvs::standin::host {
namespace {

using namespace kvs::testing::host;

void RegisterClassOnce(const char16_t* name) {
  WNDCLASSW windowClass{};
  windowClass.lpszClassName = name;
  RegisterClassW(&windowClass);  // refused when registered already, which is fine
}

HWND MainWindow() {
  EnsureReset();
  const HWND main = DocumentList::Instance().MainWindow();
  return IsWindow(main) ? main : nullptr;
}

HWND ChildOfMain(const char16_t* className) {
  const HWND main = MainWindow();
  return main ? FindWindowExW(main, nullptr, className, nullptr) : nullptr;
}

}  // namespace

void MakeEditorWindows(HWND mainWindow) {
  for (const char16_t* name : {kCommandLineClass, kTextCommandClass, kDynInputClass, kDynInputControlClass})
    RegisterClassOnce(name);
  // The text window is a floating window the host shows on demand; the other two are shown.
  CreateWindowExW(0, kCommandLineClass, u"", WS_CHILD | WS_VISIBLE, 0, 700, 1024, 68, mainWindow, nullptr, nullptr,
                  nullptr);
  CreateWindowExW(0, kTextCommandClass, u"", WS_CHILD, 0, 0, 640, 400, mainWindow, nullptr, nullptr, nullptr);
  CreateWindowExW(0, kDynInputClass, kDynInputText, WS_CHILD | WS_VISIBLE, 0, 0, 200, 40, mainWindow, nullptr,
                  nullptr, nullptr);
}

}  // namespace kvs::standin::host

namespace kvs::testing::host {

using kvs::standin::host::ChildOfMain;

HWND commandLineWindow() { return ChildOfMain(kCommandLineClass); }
HWND textCommandWindow() { return ChildOfMain(kTextCommandClass); }
HWND dynInputWindow() { return ChildOfMain(kDynInputClass); }

HWND dynInputControl(const std::u16string& text) {
  const HWND parent = dynInputWindow();
  if (!parent) return nullptr;
  if (HWND found = FindWindowExW(parent, nullptr, kDynInputControlClass, text.c_str())) return found;
  return CreateWindowExW(0, kDynInputControlClass, text.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, parent,
                         nullptr, nullptr, nullptr);
}

}  // namespace kvs::testing::host
