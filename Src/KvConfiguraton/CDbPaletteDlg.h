// The database configuration page: the current database, a browser held open on it, and the
// restore, backup, repair, users, browse and synchronise commands.
#pragma once

#include <KT/KT.h>
#include <KvsPtr.h>
#include <MFC/AfxDialog.h>
#include <kvsbrowser/KvBrowser.h>

// Template 129, a child page. The buttons follow the user's role in the open database
// (UpdateButtons); the paths are remembered in the platform's settings.
class CDbPaletteDlg final : public CDialog {
 public:
  explicit CDbPaletteDlg(CWnd* parent = nullptr);
  ~CDbPaletteDlg() override;

  KvsStringW m_strDatabasePath;  // the current database; set before the page is made to skip the settings
  KvsStringW m_strRestorePath;   // the database last restored

  // Disables the database buttons, then enables those the role in the open database allows.
  void UpdateButtons();

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Releases the browser and opens the current database into it (when the path is not empty); the
  // page's status line says why a database given does not open, and is empty otherwise.
  void OpenDatabase();
  bool BrowserOpen();
  void ShowMessage(UINT stringId);

  void OnRestore();
  void OnChooseDatabase();
  void OnBackup();
  void OnRepair();
  void OnUsers();
  void OnBrowse();
  void OnSynchronize();

  MObjPtr<IDBBrowser> m_pBrowser;
};
