// The database selection dialog: a server database and a backup file chosen before a restore.
#pragma once

#include <KT/KT.h>
#include <MFC/AfxDialog.h>
#include <MFC/AfxWin.h>

// Template 130. Splits the starting path into the PostgreSQL or the SQL Server fields, offers the
// remembered servers and databases in drop-down lists, and on OK stores the fields, remembers them
// and builds the chosen path again ("pgsql:[server:]database" or "SQL:server:database").
class CDbSelectDlg final : public CDialog {
 public:
  explicit CDbSelectDlg(CWnd* parent = nullptr);

  KvsStringW m_strDatabasePath;  // in: the starting path; out (IDOK): the chosen path
  KvsStringW m_strBackupFile;    // out (IDOK): the backup file, trimmed

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // With PostgreSQL checked its fields are enabled and the SQL Server ones disabled, else the reverse.
  void EnableBySource();
  // The SQL Server list from the database chooser's servers.
  void FillServerList();
  // A list from the remembered values of section and key, with the shown text added when missing.
  void FillRememberedList(CComboBox& combo, const WCHAR* section, const CString& key);
  static CString TrimmedText(const CWnd& control);

  CComboBox m_pgServer;
  CComboBox m_pgDatabase;
  CComboBox m_sqlServer;
  CComboBox m_sqlDatabase;
};
