// The command-line operations in process: the synchronisation flag words, element ids, the default
// import database, and the browser library missing or incomplete.
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Console.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BrowserLibrary.h"
#include "CommandLineOperation.h"
#include "KvBrowserModule.h"
#include "WriteOutputLine.h"

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;

// The lines the operations wrote to the standard output, joined.
std::string Written() {
  std::string text;
  for (const auto& entry : kvs::testing::journal("win.console").entries())
    if (entry.kind == "write") text += entry.text;
  return text;
}

// Operations write to the process's standard output, as the program does.
class CommandLineOperation : public ::testing::Test {
 protected:
  void SetUp() override { g_hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE); }
  void TearDown() override { g_hStdOutput = nullptr; }
};

TEST(SyncFlagWord, EachOptionPerOperation) {
  struct Row {
    const char* option;
    bool CommandLineOptions::*field;
    DWORD existing, all, clone;  // the bit added; 0: no effect
  };
  const Row rows[] = {
      {"none", nullptr, 0, 0, 0},
      {"No3d", &CommandLineOptions::m_bNo3d, 0x40000, 0x40000, 0x40000},
      {"NoVost3d", &CommandLineOptions::m_bNoVost3d, 0x200000, 0x200000, 0x200000},
      {"NoInv3d", &CommandLineOptions::m_bNoInv3d, 0x400000, 0x400000, 0x400000},
      {"ForceVost3d", &CommandLineOptions::m_bForceVost3d, 0x800000, 0, 0},
      {"ForceInv3d", &CommandLineOptions::m_bForceInv3d, 0x1000000, 0, 0},
      {"rewrite", &CommandLineOptions::m_bRewrite, 0x8000, 0x8000, 0},
      {"wkprates", &CommandLineOptions::m_bWkpRates, 0x100000, 0x100000, 0x100000},
      // Switches that are no synchronisation option never reach the word.
      {"wait", &CommandLineOptions::m_bWait, 0, 0, 0},
      {"export", &CommandLineOptions::m_bExport, 0, 0, 0},
  };
  CommandLineOptions all;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.option);
    CommandLineOptions options;
    if (row.field) options.*row.field = all.*row.field = true;
    EXPECT_EQ(SyncFlagWord(SyncOperation::Existing, options), 0x1u | row.existing);
    EXPECT_EQ(SyncFlagWord(SyncOperation::All, options), 0x4u | row.all);
    EXPECT_EQ(SyncFlagWord(SyncOperation::Clone, options), 0x2000000u | row.clone);
  }
  EXPECT_EQ(SyncFlagWord(SyncOperation::Existing, all), 0x1F48001u);
  EXPECT_EQ(SyncFlagWord(SyncOperation::All, all), 0x0748004u);
  EXPECT_EQ(SyncFlagWord(SyncOperation::Clone, all), 0x2740000u);
}

TEST(ParseElementId, HexadecimalOrTheInvalidMarker) {
  constexpr ULONGLONG kInvalid = 0xBFBF9A6B50B0F27Cull;
  const struct {
    const char16_t* text;
    ULONGLONG id;
  } cases[] = {
      {u"1A", 0x1A},
      {u"1a2B", 0x1A2B},
      {u"0x10", 0x10},
      {u"  ff", 0xFF},
      {u"12zz", 0x12},  // the digits before the first other character
      {u"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull},
      {u"-1", 0xFFFFFFFFFFFFFFFFull},
      {u"0", kInvalid},
      {u"0000", kInvalid},
      {u"", kInvalid},
      {u"zz", kInvalid},
      {u"0x", kInvalid},
      {u"\\Bolts", kInvalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kvs::testing::text(c.text));
    EXPECT_EQ(ParseElementId(c.text), c.id);
  }
  EXPECT_EQ(ParseElementId(nullptr), kInvalid);
}

// Without the library loaded, or with it made missing, nothing is called: every wrapper answers
// E_FAIL, the operations write their failure lines and the conversion fails silently.
TEST_F(CommandLineOperation, MissingLibraryCallsNothing) {
  const fs::path database = kvs::testing::scratch() / "std.kvs";
  const fs::path backup = kvs::testing::scratch() / "std.bkp";
  {
    BrowserLibrary library;
    ASSERT_TRUE(library.Seed(database));
  }
  for (bool madeMissing : {false, true}) {
    SCOPED_TRACE(madeMissing ? "made missing" : "not loaded");
    kvs::testing::journal("win.console").clear();
    if (madeMissing) {
      kvs::testing::makeModuleMissing(u"kvsbrowser.dll");
      EXPECT_EQ(LoadLibraryW(u"kvsbrowser.dll"), nullptr);
    }
    IDBBrowser* browser = reinterpret_cast<IDBBrowser*>(&browser);
    EXPECT_EQ(KvBrowserModule::CreateBrowser(&browser, Wide(database).c_str(), 0), E_FAIL);
    EXPECT_EQ(browser, nullptr);
    EXPECT_EQ(KvBrowserModule::Backup(Wide(database).c_str(), Wide(backup).c_str()), E_FAIL);
    EXPECT_EQ(KvBrowserModule::Restore(Wide(database).c_str(), Wide(backup).c_str()), E_FAIL);
    EXPECT_EQ(KvBrowserModule::Repair(Wide(database).c_str()), E_FAIL);

    CommandLineOptions options;
    options.m_strSource = Wide(database).c_str();
    options.m_strDestination = Wide(backup).c_str();
    EXPECT_EQ(RunBackup(options), static_cast<int>(E_FAIL));
    EXPECT_EQ(RunConversion(options), 1);
    EXPECT_EQ(RunSyncAll(options), 1);
    EXPECT_FALSE(fs::exists(backup));
    const std::string src = database.string(), dest = backup.string();
    EXPECT_EQ(Written(), "Backup\tDest:" + dest + "\tSrc:" + src + "\nBackup Failed" +  //
                             "SyncAll\tDest:" + dest + "\tSrc:" + src + "\nSyncAll Failed");
  }
}

// A loaded library without one export: that wrapper alone answers E_FAIL, without a call.
TEST_F(CommandLineOperation, MissingExportCallsNothing) {
  const fs::path database = kvs::testing::scratch() / "std.kvs";
  const fs::path backup = kvs::testing::scratch() / "std.bkp";
  kvs::testing::makeExportMissing(u"kvsbrowser.dll", "KvBrowserBackup");
  kvs::testing::makeExportMissing(u"kvsbrowser.dll", "KVD2KVDI");
  BrowserLibrary library;
  ASSERT_TRUE(library.Seed(database));
  const std::string before = library.Describe(database);

  CommandLineOptions options;
  options.m_strSource = Wide(database).c_str();
  options.m_strDestination = Wide(backup).c_str();
  EXPECT_EQ(RunBackup(options), static_cast<int>(E_FAIL));
  EXPECT_FALSE(fs::exists(backup));
  EXPECT_EQ(RunConversion(options), 1);
  EXPECT_FALSE(fs::exists(backup));
  EXPECT_EQ(Written(), "Backup\tDest:" + backup.string() + "\tSrc:" + database.string() + "\nBackup Failed");

  // The other exports are still there.
  IDBBrowser* browser = nullptr;
  EXPECT_EQ(KvBrowserModule::CreateBrowser(&browser, Wide(database).c_str(), 0), S_OK);
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(browser->IsOpen());
  browser->Release();
  EXPECT_EQ(library.Describe(database), before);
}

// "AcadCfg" (exactly) stands for the database configured as the default; other spellings are paths.
TEST_F(CommandLineOperation, ImportIntoTheDefaultDatabase) {
  const fs::path configured = kvs::testing::scratch() / "configured.kvs";
  const fs::path source = kvs::testing::scratch() / "source.kvs";
  BrowserLibrary library;
  ASSERT_TRUE(library.Seed(configured));
  ASSERT_TRUE(library.Seed(source));
  kvs::testing::kvtyp::defParams().setValueParam(9, KVSVariant(Wide(configured).c_str()));
  // The context's configuration folder (kind 43) is what the default-parameter manager reads in; the
  // stand-in only hands the pointer on.
  int folderObject = 0;
  IKvDocument* const folder = reinterpret_cast<IKvDocument*>(&folderObject);
  kvs::testing::kvtyp::context().setFolder(43, folder);

  CommandLineOptions options;
  options.m_strDestination = u"AcadCfg";
  options.m_strFolder = u"\\";
  options.m_strSource = Wide(source).c_str();
  EXPECT_EQ(RunImport(options), 0);
  const std::string log = " Folder:\\ Src:" + source.string() + " Wait:0\n";
  EXPECT_EQ(Written(), "Import Dest:" + configured.string() + log + "Import Complete");
  const auto& queries = kvs::testing::journal("kvtyp.context").lines();
  const std::vector<std::string> expected = {"GetFolder 43", "SetDocument ptr", "GetDefParamValue 9 32768 0"};
  EXPECT_TRUE(std::search(queries.begin(), queries.end(), expected.begin(), expected.end()) != queries.end());
  EXPECT_EQ(kvs::testing::kvtyp::defParams().document(), folder);

  kvs::testing::journal("win.console").clear();
  options.m_strDestination = u"acadcfg";
  EXPECT_EQ(RunImport(options), 1);
  EXPECT_EQ(Written(), "Import Dest:acadcfg" + log + "Import Failed");
}

}  // namespace KVS_UNITY_ID
}  // namespace
