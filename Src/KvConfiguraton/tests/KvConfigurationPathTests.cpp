// What the configuration tool takes a path for: names beginning with "file:" are files, an export
// writes only a file, a restore reads only a backup, and a server that cannot be reached is no missing
// database.
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "BrowserLibrary.h"
#include "FileSql.h"
#include "ToolFixture.h"
#include "ToolRun.h"

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;

class ToolPaths : public ToolFiles {};

// "file:x.kvs" is the file of that name in the working folder, never an SQLite URI: its query part
// reaches no one, and an export's replace check judges it as any file.
TEST_F(ToolPaths, NamesBeginningWithFileAreFiles) {
  const fs::path named = Sample("file:std.kvs"), plain = Sample("std.kvs");
  EXPECT_EQ(FileSql(plain.string(), "DELETE FROM elements WHERE id = 0x1001"), "");
  const std::string namedBefore = Describe(named), plainBefore = Describe(plain);
  ASSERT_NE(namedBefore, plainBefore);

  ToolRun run = RunToolIn(kvs::testing::scratch(), {"-backup", "/src:file:std.kvs", "/dest:file:out.bkp"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.output, "Backup\tDest:file:out.bkp\tSrc:file:std.kvs\nBackup Complete");
  EXPECT_EQ(Describe(File("file:out.bkp")), namedBefore);

  run = RunToolIn(kvs::testing::scratch(), {"-backup", "/src:file:std.kvs?mode=ro", "/dest:query.bkp"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors,
            "KvConfiguration: cannot back up \"file:std.kvs?mode=ro\": the database does not exist\n");
  EXPECT_FALSE(fs::exists(File("query.bkp")));

  // A whole database named "file:site.kvs" is no export file: replaced only with -rewrite.
  const fs::path site = Sample("file:site.kvs");
  const std::string siteBefore = Describe(site);
  run = RunToolIn(kvs::testing::scratch(),
                  {"-export", "/src:std.kvs", "/dest:file:site.kvs", "/folder:\\Bolts"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors,
            "KvConfiguration: cannot export: the export file \"file:site.kvs\" exists and is not an export "
            "file (-rewrite replaces it)\n");
  EXPECT_EQ(Describe(site), siteBefore);
  EXPECT_EQ(Describe(named), namedBefore);
  EXPECT_EQ(Describe(plain), plainBefore);
}

// Every file name takes one rule: ":memory:" is the file of that name (a restore writes it, a backup
// reads it back), and a file name beginning with "pgsql:" names a server, so the import's source and
// the translation file refuse it as restore and export do.
TEST_F(ToolPaths, EveryFileNameTakesOneRule) {
  const std::string original = Describe(Sample("std.kvs"));
  ASSERT_EQ(RunToolIn(kvs::testing::scratch(), {"-backup", "/src:std.kvs", "/dest:std.bkp"}).exitCode, 0);
  ToolRun run = RunToolIn(kvs::testing::scratch(), {"-restore", "/src:std.bkp", "/dest::memory:"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(Describe(File(":memory:")), original);
  run = RunToolIn(kvs::testing::scratch(), {"-backup", "/src::memory:", "/dest:again.bkp"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(Describe(File("again.bkp")), original);
  fs::remove(File(":memory:"));
  run = RunToolIn(kvs::testing::scratch(), {"-backup", "/src::memory:", "/dest:again.bkp"});
  EXPECT_EQ(run.errors, "KvConfiguration: cannot back up \":memory:\": the database does not exist\n");

  ASSERT_EQ(
      RunToolIn(kvs::testing::scratch(), {"-export", "/src:std.kvs", "/dest:bolts.kve", "/folder:\\Bolts"})
          .exitCode,
      0);
  fs::copy_file(File("bolts.kve"), File("pgsql:kv"));
  EXPECT_EQ(FileSql(File("std.kvs").string(), "DELETE FROM elements WHERE id = 0x1001"), "");
  const std::string before = Describe(File("std.kvs"));
  run = RunToolIn(kvs::testing::scratch(), {"-import", "/src:pgsql:kv", "/dest:std.kvs", "/folder:\\"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors,
            "KvConfiguration: cannot import into \"std.kvs\": the file to import \"pgsql:kv\" is not a file "
            "path\n");
  run = RunToolIn(kvs::testing::scratch(), {"-translate:pgsql:kv", "/dest:std.kvs"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors,
            "KvConfiguration: cannot translate \"std.kvs\": the translation file \"pgsql:kv\" is not a file "
            "path\n");
  EXPECT_EQ(Describe(File("std.kvs")), before);
}

// A server path names no file to export into: refused, nothing written, the source unchanged.
TEST_F(ToolPaths, AnExportWritesOnlyAFile) {
  const std::string db = Sample("std.kvs").string(), before = Describe(db);
  for (const std::string dest : {"pgsql:db", "PGSQL:host:5432:db", "SQL:srv:db", "sql:srv:db"}) {
    SCOPED_TRACE(dest);
    // Run in the scratch folder: a name taken as a file would land there.
    const ToolRun run =
        RunToolIn(kvs::testing::scratch(), {"-export", "/src:" + db, "/dest:" + dest, "/folder:\\Bolts"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "Export Dest:" + dest + " Folder:\\Bolts Src:" + db + " Wait:0\nExport Failed");
    EXPECT_EQ(run.errors, "KvConfiguration: cannot export from \"" + db + "\": the export file \"" + dest +
                              "\" is not a file path\n");
  }
  EXPECT_EQ(Describe(db), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(kvs::testing::scratch()), fs::directory_iterator()), 1);
}

// An export holds one folder: restored over a database it would leave that folder alone.
TEST_F(ToolPaths, ARestoreRefusesAnExportFile) {
  const std::string db = Sample("std.kvs").string(), exported = File("bolts.kve").string();
  ASSERT_EQ(RunTool({"-export", "/src:" + db, "/dest:" + exported, "/folder:\\Bolts"}).exitCode, 0);
  const std::string before = Describe(db);
  ExpectRun({"-restore", "/src:" + exported, "/dest:" + db},
            {"Restore\tDest:" + db + "\tSrc:" + exported + "\nRestore Failed", 1,
             "cannot restore \"" + db + "\": the backup file \"" + exported +
                 "\" is an export file, not a backup (-import reads an export file into a database)"});
  EXPECT_EQ(Describe(db), before);
}

// The hint that a synchronisation never makes its destination belongs to a database that was reached
// and is missing, not to a server that could not be reached.
TEST_F(ToolPaths, AServerThatCannotBeReachedGetsNoHint) {
  const std::string db = Sample("std.kvs").string();
  const std::string server = "pgsql:" + File("no-server").string() + ":kvs";
  const ToolRun run = RunTool({"-SyncAll", "/src:" + db, "/dest:" + server});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors.rfind("KvConfiguration: cannot synchronise \"" + server + "\": ", 0), 0u)
      << run.errors;
  EXPECT_EQ(run.errors.find("existing database"), std::string::npos) << run.errors;
  const std::string missing = File("missing.kvs").string();
  ExpectRun({"-SyncAll", "/src:" + db, "/dest:" + missing},
            {"SyncAll\tDest:" + missing + "\tSrc:" + db + "\nSyncAll Failed", 1,
             "the database does not exist (the destination must be an existing database"});
}

}  // namespace KVS_UNITY_ID
}  // namespace
