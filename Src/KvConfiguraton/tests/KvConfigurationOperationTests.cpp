// The configuration tool's database operations run as a program on real database files: the lines
// each writes, its exit code and what it did to the files.
#include <Windows/Testing/Programs.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

// Binary mode keeps line ends as they are, so the text compares exactly with what was written; a
// file that cannot be opened reads as "".
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Adds nothing to ToolFiles; it gives these tests a suite name of their own.
class ToolOperation : public ToolFiles {};

TEST_F(ToolOperation, BackupAndRestoreRoundTrip) {
  const fs::path database = Sample("std.kvs");
  const fs::path backup = File("std.bkp");
  // This description of the untouched sample is the yardstick for the rest of the test: the backup
  // must match it, and so must the database after each restore, successful or refused.
  const std::string original = Describe(database);
  const std::string db = database.string(), bkp = backup.string();

  ExpectRun({"/src:" + db, "/dest:" + bkp, "-backup"},
            {"Backup\tDest:" + bkp + "\tSrc:" + db + "\nBackup Complete", 0});
  EXPECT_EQ(Describe(backup), original);

  // FileSql returns "" for a statement that succeeds without rows, so this also proves the delete
  // ran. Losing 0x1001 gives the restore something to undo; without the check that follows, a
  // restore that did nothing would pass.
  EXPECT_EQ(FileSql(database, "DELETE FROM elements WHERE id = 0x1001"), "");
  ASSERT_NE(Describe(database), original);
  // A successful restore writes its log line only.
  ExpectRun({"-restore", "/src:" + bkp, "/dest:" + db}, {"Restore\tDest:" + db + "\tSrc:" + bkp + "\n", 0});
  EXPECT_EQ(Describe(database), original);

  const std::string missing = File("missing.bkp").string();
  ExpectRun({"-restore", "/src:" + missing, "/dest:" + db},
            {"Restore\tDest:" + db + "\tSrc:" + missing + "\nRestore Failed", 1,
             "cannot restore \"" + db + "\": the backup file \"" + missing + "\" does not exist"});
  EXPECT_EQ(Describe(database), original);
  // The source is missing here. The two checks after the run make sure that the failed backup
  // leaves no destination file and that merely trying to open the source has not created it.
  ExpectRun({"-backup", "/src:" + File("none.kvs").string(), "/dest:" + bkp + "2"},
            {"Backup\tDest:" + bkp + "2\tSrc:" + File("none.kvs").string() + "\nBackup Failed", 1});
  EXPECT_FALSE(fs::exists(bkp + "2"));
  EXPECT_FALSE(fs::exists(File("none.kvs")));
}

// A failure's reason names the file at fault and its role, never a healthy file beside it.
TEST_F(ToolOperation, ReasonsNameTheFileAtFault) {
  const std::string db = Sample("std.kvs").string();
  const std::string missing = File("missing.kve").string(), fresh = File("new.kvs").string();
  const fs::path csv = File("words.csv"), latin1 = File("latin1.csv"), unknown = File("unknown.csv");
  std::ofstream(csv) << "key,lang,text\nWashers,de,Scheiben\nBolts;de;Schrauben\n";
  std::ofstream(latin1) << std::string("Washers,de,Scheiben\nNuts,fr,\xe9") + "crous\n";  // Latin-1
  std::ofstream(unknown) << "Washers,de,Scheiben\nScrews,de,Schrauben\n";
  const std::string existing = Sample("existing.kvs").string();
  // Each reason is the text expected after the "KvConfiguration: " prefix. Most rows pair one
  // faulty file with the healthy database, so a message that blamed the wrong path would not
  // match.
  const struct {
    std::vector<std::string> arguments;
    std::string reason;
  } cases[] = {
      {{"-import", "/src:" + missing, "/dest:" + db, "/folder:\\"},
       "cannot import into \"" + db + "\": the file to import \"" + missing + "\" does not exist"},
      {{"-import", "/src:" + csv.string(), "/dest:" + db, "/folder:\\"},
       "cannot import into \"" + db + "\": the file to import \"" + csv.string() +
           "\": not a standards database"},
      {{"-Clone", "/src:" + db, "/dest:" + fresh},
       "cannot clone into \"" + fresh +
           "\": the database does not exist (the destination must be an existing "
           "database: -restore or -convert makes one)"},
      {{"/dest:" + db, "-translate:" + csv.string()},
       "cannot translate \"" + db + "\": line 3 of the translation file \"" + csv.string() +
           "\": 1 fields where 3 (key,lang,text) are expected"},
      {{"/dest:" + db, "-translate:" + latin1.string()},
       "cannot translate \"" + db + "\": line 2 of the translation file \"" + latin1.string() +
           "\": not UTF-8 text (save the file as UTF-8)"},
      {{"/dest:" + db, "-translate:" + unknown.string()},
       "cannot translate \"" + db + "\": line 2 of the translation file \"" + unknown.string() +
           "\": the key \"Screws\" names no folder or element of the database"},
      {{"-convert", "/src:" + db, "/dest:" + existing},
       "cannot convert \"" + db + "\": the destination \"" + existing + "\" exists already"},
  };
  // The rows share both databases, so they are described once before the loop and compared once
  // after it. A refused operation that altered either of them would show up there.
  const std::string before = Describe(db), existingBefore = Describe(existing);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "KvConfiguration: " + c.reason + "\n");
  }
  EXPECT_EQ(Describe(db), before);
  EXPECT_EQ(Describe(existing), existingBefore);
  // Cloning needs an existing destination, so the refused clone must not have made one.
  EXPECT_FALSE(fs::exists(fresh));
}

// A source whose rows cannot be read gives its own reason, named, whatever the destination says after:
// one row per operation that reads a database or file. Nothing is changed or left behind.
TEST_F(ToolOperation, ASourceThatCannotBeReadGivesItsOwnReason) {
  const std::string db = Sample("std.kvs").string(), damaged = Sample("damaged.kvs").string();
  const std::string exported = File("all.kve").string(), words = File("words.kve").string();
  // The export has to be made while the database is still readable, and the test stops if it
  // fails, because the damage below needs a real export file to work on.
  ASSERT_EQ(RunTool({"-export", "/src:" + db, "/dest:" + exported, "/folder:\\"}).exitCode, 0);
  const std::string noVersion = File("no-version.kvs").string();
  // Both copies are taken before any damage. Each file then has exactly one broken table:
  // "elements" in the damaged database and in the export, "translations" in the words file, "meta"
  // in the one whose version cannot be read.
  fs::copy_file(damaged, words);
  fs::copy_file(damaged, noVersion);
  // A table that was not found would leave its file healthy and make the rows that use it
  // meaningless, so the test stops here in that case.
  ASSERT_TRUE(DamageTable(damaged, "elements") && DamageTable(exported, "elements") &&
              DamageTable(words, "translations") && DamageTable(noVersion, "meta"));
  const std::string malformed = "database disk image is malformed";
  const std::string fromDamaged = "the source \"" + damaged + "\": " + malformed;
  const std::string missing = File("missing.kvs").string(), fresh = File("new.kvs").string();
  // The expected wording depends on where the failure is noticed. Unreadable elements in a
  // synchronisation or clone name both destination and source, while an unreadable version in the
  // same kind of operation gives "cannot synchronise from" and the source alone.
  const struct {
    std::vector<std::string> arguments;
    std::string reason;
  } cases[] = {
      {{"-SyncEx", "/src:" + damaged, "/dest:" + db}, "cannot synchronise \"" + db + "\": " + fromDamaged},
      {{"-SyncAll", "/src:" + damaged, "/dest:" + db}, "cannot synchronise \"" + db + "\": " + fromDamaged},
      {{"-Clone", "/src:" + damaged, "/dest:" + db}, "cannot clone into \"" + db + "\": " + fromDamaged},
      {{"-Clone", "/src:" + missing, "/dest:" + db},
       "cannot clone from \"" + missing + "\": the database does not exist"},
      {{"-import", "/src:" + exported, "/dest:" + db, "/folder:\\"},
       "cannot import into \"" + db + "\": the file to import \"" + exported + "\": " + malformed},
      {{"-convert", "/src:" + damaged, "/dest:" + fresh}, "cannot convert \"" + damaged + "\": " + malformed},
      {{"-export", "/src:" + damaged, "/dest:" + File("out.kve").string(), "/folder:\\Bolts"},
       "cannot export from \"" + damaged + "\": " + malformed},
      {{"-export", "/src:" + damaged, "/dest:" + File("out.kve").string(), "/folder:1001"},
       "cannot export from \"" + damaged + "\": " + malformed},
      {{"/dest:" + db, "-translate:" + words},
       "cannot translate \"" + db + "\": the translation file \"" + words + "\": " + malformed},
      // A version that cannot be read is no missing version.
      {{"-SyncAll", "/src:" + noVersion, "/dest:" + db},
       "cannot synchronise from \"" + noVersion + "\": " + malformed},
      {{"-backup", "/src:" + noVersion, "/dest:" + File("out.bkp").string()},
       "cannot back up \"" + noVersion + "\": " + malformed},
      {{"-import", "/src:" + noVersion, "/dest:" + db, "/folder:\\"},
       "cannot import into \"" + db + "\": the file to import \"" + noVersion + "\": " + malformed},
  };
  // The whole file is compared byte by byte, which is stricter than comparing its contents: even a
  // rewrite that left the same rows could be noticed.
  const std::string before = FileBytes(db);
  for (const auto& c : cases) {
    // Operations such as -SyncAll and -export occur in several rows, so the trace adds the second
    // argument to help tell them apart.
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
    const ToolRun run = RunTool(c.arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "KvConfiguration: " + c.reason + "\n");
  }
  EXPECT_EQ(FileBytes(db), before);
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_FALSE(fs::exists(File("out.kve")));
  EXPECT_FALSE(fs::exists(File("out.bkp")));
}

// Standard output and error into one log file ("2>&1"): the reason starts on a line of its own.
TEST_F(ToolOperation, AReasonInALogFileStartsItsOwnLine) {
  const std::string missing = File("missing.bkp").string(), db = File("r.kvs").string();
  // With "sh -c", the first argument after the script becomes $0 and the others "$@". The tool's
  // path and arguments therefore reach it unchanged, with no quoting of paths inside the script.
  // The redirection sends both streams into run.output, and exec makes the exit code the tool's
  // own.
  const kvs::testing::ProgramRun run =
      kvs::testing::runProgram("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&1", KVS_KVCONFIGURATION_PATH,
                                           "-restore", "/src:" + missing, "/dest:" + db});
  EXPECT_EQ(run.exitCode, 1);
  // With both streams in one string, this checks their order as well as the line break between
  // "Restore Failed" and the reason.
  EXPECT_EQ(run.output, "Restore\tDest:" + db + "\tSrc:" + missing +
                            "\nRestore Failed\nKvConfiguration: cannot restore \"" + db +
                            "\": the backup file \"" + missing + "\" does not exist\n");
}

// A named pipe is never opened: every operation that would read or write one is refused at once
// (opening it would wait for a writer or reader for ever).
TEST_F(ToolOperation, NamedPipesAreRefused) {
  const std::string db = Sample("std.kvs").string();
  // Two pipes, one with a .csv name, so that a translation is tried both with and without that
  // extension.
  const std::string pipe = File("pipe").string(), csvPipe = File("pipe.csv").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(csvPipe.c_str(), 0600), 0);
  const std::string before = Describe(db);
  // The pipe is the file to read in the first seven rows and the destination in the last three.
  // The row with -rewrite shows that the switch, which lets other foreign files be replaced, does
  // not extend to pipes.
  const std::vector<std::string> cases[] = {
      {"-restore", "/src:" + pipe, "/dest:" + File("r.kvs").string()},
      {"-import", "/src:" + pipe, "/dest:" + db, "/folder:\\"},
      {"-backup", "/src:" + pipe, "/dest:" + File("b.bkp").string()},
      {"-convert", "/src:" + pipe, "/dest:" + File("c.kvs").string()},
      {"-translate:" + csvPipe, "/dest:" + db},
      {"-translate:" + pipe, "/dest:" + db},
      {"-SyncAll", "/src:" + pipe, "/dest:" + db},
      {"-backup", "/src:" + db, "/dest:" + pipe},
      {"-backup", "-rewrite", "/src:" + db, "/dest:" + pipe},
      {"-export", "/src:" + db, "/dest:" + pipe, "/folder:\\Bolts"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments[0] + " " + arguments[1]);
    // The program is run directly rather than through RunTool so that a time limit can be set. If
    // the tool did open a pipe it would block, and the limit turns that into a failed expectation
    // instead of a test run that hangs.
    kvs::testing::ProgramOptions options;
    options.limit = std::chrono::seconds(20);
    const kvs::testing::ProgramRun run =
        kvs::testing::runProgram(KVS_KVCONFIGURATION_PATH, arguments, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1);
    // Only the end of the message is looked for, starting at the quote that closes the path,
    // because the words before it differ between operations.
    EXPECT_NE(run.errors.find("\" is not a regular file"), std::string::npos) << run.errors;
  }
  EXPECT_EQ(Describe(db), before);
  // A destination that was replaced would now be a regular file, so the pipe must still be a pipe.
  // The names checked next are the outputs of the rows that read from it.
  EXPECT_TRUE(fs::is_fifo(pipe));
  for (const char* name : {"r.kvs", "b.bkp", "c.kvs"}) EXPECT_FALSE(fs::exists(File(name))) << name;
}

// An existing destination that holds no standards database or backup is replaced only with -rewrite;
// a backup, a database or a link to one is replaced (through the link).
TEST_F(ToolOperation, ForeignDestinationsNeedRewrite) {
  const std::string db = Sample("std.kvs").string();
  const fs::path csv = File("data.csv");
  std::ofstream(csv) << "a,b,c\n";
  // The action and role complete the refusal "cannot <action>: the <role> ... exists and is not
  // ...", for example "cannot back up: the backup file".
  const struct {
    const char* operation;
    std::string source;
    std::string action;
    std::string role;
  } cases[] = {
      {"-backup", db, "back up", "backup file"},
      {"-restore", File("std.bkp").string(), "restore", "database"},
      {"-export", db, "export", "export file"},
  };
  // Makes the backup that the -restore row reads; it has to exist before the loop, or that row
  // would fail for want of a source rather than because of its destination.
  ExpectRun({"-backup", "/src:" + db, "/dest:" + File("std.bkp").string()},
            {"Backup\tDest:" + File("std.bkp").string() + "\tSrc:" + db + "\nBackup Complete", 0});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    // Written afresh for each row, because the previous row ended by replacing the file with a
    // database and removing it.
    std::ofstream(csv) << "a,b,c\n";
    const std::string dest = csv.string(), operation = c.operation;
    // Export differs from the other two in three ways: it needs a /folder argument, it logs a line
    // with folder and wait flag, and it accepts only an earlier export file as a replaceable
    // destination.
    const bool exporting = operation == "-export";
    const std::vector<std::string> folder =
        exporting ? std::vector<std::string>{"/folder:\\"} : std::vector<std::string>{};
    std::vector<std::string> arguments = {c.operation, "/src:" + c.source, "/dest:" + dest};
    arguments.insert(arguments.end(), folder.begin(), folder.end());
    const std::string output =
        operation == "-backup" ? "Backup\tDest:" + dest + "\tSrc:" + c.source + "\nBackup Failed"
        : operation == "-restore"
            ? "Restore\tDest:" + dest + "\tSrc:" + c.source + "\nRestore Failed"
            : "Export Dest:" + dest + " Folder:\\ Src:" + c.source + " Wait:0\nExport Failed";
    ExpectRun(arguments,
              {output, 1,
               "cannot " + c.action + ": the " + c.role + " \"" + dest + "\" exists and is not " +
                   (exporting ? "an export file" : "a standards database") + " (-rewrite replaces it)"});
    EXPECT_EQ(ReadText(csv), "a,b,c\n");
    // The same arguments with only -rewrite added must now succeed, so the switch alone makes the
    // difference. It goes in at index 1, just after the operation.
    arguments.insert(arguments.begin() + 1, "-rewrite");
    const ToolRun run = RunTool(arguments);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // Equal ids prove that the text file became a database with all the elements; for the export
    // this holds because the folder "\" covers the whole tree.
    EXPECT_EQ(FileElementIds(csv), FileElementIds(db));
    fs::remove(csv);
  }
  // An export replaces an earlier export, never a whole database.
  const std::string whole = Sample("whole.kvs").string(), wholeBefore = Describe(whole);
  const std::string bolts = File("bolts.kve").string();
  // The second export goes over the first without -rewrite. The ids checked afterwards are those
  // of \Nuts only, 2001 and 2002, so the earlier export of \Bolts was replaced and not merged
  // with.
  for (const std::string folder : {"\\Bolts", "\\Nuts"})
    ExpectRun({"-export", "/src:" + db, "/dest:" + bolts, "/folder:" + folder},
              {"Export Dest:" + bolts + " Folder:" + folder + " Src:" + db + " Wait:0\nExport Complete", 0});
  EXPECT_EQ(FileElementIds(bolts), "2001;2002");
  ExpectRun({"-export", "/src:" + db, "/dest:" + whole, "/folder:\\Bolts"},
            {"Export Dest:" + whole + " Folder:\\Bolts Src:" + db + " Wait:0\nExport Failed", 1,
             "the export file \"" + whole + "\" exists and is not an export file (-rewrite replaces it)"});
  EXPECT_EQ(Describe(whole), wholeBefore);
  // A link to a backup is written through: the link stays, the file it names is replaced.
  const fs::path link = File("link.bkp");
  // The target is relative, so it is looked up from the directory that holds the link.
  fs::create_symlink("std.bkp", link);
  // The existing backup still holds 0x1001. Deleting it from the database makes the two differ, so
  // their equality at the end proves that the new backup reached the file behind the link.
  EXPECT_EQ(FileSql(db, "DELETE FROM elements WHERE id = 0x1001"), "");
  ExpectRun({"-backup", "/src:" + db, "/dest:" + link.string()},
            {"Backup\tDest:" + link.string() + "\tSrc:" + db + "\nBackup Complete", 0});
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Describe(File("std.bkp")), Describe(db));
}

// Server paths of the "SQL:" kind are refused by the library: every operation writes its failure
// lines and the run ends with 1.
TEST_F(ToolOperation, ServerPathsAreRefused) {
  const std::string db = Sample("std.kvs").string();
  // No run may create this file. It is the destination of most rows that read from the server and
  // the translation source of the last, and the loop checks after each run that it is still
  // absent.
  const std::string out = File("out.kvs").string();
  const std::string server = "SQL:SERVER:kv_std";
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"-backup", "/src:" + server, "/dest:" + out},
       "Backup\tDest:" + out + "\tSrc:" + server + "\nBackup Failed"},
      {{"-restore", "/src:" + db, "/dest:" + server},
       "Restore\tDest:" + server + "\tSrc:" + db + "\nRestore Failed"},
      {{"-SyncEx", "/src:" + db, "/dest:" + server},
       "SyncExist\tDest:" + server + "\tSrc:" + db + "\nSyncExist Failed"},
      {{"-Clone", "/src:" + server, "/dest:" + db},
       "Clone \"" + server + "\" to \"" + db + "\".\nClone failed."},
      {{"-export", "/src:" + server, "/dest:" + out, "/folder:\\"},
       "Export Dest:" + out + " Folder:\\ Src:" + server + " Wait:0\nExport Failed"},
      {{"-translate:" + out, "/dest:" + server},
       "Translate Dest:" + server + " Src:" + out + " Export:0\nTranslate Failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    ExpectRun(c.arguments, {c.output, 1});
    EXPECT_FALSE(fs::exists(out));
  }
}

// The source has a newer 0x1001 and a new 0x4001; the destination alone has 0x5001.
TEST_F(ToolOperation, SynchronisationsByOperation) {
  const fs::path source = Sample("src.kvs");
  // Raising "modified" by one makes this copy of 0x1001 newer than the destination's. One call
  // carries both statements, and the "" result covers the two together.
  EXPECT_EQ(FileSql(source,
                    "UPDATE elements SET data = 'new', modified = modified + 1 WHERE id = 0x1001;"
                    "INSERT INTO elements(id, folder, name, kind, data, modified) VALUES (0x4001, 2, 'B', "
                    "'bolt', 'x', 1)"),
            "");
  const std::string src = source.string();
  // The ids tell the operations apart. -SyncEx updates what both sides have, so 4001 is absent;
  // -SyncAll adds 4001 as well; both keep the destination's own 5001. -Clone makes the destination
  // match the source, so 5001 is gone.
  const struct {
    const char* operation;
    std::string output;  // after the destination's path
    std::string ids;
    std::string data1001;
  } cases[] = {
      {"-SyncEx", "\tSrc:" + src + "\nSyncExist Complete", "1001;1002;1003;2001;2002;3001;5001", "new"},
      {"-SyncAll", "\tSrc:" + src + "\nSyncAll Complete", "1001;1002;1003;2001;2002;3001;4001;5001", "new"},
      {"-Clone", "", "1001;1002;1003;2001;2002;3001;4001", "new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    // Adding 1 skips the dash, so "-SyncEx" works on "SyncEx.kvs". A fresh destination per
    // operation keeps one result from feeding the next.
    const fs::path destination = File(std::string(c.operation + 1) + ".kvs");
    Sample(destination.filename().string());
    EXPECT_EQ(FileSql(destination,
                      "INSERT INTO elements(id, folder, name, kind, data, modified) VALUES (0x5001, 5, 'N', "
                      "'nut', 'y', 1)"),
              "");
    const std::string dest = destination.string();
    // Clone logs a sentence of its own, and -SyncEx appears in the log as "SyncExist", so the line
    // cannot be built from the switch. The std::string is needed because the choice before it
    // yields a plain character pointer, and two of those cannot be added.
    const std::string expected = std::string(c.operation) == "-Clone"
                                     ? "Clone \"" + src + "\" to \"" + dest + "\".\nClone complete."
                                     : (std::string(c.operation) == "-SyncEx" ? "SyncExist" : "SyncAll") +
                                           std::string("\tDest:") + dest + c.output;
    ExpectRun({c.operation, "/src:" + src, "/dest:" + dest}, {expected, 0});
    EXPECT_EQ(FileElementIds(destination), c.ids);
    EXPECT_EQ(FileSql(destination, "SELECT data FROM elements WHERE id = 0x1001"), c.data1001);
  }
}

TEST_F(ToolOperation, SynchronisationNeedsVersionThree) {
  const fs::path source = Sample("src.kvs");
  const fs::path destination = Sample("dest.kvs");
  const std::string src = source.string(), dest = destination.string();
  // Only this file is lowered to version 2. The two runs below use it first as source and then as
  // destination, which shows that either side alone is enough for a refusal.
  EXPECT_EQ(FileSql(source, "UPDATE meta SET version = 2"), "");
  ExpectRun({"-SyncAll", "/src:" + src, "/dest:" + dest},
            {"SyncAll\tDest:" + dest + "\tSrc:" + src + "\nSyncAll Failed", 1});
  ExpectRun({"-SyncAll", "/src:" + dest, "/dest:" + src},
            {"SyncAll\tDest:" + src + "\tSrc:" + dest + "\nSyncAll Failed", 1});
  ExpectRun({"-Clone", "/src:" + File("none.kvs").string(), "/dest:" + dest},
            {"Clone \"" + File("none.kvs").string() + "\" to \"" + dest + "\".\nClone failed.", 1});
}

// convert writes nothing and counts as one operation: beside another (which would not run) nothing
// runs. Its result is the library's: an old database converts into a new file, an existing
// destination is refused.
TEST_F(ToolOperation, ConvertIsOneOperation) {
  const fs::path old = File("old.kvs");
  ASSERT_TRUE(m_library.SeedVersion(old, 2));
  const fs::path destination = Sample("dest.kvs");
  const fs::path converted = File("converted.kvs");
  const std::string before = Describe(destination);
  // Each other operation is complete enough to show a result of its own if it ran. The expected
  // output is the error line alone, and the check after the loop confirms that the conversion did
  // not happen either.
  for (const char* other : {"-SyncAll", "-backup"})
    ExpectRun({other, "-convert", "/src:" + old.string(), "/dest:" + converted.string()},
              {Lines({"ERROR: multiple options aren't allowed"}), 1});
  EXPECT_FALSE(fs::exists(converted));
  ExpectRun({"-convert", "/src:" + old.string(), "/dest:" + converted.string()}, {"", 0});
  // The seeded file had version 2; the converted one must report 3 and still hold all six sample
  // elements.
  EXPECT_EQ(FileSql(converted, "SELECT version FROM meta"), "3");
  EXPECT_EQ(FileElementIds(converted), "1001;1002;1003;2001;2002;3001");
  // Conversion is silent in both outcomes, so here the exit code signals the refusal and the
  // unchanged destination confirms it.
  ExpectRun({"-convert", "/src:" + old.string(), "/dest:" + destination.string()}, {"", 1});
  EXPECT_EQ(Describe(destination), before);
  ExpectRun({"-export", "-translate:" + File("t.csv").string()},
            {Lines({"ERROR: multiple options aren't allowed"}), 1});
}

// Import needs the administrator (0, or -1 for a single-user file) unless the wait flag is set; the
// rates follow (wkprates) only an allowed import, whether it succeeded or not.
TEST_F(ToolOperation, ImportByRole) {
  const fs::path source = Sample("src.kvs");
  const std::string src = source.string();
  // Ids and rates are checked separately because they can go different ways. In the failed import
  // of "\NoSuch" by the administrator, 3001 stays missing and the exit code is 1, yet the rates
  // become "labour;steel".
  const struct {
    const char* name;
    int role;  // -1: no users table
    std::vector<std::string> switches;
    std::string folder;
    std::string result;
    std::string ids;    // of the destination afterwards
    std::string rates;  // of the destination afterwards
  } cases[] = {
      {"single-user file", -1, {}, "\\", "Import Complete", "1001;1002;1003;2001;2002;3001", ""},
      {"administrator", 0, {}, "\\", "Import Complete", "1001;1002;1003;2001;2002;3001", ""},
      {"power user", 1, {}, "\\", "Import Failed", "1001;1002;1003;2001;2002", ""},
      {"power user, refused: no rates",
       1,
       {"-wkprates"},
       "\\",
       "Import Failed",
       "1001;1002;1003;2001;2002",
       ""},
      {"power user with wait", 1, {"-wait"}, "\\", "Import Complete", "1001;1002;1003;2001;2002;3001", ""},
      {"failed import still syncs the rates",
       0,
       {"-wkprates"},
       "\\NoSuch",
       "Import Failed",
       "1001;1002;1003;2001;2002",
       "labour;steel"},
      {"rates after an import",
       -1,
       {"-wkprates"},
       "\\",
       "Import Complete",
       "1001;1002;1003;2001;2002;3001",
       "labour;steel"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path destination = Sample("dest" + std::to_string(++n) + ".kvs");
    // Taking out 0x3001 and all rates makes both effects visible: 3001 can return only through the
    // import, and rates only through their own synchronisation.
    EXPECT_EQ(FileSql(destination, "DELETE FROM elements WHERE id = 0x3001; DELETE FROM rates"), "");
    // For -1 no role is set, which leaves the sample as a single-user file.
    if (c.role != -1) SetRole(destination, c.role);
    const std::string dest = destination.string();
    std::vector<std::string> arguments = {"-import", "/dest:" + dest, "/src:" + src, "/folder:" + c.folder};
    arguments.insert(arguments.end(), c.switches.begin(), c.switches.end());
    // Looking at the first switch is enough because no row has more than one. The flag is echoed
    // in the log line as "Wait:1".
    const bool wait = !c.switches.empty() && c.switches[0] == "-wait";
    ExpectRun(arguments, {"Import Dest:" + dest + " Folder:" + c.folder + " Src:" + src +
                              " Wait:" + (wait ? "1" : "0") + "\n" + c.result,
                          c.result == "Import Complete" ? 0 : 1});
    EXPECT_EQ(FileElementIds(destination), c.ids);
    EXPECT_EQ(FileSql(destination, "SELECT code FROM rates ORDER BY code"), c.rates);
  }
}

// "AcadCfg" is the configured default database (none is configured in a program: an empty path);
// any other spelling is a path.
TEST_F(ToolOperation, ImportIntoAcadCfg) {
  const std::string src = Sample("src.kvs").string();
  // Both runs fail with exit code 1, so the echoed path is what tells them apart: empty after
  // "Dest:" for the exact spelling, and "ACADCFG" itself for the other.
  ExpectRun({"-import", "/dest:AcadCfg", "/src:" + src, "/folder:\\"},
            {"Import Dest: Folder:\\ Src:" + src + " Wait:0\nImport Failed", 1});
  ExpectRun({"-import", "/dest:ACADCFG", "/src:" + src, "/folder:\\"},
            {"Import Dest:ACADCFG Folder:\\ Src:" + src + " Wait:0\nImport Failed", 1});
}

// Export names a folder (a text beginning with a backslash) or an element by its hexadecimal id; it
// makes no role test.
TEST_F(ToolOperation, ExportFolderOrElement) {
  const fs::path source = Sample("src.kvs");
  // The role is neither administrator nor single-user, so the exports that succeed below show that
  // the role is not consulted.
  SetRole(source, 2);
  const std::string src = source.string();
  // A folder brings its subfolders along: \Bolts gives 1001 to 1003, and \Bolts\M6 inside it only
  // the first two. An id may carry "0x" or be followed by other text, so "1002 trailing" means
  // 1002. "zz" yields no id, and FFFF is a valid number that no element has.
  const struct {
    std::string folder;
    bool done;
    std::string ids;  // of the export file
  } cases[] = {
      {"\\Bolts", true, "1001;1002;1003"},
      {"\\Bolts\\M6", true, "1001;1002"},
      {"\\", true, "1001;1002;1003;2001;2002;3001"},
      {"2001", true, "2001"},
      {"0x1003", true, "1003"},
      {"1002 trailing", true, "1002"},
      {"", false, ""},
      {"0", false, ""},
      {"zz", false, ""},
      {"FFFF", false, ""},
      {"\\NoSuch", false, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const fs::path file = File("export" + std::to_string(++n) + ".kve");
    const std::string out = file.string();
    ExpectRun({"-export", "/src:" + src, "/dest:" + out, "/folder:" + c.folder},
              {"Export Dest:" + out + " Folder:" + c.folder + " Src:" + src + " Wait:0\n" +
                   (c.done ? "Export Complete" : "Export Failed"),
               c.done ? 0 : 1});
    // A refused export must not leave a file behind, not even an empty one; a fresh name per row
    // keeps an earlier export from hiding that.
    EXPECT_EQ(fs::exists(file), c.done);
    if (c.done) {
      EXPECT_EQ(FileElementIds(file), c.ids);
    }
  }
}

// Translations need the administrator; a power user is told so before the failure line.
TEST_F(ToolOperation, TranslateByRole) {
  const fs::path csv = File("translate.csv");
  std::ofstream(csv) << "Washers,de,Scheiben\n";
  // In the power user's row the role notice and "Translate Failed" stand on one line, so the
  // expected text holds them joined. The empty rows there and for the missing file mean that no
  // German text was stored.
  const struct {
    const char* name;
    int role;
    std::string translate;
    std::string lines;
    std::string rows;
  } cases[] = {
      {"single-user file", -1, csv.string(), "Translate Complete", "Washers|de|Scheiben"},
      {"administrator", 0, csv.string(), "Translate Complete", "Washers|de|Scheiben"},
      {"power user", 1, csv.string(), "Failed. User must have AdminRoleTranslate Failed", ""},
      {"missing file", -1, File("none.csv").string(), "Translate Failed", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path destination = Sample("dest" + std::to_string(++n) + ".kvs");
    if (c.role != -1) SetRole(destination, c.role);
    const std::string dest = destination.string();
    // The switch is spelled with a slash here and with a dash in other tests; both forms are
    // accepted.
    ExpectRun({"/dest:" + dest, "/translate:" + c.translate},
              {"Translate Dest:" + dest + " Src:" + c.translate + " Export:0\n" + c.lines,
               c.lines == "Translate Complete" ? 0 : 1});
    // Limited to German so that the result depends only on the row in the translation file,
    // whatever other languages the table holds.
    EXPECT_EQ(FileSql(destination, "SELECT key, lang, text FROM translations WHERE lang = 'de'"), c.rows);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
