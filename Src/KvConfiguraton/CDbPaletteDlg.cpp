// The database configuration page: the current database, a browser held open on it, and its commands.
#include "CDbPaletteDlg.h"

#include <KT/KtServices.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/KvxDialogs.h>
#include <Windows/Controls.h>

#include "CDbSelectDlg.h"
#include "KvBrowserModule.h"
#include "OperationArguments.h"
#include "ToolResources.h"
#include "ToolSettings.h"
#include "WriteFailureLine.h"

namespace {

constexpr const WCHAR* kDatabaseKey = u"Database";
constexpr const WCHAR* kRestoreKey = u"DatabaseRestore";
constexpr const WCHAR* kBackupFileKey = u"BackupFile";
constexpr const WCHAR* kSyncPathKey = u"IDC_EDIT_BASEPATH_TO";
constexpr WORD kBrowseOptions = 0x101;

constexpr int kRoleNoUsers = -1;
constexpr int kRoleAdministrator = 0;
constexpr int kRoleEditor = 1;

// The browser library's reason for a failed operation, on standard error as the command line gives
// it (a terminal presenter holds it until its screen closes).
void ReportLibraryFailure(const WCHAR* action, const WCHAR* subject, const char* exportName,
                          const WCHAR* fallback) {
  WriteFailureLine(action, subject, KvBrowserModule::FailureReason(exportName, fallback));
}

}  // namespace

CDbPaletteDlg::CDbPaletteDlg(CWnd* parent) : CDialog(IDD_DB_PALETTE, parent) {}

CDbPaletteDlg::~CDbPaletteDlg() {
  m_pBrowser.Release();
}

BOOL CDbPaletteDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (gpKvContext) SetIcon(gpKvContext->GetIcon(KVS_CONTEXT_ICON_PROGRAM), FALSE);
  if (m_strDatabasePath.IsEmpty()) {
    ReadSetting(kToolSection, kDatabaseKey, m_strDatabasePath);
    ReadSetting(kToolSection, kRestoreKey, m_strRestorePath);
  }
  if (!m_strDatabasePath.IsEmpty()) {
    SetDlgItemText(IDC_DATABASE_PATH, m_strDatabasePath.GetString());
    OpenDatabase();
  }
  KtLocaliseDialog(m_hWnd, IDD_DB_PALETTE);
  UpdateButtons();
  return TRUE;
}

void CDbPaletteDlg::OpenDatabase() {
  m_pBrowser.Release();
  KvsStringW status;
  if (!m_strDatabasePath.IsEmpty()) {
    IDBBrowser* browser = nullptr;
    KvBrowserModule::CreateBrowser(&browser, m_strDatabasePath.GetString(), 0);
    if (browser) m_pBrowser.Attach(browser);
    // Otherwise only Restore and "..." stay enabled, with nothing to say why.
    if (!BrowserOpen()) {
      CString lead;
      lead.LoadString(IDS_DATABASE_NOT_OPEN);
      status = lead.GetString();
      status += KvBrowserModule::FailureReason("KvCreateBrowser", u"the database cannot be opened");
    }
  }
  SetDlgItemText(IDC_DATABASE_STATUS, status.GetString());
}

bool CDbPaletteDlg::BrowserOpen() {
  return m_pBrowser.p && m_pBrowser.p->IsOpen();
}

void CDbPaletteDlg::UpdateButtons() {
  for (int id : {IDC_USERS, IDC_BACKUP, IDC_REPAIR, IDC_SYNCHRONIZE, IDC_BROWSE})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
  if (!BrowserOpen()) return;
  auto enable = [this](std::initializer_list<int> ids) {
    for (int id : ids) ::EnableWindow(::GetDlgItem(m_hWnd, id), TRUE);
  };
  switch (m_pBrowser.p->GetRole()) {
    case kRoleNoUsers:
      enable({IDC_SYNCHRONIZE});
      break;
    case kRoleAdministrator:
      enable({IDC_USERS, IDC_BACKUP, IDC_REPAIR, IDC_SYNCHRONIZE});
      break;
    case kRoleEditor:
      enable({IDC_BACKUP, IDC_REPAIR, IDC_SYNCHRONIZE});
      break;
    default:
      break;
  }
  enable({IDC_BROWSE});
}

void CDbPaletteDlg::ShowMessage(UINT stringId) {
  CString text;
  text.LoadString(stringId);
  if (gpKvContext) gpKvContext->ShowMessage(text.GetString());
}

BOOL CDbPaletteDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_RESTORE:
        OnRestore();
        return TRUE;
      case IDC_CHOOSE_DATABASE:
        OnChooseDatabase();
        return TRUE;
      case IDC_BACKUP:
        OnBackup();
        return TRUE;
      case IDC_REPAIR:
        OnRepair();
        return TRUE;
      case IDC_USERS:
        OnUsers();
        return TRUE;
      case IDC_BROWSE:
        OnBrowse();
        return TRUE;
      case IDC_SYNCHRONIZE:
        OnSynchronize();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDbPaletteDlg::OnRestore() {
  CDbSelectDlg select(this);
  select.m_strDatabasePath = m_strRestorePath;
  if (select.DoModal() != IDOK) return;
  if (select.m_strDatabasePath.IsEmpty() || select.m_strBackupFile.IsEmpty()) return;
  m_strRestorePath = select.m_strDatabasePath;
  WriteSetting(kToolSection, kRestoreKey, m_strRestorePath.GetString());
  CWaitCursor wait;
  const HRESULT hr =
      KvBrowserModule::Restore(m_strRestorePath.GetString(), select.m_strBackupFile.GetString());
  ShowMessage(hr == S_OK ? IDS_RESTORE_DONE : IDS_RESTORE_FAILED);
  if (hr != S_OK)
    ReportLibraryFailure(u"restore", m_strRestorePath.GetString(), "KvBrowserRestore", u"the restore failed");
}

void CDbPaletteDlg::OnChooseDatabase() {
  IKvObject* object = nullptr;
  IDatabaseChooser* chooser = nullptr;
  if (gpKvObjManager && gpKvObjManager->CreateObject(CLSID_DatabaseChooser, &object) == S_OK && object)
    object->QueryInterface(IID_IDatabaseChooser, reinterpret_cast<void**>(&chooser));
  if (chooser && chooser->ChooseDatabase(m_strDatabasePath, m_hWnd) == S_OK) {
    if (!m_strDatabasePath.IsEmpty()) WriteSetting(kToolSection, kDatabaseKey, m_strDatabasePath.GetString());
    OpenDatabase();
    SetDlgItemText(IDC_DATABASE_PATH, m_strDatabasePath.GetString());
  }
  if (chooser) chooser->Release();
  if (object) object->Release();
  UpdateButtons();
}

void CDbPaletteDlg::OnBackup() {
  KvsStringW file;
  ReadSetting(kToolSection, kBackupFileKey, file);
  CString prompt;
  prompt.LoadString(IDS_BACKUP_PROMPT);
  if (AskBackupFile(this, prompt.GetString(), file) != 0) return;
  WriteSetting(kToolSection, kBackupFileKey, file.GetString());
  // The command line's rule: a file that holds no standards database or backup of one is not
  // replaced (the dialog offers no -rewrite).
  if (!MayReplaceFile(file.GetString(), kBackupRoles, KVB_WRITE_BACKUP, u"")) {
    ShowMessage(IDS_BACKUP_FAILED);
    return;
  }
  HRESULT hr = E_FAIL;
  {
    CWaitCursor wait;
    hr = KvBrowserModule::Backup(m_strDatabasePath.GetString(), file.GetString());
  }
  ShowMessage(hr == S_OK ? IDS_BACKUP_DONE : IDS_BACKUP_FAILED);
  if (hr != S_OK)
    ReportLibraryFailure(u"back up", m_strDatabasePath.GetString(), "KvBrowserBackup", u"the backup failed");
}

void CDbPaletteDlg::OnRepair() {
  if (KvBrowserModule::Repair(m_strDatabasePath.GetString()) != S_OK) {
    ShowMessage(IDS_NO_ACCESS);
    ReportLibraryFailure(u"repair", m_strDatabasePath.GetString(), "KvBrowserRepair", u"the repair failed");
  }
  OpenDatabase();
}

void CDbPaletteDlg::OnUsers() {
  if (!BrowserOpen()) return;
  if (m_pBrowser.p->GetRole() != kRoleAdministrator) {
    ShowMessage(IDS_NO_ACCESS);
    return;
  }
  m_pBrowser.p->EditUsers(true, m_pBrowser.p->GetUserId(), 0);
}

void CDbPaletteDlg::OnBrowse() {
  if (!BrowserOpen()) return;
  KvBrowseParams params;
  params.m_wOptions = kBrowseOptions;
  IUnknown* opened = m_pBrowser.p->OpenBrowser(&params, 0);
  if (opened) opened->Release();
}

void CDbPaletteDlg::OnSynchronize() {
  if (!m_strDatabasePath.IsEmpty())
    WriteSetting(kBrowserSection, kSyncPathKey, m_strDatabasePath.GetString());
  if (m_pBrowser.p) m_pBrowser.p->Synchronize(nullptr, KVB_SYNC_TOOLS);
}
