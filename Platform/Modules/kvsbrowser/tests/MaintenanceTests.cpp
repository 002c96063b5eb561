// Whole-database maintenance: backup, restore, repair and conversion of old files, and the library
// loaded as a module by its Windows name.
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Programs.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "BrowserFixture.h"
#include "Schema.h"

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::kvsbrowser;

// A sample large enough that a copy takes several steps (about 3 MB).
std::u16string LargeSample(const std::string& name) {
  std::u16string path = Sample(name);
  EXPECT_TRUE(
      Connect(path)->Run("INSERT INTO elements(id, folder, name, data, modified) VALUES (61441, 1, 'Large', "
                         "zeroblob(3000000), 1)"));
  return path;
}

TEST(KvBrowserBackup, CopiesTheDatabaseAndReplacesAnOlderBackup) {
  std::u16string path = Sample("std.kvs"), backup = ScratchPath("std.bak");
  WriteFile(backup, "an older backup");
  EXPECT_EQ(KvBrowserBackup(path.c_str(), backup.c_str()), S_OK);
  EXPECT_EQ(Describe(backup), Describe(path));
  EXPECT_EQ(ScratchNames(), (std::vector<std::string>{"std.bak", "std.kvs"})) << "no temporary file is left";

  EXPECT_NE(KvBrowserBackup(ScratchPath("missing.kvs").c_str(), ScratchPath("m.bak").c_str()), S_OK);
  EXPECT_NE(KvBrowserBackup(path.c_str(), ScratchPath("no/such/folder.bak").c_str()), S_OK);
  EXPECT_EQ(ScratchNames(), (std::vector<std::string>{"std.bak", "std.kvs"}));
}

TEST(KvBrowserBackup, AnInterruptedCopyLeavesNoPartialFile) {
  std::u16string path = LargeSample("std.kvs"), backup = ScratchPath("std.bak"),
                 fresh = ScratchPath("new.bak");
  WriteFile(backup, "the previous backup");
  kvs::testing::faults().failNth("modules.kvsbrowser.backup", 1);
  EXPECT_NE(KvBrowserBackup(path.c_str(), backup.c_str()), S_OK);
  EXPECT_EQ(ReadFile(backup), "the previous backup");
  kvs::testing::faults().failNth("modules.kvsbrowser.backup", 2);
  EXPECT_NE(KvBrowserBackup(path.c_str(), fresh.c_str()), S_OK);
  EXPECT_EQ(ScratchNames(), (std::vector<std::string>{"std.bak", "std.kvs"}));
  EXPECT_EQ(KvBrowserBackup(path.c_str(), fresh.c_str()), S_OK) << "the point fired once";
  EXPECT_EQ(Describe(fresh), Describe(path));

  // A restore copies the same way: interrupted, it leaves the database as it was.
  std::u16string small = Sample("small.kvs");
  const std::string before = Describe(small);
  kvs::testing::faults().failNth("modules.kvsbrowser.backup", 1);
  EXPECT_NE(KvBrowserRestore(small.c_str(), fresh.c_str()), S_OK);
  EXPECT_EQ(Describe(small), before);
  EXPECT_EQ(ScratchNames(), (std::vector<std::string>{"new.bak", "small.kvs", "std.bak", "std.kvs"}));
}

// Every truncation and every byte flip of a small backup (512-byte pages): never a crash or hang; a
// refused restore makes nothing, and one that is taken gives a database SQLite's integrity check finds
// sound, never carrying the export mark. The variants are restored in a memory file system where there
// is one, as each restore taken flushes its file and folder.
TEST(KvBrowserRestore, DamagedBackupsGiveSoundDatabasesOrNone) {
  std::u16string path = Sample("std.kvs"), backup = ScratchPath("std.bak");
  ASSERT_TRUE(Connect(path)->RunScript("PRAGMA page_size = 512; VACUUM"));
  ASSERT_EQ(KvBrowserBackup(path.c_str(), backup.c_str()), S_OK);
  const std::string good = ReadFile(backup);
  ASSERT_LT(good.size(), 16 * 1024u);
  std::filesystem::path folder = kvs::testing::scratch() / "walk";
  char shm[] = "/dev/shm/kvs-restore-walk-XXXXXX";
  if (std::filesystem::is_directory("/dev/shm") && mkdtemp(shm)) folder = shm;
  std::filesystem::create_directories(folder);
  const std::u16string variant = FromUtf8((folder / "variant.bak").string());
  const std::filesystem::path restored = folder / "restored.kvs";
  int taken = 0, refused = 0;
  auto restore = [&](const std::string& bytes) {
    WriteFile(variant, bytes);
    if (KvBrowserRestore(FromUtf8(restored.string()).c_str(), variant.c_str()) != S_OK) {
      ++refused;
      EXPECT_FALSE(std::filesystem::exists(restored));
      return;
    }
    ++taken;
    kvs::standin::kvsbrowser::Rows rows;
    auto db = Connect(FromUtf8(restored.string()));
    EXPECT_TRUE(db->Run("PRAGMA integrity_check", {}, &rows));
    EXPECT_TRUE(rows.size() == 1 && rows[0][0].bytes == "ok");
    rows.clear();
    EXPECT_TRUE(db->Run("PRAGMA application_id", {}, &rows));
    EXPECT_TRUE(rows.size() == 1 && rows[0][0].integer != kvs::standin::kvsbrowser::kExportFileMark);
    db.reset();
    std::filesystem::remove(restored);
  };
  for (std::size_t size = 0; size < good.size(); ++size) restore(good.substr(0, size));
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::string bytes = good;
    bytes[i] = static_cast<char>(bytes[i] ^ 0xFF);
    restore(bytes);
  }
  EXPECT_GT(taken, 0);
  EXPECT_GT(refused, 0);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"variant.bak"}) << "no temporary file is left";
  std::filesystem::remove_all(folder);
}

TEST(KvBrowserRestore, ReplacesAnExistingDatabaseOrCreatesAMissingOne) {
  std::u16string path = Sample("std.kvs"), backup = ScratchPath("std.bak");
  ASSERT_EQ(KvBrowserBackup(path.c_str(), backup.c_str()), S_OK);
  const std::string saved = Describe(backup);
  ASSERT_EQ(KvBrowserSetUser(path.c_str(), nullptr, 1), S_OK);
  ASSERT_TRUE(Connect(path)->Run("DELETE FROM elements"));
  WriteFile(path + u"-journal", "");     // a leftover of the replaced file
  Held<IDBBrowser> before = Open(path);  // a browser still open on the old content

  EXPECT_EQ(KvBrowserRestore(path.c_str(), backup.c_str()), S_OK);
  EXPECT_EQ(Describe(path), saved);
  EXPECT_EQ(Open(path)->GetRole(), -1);
  std::u16string created = ScratchPath("created.kvs");
  EXPECT_EQ(KvBrowserRestore(created.c_str(), backup.c_str()), S_OK);
  EXPECT_EQ(Describe(created), saved);
  EXPECT_EQ(ScratchNames(), (std::vector<std::string>{"created.kvs", "std.bak", "std.kvs"}));
}

TEST(KvBrowserRestore, RefusesAnArchiveThatIsNotOneOfOurDatabases) {
  std::u16string path = Sample("std.kvs");
  const std::string before = Describe(path);
  std::u16string junk = ScratchPath("junk.bak");
  WriteFile(junk, "junk");
  EXPECT_NE(KvBrowserRestore(path.c_str(), junk.c_str()), S_OK);
  EXPECT_NE(KvBrowserRestore(path.c_str(), ScratchPath("missing.bak").c_str()), S_OK);
  EXPECT_EQ(Describe(path), before);
  EXPECT_EQ(ScratchNames(), (std::vector<std::string>{"junk.bak", "std.kvs"}));
}

// The reason the library keeps for the last failed call.
std::string LastError() {
  WCHAR text[256] = {};
  return KvBrowserLastError(text, 256) <= 256 ? ToUtf8(text) : "<too long>";
}

// Backup and repair take only a standards database: whatever else SQLite opens is refused with its
// reason, and neither the source nor an earlier backup changes.
TEST(KvBrowserMaintenance, RefusesASourceThatIsNoStandardsDatabase) {
  const std::u16string backup = ScratchPath("good.bak");
  ASSERT_EQ(KvBrowserBackup(Sample("std.kvs").c_str(), backup.c_str()), S_OK);
  const std::string good = ReadFile(backup);
  const std::u16string empty = ScratchPath("empty.kvs"), foreign = ScratchPath("foreign.db");
  WriteFile(empty, "");
  WriteFile(foreign, "");
  ASSERT_TRUE(Connect(foreign)->RunScript("CREATE TABLE users(name TEXT); INSERT INTO users VALUES ('x')"));
  const std::string foreignBytes = ReadFile(foreign);
  const struct {
    const char* name;
    std::u16string path;
    std::string bytes;  // of the source afterwards
    const char* reason;
  } cases[] = {
      {"a zero-byte file", empty, "", "not a standards database"},
      {"another program's database", foreign, foreignBytes, "not a standards database"},
      // Never SQLite's memory database: the file of that name, which does not exist.
      {"the name of a memory database", u":memory:", "", "the database does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(KvBrowserBackup(c.path.c_str(), backup.c_str()), S_OK);
    EXPECT_EQ(LastError(), c.reason);
    EXPECT_EQ(ReadFile(backup), good);
    EXPECT_NE(KvBrowserRepair(c.path.c_str()), S_OK);
    EXPECT_EQ(LastError(), c.reason);
    if (c.path[0] != u':' && c.path[0] != u'f') {
      EXPECT_EQ(ReadFile(c.path), c.bytes);
    }
  }
  EXPECT_EQ(ScratchNames(), (std::vector<std::string>{"empty.kvs", "foreign.db", "good.bak", "std.kvs"}));
}

// Every file the library writes is made beside its destination under a short name of its own, so a
// destination name of up to 255 bytes works; a replaced file keeps its mode.
TEST(KvBrowserFiles, LongNamesAndKeptModes) {
  const std::u16string path = Sample("std.kvs");
  const std::string stem(246, 'n');
  const std::u16string longBackup = ScratchPath(stem + ".bak"), longCopy = ScratchPath(stem + ".kvs");
  ASSERT_EQ(ToUtf8(longBackup).size() - kvs::testing::scratch().string().size() - 1, 250u);
  EXPECT_EQ(KvBrowserBackup(path.c_str(), longBackup.c_str()), S_OK) << LastError();
  EXPECT_EQ(KvBrowserRestore(longCopy.c_str(), longBackup.c_str()), S_OK) << LastError();
  EXPECT_EQ(Describe(longCopy), Describe(path));
  std::filesystem::remove(ToUtf8(longCopy));
  const std::u16string old = ScratchPath("old.kvs");
  ASSERT_EQ(KvBrowserSeedVersion(old.c_str(), 2), S_OK);
  EXPECT_EQ(KVD2KVDI(old.c_str(), longCopy.c_str()), S_OK) << LastError();
  EXPECT_TRUE(Held<IDBFolder>(Open(path)->GetFolder(u"\\", 0, 0))->ExportTo(longCopy.c_str()));

  const std::u16string backup = ScratchPath("private.bak");
  WriteFile(backup, "older");
  ASSERT_EQ(chmod(ToUtf8(backup).c_str(), 0600), 0);
  EXPECT_EQ(KvBrowserBackup(path.c_str(), backup.c_str()), S_OK);
  EXPECT_EQ(std::filesystem::status(ToUtf8(backup)).permissions(), std::filesystem::perms(0600));
  // The conversion never replaces a file: refused at the rename, the file and its folder unchanged.
  EXPECT_NE(KVD2KVDI(old.c_str(), backup.c_str()), S_OK);
  EXPECT_EQ(LastError(), "the destination \"" + ToUtf8(backup) + "\" exists already");
  EXPECT_EQ(Describe(backup), Describe(path));
  EXPECT_EQ(ScratchNames().size(), 5u) << "no temporary file is left";
}

// A destination that is a symbolic link (or a chain of them) is written through: the file the link
// finally names is replaced beside itself, the links stay, and no temporary is left in either folder.
TEST(KvBrowserFiles, LinkedDestinationsAreWrittenThrough) {
  const std::u16string path = Sample("std.kvs");
  std::filesystem::create_directory(ToUtf8(ScratchPath("real")));
  const struct {
    const char* name;
    std::string target;  // under "real/", holding "old" first unless empty (a dangling link)
    std::function<bool(const std::u16string& link)> write;
  } cases[] = {
      {"backup", "a.bak",
       [&](const std::u16string& link) { return KvBrowserBackup(path.c_str(), link.c_str()) == S_OK; }},
      {"restore", "b.kvs",
       [&](const std::u16string& link) {
         WriteFile(ScratchPath("b.bak"), ReadFile(path));
         const bool done = KvBrowserRestore(link.c_str(), ScratchPath("b.bak").c_str()) == S_OK;
         std::filesystem::remove(ToUtf8(ScratchPath("b.bak")));
         return done;
       }},
      {"export", "c.kve",
       [&](const std::u16string& link) {
         return Held<IDBFolder>(Open(path)->GetFolder(u"\\", 0, 0))->ExportTo(link.c_str());
       }},
      {"translations", "d.csv",
       [&](const std::u16string& link) { return Open(path)->Translate(false, link.c_str()); }},
      {"conversion to a dangling link", "",
       [&](const std::u16string& link) {
         const std::u16string old = ScratchPath("old.kvs");
         const bool done =
             KvBrowserSeedVersion(old.c_str(), 2) == S_OK && KVD2KVDI(old.c_str(), link.c_str()) == S_OK;
         std::filesystem::remove(ToUtf8(old));
         return done;
       }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = c.target.empty() ? "e.kvs" : c.target;
    const std::filesystem::path real = ToUtf8(ScratchPath("real/" + target));
    if (!c.target.empty()) WriteFile(ScratchPath("real/" + target), "old");
    // link<n> -> hop<n> -> real/<target>, both relative.
    const std::u16string link = ScratchPath("link" + std::to_string(++n));
    std::filesystem::create_symlink("hop" + std::to_string(n), ToUtf8(link));
    std::filesystem::create_symlink("real/" + target, ToUtf8(ScratchPath("hop" + std::to_string(n))));
    EXPECT_TRUE(c.write(link)) << LastError();
    EXPECT_TRUE(std::filesystem::is_symlink(ToUtf8(link)));
    EXPECT_NE(ReadFile(ScratchPath("real/" + target)), "old");
    EXPECT_FALSE(ReadFile(ScratchPath("real/" + target)).empty());
  }
  EXPECT_EQ(ScratchNames(),
            (std::vector<std::string>{"hop1", "hop2", "hop3", "hop4", "hop5", "link1", "link2", "link3",
                                      "link4", "link5", "real", "std.kvs"}));
  std::vector<std::string> real;
  for (const auto& entry : std::filesystem::directory_iterator(ToUtf8(ScratchPath("real"))))
    real.push_back(entry.path().filename().string());
  std::sort(real.begin(), real.end());
  EXPECT_EQ(real, (std::vector<std::string>{"a.bak", "b.kvs", "c.kve", "d.csv", "e.kvs"}));
}

// Only a file that holds something other than a standards database or a backup of one is foreign to a
// backup; to an export, any file but an export file. Something that is not a regular file is never
// opened: the writes refuse it themselves.
TEST(KvBrowserFiles, ForeignFiles) {
  const std::u16string path = Sample("std.kvs"), backup = ScratchPath("std.bak"),
                       csv = ScratchPath("data.csv"), exported = ScratchPath("bolts.kve"),
                       pipe = ScratchPath("pipe");
  ASSERT_EQ(KvBrowserBackup(path.c_str(), backup.c_str()), S_OK);
  ASSERT_TRUE(Held<IDBFolder>(Open(path)->GetFolder(u"\\Bolts", 0, 0))->ExportTo(exported.c_str()));
  WriteFile(csv, "a,b,c\n");
  ASSERT_EQ(mkfifo(ToUtf8(pipe).c_str(), 0600), 0);
  const struct {
    std::u16string path;
    HRESULT backup, export_;  // the answers for KVB_WRITE_BACKUP and KVB_WRITE_EXPORT
  } cases[] = {
      {path, S_FALSE, S_OK},
      {backup, S_FALSE, S_OK},
      {exported, S_FALSE, S_FALSE},
      {csv, S_OK, S_OK},
      {ScratchPath("missing.kvs"), S_FALSE, S_FALSE},
      {ScratchPath(""), S_FALSE, S_FALSE},
      {pipe, S_FALSE, S_FALSE},
      {u"pgsql:db", S_FALSE, S_FALSE},
      {u"", S_FALSE, S_FALSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    EXPECT_EQ(KvBrowserIsForeignFile(c.path.c_str(), KVB_WRITE_BACKUP), c.backup);
    EXPECT_EQ(KvBrowserIsForeignFile(c.path.c_str(), KVB_WRITE_EXPORT), c.export_);
  }
  EXPECT_EQ(ReadFile(csv), "a,b,c\n");
}

// An export writes a file: a server path names none and is refused before anything is written, as a
// backup's is.
TEST(KvBrowserFiles, ExportsRefuseServerPaths) {
  const std::u16string path = Sample("std.kvs");
  Held<IDBBrowser> browser = Open(path);
  Held<IDBFolder> folder(browser->GetFolder(u"\\Bolts", 0, 0));
  ASSERT_TRUE(folder);
  const ULONGLONG id = 0x2001;
  Held<IDBElement> element(browser->GetElement(0, &id, KVB_ELEMENT_BY_ID));
  ASSERT_TRUE(element);
  for (const std::u16string text : {u"pgsql:db", u"PGSQL:host:5432:db", u"SQL:srv:db", u"sql:srv:db"}) {
    SCOPED_TRACE(ToUtf8(text));
    const std::string reason = "the export file \"" + ToUtf8(text) + "\" is not a file path";
    EXPECT_FALSE(folder->ExportTo(text.c_str()));
    EXPECT_EQ(LastError(), reason);
    EXPECT_FALSE(element->ExportTo(text.c_str()));
    EXPECT_EQ(LastError(), reason);
  }
  EXPECT_EQ(ScratchNames(), (std::vector<std::string>{"std.kvs"}));
}

TEST(KvBrowserMaintenance, EachCallIsJournaledWithThePathsPassed) {
  std::u16string path = Sample("std.kvs"), backup = ScratchPath("std.bak");
  EXPECT_EQ(KvBrowserBackup(path.c_str(), backup.c_str()), S_OK);
  EXPECT_EQ(KvBrowserRestore(u"SQL:srv:db", u" std.bak"), E_NOTIMPL);
  EXPECT_EQ(KvBrowserRepair(path.c_str()), S_OK);
  EXPECT_EQ(KvBrowserBackup(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(KvBrowserRepair(u""), E_INVALIDARG);
  std::vector<std::string> calls;
  for (const auto& entry : kvs::testing::journal("modules.kvsbrowser").entries())
    if (entry.kind.starts_with("KvBrowser")) calls.push_back(entry.kind + " " + entry.text);
  const std::string file = ToUtf8(path), archive = ToUtf8(backup);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "KvBrowserBackup " + file + "|" + archive, "KvBrowserRestore SQL:srv:db| std.bak",
                       "KvBrowserRepair " + file, "KvBrowserBackup (null)|(null)", "KvBrowserRepair "}));
}

// A database the user may read but not write is refused, unchanged. Root writes any file, so the
// repair then runs in a child that drops to the unprivileged "nobody".
TEST(KvBrowserRepair, ADatabaseThatCannotBeWrittenIsNotRepaired) {
  char folderName[] = "/tmp/kvs-repair-XXXXXX";
  ASSERT_NE(mkdtemp(folderName), nullptr);
  const std::filesystem::path folder(folderName);
  std::filesystem::permissions(folder, std::filesystem::perms(0755));
  const std::u16string source = Sample("std.kvs");
  const std::filesystem::path file = folder / "std.kvs";
  std::filesystem::copy_file(ToUtf8(source), file);
  std::filesystem::permissions(file, std::filesystem::perms(0444));
  const std::u16string path = FromUtf8(file.string());
  const std::string before = ReadFile(path);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    _exit(KvBrowserRepair(path.c_str()) == E_ACCESSDENIED ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: another answer than E_ACCESSDENIED, 3: could not drop to nobody";
  EXPECT_EQ(ReadFile(path), before);
  std::filesystem::remove_all(folder);
}

TEST(KvBrowserRepair, RebuildsAHealthyFileAndReportsDamage) {
  std::u16string path = LargeSample("std.kvs");
  const std::string before = Describe(path);
  EXPECT_EQ(KvBrowserRepair(path.c_str()), S_OK);
  EXPECT_EQ(Describe(path), before);

  std::string bytes = ReadFile(path);
  ASSERT_GT(bytes.size(), 3 * 4096u);
  for (std::size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = 'x';
  std::u16string damaged = ScratchPath("damaged.kvs");
  WriteFile(damaged, bytes);
  EXPECT_NE(KvBrowserRepair(damaged.c_str()), S_OK);
  std::u16string text = ScratchPath("text.kvs");
  WriteFile(text, "not a database");
  EXPECT_NE(KvBrowserRepair(text.c_str()), S_OK);
  EXPECT_NE(KvBrowserRepair(ScratchPath("missing.kvs").c_str()), S_OK);
  EXPECT_FALSE(std::filesystem::exists(kvs::testing::scratch() / "missing.kvs"));
}

TEST(KvBrowserConvert, OldVersionsBecomeCurrentFiles) {
  struct Case {
    int version;
    std::string e1002, rates;
  } cases[] = {
      {1, "element 1002 \\Bolts\\M6 Bolt M6x30 bolt d=6;l=30 vost:M6x30 - 1622548800", ""},
      {2, "element 1002 \\Bolts\\M6 Bolt M6x30 bolt d=6;l=30 vost:M6x30 - 1622548800",
       "rate labour 30 1622548800"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string version = std::string(1, 'v').append(std::to_string(c.version));
    std::u16string old = ScratchPath(version + ".kvs");
    std::u16string converted = ScratchPath(version + "-new.kvs");
    ASSERT_EQ(KvBrowserSeedVersion(old.c_str(), c.version), S_OK);
    EXPECT_EQ(Open(old)->GetVersion(), c.version);
    EXPECT_EQ(KVD2KVDI(old.c_str(), converted.c_str()), 0);
    std::string d = Describe(converted);
    EXPECT_EQ(LineOf(d, "version"), "version 3");
    EXPECT_EQ(LineOf(d, "element 1002"), c.e1002);
    EXPECT_EQ(LineOf(d, "rate labour"), c.rates);
    EXPECT_EQ(Open(converted)->GetVersion(), 3);
    EXPECT_NE(KVD2KVDI(old.c_str(), converted.c_str()), 0) << "an existing destination is kept";
  }
  EXPECT_NE(KVD2KVDI(ScratchPath("missing.kvs").c_str(), ScratchPath("out.kvs").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(kvs::testing::scratch() / "out.kvs"));
  EXPECT_EQ(KvBrowserSeedVersion(ScratchPath("v4.kvs").c_str(), 4), E_INVALIDARG);
  EXPECT_NE(KvBrowserSeedSample(ScratchPath("v1.kvs").c_str()), S_OK) << "seeding never overwrites";
}

// What the sqlite3 shell (the Debian package's) prints for one statement on a file, run directly with an
// argument vector; nullopt when the shell is not installed or fails.
std::optional<std::string> SqliteShell(const std::u16string& file, const char* statement) {
  const kvs::testing::ProgramRun run =
      kvs::testing::runProgram("/usr/bin/sqlite3", {"-bail", "-readonly", ToUtf8(file), statement});
  if (run.exitCode != 0) return std::nullopt;
  return run.output;
}

TEST(KvBrowserFiles, TheSqliteShellReadsWhatTheLibraryWrites) {
  if (!SqliteShell(Sample("probe.kvs"), "SELECT 1;")) GTEST_SKIP() << "no sqlite3 shell";
  std::u16string path = Sample("std.kvs"), backup = ScratchPath("std.bak"),
                 exported = ScratchPath("bolts.kvx");
  ASSERT_EQ(KvBrowserBackup(path.c_str(), backup.c_str()), S_OK);
  ASSERT_TRUE(Held<IDBFolder>(Open(path)->GetFolder(u"\\Bolts", 0, 0))->ExportTo(exported.c_str()));
  for (const std::u16string& file : {backup, exported}) {
    SCOPED_TRACE(ToUtf8(file));
    EXPECT_EQ(SqliteShell(file, "PRAGMA integrity_check;"), "ok\n");
    EXPECT_EQ(SqliteShell(file, "SELECT version FROM meta;"), "3\n");
  }
  EXPECT_EQ(
      SqliteShell(exported, "SELECT group_concat(path, ' ') FROM (SELECT path FROM folders ORDER BY path);"),
      "\\ \\Bolts \\Bolts\\M6 \\Bolts\\M8\n");
}

TEST(KvBrowserModule, LoadsByNameWithEveryExport) {
  HMODULE module = LoadLibraryW(u"kvsbrowser.dll");
  ASSERT_NE(module, nullptr);
  for (const char* name : {"KvCreateBrowser", "KvBrowserBackup", "KvBrowserRestore", "KvBrowserRepair",
                           "KVD2KVDI", "KvBrowserSeedSample", "KvBrowserSeedVersion", "KvBrowserSetUser",
                           "KvBrowserDescribe", "KvBrowserLastError"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(GetProcAddress(module, name), nullptr);
  }
  auto seed = reinterpret_cast<KvBrowserSeedSampleProc>(
      reinterpret_cast<void*>(GetProcAddress(module, "KvBrowserSeedSample")));
  auto create = reinterpret_cast<KvCreateBrowserProc>(
      reinterpret_cast<void*>(GetProcAddress(module, "KvCreateBrowser")));
  std::u16string path = ScratchPath("std.kvs");
  ASSERT_EQ(seed(path.c_str()), S_OK);
  IDBBrowser* browser = nullptr;
  ASSERT_EQ(create(&browser, path.c_str(), 0), S_OK);
  EXPECT_TRUE(browser->IsOpen());
  EXPECT_EQ(browser->GetVersion(), KVB_CURRENT_VERSION);
  browser->Release();
  EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace KVS_UNITY_ID
}  // namespace
