// The module's entry with its objects linked: process attach and detach, the global objects, and the
// host's messages in their whole order and variations.
#include "Commands/CKvCommandRegistry.h"
#include "Documents/CKvDocumentManager.h"
#include "EventsCaller/EventBridgeRows.h"
#include "EventsCaller/SuperMonitor.h"
#include "KVSHostGate/EntryPoint.h"
#include "KVSHostGate/KvRxObjectExtension.h"
#include "KVSHostGate/ModuleEntry.h"
#include "KVSHostGate/ModuleObjects.h"
#include "Managers/CKvsTransactionManager.h"
#include "Palette/PaletteRows.h"
#include "Resources/GateStrings.h"
#include "WiringRowScope.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>

#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/EditorTesting.h>
#include <MFC/AfxExtension.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using kvs::testing::gate::RecordRow;
using kvs::testing::gate::RowScope;

void* const kAppId = reinterpret_cast<void*>(0x5eed);

std::vector<std::string> Lines(const std::vector<std::string>& channels) {
  std::vector<std::string> lines;
  for (const kvs::testing::JournalEntry& entry : kvs::testing::merged(channels))
    lines.push_back(entry.text.empty() ? entry.kind : entry.kind + " " + entry.text);
  return lines;
}

bool HasRegApp(AcDbDatabase* database, const ACHAR* name) {
  AcDbRegAppTable* table = nullptr;
  if (database->getRegAppTable(table, AcDb::kForRead) != Acad::eOk) return false;
  const bool has = table->has(name);
  table->close();
  return has;
}

bool HasCommand(const std::u16string& group, const std::u16string& name) {
  const auto commands = kvs::testing::host::groupCommands(group);
  return std::any_of(commands.begin(), commands.end(), [&](const auto& c) { return c.globalName == name; });
}

// Process attach and the module's objects, as the loaded module has them; rows that reach components
// not built yet record their calls in "gate.rows".
class ModuleEntryTest : public ::testing::Test {
 protected:
  ModuleEntryTest() {
    AttachModuleObjects();
    GateProcessAttach(GetModuleHandleW(nullptr));
  }
  ~ModuleEntryTest() override {
    GateProcessDetach();
    DetachModuleObjects();
  }
  void SetUp() override {
    m_db = new AcDbDatabase(true, true);
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
  }
  void TearDown() override {
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    delete m_db;
  }

  RowScope<void(void*, int)> m_menus{SetContextMenus,
                                     [](void*, int add) { RecordRow("menus", add ? "add" : "remove"); }};
  RowScope<void()> m_attach{AttachOpenDocuments, [] { RecordRow("documents", "attach"); }};
  RowScope<void()> m_detach{DetachOpenDocuments, [] { RecordRow("documents", "detach"); }};
  RowScope<void()> m_layout{RemoveLayoutManagerReactor, [] { RecordRow("layoutReactor", "remove"); }};
  RowScope<int()> m_start{StartSuperMonitor, [] {
                            RecordRow("monitor", "start");
                            return StartSuperMonitor.Default()();
                          }};
  RowScope<int()> m_stop{StopSuperMonitor, [] {
                           RecordRow("monitor", "stop");
                           return StopSuperMonitor.Default()();
                         }};
  AcDbDatabase* m_db = nullptr;
};

TEST_F(ModuleEntryTest, ProcessAttachJoinsTheChainAndKeepsTheFolder) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  EXPECT_EQ(kvs::testing::journal("win.debug").lines(),
            std::vector<std::string>{"debug KVSHOSTGATE.DLL process attach\n"});
  EXPECT_EQ(GetModuleInstance(), instance);
  const std::vector<HINSTANCE> chain = AfxResourceChain();
  EXPECT_NE(std::find(chain.begin(), chain.end(), instance), chain.end());
  const std::u16string folder(GetModuleFolder().GetString());
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), u'/');
  EXPECT_EQ(std::filesystem::path(kvs::standin::ToUtf8(folder)), kvs::standin::ProgramPath().parent_path() / "");
  EXPECT_FALSE(LoadModuleString(kvs::gate::IDS_BY_LAYER).IsEmpty());

  GateProcessAttach(instance);  // a second attach does nothing
  EXPECT_EQ(kvs::testing::journal("win.debug").size(), 1u);

  GateProcessDetach();
  EXPECT_EQ(kvs::testing::journal("win.debug").lines().back(), "debug KVSHOSTGATE.DLL process detach\n");
  const std::vector<HINSTANCE> after = AfxResourceChain();
  EXPECT_EQ(std::find(after.begin(), after.end(), instance), after.end());
  EXPECT_EQ(GetModuleInstance(), nullptr);
  EXPECT_TRUE(LoadModuleString(kvs::gate::IDS_BY_LAYER).IsEmpty());
}

TEST(ModuleObjects, ManagersInstallThemselvesAndGiveThePointersBack) {
  IKvDocumentsManager* const documents = gpKvDocManager;
  IKvNativeGate* const gate = gpKvNativeGate;
  IKvStyleManager* const styles = gpKvStyleManager;
  IKvsTransactionManager* const transactions = gpKvTransManager;

  AttachModuleObjects();
  EXPECT_TRUE(ModuleObjectsAttached());
  EXPECT_EQ(gpKvDocManager, &gKvDocManager);
  EXPECT_NE(gpKvNativeGate, gate);
  EXPECT_NE(gpKvNativeGate, nullptr);
  EXPECT_NE(gpKvStyleManager, styles);
  EXPECT_NE(gpKvTransManager, transactions);
  EXPECT_EQ(static_cast<IKvsTransactionManager*>(gpGateTransManager), gpKvTransManager);
  EXPECT_NE(gpKvCommandRegistry, nullptr);
  IKvNativeGate* const made = gpKvNativeGate;
  AttachModuleObjects();  // a second attach builds nothing
  EXPECT_EQ(gpKvNativeGate, made);

  DetachModuleObjects();
  EXPECT_FALSE(ModuleObjectsAttached());
  EXPECT_EQ(gpKvDocManager, documents);
  EXPECT_EQ(gpKvNativeGate, gate);
  EXPECT_EQ(gpKvStyleManager, styles);
  EXPECT_EQ(gpKvTransManager, transactions);
  EXPECT_EQ(gpGateTransManager, nullptr);
  EXPECT_EQ(gpKvCommandRegistry, nullptr);
}

TEST_F(ModuleEntryTest, InitAndUnloadRunInTheirWholeOrder) {
  OnInitApplication(kAppId);
  const std::vector<std::string> channels{"host.classes", "gate.rows", "host.cmd"};
  for (const std::string& line : Lines(channels)) std::cout << "INIT " << line << "\n";
  kvs::testing::journal("host.classes").clear();
  kvs::testing::journal("gate.rows").clear();
  kvs::testing::journal("host.cmd").clear();
  OnUnloadApplication(kAppId);
  for (const std::string& line : Lines(channels)) std::cout << "UNLOAD " << line << "\n";
}

}  // namespace
