// The browser over a database file: opening, roles, lookups, export and import, synchronisation and
// translations, each on sample databases the test makes.
#include <Windows/Testing/Journal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BrowserFixture.h"
#include "Database.h"

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::kvsbrowser;
using kvs::standin::kvsbrowser::Value;

// Tests the database browser through its exported functions and interfaces, on real database
// files. A typical test seeds sample databases, edits them by SQL over a direct connection where
// it needs special rows, acts through a browser and compares the text from Describe with literal
// lines. Describe prints element ids in hex while the SQL uses decimal, so id 4097 in a statement
// is element 1001 in the text. Connections used for edits are closed before a browser works on the
// same file. The synchronisation tests share KvBrowserSync, which builds a source and a target for
// each test.
TEST(KvBrowserOpen, OpensOnlyExistingDatabasesAndNeverCreatesOne) {
  std::u16string sample = Sample("std.kvs");
  std::u16string text = ScratchPath("notes.txt");
  WriteFile(text, "not a database\n");
  struct Case {
    std::u16string path;
    bool open;
  } cases[] = {{sample, true},
               {ScratchPath("missing.kvs"), false},
               {text, false},
               {u"file:" + ScratchPath("missing.kvs") + u"?mode=rwc", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    HRESULT hr = E_FAIL;
    Held<IDBBrowser> browser = Open(c.path, 0, &hr);
    // Creation succeeds even for a missing or unreadable database; callers must ask IsOpen, and a
    // browser that is not open reports version 0.
    EXPECT_EQ(hr, S_OK);
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->IsOpen(), c.open);
    EXPECT_EQ(browser->GetVersion(), c.open ? 3 : 0);
  }
  // Covers both missing.kvs cases: the plain path, and the "file:" text whose mode=rwc would let
  // SQLite create the file if it were taken as a URI.
  EXPECT_FALSE(std::filesystem::exists(kvs::testing::scratch() / "missing.kvs"));
  EXPECT_EQ(ReadFile(text), "not a database\n");
}

TEST(KvBrowserOpen, RoleComesFromTheUsersTableByTheCurrentUser) {
  std::u16string path = Sample("std.kvs");
  EXPECT_EQ(Open(path)->GetRole(), -1) << "a file without a users table is a single-user file";
  EXPECT_EQ(Open(path)->GetUserId(), 0);
  // Adding any user gives the file a users table, and from then on the current user, who is not in
  // it yet, gets role 2 instead of -1.
  ASSERT_EQ(KvBrowserSetUser(path.c_str(), u"someone else", 0), S_OK);
  EXPECT_EQ(Open(path)->GetRole(), 2) << "a user not listed";
  // The first pass adds the current user (a null name) after "someone else", which gives id 2. The
  // later passes must change the role of that same entry, so the id stays 2.
  for (int role : {1, 0, 2}) {
    SCOPED_TRACE(role);
    ASSERT_EQ(KvBrowserSetUser(path.c_str(), nullptr, role), S_OK);
    Held<IDBBrowser> browser = Open(path);
    EXPECT_EQ(browser->GetRole(), role);
    EXPECT_EQ(browser->GetUserId(), 2) << "the second user added";
  }
  EXPECT_EQ(KvBrowserSetUser(path.c_str(), nullptr, 3), E_INVALIDARG);
}

TEST(KvBrowserLookup, FoldersByPathAndElementsById) {
  Held<IDBBrowser> browser = Open(Sample("std.kvs"));
  // A path must start with a backslash and match case, while one trailing backslash is accepted.
  // The quote and percent cases show that the text is matched literally, neither spliced into the
  // SQL nor used as a pattern.
  struct FolderCase {
    const char16_t* path;
    bool found;
  } folders[] = {
      {u"\\", true},     {u"\\Bolts", true}, {u"\\Bolts\\M6\\", true},       {u"\\bolts", false},
      {u"Bolts", false}, {u"", false},       {u"\\Bolts' OR '1'='1", false}, {u"\\Bolts\\%", false}};
  for (const FolderCase& c : folders) {
    SCOPED_TRACE(ToUtf8(c.path));
    Held<IDBFolder> folder(browser->GetFolder(c.path, 0, 0));
    EXPECT_EQ(static_cast<bool>(folder), c.found);
  }
  const ULONGLONG present = 0x1001, absent = 0x9999, invalid = KVB_INVALID_ELEMENT_ID;
  EXPECT_TRUE(Held<IDBElement>(browser->GetElement(0, &present, KVB_ELEMENT_BY_ID)));
  EXPECT_FALSE(Held<IDBElement>(browser->GetElement(0, &absent, KVB_ELEMENT_BY_ID)));
  EXPECT_FALSE(Held<IDBElement>(browser->GetElement(0, &invalid, KVB_ELEMENT_BY_ID)));
  // An id that exists is still not looked up without the by-id flag.
  EXPECT_FALSE(Held<IDBElement>(browser->GetElement(0, &present, 0)));
  EXPECT_FALSE(Held<IDBElement>(browser->GetElement(0, nullptr, KVB_ELEMENT_BY_ID)));
  EXPECT_EQ(kvs::testing::journal("modules.kvsbrowser").lines().back(), "GetElement BFBF9A6B50B0F27C");
}

TEST(KvBrowserLookup, HeadlessWindowsAreRecorded) {
  Held<IDBBrowser> browser = Open(Sample("std.kvs"));
  KvBrowseParams params;
  params.m_wOptions = 0x101;
  Held<IUnknown> window(browser->OpenBrowser(&params, 0));
  EXPECT_TRUE(window);
  EXPECT_EQ(browser->OpenBrowser(nullptr, 0), nullptr);
  // A file without a users table gives user id 0, hence user=0 in the expected line.
  browser->EditUsers(true, browser->GetUserId(), 0);
  // Returns false for the null source, yet the request still leaves its line in the journal.
  EXPECT_FALSE(browser->Synchronize(nullptr, KVB_SYNC_TOOLS));
  std::vector<std::string> lines = kvs::testing::journal("modules.kvsbrowser").lines();
  // Compares just the last three lines, since the journal may hold earlier ones. That they follow
  // each other directly also shows that the OpenBrowser call with null parameters recorded
  // nothing.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"OpenBrowser options=0x101", "EditUsers modal=1 user=0",
                                      "SynchronizationTools"}));
}

TEST(KvBrowserTransfer, FolderAndElementExportsHoldTheSubtree) {
  std::u16string path = Sample("std.kvs");
  Held<IDBBrowser> browser = Open(path);
  std::u16string bolts = ScratchPath("bolts.kvx"), root = ScratchPath("root.kvx"),
                 nut = ScratchPath("nut.kvx");
  WriteFile(bolts, "an older file the export replaces");
  EXPECT_TRUE(Held<IDBFolder>(browser->GetFolder(u"\\Bolts", 0, 0))->ExportTo(bolts.c_str()));
  EXPECT_TRUE(Held<IDBFolder>(browser->GetFolder(u"\\", 0, 0))->ExportTo(root.c_str()));
  const ULONGLONG id = 0x2001;
  EXPECT_TRUE(Held<IDBElement>(browser->GetElement(0, &id, KVB_ELEMENT_BY_ID))->ExportTo(nut.c_str()));

  // The whole text is compared, so this also shows what a folder export leaves out: other folders,
  // rates and translations. The folders keep their full paths from the root.
  EXPECT_EQ(Describe(bolts),
            "version 3\nfolder \\\nfolder \\Bolts\nfolder \\Bolts\\M6\nfolder \\Bolts\\M8\n"
            "element 1001 \\Bolts\\M6 Bolt M6x20 bolt d=6;l=20 vost:M6x20 inv:M6x20 1622548800\n"
            "element 1002 \\Bolts\\M6 Bolt M6x30 bolt d=6;l=30 vost:M6x30 - 1622548800\n"
            "element 1003 \\Bolts\\M8 Bolt M8x40 bolt d=8;l=40 vost:M8x40 inv:M8x40 1622548800\n");
  // A single exported element is placed in the root folder of the new file, not in the folder it
  // came from.
  EXPECT_EQ(LineOf(Describe(nut), "element"), "element 2001 \\ Nut M6 nut d=6 - inv:NutM6 1622548800");
  std::string whole = Describe(path), exported = Describe(root);
  // Compares the text up to the first "rate", because rates are not part of an export. If an
  // export has no such line, find gives npos and substr takes the whole text.
  EXPECT_EQ(exported.substr(0, exported.find("rate")), whole.substr(0, whole.find("rate")))
      << "the root's export holds every folder and element";
  // The export does not create missing parent folders.
  EXPECT_FALSE(
      Held<IDBFolder>(browser->GetFolder(u"\\Nuts", 0, 0))->ExportTo(ScratchPath("no/such/dir.kvx").c_str()));
}

TEST(KvBrowserTransfer, ImportMergesUnderTheFolderAndTheNewerElementWins) {
  std::u16string source = Sample("source.kvs"), target = Sample("target.kvs");
  std::u16string file = ScratchPath("bolts.kvx");
  ASSERT_TRUE(Held<IDBFolder>(Open(source)->GetFolder(u"\\Bolts", 0, 0))->ExportTo(file.c_str()));
  auto edit = Connect(file);
  // One second is enough to decide the merge: 4097 (0x1001) becomes newer than the target's copy
  // and 4098 (0x1002) older. The data texts show which side won.
  ASSERT_TRUE(edit->Run("UPDATE elements SET data = 'newer', modified = modified + 1 WHERE id = 4097"));
  ASSERT_TRUE(edit->Run("UPDATE elements SET data = 'older', modified = modified - 1 WHERE id = 4098"));
  // EnsureFolder gives the id of \Bolts\M10 to store in the row, so the import has to bring in
  // both a new element and a new folder.
  ASSERT_TRUE(edit->Run(
      "INSERT INTO elements(id, folder, name, kind, modified) VALUES (?1, ?2, 'New', 'bolt', 5)",
      {Value::Int(0x1009), Value::Int(kvs::standin::kvsbrowser::EnsureFolder(*edit, "\\Bolts\\M10"))}));
  // Closes the connection so that the import reads a finished file.
  edit.reset();

  Held<IDBBrowser> browser = Open(target);
  EXPECT_TRUE(Held<IDBFolder>(browser->GetFolder(u"\\Nuts", 0, 0))->ImportFrom(file.c_str()));
  std::string d = Describe(target);
  EXPECT_NE(d.find("folder \\Nuts\\Bolts\\M10\n"), std::string::npos);
  // Elements are matched by id, not by place: the newer copy overwrites the one in \Bolts\M6 and
  // moves it to \Nuts\Bolts\M6, with 1622548800 + 1 as its time.
  EXPECT_EQ(LineOf(d, "element 1001"),
            "element 1001 \\Nuts\\Bolts\\M6 Bolt M6x20 bolt newer vost:M6x20 inv:M6x20 1622548801");
  // The older copy changes nothing, not even the folder, although its folder was imported under
  // \Nuts.
  EXPECT_EQ(LineOf(d, "element 1002"),
            "element 1002 \\Bolts\\M6 Bolt M6x30 bolt d=6;l=30 vost:M6x30 - 1622548800");
  EXPECT_EQ(LineOf(d, "element 1009"), "element 1009 \\Nuts\\Bolts\\M10 New bolt - - - 5");

  Held<IDBFolder> root(browser->GetFolder(u"\\", 0, 0));
  EXPECT_FALSE(root->ImportFrom(ScratchPath("missing.kvx").c_str()));
  WriteFile(ScratchPath("junk.kvx"), "junk");
  EXPECT_FALSE(root->ImportFrom(ScratchPath("junk.kvx").c_str()));
  std::u16string old = ScratchPath("old.kvs");
  ASSERT_EQ(KvBrowserSeedVersion(old.c_str(), 1), S_OK);
  EXPECT_FALSE(root->ImportFrom(old.c_str())) << "only a current-version file is an export file";
}

// The synchronisation fixture: the source changes 0x1001 (newer, with both models), 0x1002 (older),
// adds 0x4001 in a new folder and raises the steel rate.
class KvBrowserSync : public ::testing::Test {
 protected:
  // The sample's elements carry the time 1622548800, so 1700000000 makes 0x1001 newer and
  // 1600000000 makes 0x1002 older than in the target. Id 16385 is 0x4001. The connection closes
  // when SetUp returns, before a test opens the files.
  void SetUp() override {
    m_target = Sample("target.kvs");
    m_source = Sample("source.kvs");
    auto edit = Connect(m_source);
    ASSERT_TRUE(edit->RunScript(
        "UPDATE elements SET data = 'new', model_vost = 'vost2', model_inv = 'inv2', modified = 1700000000 "
        "WHERE id = 4097;"
        "UPDATE elements SET data = 'old', model_vost = 'vost-old', modified = 1600000000 WHERE id = 4098;"
        "UPDATE rates SET value = 2.5, modified = 1700000000 WHERE code = 'steel';"));
    ASSERT_TRUE(edit->Run(
        "INSERT INTO elements(id, folder, name, kind, modified) VALUES (16385, ?1, 'Screw', 'screw', 1)",
        {Value::Int(kvs::standin::kvsbrowser::EnsureFolder(*edit, "\\Screws"))}));
  }
  // Opens both browsers anew for each call; the temporaries live until the end of the full
  // expression, so the source outlasts Synchronize.
  bool Sync(DWORD flags) { return Open(m_target)->Synchronize(Open(m_source).p, flags); }
  std::u16string m_target, m_source;
};

TEST_F(KvBrowserSync, FlagWordsChooseWhatIsCopied) {
  const std::string base1001 =
      "element 1001 \\Bolts\\M6 Bolt M6x20 bolt d=6;l=20 vost:M6x20 inv:M6x20 1622548800";
  const std::string base1002 = "element 1002 \\Bolts\\M6 Bolt M6x30 bolt d=6;l=30 vost:M6x30 - 1622548800";
  const std::string new1001 = "element 1001 \\Bolts\\M6 Bolt M6x20 bolt new vost2 inv2 1700000000";
  const std::string rateOld = "rate steel 1.25 1622548800", rateNew = "rate steel 2.5 1700000000";
  // The rows show the flags by effect. 0x1 updates existing elements that are newer in the source,
  // 0x4 also adds missing ones, and 0x8000 lets older ones overwrite too. 0x40000 keeps the
  // target's two models, 0x200000 its first and 0x400000 its second. 0x800000 brings the first
  // model even from an older element, leaving data and time alone, unless 0x200000 is set as well.
  // 0x100000 copies rates and works without an element flag. 0x1000000 changes nothing for this
  // data.
  struct Case {
    DWORD flags;
    std::string e1001, e1002;
    bool added;
    std::string rate;
  } cases[] = {
      {0x1, new1001, base1002, false, rateOld},
      {0x1 | 0x8000, new1001, "element 1002 \\Bolts\\M6 Bolt M6x30 bolt old vost-old - 1600000000", false,
       rateOld},
      {0x4, new1001, base1002, true, rateOld},
      {0x1 | 0x40000, "element 1001 \\Bolts\\M6 Bolt M6x20 bolt new vost:M6x20 inv:M6x20 1700000000",
       base1002, false, rateOld},
      {0x1 | 0x200000, "element 1001 \\Bolts\\M6 Bolt M6x20 bolt new vost:M6x20 inv2 1700000000", base1002,
       false, rateOld},
      {0x1 | 0x400000, "element 1001 \\Bolts\\M6 Bolt M6x20 bolt new vost2 inv:M6x20 1700000000", base1002,
       false, rateOld},
      {0x1 | 0x800000, new1001, "element 1002 \\Bolts\\M6 Bolt M6x30 bolt d=6;l=30 vost-old - 1622548800",
       false, rateOld},
      {0x1 | 0x1000000, new1001, base1002, false, rateOld},
      {0x1 | 0x800000 | 0x200000, new1001.substr(0, new1001.find("vost2")) + "vost:M6x20 inv2 1700000000",
       base1002, false, rateOld},
      {0x100000, base1001, base1002, false, rateNew},
      {0x4 | 0x100000, new1001, base1002, true, rateNew},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.flags);
    std::filesystem::remove(kvs::testing::scratch() / "target.kvs");
    // Synchronize changes the target, so each case gets a new one; the source is just read and can
    // be shared.
    m_target = Sample("target.kvs");
    EXPECT_TRUE(Sync(c.flags));
    std::string d = Describe(m_target);
    EXPECT_EQ(LineOf(d, "element 1001"), c.e1001);
    EXPECT_EQ(LineOf(d, "element 1002"), c.e1002);
    // LineOf gives "" for a line that is not there, which is how a case without 0x4 proves that
    // the element was not added.
    EXPECT_EQ(LineOf(d, "element 4001"), c.added ? "element 4001 \\Screws Screw screw - - - 1" : "");
    EXPECT_EQ(LineOf(d, "rate steel"), c.rate);
  }
}

TEST_F(KvBrowserSync, CloneReplacesTheWholeContent) {
  auto edit = Connect(m_target);
  // Id 20481 (0x5001) exists in the target alone, so the texts can be equal only if the clone also
  // deletes.
  ASSERT_TRUE(
      edit->Run("INSERT INTO elements(id, folder, name, modified) VALUES (20481, 6, 'Only here', 1)"));
  edit.reset();
  EXPECT_TRUE(Sync(0x2000000 | 0x100000));
  EXPECT_EQ(Describe(m_target), Describe(m_source));
  // A clone keeps nothing of the target, so leaving the models out empties them (- -), whereas 0x1
  // with 0x40000 keeps the target's own.
  EXPECT_TRUE(Sync(0x2000000 | 0x40000));
  EXPECT_EQ(LineOf(Describe(m_target), "element 1001"),
            "element 1001 \\Bolts\\M6 Bolt M6x20 bolt new - - 1700000000");
}

TEST_F(KvBrowserSync, RefusedWithoutAnOperationAnOldSourceOrAReadOnlyTarget) {
  const std::string before = Describe(m_target);
  EXPECT_FALSE(Sync(0));
  // These two flags only modify an element copy; without 0x1 or 0x4 there is nothing to do, and
  // the call fails as it does for 0.
  EXPECT_FALSE(Sync(0x8000 | 0x40000));
  std::u16string old = ScratchPath("old.kvs");
  ASSERT_EQ(KvBrowserSeedVersion(old.c_str(), 2), S_OK);
  Held<IDBBrowser> oldSource = Open(old);
  // An older database can be opened and reports its version; it is the synchronisation that
  // refuses it as a source.
  EXPECT_EQ(oldSource->GetVersion(), 2);
  EXPECT_FALSE(Open(m_target)->Synchronize(oldSource.p, 0x4));
  EXPECT_FALSE(Open(m_target, KVB_OPEN_READ_ONLY)->Synchronize(Open(m_source).p, 0x4));
  EXPECT_FALSE(Open(ScratchPath("missing.kvs"))->Synchronize(Open(m_source).p, 0x4));
  // One comparison after the whole series is enough, because any refused call that wrote something
  // would show here.
  EXPECT_EQ(Describe(m_target), before);
}

TEST(KvBrowserTranslate, CsvAndDatabaseFilesRoundTrip) {
  std::u16string path = Sample("std.kvs"), other = Sample("other.kvs");
  std::u16string csv = ScratchPath("words.csv"), db = ScratchPath("words.kvt");
  // Mixes LF and CRLF line ends and has a quoted field with a comma and doubled quotes, which must
  // reach the database as Шайбы, "все".
  WriteFile(csv, "key,lang,text\nWashers,ru,\"Шайбы, \"\"все\"\"\"\r\nBolts,de,Schrauben\n");
  Held<IDBBrowser> browser = Open(path);
  EXPECT_TRUE(browser->Translate(true, csv.c_str()));
  // The file name's extension picks the format: .csv gives text, .kvt a database. The first
  // argument is true for import and false for export.
  EXPECT_TRUE(browser->Translate(false, db.c_str()));
  EXPECT_TRUE(Open(other)->Translate(true, db.c_str()));
  std::string d = Describe(other);
  EXPECT_EQ(LineOf(d, "translation Washers"), "translation Washers ru Шайбы, \"все\"");
  EXPECT_EQ(LineOf(d, "translation Bolts de"), "translation Bolts de Schrauben");
  // The upper-case extension must be recognised as CSV too.
  std::u16string back = ScratchPath("back.CSV");
  EXPECT_TRUE(Open(other)->Translate(false, back.c_str()));
  // The export is sorted by key and then language, ends lines with LF whatever the input had, and
  // quotes only the field that needs it. The ru rows for Bolts and Nuts come from the sample.
  EXPECT_EQ(ReadFile(back),
            "key,lang,text\nBolts,de,Schrauben\nBolts,ru,Болты\nNuts,ru,Гайки\nWashers,ru,\"Шайбы, "
            "\"\"все\"\"\"\n");

  // A bad record is named by the line it starts on.
  const std::string named = "of the translation file \"" + ToUtf8(csv) + "\": ";
  const struct {
    const char* text;
    std::string reason;
  } bad[] = {
      {"Screws,ru\n", "line 1 " + named + "2 fields where 3 (key,lang,text) are expected"},
      {"key,lang,text\r\nA,de,x\r\n\r\n,de,y\n",
       "line 4 " + named + "the key and the language must not be empty"},
      {"A,de,\"two\nlines\"\nB,de,x,y\n",
       "line 3 " + named + "4 fields where 3 (key,lang,text) are expected"},
      {"A,de,x\rB,de,\"open\n", "line 2 " + named + "a quoted field is not closed"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.text);
    WriteFile(csv, c.text);
    EXPECT_FALSE(browser->Translate(true, csv.c_str()));
    WCHAR reason[512] = {};
    KvBrowserLastError(reason, 512);
    EXPECT_EQ(ToUtf8(reason), c.reason);
  }
  EXPECT_FALSE(browser->Translate(true, ScratchPath("missing.csv").c_str()));
  EXPECT_FALSE(Open(path, KVB_OPEN_READ_ONLY)->Translate(true, db.c_str()));
}

// A translation or export file the user may not write is not replaced, even in a folder the user may
// write. Root writes any file, so the writes run in a child that drops to the unprivileged "nobody".
TEST(KvBrowserTranslate, AFileTheUserMayNotWriteIsNotReplaced) {
  // Must be a writable array, because mkdtemp replaces the Xs in place.
  char folderName[] = "/tmp/kvs-shared-XXXXXX";
  ASSERT_NE(mkdtemp(folderName), nullptr);
  const std::filesystem::path folder(folderName);
  // mkdtemp gives access to the owner alone. Opening the folder to everyone lets the child replace
  // files by renaming, so a refusal has to come from the permissions of the file itself.
  std::filesystem::permissions(folder, std::filesystem::perms(0777));
  const std::filesystem::path db = folder / "std.kvs", csv = folder / "words.csv", kve = folder / "all.kve";
  std::filesystem::copy_file(ToUtf8(Sample("std.kvs")), db);
  WriteFile(FromUtf8(csv.string()), "key,lang,text\n");
  WriteFile(FromUtf8(kve.string()), "an earlier export");
  for (const auto& file : {csv, kve}) std::filesystem::permissions(file, std::filesystem::perms(0444));

  // The child reports through its exit code, since a failed expectation there would not reach this
  // process. It leaves with _exit, which skips the exit handlers and buffered output copied from
  // the parent.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to go first: after setuid the process no longer has the right to change it. A
    // process that is not root skips this step, as the 0444 mode already stops it from writing.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    auto reason = [] {
      WCHAR text[512] = {};
      KvBrowserLastError(text, 512);
      return ToUtf8(text);
    };
    Held<IDBBrowser> browser = Open(FromUtf8(db.string()), KVB_OPEN_READ_ONLY);
    if (!browser.p || browser->Translate(false, FromUtf8(csv.string()).c_str())) _exit(4);
    if (reason() != "the translation file \"" + csv.string() + "\" cannot be written") _exit(5);
    Held<IDBFolder> root;
    root.p = browser->GetFolder(u"\\", 0, 0);
    if (!root.p || root->ExportTo(FromUtf8(kve.string()).c_str())) _exit(6);
    _exit(reason() == "the export file \"" + kve.string() + "\" cannot be written" ? 0 : 7);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit code means something only after a normal exit; a child killed by a signal stops the
  // test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not drop to nobody, 4/6: written, 5/7: another reason";
  // Reads the files again rather than relying on the returned false, which would not reveal a file
  // emptied before the failure.
  EXPECT_EQ(ReadFile(FromUtf8(csv.string())), "key,lang,text\n");
  EXPECT_EQ(ReadFile(FromUtf8(kve.string())), "an earlier export");
  std::filesystem::remove_all(folder);
}

// Every truncation and every byte flip of a small translation file: never a crash or hang, and a
// refused file changes nothing.
TEST(KvBrowserTranslate, DamagedCsvFiles) {
  const std::u16string path = Sample("std.kvs"), csv = ScratchPath("words.csv");
  const std::string good = "key,lang,text\nWashers,ru,\"a, \"\"b\"\"\"\r\nBolts,de,Schrauben\n";
  std::string before = Describe(path);
  std::vector<std::string> damaged;
  // The text has 56 bytes, which gives 56 truncations (lengths 0 to 55) and 56 * 6 = 336
  // replacements, 392 texts in all. A few replacements put back the byte that was there, so those
  // texts are undamaged.
  for (std::size_t n = 0; n < good.size(); ++n) damaged.push_back(good.substr(0, n));
  for (std::size_t i = 0; i < good.size(); ++i)
    for (const char flip : {',', '"', '\n', '\r', 'x', '\0'}) {
      std::string text = good;
      text[i] = flip;
      damaged.push_back(text);
    }
  Held<IDBBrowser> browser = Open(path);
  int refused = 0;
  for (const std::string& text : damaged) {
    WriteFile(csv, text);
    if (browser->Translate(true, csv.c_str())) {
      // The database is not reset between texts, so an accepted import becomes the state that
      // later refusals must leave untouched.
      before = Describe(path);  // a readable file is taken, damaged or not
      continue;
    }
    ++refused;
    ASSERT_EQ(Describe(path), before) << "refused and yet changed: " << text;
  }
  // Makes sure the refusal branch ran at all. The first 26 bytes, for example, end just after an
  // opening quote, so that field is not closed.
  EXPECT_GT(refused, 0);
}

// A step that fails inside a write transaction names the cause, not the rollback after it (a full
// database ends the transaction itself).
TEST(KvBrowserConnection, AFailedTransactionKeepsItsFirstError) {
  std::unique_ptr<kvs::standin::kvsbrowser::IConnection> db = Connect(Sample("std.kvs"));
  kvs::standin::kvsbrowser::Rows pages;
  ASSERT_TRUE(db->Run("PRAGMA page_count", {}, &pages));
  // Caps the database at its present size, so the large blob below cannot get new pages. SQLite
  // applies this limit per connection, so the update has to run on the same one.
  ASSERT_TRUE(db->RunScript("PRAGMA max_page_count = " + std::to_string(pages[0][0].integer)));
  EXPECT_FALSE(kvs::standin::kvsbrowser::InTransaction(
      *db, [&] { return db->Run("UPDATE elements SET data = zeroblob(1000000) WHERE id = 4097"); }));
  // SQLite has already rolled back when it reports a full database, so a further ROLLBACK fails
  // with its own message; that message must not replace this one.
  EXPECT_EQ(db->LastError(), "database or disk is full");
}

TEST(KvBrowserReadOnly, ReadsButRefusesEveryChange) {
  std::u16string path = Sample("std.kvs");
  const std::string before = Describe(path);
  std::u16string exported = ScratchPath("bolts.kvx");
  // Made through a writable browser first, so the import below is given a valid file and its
  // refusal comes from the read-only mode.
  ASSERT_TRUE(Held<IDBFolder>(Open(path)->GetFolder(u"\\Bolts", 0, 0))->ExportTo(exported.c_str()));
  {
    Held<IDBBrowser> browser = Open(path, KVB_OPEN_READ_ONLY);
    ASSERT_TRUE(browser->IsOpen());
    EXPECT_EQ(browser->GetVersion(), 3);
    Held<IDBFolder> nuts(browser->GetFolder(u"\\Nuts", 0, 0));
    ASSERT_TRUE(nuts);
    // Read-only applies to the open database; an export writes to a separate file.
    EXPECT_TRUE(nuts->ExportTo(ScratchPath("nuts.kvx").c_str())) << "reading still works";
    EXPECT_FALSE(nuts->ImportFrom(exported.c_str()));
    EXPECT_FALSE(browser->Translate(true, ScratchPath("nuts.kvx").c_str()));
  }
  EXPECT_EQ(Describe(path), before);
}

}  // namespace KVS_UNITY_ID
}  // namespace
