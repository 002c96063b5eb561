// The host's options dialog as applications extend it (extended tabs, the tab-extension manager and
// the tab page base) and the start of the host's user-interface library.
//
// Implementation notes: nothing is shown headless. acedRegisterExtendedTab and InitAcUiDLL are
// journaled to "host.ui" as "registerExtendedTab <application>|<dialog>" and "InitAcUiDLL"; a tab added
// through the manager as "addTab <dialog>|<resource id>|<name>". The options dialog opens only when a
// test asks (kvs::testing::host::openOptionsDialog, Host/Testing/AppTesting.h): it sends kInitDialogMsg
// with a fresh manager to every loaded application and answers the tabs added; a test shows an added
// page with kvs::testing::host::OptionsPageSession.
#pragma once

#include <Host/AcBase.h>

#include <MFC/AfxDialog.h>

#include <string>
#include <vector>

// The base of an application's page in a host dialog. The host dialog calls the page callbacks: the
// tab shown or left, then the dialog's Cancel, OK, Help and Apply, in that table order.
class KVS_HOST_API CAdUiTabChildDialog : public CDialog {
 public:
  // resources: the module holding the page's template (null: the resource handle when it is made).
  explicit CAdUiTabChildDialog(CWnd* parent = nullptr, HINSTANCE resources = nullptr);
  ~CAdUiTabChildDialog() override;
  HINSTANCE ResourceInstance() const { return m_resources; }

  // The page became the shown tab (TRUE) or another tab was shown (FALSE).
  virtual void OnTabActivation(BOOL /*active*/) {}
  // Another tab is about to be shown: TRUE lets it.
  virtual BOOL OnTabChanging() { return TRUE; }
  virtual void OnMainDialogCancel() {}
  virtual void OnMainDialogOK() {}
  // TRUE when the page gave its help.
  virtual BOOL OnMainDialogHelp() { return FALSE; }
  virtual void OnMainDialogApply() {}

  // The page has changes to apply (the host enables its Apply button).
  void SetDirty(BOOL dirty) { m_dirty = dirty; }
  BOOL IsDirty() const { return m_dirty; }

 private:
  HINSTANCE m_resources;
  BOOL m_dirty = FALSE;
};

// The page base of the host's user-interface library.
class KVS_HOST_API CAcUiTabChildDialog : public CAdUiTabChildDialog {
 public:
  explicit CAcUiTabChildDialog(CWnd* parent = nullptr, HINSTANCE resources = nullptr)
      : CAdUiTabChildDialog(parent, resources) {}
};

// One tab an application added.
struct kvsExtendedTab {
  HINSTANCE instance;  // the module holding the page's template
  UINT dialogId;       // the page's dialog resource
  std::u16string name;
  CAdUiTabChildDialog* dialog;  // the application's page object, not owned
};

// The tab-extension manager of one opening of a host dialog.
class KVS_HOST_API CAdUiTabExtensionManager {
 public:
  explicit CAdUiTabExtensionManager(std::u16string dialogName);
  // The name of the dialog being opened ("OptionsDialog").
  const ACHAR* GetDialogName() const { return m_dialogName.c_str(); }
  // Adds a page (journaled, see the notes). FALSE, nothing added, for a null page or an empty name.
  BOOL AddTab(HINSTANCE resourceInstance, UINT dialogId, const ACHAR* tabName, CAdUiTabChildDialog* dialog);
  // The tabs added, in order.
  const std::vector<kvsExtendedTab>& kvsTabs() const { return m_tabs; }

 private:
  std::u16string m_dialogName;
  std::vector<kvsExtendedTab> m_tabs;
};

// Announces that the application (its module file name) extends the named host dialog; kept in order
// (kvs::testing::host::extendedTabRegistrations). FALSE for a null or empty name.
KVS_HOST_API BOOL acedRegisterExtendedTab(const ACHAR* appName, const ACHAR* dialogName);

// Starts the host's user-interface library (journaled; it holds nothing headless).
KVS_HOST_API void InitAcUiDLL();
