// How the configuration tool leaves the files it writes: an interrupted backup or restore leaves no
// temporary file, a damaged copy replaces nothing, a backup always restores, and a file the user may
// not write is refused by every operation alike.
#include <Windows/Testing/Programs.h>
#include <Windows/Testing/Testing.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BrowserLibrary.h"
#include "FileSql.h"
#include "ToolFixture.h"
#include "ToolRun.h"

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;

// The names in a folder that hold ".saving-": the temporaries of writes in progress.
std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().find(".saving-") != std::string::npos)
      names.push_back(entry.path().filename().string());
  return names;
}

// How a run that was signalled while writing ended: the signal that ended it (0 when it exited by
// itself), its exit code then, and the temporary that was seen.
struct Interrupted {
  int signal = -1;
  int exitCode = -1;
  std::string named;
};

// Starts the tool, waits until its temporary file appears in folder, then sends it the signals. ignoring:
// the tool starts with SIGINT, SIGTERM and SIGHUP ignored, as under nohup; otherwise with their default
// actions, whatever this process does with them.
Interrupted InterruptWhileWriting(const std::vector<std::string>& arguments, const fs::path& folder,
                                  const std::vector<int>& signals, bool ignoring = false) {
  const int child = kvs::testing::startSignalTarget(KVS_KVCONFIGURATION_PATH, arguments, ignoring);
  Interrupted run;
  if (child < 0) return run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  bool ended = false;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      break;
    }
    const std::vector<std::string> seen = Temporaries(folder);
    if (!seen.empty()) {
      run.named = seen.front();
      for (int signal : signals) kill(child, signal);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (!ended && waitpid(child, &status, 0) != child) return run;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class ToolWrites : public ToolFiles {};

// A backup or restore stopped by SIGINT or SIGTERM removes the file it was writing, keeps what was
// there, and ends with the signal's status. The temporary is named after its destination.
TEST_F(ToolWrites, AnInterruptedCopyLeavesNoTemporaryFile) {
  const fs::path db = Sample("big.kvs");
  // About 100 MB, copied in steps of 1 MB: long enough to be caught half-way.
  ASSERT_EQ(FileSql(db.string(), "UPDATE elements SET data = zeroblob(100000000) WHERE id = 0x1001"), "");
  const fs::path backup = File("keep.bkp");
  ASSERT_EQ(RunTool({"-backup", "/src:" + db.string(), "/dest:" + backup.string()}).exitCode, 0);
  struct stat before {};
  ASSERT_EQ(stat(db.c_str(), &before), 0);
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    int signal;
    std::string prefix;  // of the temporary's name
  } cases[] = {
      {"a backup, SIGTERM",
       {"-backup", "/src:" + db.string(), "/dest:" + File("new.bkp").string()},
       SIGTERM,
       "new.bkp.saving-"},
      {"a restore, SIGINT",
       {"-restore", "/src:" + backup.string(), "/dest:" + db.string()},
       SIGINT,
       "big.kvs.saving-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Interrupted run = InterruptWhileWriting(c.arguments, kvs::testing::scratch(), {c.signal});
    EXPECT_EQ(run.signal, c.signal);
    EXPECT_EQ(run.named.rfind(c.prefix, 0), 0u) << run.named;
    EXPECT_TRUE(Temporaries(kvs::testing::scratch()).empty());
  }
  EXPECT_FALSE(fs::exists(File("new.bkp")));
  struct stat after {};
  ASSERT_EQ(stat(db.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the database was not replaced";
  EXPECT_EQ(FileSql(db.string(), "SELECT length(data) FROM elements WHERE id = 0x1001"), "100000000");
}

// A copy SQLite's integrity check finds damaged never replaces a file: a damaged backup is not
// restored over a sound database, and a damaged database is not backed up over an earlier backup.
TEST_F(ToolWrites, ADamagedCopyReplacesNothing) {
  const std::string db = Sample("std.kvs").string(), good = File("good.bkp").string();
  const std::string damaged = File("damaged.bkp").string();
  ASSERT_EQ(RunTool({"-backup", "/src:" + db, "/dest:" + good}).exitCode, 0);
  fs::copy_file(good, damaged);
  ASSERT_TRUE(DamageTable(damaged, "elements"));
  const std::string dbBytes = FileBytes(db), goodBytes = FileBytes(good);

  ToolRun run = RunTool({"-restore", "/src:" + damaged, "/dest:" + db});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Restore\tDest:" + db + "\tSrc:" + damaged + "\nRestore Failed");
  const std::string restoreHead =
      "KvConfiguration: cannot restore \"" + db + "\": the backup file \"" + damaged + "\" is damaged: ";
  EXPECT_EQ(run.errors.rfind(restoreHead, 0), 0u) << run.errors;
  EXPECT_GT(run.errors.size(), restoreHead.size() + 1) << "the check's first problem is given";
  EXPECT_EQ(FileBytes(db), dbBytes);

  // The damaged file as a database: its backup is refused, the earlier backup stays.
  run = RunTool({"-backup", "/src:" + damaged, "/dest:" + good});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "Backup\tDest:" + good + "\tSrc:" + damaged + "\nBackup Failed");
  const std::string backupHead =
      "KvConfiguration: cannot back up \"" + damaged + "\": the database is damaged: ";
  EXPECT_EQ(run.errors.rfind(backupHead, 0), 0u) << run.errors;
  EXPECT_EQ(FileBytes(good), goodBytes);
  EXPECT_FALSE(fs::exists(File("new.bkp")));
  run = RunTool({"-backup", "/src:" + damaged, "/dest:" + File("new.bkp").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_FALSE(fs::exists(File("new.bkp"))) << "no damaged copy is kept";
  EXPECT_TRUE(Temporaries(kvs::testing::scratch()).empty());
}

// An export of the root folder is a whole database that the tool also opens as one; its backup is a
// backup, which a restore takes.
TEST_F(ToolWrites, ABackupOfAnExportedRootRestores) {
  const std::string db = Sample("std.kvs").string(), exported = File("all.kve").string();
  const std::string bkp = File("all.bkp").string(), restored = File("restored.kvs").string();
  ASSERT_EQ(RunTool({"-export", "/src:" + db, "/dest:" + exported, "/folder:\\"}).exitCode, 0);
  ASSERT_EQ(RunTool({"-SyncAll", "/src:" + db, "/dest:" + exported, "-wkprates"}).exitCode, 0);
  const std::string contents = Describe(exported);
  ExpectRun({"-backup", "/src:" + exported, "/dest:" + bkp},
            {"Backup\tDest:" + bkp + "\tSrc:" + exported + "\nBackup Complete", 0});
  ExpectRun({"-restore", "/src:" + bkp, "/dest:" + restored},
            {"Restore\tDest:" + restored + "\tSrc:" + bkp + "\n", 0});
  EXPECT_EQ(Describe(restored), contents);
  EXPECT_EQ(Describe(exported), contents);
  // The export itself is still an export: a restore refuses it.
  ExpectRun({"-restore", "/src:" + exported, "/dest:" + restored},
            {"Restore\tDest:" + restored + "\tSrc:" + exported + "\nRestore Failed", 1, "is an export file"});
}

// Started with SIGINT, SIGTERM and SIGHUP ignored (nohup, a script's background job), the tool leaves
// them ignored: sent while a backup is written they change nothing, and the backup completes whole.
TEST_F(ToolWrites, InterruptsTheToolWasStartedIgnoringStayIgnored) {
  const fs::path db = Sample("big.kvs");
  ASSERT_EQ(FileSql(db.string(), "UPDATE elements SET data = zeroblob(60000000) WHERE id = 0x1001"), "");
  const fs::path backup = File("keep.bkp");
  const Interrupted run =
      InterruptWhileWriting({"-backup", "/src:" + db.string(), "/dest:" + backup.string()},
                            kvs::testing::scratch(), {SIGHUP, SIGINT, SIGTERM}, true);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.named.rfind("keep.bkp.saving-", 0), 0u) << "signalled while writing: " << run.named;
  EXPECT_TRUE(Temporaries(kvs::testing::scratch()).empty());
  EXPECT_EQ(RunTool({"-restore", "/src:" + backup.string(), "/dest:" + File("back.kvs").string()}).exitCode,
            0);
  EXPECT_EQ(FileSql(File("back.kvs").string(), "SELECT length(data) FROM elements WHERE id = 0x1001"),
            "60000000");
}

// Runs the tool as the user nobody when this process is root (root may write any file), else as it
// is; exit code -2 when the other user cannot run the tool from where it was built.
ToolRun RunToolAsUser(const std::vector<std::string>& arguments) {
  if (geteuid() != 0) return RunTool(arguments);
  const std::vector<std::string> prefix = {"--reuid=65534", "--regid=65534", "--clear-groups"};
  std::vector<std::string> test = prefix;
  test.insert(test.end(), {"/usr/bin/test", "-x", KVS_KVCONFIGURATION_PATH});
  if (kvs::testing::runProgram("/usr/bin/setpriv", test).exitCode != 0) return ToolRun{-2, "", ""};
  std::vector<std::string> full = prefix;
  full.push_back(KVS_KVCONFIGURATION_PATH);
  full.insert(full.end(), arguments.begin(), arguments.end());
  const kvs::testing::ProgramRun ran = kvs::testing::runProgram("/usr/bin/setpriv", full);
  return ToolRun{ran.exitCode, ran.output, ran.errors};
}

// A database file the user may not write (mode 0444) is refused by a restore as by a synchronisation,
// and a backup or export file by a backup or an export; so is a database in a folder the user may not
// write (where its journal would go), with the system's reason.
TEST_F(ToolWrites, ADatabaseTheUserMayNotWriteIsRefusedAlike) {
  const fs::path shared = File("shared");
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);
  const fs::path db = shared / "std.kvs", source = shared / "src.kvs", backup = shared / "std.bkp";
  ASSERT_TRUE(m_library.Seed(db) && m_library.Seed(source));
  ASSERT_EQ(RunTool({"-backup", "/src:" + source.string(), "/dest:" + backup.string()}).exitCode, 0);
  EXPECT_EQ(FileSql(source.string(), "DELETE FROM elements WHERE id = 0x1001"), "");
  for (const fs::path& file : {db, source, backup})
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = Describe(db);

  ToolRun run = RunToolAsUser({"-restore", "/src:" + backup.string(), "/dest:" + db.string()});
  if (run.exitCode == -2) GTEST_SKIP() << "the user nobody cannot run the tool where it was built";
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, "KvConfiguration: cannot restore \"" + db.string() + "\": the database \"" +
                            db.string() + "\" cannot be written\n");
  run = RunToolAsUser({"-SyncAll", "/src:" + source.string(), "/dest:" + db.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors,
            "KvConfiguration: cannot synchronise \"" + db.string() + "\": the database cannot be written\n");
  EXPECT_EQ(Describe(db), before);

  // The backup and export files another user left in the shared folder, which this user may not write,
  // are not replaced by a backup or an export either (their contents and owner stay).
  const fs::path exported = shared / "bolts.kve";
  ASSERT_EQ(RunTool({"-export", "/src:" + source.string(), "/dest:" + exported.string(), "/folder:\\Bolts"})
                .exitCode,
            0);
  fs::permissions(exported, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string backupBytes = FileBytes(backup.string()), exportBytes = FileBytes(exported.string());
  struct stat owner {};
  ASSERT_EQ(stat(backup.c_str(), &owner), 0);
  run = RunToolAsUser({"-backup", "/src:" + db.string(), "/dest:" + backup.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, "KvConfiguration: cannot back up \"" + db.string() + "\": the backup file \"" +
                            backup.string() + "\" cannot be written\n");
  run = RunToolAsUser({"-export", "/src:" + db.string(), "/dest:" + exported.string(), "/folder:\\Nuts"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, "KvConfiguration: cannot export from \"" + db.string() + "\": the export file \"" +
                            exported.string() + "\" cannot be written\n");
  EXPECT_EQ(FileBytes(backup.string()), backupBytes);
  EXPECT_EQ(FileBytes(exported.string()), exportBytes);
  struct stat after {};
  ASSERT_EQ(stat(backup.c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, owner.st_uid);
  EXPECT_TRUE(Temporaries(shared).empty());

  // Writable files in a folder the user may not write: the journal has nowhere to go.
  const fs::path locked = File("locked");
  fs::create_directory(locked);
  const fs::path lockedDb = locked / "std.kvs";
  ASSERT_TRUE(m_library.Seed(lockedDb));
  fs::permissions(lockedDb, fs::perms::all);
  fs::permissions(locked, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const std::string lockedBefore = Describe(lockedDb);
  run = RunToolAsUser({"-SyncAll", "/src:" + source.string(), "/dest:" + lockedDb.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, "KvConfiguration: cannot synchronise \"" + lockedDb.string() +
                            "\": cannot write in the database's folder \"" + locked.string() +
                            "\": Permission denied\n");
  EXPECT_EQ(Describe(lockedDb), lockedBefore);
}

// A row the database refuses is named by its line of the file; a file without rows succeeds and says
// that nothing changed.
TEST_F(ToolWrites, TranslationsNameTheLineThatFailedOrSayNothingChanged) {
  const std::string db = Sample("std.kvs").string();
  ASSERT_EQ(FileSql(db,
                    "CREATE TRIGGER refuse BEFORE INSERT ON translations WHEN NEW.key = 'Nuts' "
                    "BEGIN SELECT RAISE(ABORT, 'refused by a trigger'); END"),
            "");
  const std::string before = Describe(db);
  const fs::path csv = File("words.csv"), empty = File("empty.csv");
  std::ofstream(csv) << "key,lang,text\nWashers,de,Scheiben\nNuts,de,Muttern\n";
  std::ofstream(empty) << "key,lang,text\n";
  ExpectRun({"/dest:" + db, "-translate:" + csv.string()},
            {"Translate Dest:" + db + " Src:" + csv.string() + " Export:0\nTranslate Failed", 1,
             "cannot translate \"" + db + "\": line 3 of the translation file \"" + csv.string() +
                 "\": refused by a trigger"});
  EXPECT_EQ(Describe(db), before);
  ExpectRun({"/dest:" + db, "-translate:" + empty.string()},
            {"Translate Dest:" + db + " Src:" + empty.string() +
                 " Export:0\nTranslate Complete\nnothing to translate",
             0});
  EXPECT_EQ(Describe(db), before);
}

}  // namespace KVS_UNITY_ID
}  // namespace
