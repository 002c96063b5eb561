// The options dialog's extension by applications, and the start of the user-interface library.
#include <Host/AcUiTab.h>
#include <Host/Testing/AppTesting.h>

#include <MFC/AfxResource.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "module/HostReset.h"

namespace {

using kvs::testing::host::ExtendedTabRegistration;

struct UiState {
  std::vector<ExtendedTabRegistration> registrations;
  int libraryStarts = 0;
};

UiState& State() {
  static auto* state = [] {
    auto* made = new UiState();
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.optionsTabs", [made] { *made = UiState(); });
    return made;
  }();
  return *state;
}

std::u16string OrEmpty(const ACHAR* text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

CAdUiTabChildDialog::CAdUiTabChildDialog(CWnd* parent, HINSTANCE resources)
    : CDialog(0, parent), m_resources(resources ? resources : AfxGetResourceHandle()) {}

CAdUiTabChildDialog::~CAdUiTabChildDialog() = default;

CAdUiTabExtensionManager::CAdUiTabExtensionManager(std::u16string dialogName) : m_dialogName(std::move(dialogName)) {}

BOOL CAdUiTabExtensionManager::AddTab(HINSTANCE resourceInstance, UINT dialogId, const ACHAR* tabName,
                                      CAdUiTabChildDialog* dialog) {
  if (!dialog || !tabName || !*tabName) return FALSE;
  kvs::testing::record("host.ui", "addTab",
                       kvs::testing::text(m_dialogName) + "|" + std::to_string(dialogId) + "|" +
                           kvs::testing::text(tabName));
  m_tabs.push_back({resourceInstance, dialogId, tabName, dialog});
  return TRUE;
}

BOOL acedRegisterExtendedTab(const ACHAR* appName, const ACHAR* dialogName) {
  if (!appName || !*appName || !dialogName || !*dialogName) return FALSE;
  kvs::testing::record("host.ui", "registerExtendedTab",
                       kvs::testing::text(appName) + "|" + kvs::testing::text(dialogName));
  State().registrations.push_back({OrEmpty(appName), OrEmpty(dialogName)});
  return TRUE;
}

void InitAcUiDLL() {
  kvs::testing::record("host.ui", "InitAcUiDLL", {});
  ++State().libraryStarts;
}

namespace kvs::testing::host {

std::vector<kvsExtendedTab> openOptionsDialog(std::u16string_view dialogName) {
  CAdUiTabExtensionManager manager{std::u16string(dialogName)};
  for (const auto& application : kvs::standin::host::loadedApplications())
    kvs::standin::host::sendApplicationMessage(application.appId, AcRx::kInitDialogMsg, &manager);
  return manager.kvsTabs();
}

OptionsPageSession::OptionsPageSession(const kvsExtendedTab& tab, int width, int height)
    : m_page(tab.dialog), m_dialog(new CWnd) {
  const RECT frame{100, 100, 100 + width, 100 + height};
  m_dialog->CreateEx(0, nullptr, u"Options", WS_POPUP | WS_VISIBLE, frame, nullptr, 0);
  if (!m_page || !m_dialog->GetSafeHwnd()) return;
  const HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(tab.instance);
  if (m_page->Create(tab.dialogId, m_dialog)) {
    m_page->MoveWindow(0, 0, width, height);
    m_page->ShowWindow(SW_SHOW);
    m_page->OnTabActivation(TRUE);
  }
  AfxSetResourceHandle(previous);
}

OptionsPageSession::~OptionsPageSession() {
  destroy();
  if (m_dialog->GetSafeHwnd()) m_dialog->DestroyWindow();
  delete m_dialog;
}

bool OptionsPageSession::shown() const { return m_page && m_page->GetSafeHwnd(); }

HWND OptionsPageSession::dialogWindow() const { return m_dialog->GetSafeHwnd(); }

void OptionsPageSession::resize(int width, int height) {
  if (shown()) m_page->MoveWindow(0, 0, width, height);
}

BOOL OptionsPageSession::switchAway() {
  if (!shown() || !m_page->OnTabChanging()) return FALSE;
  m_page->OnTabActivation(FALSE);
  return TRUE;
}

void OptionsPageSession::switchBack() {
  if (shown()) m_page->OnTabActivation(TRUE);
}

void OptionsPageSession::pressCancel() {
  if (shown()) m_page->OnMainDialogCancel();
}

void OptionsPageSession::pressOK() {
  if (shown()) m_page->OnMainDialogOK();
}

BOOL OptionsPageSession::pressHelp() { return shown() ? m_page->OnMainDialogHelp() : FALSE; }

void OptionsPageSession::pressApply() {
  if (shown()) m_page->OnMainDialogApply();
}

// Through the window, so that the page hears WM_DESTROY before it lets the window go.
void OptionsPageSession::destroy() {
  if (shown()) ::DestroyWindow(m_page->GetSafeHwnd());
}

std::vector<ExtendedTabRegistration> extendedTabRegistrations() { return State().registrations; }

int uiLibraryStarts() { return State().libraryStarts; }

}  // namespace kvs::testing::host
