// Test control of the host's applications: loading and unloading them, opening the options dialog,
// and what they registered with the editor, the dynamic linker and the options dialog.
#pragma once

#include <Host/AcRxApp.h>
#include <Host/AcUiTab.h>

#include <string>
#include <string_view>
#include <vector>

namespace kvs::testing::host {

// kvs::standin::host::loadApplication under the test main: a module that does not load or has no entry
// point is misuse (the test fails). Answers the application id.
KVS_HOST_API void* loadApplication(std::u16string_view module);
KVS_HOST_API void* loadApplication(std::u16string_view name, AcRxEntryPointFunction entryPoint);
// kvs::standin::host::unloadApplication; an id that is not loaded is misuse.
KVS_HOST_API void unloadApplication(void* appId);

// Opens the host dialog: a manager for it is sent with kInitDialogMsg to every loaded application in
// load order; answers the tabs they added, in order.
KVS_HOST_API std::vector<kvsExtendedTab> openOptionsDialog(std::u16string_view dialogName = u"OptionsDialog");

// One added page shown in the host dialog: the dialog's window (a top-level window of the given client
// size) is made and the page created as its child from the tab's template, with the resource handle
// switched to the tab's module for the creation. The destructor destroys the page and the dialog.
class KVS_HOST_API OptionsPageSession {
 public:
  explicit OptionsPageSession(const kvsExtendedTab& tab, int width = 400, int height = 300);
  ~OptionsPageSession();
  OptionsPageSession(const OptionsPageSession&) = delete;
  OptionsPageSession& operator=(const OptionsPageSession&) = delete;

  // Whether the page's window exists.
  bool shown() const;
  HWND dialogWindow() const;
  // The page's window is sized to width x height (it gets WM_SIZE).
  void resize(int width, int height);
  // Another tab is shown (OnTabChanging, then OnTabActivation FALSE), or this one again (TRUE).
  BOOL switchAway();
  void switchBack();
  // The dialog's buttons.
  void pressCancel();
  void pressOK();
  BOOL pressHelp();
  void pressApply();
  // Destroys the page's window (the dialog closes); the object stays the application's.
  void destroy();

 private:
  CAdUiTabChildDialog* m_page;
  CWnd* m_dialog;
};

// acedRegisterExtendedTab calls since the reset: {application, dialog}, in order.
struct ExtendedTabRegistration {
  std::u16string application;
  std::u16string dialog;
};
KVS_HOST_API std::vector<ExtendedTabRegistration> extendedTabRegistrations();
// InitAcUiDLL calls since the reset.
KVS_HOST_API int uiLibraryStarts();

}  // namespace kvs::testing::host
