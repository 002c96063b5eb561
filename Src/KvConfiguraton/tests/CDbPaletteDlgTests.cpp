// The database configuration page inside the main dialog, on database files the test makes through
// the real browser library: the buttons by role, the paths from the settings, and the seven commands
// with what they store, pass to the library and tell the user.
#include <KT/KT.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <PgTestServer.h>
#include <Windows/Controls.h>
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "BrowserLibrary.h"
#include "CDbPaletteDlg.h"
#include "CKvConfiguratonDlg.h"
#include "FileSql.h"
#include "KvBrowserModule.h"
#include "ToolDialogFixture.h"

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;

std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
using kvs::testing::DialogScript;
using kvs::testing::KvxAnswer;
using kvs::testing::MessageBoxAnswer;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr int kButtons[] = {IDC_RESTORE, IDC_CHOOSE_DATABASE, IDC_BACKUP,     IDC_REPAIR,
                            IDC_USERS,   IDC_BROWSE,          IDC_SYNCHRONIZE};

class DbPaletteDlgTest : public ToolDialogTest {
 protected:
  void SetUp() override {
    ToolDialogTest::SetUp();
    ASSERT_TRUE(m_library.Loaded());
  }
  static std::string File(const std::string& name) { return (kvs::testing::scratch() / name).string(); }
  std::string Sample(const std::string& name, int role = -2) const {
    const std::string path = File(name);
    EXPECT_TRUE(m_library.Seed(path)) << path;
    if (role != -2) {
      EXPECT_TRUE(m_library.SetCurrentUserRole(path, role));
    }
    return path;
  }
  // Runs the main dialog with the page on the database path and the steps (OK added at the end);
  // the events the steps take in turn (answers, nested dialogs) are queued after them by inputs.
  static void Run(const std::string& databasePath, DialogScript steps,
                  const std::function<void()>& inputs = {}) {
    CKvConfiguratonDlg dialog;
    dialog.Palette().m_strDatabasePath = KvsStringW(Wide(databasePath).c_str());
    kvs::testing::script().add(std::move(steps.click(IDOK)));
    if (inputs) inputs();
    EXPECT_EQ(dialog.DoModal(), IDOK);
  }
  template <class E>
  static void Queue(E event) {
    kvs::testing::script().add(std::move(event));
  }
  // The enabled buttons, in kButtons order.
  static std::vector<int> EnabledButtons(HWND dialog) {
    std::vector<int> enabled;
    for (int id : kButtons)
      if (Enabled(dialog, id)) enabled.push_back(id);
    return enabled;
  }
  static std::string Message(const char* text) { return std::string("msgbox KvPlatform|") + text + "|0x40"; }
  static std::vector<std::string> Browser() { return Lines("modules.kvsbrowser"); }
  // The reason lines for a failed operation on the subject (standard error, or here the debugger
  // output a test has instead).
  static std::size_t FailureLines(const std::string& action, const std::string& subject) {
    return LinesStarting("win.debug", "debug KvConfiguration: cannot " + action + " \"" + subject + "\": ")
        .size();
  }
  static void ClearJournals() {
    for (const char* channel : {"modules.kvsbrowser", "kvtyp.context", "win.msgbox"})
      kvs::testing::journal(channel).clear();
  }

  BrowserLibrary m_library;
};

// The role decides the enabled buttons; a database given that does not open says why on the page.
TEST_F(DbPaletteDlgTest, TheRoleDecidesTheEnabledButtons) {
  std::ofstream(File("text.kvs")) << "not a database";
  ASSERT_EQ(mkfifo(File("pipe.kvs").c_str(), 0600), 0);
  const std::vector<int> always = {IDC_RESTORE, IDC_CHOOSE_DATABASE};
  const std::string notOpen = "The database is not open: ";
  const struct {
    const char* name;
    std::string path;
    std::vector<int> enabled;
    std::string status = "";
  } cases[] = {
      {"no browser: no path", "", always},
      {"not open: not a database", File("text.kvs"), always, notOpen + "not a standards database"},
      {"not open: missing", File("missing.kvs"), always, notOpen + "the database does not exist"},
      {"not open: a named pipe", File("pipe.kvs"), always,
       notOpen + "\"" + File("pipe.kvs") + "\" is not a regular file"},
      {"role -1: no users table",
       Sample("nousers.kvs"),
       {IDC_RESTORE, IDC_CHOOSE_DATABASE, IDC_BROWSE, IDC_SYNCHRONIZE}},
      {"role 0",
       Sample("admin.kvs", 0),
       {IDC_RESTORE, IDC_CHOOSE_DATABASE, IDC_BACKUP, IDC_REPAIR, IDC_USERS, IDC_BROWSE, IDC_SYNCHRONIZE}},
      {"role 1",
       Sample("power.kvs", 1),
       {IDC_RESTORE, IDC_CHOOSE_DATABASE, IDC_BACKUP, IDC_REPAIR, IDC_BROWSE, IDC_SYNCHRONIZE}},
      {"role 2", Sample("user.kvs", 2), {IDC_RESTORE, IDC_CHOOSE_DATABASE, IDC_BROWSE}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.path, DialogScript(IDD_KVCONFIGURATON_DIALOG).call([&c](HWND d) {
      EXPECT_EQ(EnabledButtons(d), c.enabled);
      EXPECT_EQ(Text(d, IDC_DATABASE_PATH), c.path);
      EXPECT_EQ(Text(d, IDC_DATABASE_STATUS), c.status);
    }));
  }
}

TEST_F(DbPaletteDlgTest, StartPathComesFromTheCommandLineOrBothSettings) {
  const std::string database = Sample("std.kvs", 0);
  SetSetting(kToolSectionName, u"Database", Wide(database).c_str());
  SetSetting(kToolSectionName, u"DatabaseRestore", u"SQL:old:db");
  ClearJournals();
  Run(File("other.kvs"), DialogScript(IDD_KVCONFIGURATON_DIALOG));
  EXPECT_THAT(LinesStarting("kvtyp.context", "GetString"), IsEmpty());

  ClearJournals();
  Run("",
      DialogScript(IDD_KVCONFIGURATON_DIALOG)
          .call([&](HWND d) { EXPECT_EQ(Text(d, IDC_DATABASE_PATH), database); })
          // The restore dialog starts from the remembered restore path.
          .click(IDC_RESTORE),
      [] {
        Queue(DialogScript(IDD_DB_SELECT)
                  .call([](HWND d) { EXPECT_EQ(Text(d, IDC_SQL_SERVER), "old"); })
                  .click(IDCANCEL));
      });
  EXPECT_THAT(LinesStarting("kvtyp.context", "GetString KvConfiguraton|Database"),
              ElementsAre("GetString KvConfiguraton|Database", "GetString KvConfiguraton|DatabaseRestore"));
  EXPECT_EQ(Browser().front(), "KvCreateBrowser " + database);
}

TEST_F(DbPaletteDlgTest, ChooseDatabaseReopensOnlyWhenChosen) {
  const std::string first = Sample("first.kvs", 2);
  const std::string second = Sample("second.kvs", 0);
  ClearJournals();
  Run(first,
      DialogScript(IDD_KVCONFIGURATON_DIALOG)
          .click(IDC_CHOOSE_DATABASE)
          .call([&](HWND d) {
            EXPECT_EQ(Text(d, IDC_DATABASE_PATH), first);
            EXPECT_FALSE(Enabled(d, IDC_USERS));
          })
          .click(IDC_CHOOSE_DATABASE)
          .call([&](HWND d) {
            EXPECT_EQ(Text(d, IDC_DATABASE_PATH), second);
            EXPECT_TRUE(Enabled(d, IDC_USERS));
          }),
      [&] {
        Queue(KvxAnswer(1, u"ignored"));
        Queue(KvxAnswer(0, Wide(second)));
      });
  EXPECT_THAT(LinesStarting("kvtyp.context", "SetString"),
              ElementsAre("SetString KvConfiguraton|Database|" + second));
  EXPECT_THAT(LinesStarting("modules.kvsbrowser", "KvCreateBrowser"),
              ElementsAre("KvCreateBrowser " + first, "KvCreateBrowser " + second));
}

TEST_F(DbPaletteDlgTest, BackupStoresTheFileWritesItAndTellsTheUser) {
  const std::string database = Sample("std.kvs", 0);
  const std::string target = File("std.bak"), notes = File("notes.txt");
  std::ofstream(notes) << "my notes\n";
  SetSetting(kToolSectionName, u"BackupFile", u"/proposed.bak");
  ClearJournals();
  Run(database,
      DialogScript(IDD_KVCONFIGURATON_DIALOG)
          .click(IDC_BACKUP)
          .call([](HWND) {
            EXPECT_THAT(LinesStarting("kvtyp.context", "SetString"), IsEmpty());
            EXPECT_THAT(LinesStarting("modules.kvsbrowser", "KvBrowserBackup"), IsEmpty());
          })
          .click(IDC_BACKUP)
          .click(IDC_BACKUP)
          .click(IDC_BACKUP),
      [&] {
        Queue(KvxAnswer(1, u""));  // cancelled
        Queue(KvxAnswer(0, Wide(target)));
        Queue(MessageBoxAnswer(IDOK));
        Queue(KvxAnswer(0, Wide(File("no/such/folder.bak"))));  // a folder that does not exist
        Queue(MessageBoxAnswer(IDOK));
        Queue(KvxAnswer(0, Wide(notes)));  // a file that holds no database: never replaced
        Queue(MessageBoxAnswer(IDOK));
      });
  EXPECT_THAT(LinesStarting("kvxctl.dialog", "AskBackupFile"),
              ElementsAre("AskBackupFile Enter path and backup filename relative to server|/proposed.bak",
                          "AskBackupFile Enter path and backup filename relative to server|/proposed.bak",
                          "AskBackupFile Enter path and backup filename relative to server|" + target,
                          "AskBackupFile Enter path and backup filename relative to server|" +
                              File("no/such/folder.bak")));
  EXPECT_THAT(LinesStarting("modules.kvsbrowser", "KvBrowserBackup"),
              ElementsAre("KvBrowserBackup " + database + "|" + target,
                          "KvBrowserBackup " + database + "|" + File("no/such/folder.bak")));
  EXPECT_THAT(Lines("win.msgbox"),
              ElementsAre(Message("Database backuped successfully."), Message("Database backup failed."),
                          Message("Database backup failed.")));
  EXPECT_EQ(FailureLines("back up", database), 1u);
  EXPECT_EQ(LinesStarting("win.debug", "debug KvConfiguration: cannot back up: the backup file \"" + notes +
                                           "\" exists and is not a standards database")
                .size(),
            1u);
  EXPECT_EQ(ReadText(notes), "my notes\n");
  EXPECT_EQ(Setting(kToolSectionName, u"BackupFile"), notes);
  EXPECT_EQ(FileSql(target, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(m_library.Describe(target), m_library.Describe(database));
}

TEST_F(DbPaletteDlgTest, RepairRefusedStillReopens) {
  const std::string database = Sample("std.kvs", 0);
  ClearJournals();
  Run(database,
      DialogScript(IDD_KVCONFIGURATON_DIALOG)
          .click(IDC_REPAIR)
          .call([&](HWND) { std::ofstream(database, std::ios::trunc) << "no longer a database"; })
          .click(IDC_REPAIR),
      [] { Queue(MessageBoxAnswer(IDOK)); });
  EXPECT_THAT(Browser(), ElementsAre("KvCreateBrowser " + database, "KvBrowserRepair " + database,
                                     "KvCreateBrowser " + database, "KvBrowserRepair " + database,
                                     "KvCreateBrowser " + database));
  EXPECT_THAT(Lines("win.msgbox"), ElementsAre(Message("You have no access rights")));
  EXPECT_EQ(FailureLines("repair", database), 1u);
}

TEST_F(DbPaletteDlgTest, UsersBrowseAndSynchronize) {
  const std::string admin = Sample("admin.kvs", 0);
  const std::string power = Sample("power.kvs", 1);
  ClearJournals();
  Run(admin,
      DialogScript(IDD_KVCONFIGURATON_DIALOG).click(IDC_USERS).click(IDC_BROWSE).click(IDC_SYNCHRONIZE));
  ASSERT_EQ(Browser().size(), 4u);
  EXPECT_EQ(Browser()[1].rfind("EditUsers modal=1 user=", 0), 0u) << Browser()[1];
  EXPECT_EQ(Browser()[2], "OpenBrowser options=0x101");
  EXPECT_EQ(Browser()[3], "SynchronizationTools");
  EXPECT_THAT(LinesStarting("kvtyp.context", "SetString"),
              ElementsAre("SetString KVSBrowser|IDC_EDIT_BASEPATH_TO|" + admin));

  // The page checks the role again: any role but 0 is refused (the button is disabled for them).
  ClearJournals();
  Run(power, DialogScript(IDD_KVCONFIGURATON_DIALOG).call([](HWND d) {
    HWND page = ::GetDlgItem(d, IDD_DB_PALETTE);
    ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_USERS, BN_CLICKED), 0);
  }),
      [] { Queue(MessageBoxAnswer(IDOK)); });
  EXPECT_THAT(LinesStarting("modules.kvsbrowser", "EditUsers"), IsEmpty());
  EXPECT_THAT(Lines("win.msgbox"), ElementsAre(Message("You have no access rights")));
}

TEST_F(DbPaletteDlgTest, RestoreThroughTheSelectionDialog) {
  ClearJournals();
  // An empty backup file: nothing after OK.
  Run("", DialogScript(IDD_KVCONFIGURATON_DIALOG).click(IDC_RESTORE),
      [] { Queue(DialogScript(IDD_DB_SELECT).text(IDC_SQL_SERVER, u"srv").click(IDOK)); });
  EXPECT_THAT(LinesStarting("kvtyp.context", "SetString KvConfiguraton|DatabaseRestore"), IsEmpty());
  EXPECT_THAT(LinesStarting("modules.kvsbrowser", "KvBrowserRestore"), IsEmpty());

  // An SQL Server path: the library gets exactly the built path and the trimmed file, and fails.
  ClearJournals();
  Run("", DialogScript(IDD_KVCONFIGURATON_DIALOG).click(IDC_RESTORE), [] {
    Queue(DialogScript(IDD_DB_SELECT)
              .text(IDC_SQL_SERVER, u" srv ")
              .text(IDC_SQL_DATABASE, u"db")
              .text(IDC_BACKUP_FILE, u" /x.bak  ")
              .click(IDOK));
    Queue(MessageBoxAnswer(IDOK));
  });
  EXPECT_THAT(LinesStarting("modules.kvsbrowser", "KvBrowserRestore"),
              ElementsAre("KvBrowserRestore SQL:srv:db|/x.bak"));
  EXPECT_EQ(Setting(kToolSectionName, u"DatabaseRestore"), "SQL:srv:db");
  EXPECT_THAT(Lines("win.msgbox"), ElementsAre(Message("Database restore failed.")));
  EXPECT_EQ(FailureLines("restore", "SQL:srv:db"), 1u);
}

TEST_F(DbPaletteDlgTest, RestoreIntoAServerDatabase) {
  kvs::testing::PgTestServer& server = kvs::testing::PgTestServer::Get();
  ASSERT_TRUE(server.Running()) << server.Failure();
  const std::string source = server.FreshDatabase("palette");
  ASSERT_TRUE(m_library.Seed(server.Path(source)));
  const std::string backup = File("server.bkp");
  ASSERT_EQ(KvBrowserModule::Backup(Wide(server.Path(source)).c_str(), Wide(backup).c_str()), S_OK);
  const std::string target = server.FreshDatabase("restored");
  ClearJournals();
  Run("", DialogScript(IDD_KVCONFIGURATON_DIALOG).click(IDC_RESTORE), [&] {
    Queue(DialogScript(IDD_DB_SELECT)
              .check(IDC_SOURCE_PG)
              .text(IDC_PG_SERVER, Wide(server.Host()))
              .text(IDC_PG_DATABASE, Wide(target))
              .text(IDC_BACKUP_FILE, Wide(backup))
              .click(IDOK));
    Queue(MessageBoxAnswer(IDOK));
  });
  EXPECT_THAT(LinesStarting("modules.kvsbrowser", "KvBrowserRestore"),
              ElementsAre("KvBrowserRestore " + server.Path(target) + "|" + backup));
  EXPECT_THAT(Lines("win.msgbox"), ElementsAre(Message("Database restored successfully.")));
  EXPECT_EQ(m_library.Describe(server.Path(target)), m_library.Describe(server.Path(source)));
}

TEST_F(DbPaletteDlgTest, WithoutTheSectionNothingIsStored) {
  const std::string database = Sample("std.kvs", 0);
  kvs::testing::kvtyp::context().setSectionAbsent(kToolSectionName);
  kvs::testing::kvtyp::context().setSectionAbsent(u"KVSBrowser");
  ClearJournals();
  Run(database, DialogScript(IDD_KVCONFIGURATON_DIALOG).click(IDC_BACKUP).click(IDC_SYNCHRONIZE), [&] {
    Queue(KvxAnswer(0, Wide(File("b.bak"))));
    Queue(MessageBoxAnswer(IDOK));
  });
  EXPECT_THAT(LinesStarting("kvtyp.context", "SetString"), IsEmpty());
  EXPECT_THAT(LinesStarting("kvtyp.context", "GetString"), IsEmpty());
  EXPECT_THAT(LinesStarting("modules.kvsbrowser", "KvBrowserBackup"),
              ElementsAre("KvBrowserBackup " + database + "|" + File("b.bak")));
}

// KT's settings and the context's are one store, whichever side writes.
TEST_F(DbPaletteDlgTest, KtSettingsAndTheContextAreOneStore) {
  const std::string database = Sample("std.kvs", 0);
  KtWriteProfileString(u"KvConfiguraton", u"Database", Wide(database).c_str());
  Run("",
      DialogScript(IDD_KVCONFIGURATON_DIALOG)
          .call([&](HWND d) { EXPECT_EQ(Text(d, IDC_DATABASE_PATH), database); })
          .click(IDC_CHOOSE_DATABASE),
      [&] { Queue(KvxAnswer(0, Wide(File("other.kvs")))); });
  EXPECT_EQ(kvs::testing::text(KtGetProfileString(u"KvConfiguraton", u"Database", u"").GetString()),
            File("other.kvs"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
