// The database selection dialog: a server database and a backup file chosen before a restore.
#include "CDbSelectDlg.h"

#include <KvTyp/KvTyp.h>
#include <KvxCtl/KvxDialogs.h>
#include <Windows/Controls.h>

#include "ParseDatabasePath.h"
#include "ToolResources.h"
#include "ToolSettings.h"

namespace {

constexpr const WCHAR* kSqlListSection = u"KvsBrowserDBSelect";
constexpr const WCHAR* kPgListSection = u"KvsBrowserDBPGSelect";
constexpr const WCHAR* kPgServerKey = u"SelectDbDlgPGServer";
constexpr const WCHAR* kPgDatabaseKey = u"SelectDbDlgPGBase";
constexpr const WCHAR* kSqlServerKey = u"SelectDbDlgServer";
constexpr const WCHAR* kSqlDatabaseKey = u"SelectDbDlgBase";
constexpr const WCHAR* kBackupFileKey = u"BackupFile";
constexpr const WCHAR* kDatabaseListSuffix = u"Svr";

// The servers of a new database chooser (empty when it cannot be made).
KvsArray<KvsStringW> ChooserServers() {
  KvsArray<KvsStringW> servers;
  if (!gpKvObjManager) return servers;
  IKvObject* object = nullptr;
  if (gpKvObjManager->CreateObject(CLSID_DatabaseChooser, &object) != S_OK || !object) return servers;
  IDatabaseChooser* chooser = nullptr;
  if (object->QueryInterface(IID_IDatabaseChooser, reinterpret_cast<void**>(&chooser)) == S_OK && chooser) {
    chooser->GetServers(servers);
    chooser->Release();
  }
  object->Release();
  return servers;
}

void AddAll(CComboBox& combo, const KvsArray<KvsStringW>& values) {
  for (int i = 0; i < values.GetSize(); ++i) combo.AddString(values[i].GetString());
}

}  // namespace

CDbSelectDlg::CDbSelectDlg(CWnd* parent) : CDialog(IDD_DB_SELECT, parent) {}

BOOL CDbSelectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_pgServer.SubclassDlgItem(IDC_PG_SERVER, this);
  m_pgDatabase.SubclassDlgItem(IDC_PG_DATABASE, this);
  m_sqlServer.SubclassDlgItem(IDC_SQL_SERVER, this);
  m_sqlDatabase.SubclassDlgItem(IDC_SQL_DATABASE, this);

  KvsStringW pgServer, pgDatabase, sqlServer, sqlDatabase, backupFile;
  if (HasSettingsSection(kToolSection)) {
    ReadSetting(kToolSection, kPgServerKey, pgServer);
    ReadSetting(kToolSection, kPgDatabaseKey, pgDatabase);
    ReadSetting(kToolSection, kSqlServerKey, sqlServer);
    ReadSetting(kToolSection, kSqlDatabaseKey, sqlDatabase);
    ReadSetting(kToolSection, kBackupFileKey, backupFile);
  }
  // The split parts replace the remembered values of their kind, even when they are empty.
  DatabasePathParts parts;
  ParseDatabasePath(m_strDatabasePath.GetString(), parts);
  if (parts.postgres) {
    pgServer = parts.server;
    pgDatabase = parts.database;
  } else {
    sqlServer = parts.server;
    sqlDatabase = parts.database;
  }
  CheckDlgButton(parts.postgres ? IDC_SOURCE_PG : IDC_SOURCE_SQL, BST_CHECKED);

  AddAll(m_sqlServer, ChooserServers());
  m_pgServer.SetWindowText(pgServer.GetString());
  m_pgDatabase.SetWindowText(pgDatabase.GetString());
  m_sqlServer.SetWindowText(sqlServer.GetString());
  m_sqlDatabase.SetWindowText(sqlDatabase.GetString());
  SetDlgItemText(IDC_BACKUP_FILE, backupFile.GetString());
  EnableBySource();
  return TRUE;
}

void CDbSelectDlg::EnableBySource() {
  const BOOL postgres = IsDlgButtonChecked(IDC_SOURCE_PG) == BST_CHECKED;
  for (int id : {IDC_PG_SERVER, IDC_PG_DATABASE, IDC_PG_SERVER_LABEL, IDC_PG_DATABASE_LABEL})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), postgres);
  for (int id : {IDC_SQL_SERVER, IDC_SQL_DATABASE, IDC_SQL_SERVER_LABEL, IDC_SQL_DATABASE_LABEL})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), !postgres);
}

BOOL CDbSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (code == BN_CLICKED && (id == IDC_SOURCE_PG || id == IDC_SOURCE_SQL)) {
    EnableBySource();
    return TRUE;
  }
  if (code == CBN_DROPDOWN) {
    switch (id) {
      case IDC_SQL_SERVER:
        FillServerList();
        return TRUE;
      case IDC_SQL_DATABASE:
        FillRememberedList(m_sqlDatabase, kSqlListSection, TrimmedText(m_sqlServer) + kDatabaseListSuffix);
        return TRUE;
      case IDC_PG_SERVER:
        FillRememberedList(m_pgServer, kPgListSection, CString(kPgServerKey));
        return TRUE;
      case IDC_PG_DATABASE:
        FillRememberedList(m_pgDatabase, kPgListSection, TrimmedText(m_pgServer) + kDatabaseListSuffix);
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CDbSelectDlg::FillServerList() {
  CWaitCursor wait;
  CString shown;
  m_sqlServer.GetWindowText(shown);
  m_sqlServer.ResetContent();
  AddAll(m_sqlServer, ChooserServers());
  m_sqlServer.SetWindowText(shown);
}

void CDbSelectDlg::FillRememberedList(CComboBox& combo, const WCHAR* section, const CString& key) {
  const CString shown = TrimmedText(combo);
  KvsArray<KvsStringW> values = ReadList(section, key.GetString());
  bool listed = false;
  for (int i = 0; i < values.GetSize() && !listed; ++i) listed = shown == values[i].GetString();
  if (!listed && !shown.IsEmpty()) values.Add(KvsStringW(shown.GetString()));
  combo.ResetContent();
  AddAll(combo, values);
  combo.SelectString(-1, shown.GetString());
  combo.SetWindowText(shown.GetString());
}

CString CDbSelectDlg::TrimmedText(const CWnd& control) {
  CString text;
  control.GetWindowText(text);
  text.Trim();
  return text;
}

void CDbSelectDlg::OnOK() {
  const CString pgServer = TrimmedText(m_pgServer);
  const CString pgDatabase = TrimmedText(m_pgDatabase);
  const CString sqlServer = TrimmedText(m_sqlServer);
  const CString sqlDatabase = TrimmedText(m_sqlDatabase);
  CString backupFile;
  GetDlgItemText(IDC_BACKUP_FILE, backupFile);
  backupFile.Trim();

  if (HasSettingsSection(kToolSection)) {
    WriteSetting(kToolSection, kPgServerKey, pgServer);
    WriteSetting(kToolSection, kPgDatabaseKey, pgDatabase);
    WriteSetting(kToolSection, kSqlServerKey, sqlServer);
    WriteSetting(kToolSection, kSqlDatabaseKey, sqlDatabase);
    WriteSetting(kToolSection, kBackupFileKey, backupFile);
    AddToList(kSqlListSection, kSqlServerKey, sqlServer);
    AddToList(kSqlListSection, sqlServer + kDatabaseListSuffix, sqlDatabase);
    AddToList(kPgListSection, kPgServerKey, pgServer);
    AddToList(kPgListSection, pgServer + kDatabaseListSuffix, pgDatabase);
  }

  CString path;
  if (IsDlgButtonChecked(IDC_SOURCE_PG) == BST_CHECKED) {
    path = u"pgsql:";
    if (!pgServer.IsEmpty()) path += pgServer + u':';
    path += pgDatabase;
  } else {
    path = CString(u"SQL:") + sqlServer + u':' + sqlDatabase;
  }
  m_strDatabasePath = path.GetString();
  m_strBackupFile = backupFile.GetString();
  CDialog::OnOK();
}
