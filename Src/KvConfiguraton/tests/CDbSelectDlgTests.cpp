// The database selection dialog driven by the script: its start state per starting path, OnOK's
// built path with the values stored and remembered, the drop-down fills and a missing section.
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Controls.h>
#include <gmock/gmock.h>

#include "CDbSelectDlg.h"
#include "ToolDialogFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::DialogScript;
using testing::ElementsAre;
using testing::ElementsAreArray;

class DbSelectDlgTest : public ToolDialogTest {
 protected:
  // Runs the dialog on the starting path with the steps; answers its DoModal result.
  static INT_PTR Run(const WCHAR* startPath, DialogScript steps, CDbSelectDlg* out = nullptr) {
    CDbSelectDlg dialog;
    dialog.m_strDatabasePath = startPath;
    kvs::testing::script().add(std::move(steps));
    const INT_PTR result = dialog.DoModal();
    if (out) {
      out->m_strDatabasePath = dialog.m_strDatabasePath;
      out->m_strBackupFile = dialog.m_strBackupFile;
    }
    return result;
  }
  static std::vector<std::string> ComboItems(HWND dialog, int id) {
    std::vector<std::string> items;
    HWND combo = ::GetDlgItem(dialog, id);
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      WCHAR buffer[256] = {};
      ::SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
      items.push_back(kvs::testing::text(buffer));
    }
    return items;
  }
};

TEST_F(DbSelectDlgTest, StartStateFollowsTheStartingPath) {
  const struct {
    const WCHAR* path;
    bool postgres;
    const char* pgServer;
    const char* pgDatabase;
    const char* sqlServer;
    const char* sqlDatabase;
  } cases[] = {
      {u"SQL:SRV:db", false, "pghost", "pgbase", "SRV", "db"},
      {u"pgsql:db", true, "", "db", "mssrv", "msbase"},
      {u"pgsql:host:5432:db", true, "host:5432", "db", "mssrv", "msbase"},
      // Five parts: the empty split result replaces the remembered PostgreSQL values.
      {u"pgsql:a:b:c:d", true, "", "", "mssrv", "msbase"},
      // Lower-case "sql:" is no SQL Server prefix, but three parts still split.
      {u"sql:srv:db", false, "pghost", "pgbase", "srv", "db"},
      {u"c:\\data\\std.kvs", false, "pghost", "pgbase", "", ""},
      {u"", false, "pghost", "pgbase", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kvs::testing::text(c.path));
    SetSetting(kToolSectionName, u"SelectDbDlgPGServer", u"pghost");
    SetSetting(kToolSectionName, u"SelectDbDlgPGBase", u"pgbase");
    SetSetting(kToolSectionName, u"SelectDbDlgServer", u"mssrv");
    SetSetting(kToolSectionName, u"SelectDbDlgBase", u"msbase");
    SetSetting(kToolSectionName, u"BackupFile", u"/srv/last.bak");
    const INT_PTR result = Run(
        c.path,
        DialogScript(IDD_DB_SELECT)
            .call([&c](HWND d) {
              EXPECT_EQ(::IsDlgButtonChecked(d, IDC_SOURCE_PG) == BST_CHECKED, c.postgres);
              EXPECT_EQ(::IsDlgButtonChecked(d, IDC_SOURCE_SQL) == BST_CHECKED, !c.postgres);
              EXPECT_EQ(Text(d, IDC_PG_SERVER), c.pgServer);
              EXPECT_EQ(Text(d, IDC_PG_DATABASE), c.pgDatabase);
              EXPECT_EQ(Text(d, IDC_SQL_SERVER), c.sqlServer);
              EXPECT_EQ(Text(d, IDC_SQL_DATABASE), c.sqlDatabase);
              EXPECT_EQ(Text(d, IDC_BACKUP_FILE), "/srv/last.bak");
              for (int id : {IDC_PG_SERVER, IDC_PG_DATABASE, IDC_PG_SERVER_LABEL, IDC_PG_DATABASE_LABEL})
                EXPECT_EQ(Enabled(d, id), c.postgres) << id;
              for (int id : {IDC_SQL_SERVER, IDC_SQL_DATABASE, IDC_SQL_SERVER_LABEL, IDC_SQL_DATABASE_LABEL})
                EXPECT_EQ(Enabled(d, id), !c.postgres) << id;
            })
            .click(IDCANCEL));
    EXPECT_EQ(result, IDCANCEL);
  }
}

TEST_F(DbSelectDlgTest, SourceClicksSwitchTheEnabledFields) {
  Run(u"SQL:SRV:db", DialogScript(IDD_DB_SELECT)
                         .check(IDC_SOURCE_PG)
                         .call([](HWND d) {
                           EXPECT_TRUE(Enabled(d, IDC_PG_SERVER));
                           EXPECT_FALSE(Enabled(d, IDC_SQL_DATABASE));
                         })
                         .check(IDC_SOURCE_SQL)
                         .call([](HWND d) {
                           EXPECT_FALSE(Enabled(d, IDC_PG_DATABASE_LABEL));
                           EXPECT_TRUE(Enabled(d, IDC_SQL_SERVER));
                         })
                         .click(IDCANCEL));
}

TEST_F(DbSelectDlgTest, OkBuildsThePathStoresTrimmedValuesAndRemembersThem) {
  const struct {
    const char* name;
    const WCHAR* start;
    std::vector<std::pair<int, std::u16string>> texts;  // typed after the start
    int source;                                         // the radio checked first (0: as started)
    const char* path;
  } cases[] = {
      {"pgsql:db unchanged", u"pgsql:db", {}, 0, "pgsql:db"},
      {"pgsql with host and port unchanged", u"pgsql:host:5432:db", {}, 0, "pgsql:host:5432:db"},
      {"typed SQL Server fields, trimmed",
       u"",
       {{IDC_SQL_SERVER, u"  srv "}, {IDC_SQL_DATABASE, u"\tdb  "}},
       0,
       "SQL:srv:db"},
      {"empty SQL Server fields", u"SQL:a:b", {{IDC_SQL_SERVER, u" "}, {IDC_SQL_DATABASE, u""}}, 0, "SQL::"},
      {"switched to PostgreSQL, no server",
       u"SQL:a:b",
       {{IDC_PG_SERVER, u" "}, {IDC_PG_DATABASE, u" pdb "}},
       IDC_SOURCE_PG,
       "pgsql:pdb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::journal("kvtyp.context").clear();
    DialogScript steps(IDD_DB_SELECT);
    if (c.source) steps.check(c.source);
    for (const auto& [id, text] : c.texts) steps.text(id, text);
    steps.text(IDC_BACKUP_FILE, u"  /srv/x.bak ").click(IDOK);
    CDbSelectDlg out;
    ASSERT_EQ(Run(c.start, std::move(steps), &out), IDOK);
    EXPECT_EQ(kvs::testing::text(out.m_strDatabasePath.GetString()), c.path);
    EXPECT_EQ(kvs::testing::text(out.m_strBackupFile.GetString()), "/srv/x.bak");
    EXPECT_EQ(Setting(kToolSectionName, u"BackupFile"), "/srv/x.bak");
  }
  // The last case's writes and list adds, in order.
  EXPECT_THAT(LinesStarting("kvtyp.context", "SetString"),
              ElementsAre("SetString KvConfiguraton|SelectDbDlgPGServer|",
                          "SetString KvConfiguraton|SelectDbDlgPGBase|pdb",
                          "SetString KvConfiguraton|SelectDbDlgServer|a",
                          "SetString KvConfiguraton|SelectDbDlgBase|b",
                          "SetString KvConfiguraton|BackupFile|/srv/x.bak"));
  EXPECT_THAT(LinesStarting("kvtyp.context", "AddToList"),
              ElementsAre("AddToList KvsBrowserDBSelect|SelectDbDlgServer|a|1|10",
                          "AddToList KvsBrowserDBSelect|aSvr|b|1|10",
                          "AddToList KvsBrowserDBPGSelect|SelectDbDlgPGServer||1|10",
                          "AddToList KvsBrowserDBPGSelect|Svr|pdb|1|10"));
}

TEST_F(DbSelectDlgTest, DropDownsReadTheirListFreshAndKeepTheShownText) {
  gpKvContext->AddToList(u"KvsBrowserDBSelect", u"srvSvr", u"alpha", 1, 10);
  gpKvContext->AddToList(u"KvsBrowserDBPGSelect", u"SelectDbDlgPGServer", u"pg1", 1, 10);
  gpKvContext->AddToList(u"KvsBrowserDBPGSelect", u"pg1Svr", u"base1", 1, 10);
  kvs::testing::kvxctl::databaseServers() = {u"S2", u"S1"};
  Run(u"SQL:srv:beta",
      DialogScript(IDD_DB_SELECT)
          .call([](HWND d) { EXPECT_THAT(ComboItems(d, IDC_SQL_SERVER), ElementsAre("S1", "S2")); })
          .notify(IDC_SQL_DATABASE, CBN_DROPDOWN)
          .call([](HWND d) {
            EXPECT_THAT(ComboItems(d, IDC_SQL_DATABASE), ElementsAre("alpha", "beta"));
            EXPECT_EQ(Text(d, IDC_SQL_DATABASE), "beta");
            // The list is read again on the next drop-down: a value remembered meanwhile shows.
            gpKvContext->AddToList(u"KvsBrowserDBSelect", u"srvSvr", u"gamma", 1, 10);
          })
          .text(IDC_SQL_DATABASE, u" alpha ")
          .notify(IDC_SQL_DATABASE, CBN_DROPDOWN)
          .call([](HWND d) {
            EXPECT_THAT(ComboItems(d, IDC_SQL_DATABASE), ElementsAre("alpha", "gamma"));
            EXPECT_EQ(Text(d, IDC_SQL_DATABASE), "alpha");
          })
          .text(IDC_SQL_SERVER, u"typed")
          .notify(IDC_SQL_SERVER, CBN_DROPDOWN)
          .call([](HWND d) {
            EXPECT_THAT(ComboItems(d, IDC_SQL_SERVER), ElementsAre("S1", "S2"));
            EXPECT_EQ(Text(d, IDC_SQL_SERVER), "typed");
          })
          .check(IDC_SOURCE_PG)
          .notify(IDC_PG_SERVER, CBN_DROPDOWN)
          .select(IDC_PG_SERVER, u"pg1")
          .notify(IDC_PG_DATABASE, CBN_DROPDOWN)
          .call([](HWND d) { EXPECT_THAT(ComboItems(d, IDC_PG_DATABASE), ElementsAre("base1")); })
          .click(IDCANCEL));
  EXPECT_THAT(
      LinesStarting("kvtyp.context", "GetList"),
      ElementsAre("GetList KvsBrowserDBSelect|srvSvr", "GetList KvsBrowserDBSelect|srvSvr",
                  "GetList KvsBrowserDBPGSelect|SelectDbDlgPGServer",
                  "GetList KvsBrowserDBPGSelect|SelectDbDlgPGServer", "GetList KvsBrowserDBPGSelect|pg1Svr"));
}

TEST_F(DbSelectDlgTest, WithoutTheSectionNothingIsReadWrittenOrRemembered) {
  kvs::testing::kvtyp::context().setSectionAbsent(kToolSectionName);
  CDbSelectDlg out;
  ASSERT_EQ(Run(u"pgsql:h:db", DialogScript(IDD_DB_SELECT).text(IDC_BACKUP_FILE, u"f.bak").click(IDOK), &out),
            IDOK);
  EXPECT_EQ(kvs::testing::text(out.m_strDatabasePath.GetString()), "pgsql:h:db");
  EXPECT_THAT(LinesStarting("kvtyp.context", "GetString"), ElementsAre());
  EXPECT_THAT(LinesStarting("kvtyp.context", "SetString"), ElementsAre());
  EXPECT_THAT(LinesStarting("kvtyp.context", "AddToList"), ElementsAre());
}

}  // namespace KVS_UNITY_ID
}  // namespace
