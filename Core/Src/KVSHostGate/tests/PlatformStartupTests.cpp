// The platform start-up exports, called directly: KVSInit against one journal of its whole order, then
// the products and settings that change it; KVSReInit; KVSUnInit's order and answer.
#include "Commands/CKvCommandRegistry.h"
#include "Commands/CommandGroup.h"
#include "Commands/OwnCommands.h"
#include "Commands/RedrawCommands.h"
#include "Commands/TableConversionRows.h"
#include "Dimensions/Fix266Rows.h"
#include "ContextMenu/CKvContextMenu.h"
#include "Dimensions/KvDbDimension.h"
#include "EntCvt/EntCvtStyleNames.h"
#include "EventsCaller/CKvEventsSink.h"
#include "EventsCaller/EventBridgeRows.h"
#include "EventsCaller/StartupBridgeRows.h"
#include "EventsCaller/SuperMonitor.h"
#include "GateObjects/CKvImageRef.h"
#include "GateObjects/CKvUnknownEntity.h"
#include "GateObjects/EntityFactoryRows.h"
#include "KVSHostGate/KvDimStyles.h"
#include "Graphics/ModelingRows.h"
#include "KVSHostGate/ModuleEntry.h"
#include "KVSHostGate/PlatformStartup.h"
#include "NativeGateFixture.h"
#include "Palette/PaletteRows.h"
#include "Palette/StartupPaletteRows.h"
#include "Palette/CAcadTabManager.h"
#include "Palette/TabCommandRows.h"
#include "PropManager2/PlatformReady.h"
#include "PropManager2/PropertyState.h"
#include "PropManager2/StdPropertyMaps.h"
#include "Plotter/KvPlotHelper.h"
#include "Plotter/PlotTestCommand.h"
#include "ScaleBarTesting.h"
#include "ScaleDlg/KvPane.h"
#include "ScaleDlg/ScaleCommands.h"
#include "ScaleDlg/ScaleState.h"
#include "StartupTestSupport.h"
#include "StyleManagerScope.h"
#include "SuperMonitor/EditCommands.h"
#include "SuperMonitor/SmoothZoomCommand.h"
#include "TabPromptMonitor.h"
#include "ToolWindowSample.h"
#include "Styles/StyleTables.h"

#include <KT/KT.h>
#include <KT/Testing/KtTesting.h>
#include <KvGeL/KvGeHooks.h>
#include <KvsIds.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/DimensionDouble.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/UIContextTesting.h>
#include <Host/Testing/SupportPathTesting.h>
#include <Host/Testing/AutomationTesting.h>
#include <Host/AcStatusBar.h>
#include <Windows/User.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GuidText;
using kvs::testing::gate::NativeGateTest;
using kvs::testing::gate::RowSwap;

// The row's name goes in as the entry's kind and the text stays empty, so Note("Create3dServer")
// reads back as "gate.rows Create3dServer" from StartupJournal, and as plain "Create3dServer" from
// the lines of the channel itself.
void Note(const char* row) { kvs::testing::record("gate.rows", row, ""); }

// The journal lines of the channels that show the start-up's order, "<channel> <kind> <text>".
std::vector<std::string> StartupJournal() {
  std::vector<std::string> lines;
  // The four channels are merged into one sequence, which is what lets a test check the order of a
  // parser call against a command or a factory registration. A step that records on another
  // channel, such as "host.cmd", does not show up here.
  for (const auto& entry : kvs::testing::merged({"gate.rows", "kvtyp.context", "kvtyp.objmgr", "modules.kvsparser"})) {
    if (entry.kind == "GetName") continue;  // the context's texts are read throughout
    std::string line = entry.channel + " " + entry.kind;
    // An entry without text adds no trailing blank, so the expected lines for the recorded rows
    // end right after the row's name.
    if (!entry.text.empty()) line += " " + entry.text;
    lines.push_back(line);
  }
  return lines;
}

// Called just before the step under test, so that what SetUp, module loads or earlier steps
// recorded does not count. It empties the four channels StartupJournal reads and "host.cmd" as
// well.
void ClearJournals() {
  for (const char* channel : {"gate.rows", "kvtyp.context", "kvtyp.objmgr", "modules.kvsparser", "host.cmd"})
    kvs::testing::journal(channel).clear();
}

// A module loaded for the length of a scope.
class LoadedModule {
 public:
  // A name that does not load leaves a null handle, and the destructor then frees nothing.
  // ProductsModulesAndSettingsSteerInit relies on this when it passes "missing-module.arx" to
  // stand for an adapter that is not loaded.
  explicit LoadedModule(const char16_t* name) : m_module(LoadLibraryW(name)) {}
  ~LoadedModule() {
    if (m_module) FreeLibrary(m_module);
  }
  // A copy would free the same load a second time, and the module could go while a test still uses
  // it.
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  HMODULE handle() const { return m_module; }

 private:
  HMODULE m_module;
};

// Fixture for the start-up exports. SetUp brings the gate to the state just before KVSInit:
// process attached, command registry created, two context names given. The tests then call
// KVSInit, KVSReInit and KVSUnInit themselves, in whatever combination they need, and TearDown
// takes back what is left in process-wide state even when a test stops half way.
class StartupTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    // With a null name GetModuleHandleW answers the handle of the test program itself. The attach
    // must come before KVSInit because it registers rows the start-up uses:
    // InitBuildsTheStandardPropertyMapsOnce finds 775 property rows in place before its first
    // KVSInit.
    GateProcessAttach(GetModuleHandleW(nullptr));
    CreateCommandRegistry();
    // Name 0 comes back in the tests as the last of the standard names, as the title of the
    // default context menu and in the scale pane's text. Name 7 ends up in the host's support
    // path.
    kvs::testing::kvtyp::context().setName(0, u"KvProduct");
    kvs::testing::kvtyp::context().setName(7, u"C:\\Kv\\");
  }
  // Runs after each test, including those that never called KVSUnInit or left early through an
  // ASSERT, so it goes through the panes, scale bar, parser core, surface hook, monitor and plot
  // lock one by one. The registry and the process attach go after these, and the base fixture
  // last, the reverse of SetUp.
  void TearDown() override {
    RemoveScalePanes();
    kvs::testing::gate::DropScaleBar();
    ResetPlatformStartup();
    pExternalSurfCurveIntersectionProc = nullptr;
    StopSuperMonitor();
    DeletePlotLock();
    DestroyCommandRegistry();
    GateProcessDetach();
    kvs::gate::ResetStandardNames();
    NativeGateTest::TearDown();
  }

  // The rows whose defaults leave no trace, recorded in "gate.rows".
  RowSwap<void()> m_tables{BuildStdPropertyTables, [] { Note("BuildStdPropertyTables"); }};
  RowSwap<void()> m_layout{AddLayoutManagerReactor, [] { Note("AddLayoutManagerReactor"); }};
  RowSwap<void()> m_server{Create3dServer, [] { Note("Create3dServer"); }};
};

// Builds the expected journal line with the defaults of a factory that has no name and no image.
// An empty name leaves two blanks in a row: the id, a blank, nothing, a blank, then "-1".
std::string Factory(const CLSID& id, const char* name = "", int image = -1) {
  return "kvtyp.objmgr RegisterFactory " + GuidText(id) + " " + name + " " + std::to_string(image);
}
// The flags are given as hexadecimal digits without the prefix, and the closing 0x0 is the
// context's answer. Command("Edit", "4") gives "kvtyp.context AddCommand Edit 0x4 0x0", so a
// command that was handed over but refused does not match.
std::string Command(const char* name, const char* flags) {
  return std::string("kvtyp.context AddCommand ") + name + " 0x" + flags + " 0x0";
}

TEST_F(StartupTest, InitRunsItsStepsInOrder) {
  kvs::testing::kvtyp::context().setName(55, u"KV_");
  kvs::testing::kvtyp::context().setName(56, u"LK_");
  // KVSInit makes the parser core and registers the three ORTO functions only when the parser
  // module is already in the process, so it is loaded first and held until the end of the test.
  LoadedModule parser(KVS_PARSER_MODULE);
  ASSERT_NE(parser.handle(), nullptr);
  ClearJournals();
  KVSInit();
  const std::string parserFunction = "|kvsHostGate2021.dll";
  // The whole sequence is compared, so a step that is added, dropped or moved fails here and the
  // list has to be changed with the start-up. Note the store created right after "Tabs": the tab
  // layout is loaded once that command is accepted, and "Tabs2" and "Browser" are offered only
  // after that.
  EXPECT_EQ(StartupJournal(),
            (std::vector<std::string>{
                "kvtyp.objmgr RegisterObject {7E570000-0000-4000-8000-000000000001}",  // the working document
                "kvtyp.context Advise 0 0x4B540000",  // the events sink
                "gate.rows BuildStdPropertyTables",
                Factory(CLSID_KvDocPlotterFactory),
                "kvtyp.context Advise 0 0x4B540000",  // the parameter manager
                Command("REdit", "4"), Command("DEdit", "4"), Command("GEdit", "0"), Command("FEdit", "4"),
                Command("Edit", "4"), Command("testplot", "1000000"), Command("testSolid", "1000000"),
                Command("regen", "200000"), Command("RegenObj", "200000"), Command("zoom", "0"),
                Command("ExplodeAll", "0"), Command("ex", "4"), Command("fex", "4"), Command("SetGost", "0"),
                Command("ExplodePseudo", "0"), Command("Perp", "0"), Command("Free", "0"), Command("Paral", "0"),
                Command("Along", "0"), Command("EraseObj", "0"), Command("ConvertTable", "4"),
                Command("ConvertTableA", "4"), Command("ConvertTableN", "4"), Command("InEdit", "4"),
                Command("Tabs", "0"),
                "kvtyp.objmgr CreateObject {3C20CAB2-5FEA-4B89-B81D-87D331DF823E} 0 0x00000000",  // the tab layout's store
                Command("Tabs2", "0"), Command("Browser", "0"),
                Command("forcedraw", "2000004"), Command("fix266", "2000004"), Command("sm", "4"),
                Factory(CLSID_CKvUnknownEntityFactory, "Non QX entity"),
                Factory(CLSID_CKvBlockRefFactory, "Block Reference", 286),
                Factory(CLSID_CKvImageRefFactory, "Raster Image"),
                Factory(KvsPlatformGuid(0x2B, KVS_GUID_GROUP_3D_MODELING)),
                Command("Toolbar", "2000004"),
                Command("ToolbarShowAll", "2000004"),
                Command("ToolbarHideAll", "2000004"),
                "gate.rows AddLayoutManagerReactor",
                Factory(CLSID_CKvDbObjectFactory),
                Factory(CLSID_CKvDbEntityFactory),
                Factory(CLSID_CKvDbConstraintFactory),
                Factory(CLSID_KvDbDimensionFactory),
                Factory(CLSID_KvLowLevelGateFactory),
                Factory(CLSID_CKvConstructionLineFactory),
                "gate.rows Create3dServer",
                Command("Scale", "0"),
                Command("GetScale", "4"),
                Command("SetScale", "4"),
                "modules.kvsparser CreateIStdCore",
                "modules.kvsparser RegisterStdFunction EnableORTOMode|EnableORTOMode" + parserFunction,
                "modules.kvsparser RegisterStdFunction SaveORTOMode|SaveORTOMode" + parserFunction,
                "modules.kvsparser RegisterStdFunction RestoreORTOMode|RestoreORTOMode" + parserFunction,
            }));
  EXPECT_EQ(kvs::gate::GetStandardNames(),
            (kvs::gate::StandardNames{u"ByBlock", u"ByLayer", u"Continuous", u"ByObject", u"ByBlock", u"ByLayer",
                                      u"Continuous", u"GOST 2.304", u"KvProduct"}));
  // Name 7 was set to "C:\Kv\" in SetUp; it is appended behind a semicolon and without its closing
  // backslash.
  EXPECT_EQ(kvs::testing::host::supportPath(), u";C:\\Kv");
  EXPECT_TRUE(PlotLockExists());
  std::vector<std::u16string> hostNames;
  for (const auto& command : kvs::testing::host::groupCommands(GetCommandGroupName()))
    hostNames.push_back(command.globalName + u"|" + command.localName);
  // The 36 are the 30 rows from "REdit" to "sm" and the six the start-up adds itself, three for
  // the toolbars and three for the scale. The size is asserted first because the slice from index
  // 30 below would otherwise run past the end.
  ASSERT_EQ(hostNames.size(), 36u);
  // Names 55 and 56 of the context are put before the global and the local name, and the command's
  // name is turned to upper case: "REdit" becomes KV_REDIT and LK_REDIT.
  EXPECT_EQ(hostNames.front(), u"KV_REDIT|LK_REDIT");
  EXPECT_EQ(std::vector<std::u16string>(hostNames.begin() + 30, hostNames.end()),
            (std::vector<std::u16string>{u"KV_TOOLBAR|LK_TOOLBAR", u"KV_TOOLBARSHOWALL|LK_TOOLBARSHOWALL",
                                         u"KV_TOOLBARHIDEALL|LK_TOOLBARHIDEALL", u"KV_SCALE|LK_SCALE",
                                         u"KV_GETSCALE|LK_GETSCALE", u"KV_SETSCALE|LK_SETSCALE"}))
      << "the product's group, under the context's prefixes";
  EXPECT_TRUE(gTabsEnabled) << "the tab layout loaded after \"Tabs\"";

  // Twice: one core, the functions registered again, the support path left as it is.
  ClearJournals();
  // No reset in between, so this call meets the core of the first one. It is kept, and the parser
  // sees just the three function registrations, which is why the channel holds exactly three
  // lines.
  KVSInit();
  const auto again = kvs::testing::journal("modules.kvsparser").lines();
  EXPECT_EQ(std::count(again.begin(), again.end(), "CreateIStdCore"), 0);
  EXPECT_EQ(again.size(), 3u);
  EXPECT_EQ(kvs::testing::host::supportPath(), u";C:\\Kv");
  EXPECT_NE(GetParserCore(), nullptr);
  // TearDown would reset too late: the local parser object frees its module when the test body
  // ends, and the core would then outlive the code it runs in.
  ResetPlatformStartup();  // the core goes before its module
}

// The rows whose registration depends on the product, context flag bit 27 and the answer to "Tabs".
TEST_F(StartupTest, ConditionalRowsFollowProductFlagsAndTheTabsAnswer) {
  const std::set<std::string> watched{"Tabs", "Tabs2", "Browser", "Manager", "forcedraw", "fix266"};
  // Read the cases as differences from the first. Flag bit 27 drops "fix266". Product codes 8 and
  // 32 get "Manager" in place of "Browser" and neither "forcedraw" nor "fix266". When "Tabs" is
  // already taken, the gate answers 0x80004005 for it, and "Tabs2" and "Browser" or "Manager" are
  // not offered at all.
  const struct {
    std::int32_t product;
    bool bit27;
    bool tabsTaken;
    std::vector<std::string> added;  // the watched rows handed over, with the context's answer
  } cases[] = {
      {1, false, false, {"Tabs 0x0", "Tabs2 0x0", "Browser 0x0", "forcedraw 0x0", "fix266 0x0"}},
      {1, true, false, {"Tabs 0x0", "Tabs2 0x0", "Browser 0x0", "forcedraw 0x0"}},
      {1, false, true, {"Tabs 0x80004005", "forcedraw 0x0", "fix266 0x0"}},
      {8, false, false, {"Tabs 0x0", "Tabs2 0x0", "Manager 0x0"}},
      {32, true, false, {"Tabs 0x0", "Tabs2 0x0", "Manager 0x0"}},
      {32, false, true, {"Tabs 0x80004005"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.product) + (c.bit27 ? " bit 27" : "") + (c.tabsTaken ? " Tabs taken" : ""));
    // A new registry for each case, because names registered in one case would otherwise be found
    // taken in the next. The global gTabsEnabled is put back for the same reason, as it is set by
    // an accepted "Tabs".
    DestroyCommandRegistry();
    CreateCommandRegistry();
    gTabsEnabled = false;
    kvs::testing::kvtyp::context().setProductCode(c.product);
    kvs::testing::kvtyp::context().setFlags(c.bit27 ? KVS_CONTEXT_FLAG_27 : 0);
    // Another's record under the name: the module's own record, kept from an earlier start, would count.
    kvsCmd taken(+[](void*) {}, u"Tabs", 0);
    if (c.tabsTaken) {
      ASSERT_EQ(gpKvCommandRegistry->RegisterCommand(&taken), S_OK);
    }
    ClearJournals();
    KVSInit();
    std::vector<std::string> added;
    for (const std::string& line : kvs::testing::journal("kvtyp.context").lines()) {
      if (line.rfind("AddCommand ", 0) != 0) continue;
      // "AddCommand " is 11 characters long, so the rest holds name, flags and answer. "AddCommand
      // Tabs2 0x0 0x0" is split into these three and kept as "Tabs2 0x0"; the flags are read just
      // to step over them.
      std::istringstream words(line.substr(11));
      std::string name, flags, answer;
      words >> name >> flags >> answer;
      if (watched.count(name)) added.push_back(name + " " + answer);
    }
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(gTabsEnabled, !c.tabsTaken) << "the tab layout loads only after \"Tabs\" was taken";
    gAcadTabManager.ShutdownTabManager();
    ResetPlatformStartup();
  }
}

// Every row reaches its handler by name through the registry: the landed handlers by their address,
// the rows of later components (and those the start-up registers itself) by a recorded call.
TEST_F(StartupTest, EveryOwnCommandReachesItsHandlerByName) {
  KVSInit();
  const std::pair<const char16_t*, kvsCmdHandler> landed[] = {
      {u"REdit", &REditCommand},   {u"DEdit", &DEditCommand},          {u"GEdit", &GEditCommand},
      {u"FEdit", &FEditCommand},   {u"Edit", &EditCommand},            {u"InEdit", &InEditCommand},
      {u"zoom", &SmoothZoomCommand}, {u"sm", &ToggleSuperMonitorCommand}, {u"testplot", &PlotTestCommand},
      {u"Scale", &KvScaleCommand}, {u"GetScale", &KvGetScaleCommand}, {u"SetScale", &KvSetScaleCommand},
  };
  // The record is asserted before its handler is read, since FindCommand answers null for a name
  // the start-up did not register, as for "Manager" further down.
  for (const auto& [name, handler] : landed) {
    const kvsCmd* record = gpKvCommandRegistry->FindCommand(name, true);
    ASSERT_NE(record, nullptr) << kvs::testing::text(name);
    EXPECT_EQ(record->m_pHandler, handler) << kvs::testing::text(name);
  }

  using kvs::testing::gate::RecordRow;
  // The rows are swapped after KVSInit has registered the commands. The recorded calls therefore
  // show that the handlers go through their row at the moment they run and do not keep the body
  // that was there at registration. "Scale" appears in both halves: its handler is KvScaleCommand,
  // which in turn calls the ScaleCommand row.
  RowSwap<void(int)> conversion{ConvertTable, [](int mode) { RecordRow("ConvertTable", std::to_string(mode)); }};
  RowSwap<void(void*)> tabs{TabsCommand, [](void*) { RecordRow("Tabs"); }};
  RowSwap<void(void*)> tabs2{Tabs2Command, [](void*) { RecordRow("Tabs2"); }};
  RowSwap<void(void*)> fix{Fix266Command, [](void*) { RecordRow("fix266"); }};
  RowSwap<void(void*)> solid{TestSolidCommand, [](void*) { RecordRow("testSolid"); }};
  RowSwap<void()> monitor{ToggleSuperMonitor, [] { RecordRow("ToggleSuperMonitor"); }};
  RowSwap<void(void*)> scale{ScaleCommand, [](void*) { RecordRow("Scale"); }};
  RowSwap<void(void*)> getScale{GetScaleCommand, [](void*) { RecordRow("GetScale"); }};
  RowSwap<void(void*)> setScale{SetScaleCommand, [](void*) { RecordRow("SetScale"); }};
  kvs::testing::journal("gate.rows").clear();
  for (const char16_t* name : {u"ConvertTable", u"ConvertTableA", u"ConvertTableN", u"Tabs", u"Browser", u"Tabs2",
                               u"fix266", u"testSolid", u"sm", u"Scale", u"GetScale", u"SetScale"}) {
    kvsCmd* record = gpKvCommandRegistry->FindCommand(name, true);
    ASSERT_NE(record, nullptr) << kvs::testing::text(name);
    record->Run(nullptr);
  }
  // The three table commands share one row and differ by the mode they pass: 0, 1 and 2. "Tabs"
  // stands twice because "Browser" runs the same row, so a change to that row changes both
  // commands.
  EXPECT_EQ(kvs::testing::journal("gate.rows").lines(),
            (std::vector<std::string>{"ConvertTable 0", "ConvertTable 1", "ConvertTable 2", "Tabs", "Tabs", "Tabs2",
                                      "fix266", "testSolid", "ToggleSuperMonitor", "Scale", "GetScale", "SetScale"}));
  EXPECT_EQ(gpKvCommandRegistry->FindCommand(u"Manager", true), nullptr) << "product code 1 has the browser";
  // "RegenObj" and "regen" are two names for one handler, and so are "Perp", "Free", "Paral" and
  // "Along" below. A change to a shared handler reaches all its names.
  EXPECT_EQ(gpKvCommandRegistry->FindCommand(u"RegenObj", true)->m_pHandler,
            gpKvCommandRegistry->FindCommand(u"regen", true)->m_pHandler);
  for (const char16_t* twin : {u"Free", u"Paral", u"Along"})
    EXPECT_EQ(gpKvCommandRegistry->FindCommand(twin, true)->m_pHandler,
              gpKvCommandRegistry->FindCommand(u"Perp", true)->m_pHandler);
  ResetPlatformStartup();
}

// The tab rows keep the tab commands as their bodies: each name prompts through the context's monitor.
TEST_F(StartupTest, TabRowsRunTheTabCommands) {
  using kvs::testing::gate::SampleToolWindow;
  using kvs::testing::gate::TabPromptMonitor;
  // Product code 1 has the command "Browser" and code 8 has "Manager" in its place, so the round
  // picks the name by the code. The registry is built anew because the set of registered names
  // differs between the two.
  for (const std::int32_t product : {1, 8}) {
    SCOPED_TRACE(product);
    DestroyCommandRegistry();
    CreateCommandRegistry();
    kvs::testing::kvtyp::context().setProductCode(product);
    KVSInit();
    // The tab manager is handed the address of this local window. ShutdownTabManager at the end of
    // the round therefore has to run while the window still exists.
    SampleToolWindow window(u"w");
    ASSERT_EQ(gAcadTabManager.AddTab(&window, u"W", 0, nullptr), S_OK);
    TabPromptMonitor::Install();
    for (const char16_t* name : {u"Tabs", product == 8 ? u"Manager" : u"Browser", u"Tabs2"}) {
      kvsCmd* record = gpKvCommandRegistry->FindCommand(name, true);
      ASSERT_NE(record, nullptr) << kvs::testing::text(name);
      record->Run(nullptr);
    }
    TabPromptMonitor::Uninstall();
    std::vector<std::string> prompts;
    for (const std::string& call : TabPromptMonitor::calls)
      if (call.rfind("Prompt ", 0) == 0) prompts.push_back(call);
    // "Tabs" and "Browser" or "Manager" give the same prompt, which fits the single row behind
    // them; "Tabs2" asks for a name instead.
    EXPECT_EQ(prompts, (std::vector<std::string>{"Prompt Select tab to toggle", "Prompt Select tab to toggle",
                                                 "Prompt Type palette name"}));
    gAcadTabManager.ShutdownTabManager();
    ResetPlatformStartup();
  }
}

// Checks that product, loaded modules and settings act independently. A core and functions need
// product code 1 or 2 and a loaded parser; codes 8 and 32 get neither, even with the parser there.
// The two parser exports are looked up separately: without CreateIStdCore the three functions are
// still registered, and without RegisterStdFunction the core is still made.
TEST_F(StartupTest, ProductsModulesAndSettingsSteerInit) {
  const struct {
    std::int32_t code;
    bool parserLoaded;
    const char* missingExport;
    bool adapterLoaded;
    const char16_t* verbose;
    const char16_t* transactions;
    bool core;
    std::size_t functions;
  } cases[] = {
      {1, true, nullptr, true, u"1", u"0", true, 3},
      {2, true, nullptr, false, u"0", u"1", true, 3},
      {8, true, nullptr, false, nullptr, nullptr, false, 0},
      {32, true, nullptr, true, nullptr, nullptr, false, 0},
      {1, false, nullptr, false, nullptr, nullptr, false, 0},
      {1, true, "CreateIStdCore", false, nullptr, nullptr, false, 3},
      {1, true, "RegisterStdFunction", false, nullptr, nullptr, true, 0},
  };
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.code) + (c.missingExport ? c.missingExport : "");
    kvs::testing::kvtyp::context().setProductCode(c.code);
    if (c.verbose) kvs::testing::kt::seedSetting(u"HostGate", u"Verbose", c.verbose);
    if (c.transactions) kvs::testing::kt::seedSetting(u"HostGate", u"UseTransactionForOpen", c.transactions);
    if (c.missingExport) kvs::testing::makeExportMissing(KVS_PARSER_MODULE, c.missingExport);
    {
      // Loaded through a pointer so that a case can do without the parser altogether. Both modules
      // end with this block, which is why ResetPlatformStartup is its last statement: the core
      // must be released while the parser is still loaded.
      std::unique_ptr<LoadedModule> parser(c.parserLoaded ? new LoadedModule(KVS_PARSER_MODULE) : nullptr);
      LoadedModule adapter(c.adapterLoaded ? u"kvadapi.arx" : u"missing-module.arx");
      ClearJournals();
      KVSInit();
      EXPECT_EQ(GetParserCore() != nullptr, c.core) << label;
      const auto calls = kvs::testing::journal("modules.kvsparser").lines();
      EXPECT_EQ(std::size_t(std::count_if(calls.begin(), calls.end(),
                                          [](const std::string& l) { return l.rfind("RegisterStdFunction", 0) == 0; })),
                c.functions)
          << label;
      // The mere presence of the adapter module turns forced drawing on; the product code and the
      // settings play no part in these cases.
      EXPECT_EQ(gbForcedDraw, c.adapterLoaded) << label;
      // A null entry means the case seeds nothing and expects the flag off, as does "0"; "1" turns
      // it on.
      EXPECT_EQ(gbVerbose, c.verbose && c.verbose[0] == u'1') << label;
      EXPECT_EQ(gbUseTransactionForOpen, c.transactions && c.transactions[0] == u'1') << label;
      ResetPlatformStartup();
    }
    // Faults, settings and flags outlive a case. Without this the second case's
    // UseTransactionForOpen of "1" would still hold in the third, which seeds nothing and expects
    // the flag off, and a hidden export would stay hidden.
    kvs::testing::faults().clear();
    kvs::testing::kt::seedSetting(u"HostGate", u"Verbose", u"0");
    kvs::testing::kt::seedSetting(u"HostGate", u"UseTransactionForOpen", u"0");
    ResetFlags();
  }
}

// After the start-up the object manager makes a platform dimension's database part as the gate's
// dimension adapter, owning the platform dimension its sink factory makes.
TEST_F(StartupTest, InitRegistersTheDimensionAdapterFactory) {
  KVSInit();
  // The samples are registered before the object is created, because the adapter asks for its
  // platform dimension while it is being made and the test expects a TestDimension there.
  kvs::testing::registerSamples();
  IKvObject* made = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_KvDbDimensionFactory, &made), S_OK);
  MObjPtr<IKvObject> held;
  // The holder takes over the reference CreateObject handed out, so the object is released even if
  // one of the assertions below leaves the test early.
  held.Attach(made);
  auto* adapter = dynamic_cast<KvDbDimension*>(made);
  ASSERT_NE(adapter, nullptr);
  auto* dimension = dynamic_cast<kvs::testing::TestDimension*>(adapter->m_pSink.p);
  ASSERT_NE(dimension, nullptr);
  // The owner is compared as an IKvDbObject pointer, since the address of an object can differ
  // between its base classes.
  EXPECT_EQ(dimension->owner(), static_cast<IKvDbObject*>(adapter));
}

// The foreign entities' factory makes a CKvUnknownEntity; a failed allocation hands out nothing.
TEST_F(StartupTest, InitRegistersTheForeignEntityFactory) {
  KVSInit();
  IKvObject* made = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_CKvUnknownEntityFactory, &made), S_OK);
  MObjPtr<IKvObject> held;
  held.Attach(made);
  EXPECT_NE(dynamic_cast<CKvUnknownEntity*>(made), nullptr);

  // The pointer starts out non-null on purpose: only then does the null check after the failed
  // call prove that the creator cleared it. The object itself still belongs to the holder.
  IKvObject* none = held.p;
  // Makes the next allocation fail. The creator has to answer E_OUTOFMEMORY rather than let an
  // exception or a half-made object out.
  kvs::testing::faults().failNth("kt.alloc", 1);
  EXPECT_EQ(CreateKvUnknownEntity(&none), E_OUTOFMEMORY);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(CreateKvUnknownEntity(nullptr), E_INVALIDARG);
}

// The image references' factory makes a CKvImageRef, answered by its class id; a failed allocation
// hands out nothing.
TEST_F(StartupTest, InitRegistersTheImageReferenceFactory) {
  KVSInit();
  IKvObject* made = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_CKvImageRefFactory, &made), S_OK);
  MObjPtr<IKvObject> held;
  held.Attach(made);
  EXPECT_NE(dynamic_cast<CKvImageRef*>(made), nullptr);
  // The object is created by the id of its factory but names itself by the id of its class; the
  // two are different constants and must not be exchanged.
  EXPECT_EQ(*made->getTypeID(), CLSID_CKvImageRef);

  IKvObject* none = held.p;
  kvs::testing::faults().failNth("kt.alloc", 1);
  EXPECT_EQ(CreateKvImageRef(&none), E_OUTOFMEMORY);
  EXPECT_EQ(none, nullptr);
}

// With the real body of the row, KVSInit builds the standard property maps from the rows the attach
// registered, once; KVSReInit builds nothing.
TEST_F(StartupTest, InitBuildsTheStandardPropertyMapsOnce) {
  // Replaces the recording body the fixture put in, for this test only, so that KVSInit does the
  // real work.
  RowSwap<void()> tables(BuildStdPropertyTables, &BuildStdPropertyMaps);
  const auto announced = [] {
    int count = 0;
    for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
      count += line.rfind("OnNewClassId ", 0) == 0 ? 1 : 0;
    return count;
  };
  // The rows are waiting in the table before KVSInit, yet no class answers to them, because they
  // count only once the maps are built from them.
  ASSERT_EQ(gPropertyState.stdMaps.table.GetSize(), 775);
  EXPECT_FALSE(HasStdProperties(IID_IKvLine));
  ClearJournals();
  KVSInit();
  EXPECT_EQ(announced(), 32);  // the General key and the 31 keys with rows
  EXPECT_EQ(gPropertyState.stdMaps.classMap.GetCount(), 36);
  ASSERT_NE(FindStdPropertyClass(IID_IKvLine), nullptr);
  EXPECT_EQ(FindStdPropertyClass(IID_IKvLine)->names.GetSize(), 11);
  // After the build the rows no longer carry their keys, so the table cannot serve to build the
  // same maps again.
  for (int i = 0; i < gPropertyState.stdMaps.table.GetSize(); ++i)
    EXPECT_EQ(gPropertyState.stdMaps.table[i].key, GUID_NULL) << i;
  ClearJournals();
  KVSReInit();
  EXPECT_EQ(announced(), 0);
  EXPECT_EQ(gPropertyState.stdMaps.classMap.GetCount(), 36);
}

TEST_F(StartupTest, UnInitTakesBackInOrderAndAnswersTheUnadvise) {
  LoadedModule parser(KVS_PARSER_MODULE);
  KVSInit();
  // Both start-up calls are made so that KVSUnInit has everything to take back, including the
  // surface intersection hook, which is set after them.
  KVSReInit();
  EXPECT_EQ(pExternalSurfCurveIntersectionProc, &KvExternalSurfCurveIntersection);
  gKvDocManager.GetOrCreateDocument(m_db, true);
  ASSERT_EQ(gKvDocManager.documentCount(), 1);

  // Swapped after the start-up, so the recorded calls come from KVSUnInit alone.
  RowSwap<void()> pane(RemoveScalePane, [] { Note("RemoveScalePane"); });
  RowSwap<void()> tabs(ShutdownTabManager, [] { Note("ShutdownTabManager"); });
  RowSwap<void()> server(Delete3dServer, [] { Note("Delete3dServer"); });
  // Both Unadvise calls now fail with this code. The first failure, that of the parameter manager,
  // must not cut the rest short: the core, the tabs, the 3D server and the events sink still
  // follow in the expected list.
  kvs::testing::kvtyp::context().setUnadviseResult(static_cast<HRESULT>(0x80041234u));
  ClearJournals();
  EXPECT_EQ(KVSUnInit(), static_cast<HRESULT>(0x80041234u));
  // The events sink was the first of the two sinks to be advised and is the very last thing taken
  // back, so it is still connected while the other parts go down.
  EXPECT_EQ(StartupJournal(), (std::vector<std::string>{
                                  "kvtyp.objmgr UnregisterFactory " + GuidText(CLSID_KvDocPlotterFactory),
                                  "gate.rows RemoveScalePane",
                                  "kvtyp.objmgr GetObjectByID {7E570000-0000-4000-8000-000000000001}",
                                  "kvtyp.objmgr UnregisterObject {7E570000-0000-4000-8000-000000000001}",
                                  "kvtyp.context Unadvise 0 0x80041234",  // the parameter manager
                                  "modules.kvsparser Release 0",
                                  "gate.rows ShutdownTabManager",
                                  "gate.rows Delete3dServer",
                                  "kvtyp.context Unadvise 0 0x80041234",  // the events sink, last
                              }));
  EXPECT_EQ(pExternalSurfCurveIntersectionProc, nullptr);
  EXPECT_EQ(GetParserCore(), nullptr);
  EXPECT_FALSE(PlotLockExists());
}

TEST_F(StartupTest, ReInitLoadsTheLibraryAndAddsWhatNeedsAFullPlatform) {
  // A host drawing open, so the double-click monitor finds the main window's thread.
  AcApDocument* hostDocument = kvs::testing::host::openDocument();
  ASSERT_NE(hostDocument, nullptr);
  // The context's library, by its absolute path; freed by KVSUnInit.
  WCHAR path[1024] = {};
  {
    // Loaded just long enough to learn its absolute path. It is freed again at the end of this
    // block, so that the load found later can come only from KVSReInit.
    LoadedModule library(u"kvres.dll");
    ASSERT_NE(library.handle(), nullptr);
    ASSERT_GT(GetModuleFileNameW(library.handle(), path, 1024), 0u);
  }
  kvs::testing::kvtyp::context().setModulePath(path);
  KVSInit();
  KVSReInit();
  ASSERT_NE(GetStartupLibrary(), nullptr);
  // The default context menu under the product's name, for the module's application id.
  const auto menus = kvs::testing::host::defaultContextMenus();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].context, &gDefaultContextMenu);
  EXPECT_EQ(menus[0].appId, GetApplicationId());
  EXPECT_EQ(menus[0].title, u"KvProduct");
  EXPECT_EQ(GetModuleHandleW(u"kvres.dll"), GetStartupLibrary());
  EXPECT_EQ(pExternalSurfCurveIntersectionProc, &KvExternalSurfCurveIntersection);
  EXPECT_TRUE(IsSuperMonitorOn());
  const auto commands = kvs::testing::host::groupCommands(GetCommandGroupName());
  // This command goes in under its plain lower-case name, the same for global and local, unlike
  // the rows checked in InitRunsItsStepsInOrder, which get the context's prefixes and upper case.
  const auto trelmark = std::find_if(commands.begin(), commands.end(),
                                     [](const auto& command) { return command.globalName == u"kvtrelmark"; });
  ASSERT_NE(trelmark, commands.end());
  EXPECT_EQ(trelmark->localName, u"kvtrelmark");
  EXPECT_EQ(trelmark->flags, 4);
  EXPECT_EQ(trelmark->function, &KvTrelmarkCommand);
  KVSUnInit();
  EXPECT_EQ(GetStartupLibrary(), nullptr);
  // The test holds no load of its own any more, so a null handle means KVSUnInit gave back the
  // last one.
  EXPECT_EQ(GetModuleHandleW(u"kvres.dll"), nullptr) << "freed";

  // A path that does not load leaves no handle, and freeing does nothing.
  kvs::testing::kvtyp::context().setModulePath(u"/no/such/library.so");
  KVSReInit();
  EXPECT_EQ(GetStartupLibrary(), nullptr);
  KVSUnInit();
  StopSuperMonitor();
  kvs::testing::host::closeDocument(hostDocument);
}

// With flag 24 the context's commands are collected by name at KVSInit and reach the host only at
// KVSReInit. Anything that looks for a host command between the two calls finds none.
TEST_F(StartupTest, HeldBackCommandsAreAddedAtReInit) {
  kvs::testing::kvtyp::context().setFlags(KVS_CONTEXT_FLAG_24);
  KVSInit();
  ASSERT_EQ(gpKvCommandRegistry->heldBackNames().GetSize(), 36) << "the own rows and the six of the start-up";
  EXPECT_EQ(kvs::testing::host::groupCommands(GetCommandGroupName()).size(), 0u);
  const auto before = kvs::testing::host::groupCommands(GetCommandGroupName());
  KVSReInit();
  const auto after = kvs::testing::host::groupCommands(GetCommandGroupName());
  // Worked through: 0 commands before, 1 for "kvtrelmark" and the 36 held back make 37. The list
  // is read after KVSReInit, so the sum also needs the names to stay in it once they are added.
  EXPECT_EQ(after.size(), before.size() + 1 + std::size_t(gpKvCommandRegistry->heldBackNames().GetSize()));
  KVSUnInit();
}

TEST_F(StartupTest, ScalePaneAndScaleDialogByProductFlagsAndSettings) {
  // The pane comes for product codes 1 and 2, and for 8 only with flag 30; code 32 does not get it
  // even then, and flag 24 or 27 takes it from code 1. The dialog needs the same conditions and
  // the setting "1" on top: "0", an empty value and an absent settings object all count as off.
  const struct {
    std::int32_t code;
    DWORD flags;
    const char16_t* showDialog;  // null: no settings object
    bool pane;
    bool dialog;
  } cases[] = {
      {1, 0, u"1", true, true},
      {2, 0, u"0", true, false},
      {2, 0, nullptr, true, false},
      {1, 0, u"", true, false},
      {8, 0, u"1", false, false},
      {8, KVS_CONTEXT_FLAG_30, u"1", true, true},
      {32, KVS_CONTEXT_FLAG_30, u"1", false, false},
      {1, KVS_CONTEXT_FLAG_24, u"1", false, false},
      {1, KVS_CONTEXT_FLAG_27, u"1", false, false},
  };
  RowSwap<void()> pane(AddScalePane, [] { Note("AddScalePane"); });
  for (const auto& c : cases) {
    auto& context = kvs::testing::kvtyp::context();
    context.setProductCode(c.code);
    context.setFlags(c.flags);
    context.setSectionAbsent(u"KVSHostGate", c.showDialog == nullptr);
    if (c.showDialog) kvs::testing::kt::seedSetting(u"KVSHostGate", u"ShowScaleDialog", c.showDialog);
    ClearJournals();
    KVSReInit();
    const auto rows = kvs::testing::journal("gate.rows").lines();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "AddScalePane"), c.pane ? 1 : 0) << c.code << " " << c.flags;
    const auto calls = kvs::testing::journal("kvtyp.context").lines();
    // KVSInit did not run in this test, so the platform knows no "scale" and records the request
    // as UnknownCommand. ReInitAsksForScaleAndTheRegisteredCommandShowsTheBar sees RunCommand for
    // the same request.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "UnknownCommand scale 1 0 0 0"), c.dialog ? 1 : 0)
        << c.code << " " << c.flags;
    // This test does not call KVSUnInit, so the hook and the monitor that KVSReInit set are taken
    // back by hand before the next case.
    pExternalSurfCurveIntersectionProc = nullptr;
    StopSuperMonitor();
  }
}

TEST_F(StartupTest, SinksAreAdvisedInOrderHearThePlatformAndAreUnadvisedInReverse) {
  KVSInit();
  auto& context = kvs::testing::kvtyp::context();
  const DWORD cookie = KtGetAdviseCookie(0);
  // Both sinks are advised under the same cookie, so the cookie cannot tell them apart; the
  // pointer and the position in the list do.
  EXPECT_EQ(context.advisedSinks(),
            (std::vector<std::pair<IKvEventsSink*, DWORD>>{{&gKvEventsSink, cookie}, {&gParamsManager, cookie}}));

  kvs::testing::kvtyp::defParams().setParam(4, 0x123456);
  EXPECT_EQ(context.sendSystemEvent(4, nullptr, nullptr), (std::vector<HRESULT>{S_OK, S_OK}));
  EXPECT_TRUE(gbPlatformReady) << "the events sink heard it";
  // The value is the complement of the parameter set above within 24 bits: 0xFFFFFF - 0x123456 =
  // 0xEDCBA9.
  EXPECT_EQ(gnHighlightColourAlt, 0xEDCBA9u) << "the parameter manager heard it";

  // The parameter manager goes first: unadvised beforehand, its own unadvise is the refused one.
  ASSERT_EQ(gpKvContext->Unadvise(&gParamsManager, 0), S_OK);
  // Cleared after the test's own Unadvise, which would otherwise be counted as a third one.
  kvs::testing::journal("kvtyp.context").clear();
  EXPECT_EQ(KVSUnInit(), S_OK);
  const auto calls = kvs::testing::journal("kvtyp.context").lines();
  std::vector<std::string> unadvised;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(unadvised),
               [](const std::string& line) { return line.rfind("Unadvise", 0) == 0; });
  // The parameter manager is already gone, so its turn answers 0x80070057, while the events sink
  // answers 0x0. As KVSUnInit returned S_OK, its answer is that of the last Unadvise and not of
  // the first failure.
  EXPECT_EQ(unadvised, (std::vector<std::string>{"Unadvise 0 0x80070057", "Unadvise 0 0x0"}));
  EXPECT_TRUE(context.advisedSinks().empty());
}

TEST_F(StartupTest, ReInitRunsThePickFirstHandlerOnceWhenADrawingIsCurrent) {
  RowSwap<void()> pickFirst(PickFirstChanged, [] { Note("PickFirstChanged"); });
  // The first round has no drawing open, and KVSReInit must then leave the handler alone; the
  // second opens one and expects exactly one call.
  for (const bool current : {false, true}) {
    SCOPED_TRACE(current);
    AcApDocument* document = current ? kvs::testing::host::openDocument() : nullptr;
    ClearJournals();
    KVSReInit();
    const auto rows = kvs::testing::journal("gate.rows").lines();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "PickFirstChanged"), current ? 1 : 0);
    KVSUnInit();
    if (document) kvs::testing::host::closeDocument(document);
  }
}

// A documents manager whose list also holds a missing document and one without a database.
class BadDocumentsManager : public CKvDocumentManager {
 public:
  // The real documents come first and the two bad entries after them, with the answer of the base
  // class passed on unchanged. A loop over the list has to step over an empty pointer and over a
  // document whose database was detached.
  HRESULT GetDocuments(KvsArray<IKvDocumentPtr>& documents) override {
    const HRESULT hr = CKvDocumentManager::GetDocuments(documents);
    documents.Add(IKvDocumentPtr());
    documents.Add(m_detached);
    return hr;
  }
  IKvDocumentPtr m_detached;
};

// Records, for each style record (linetype, text or dimension style) appended to the databases it
// watches, the database and whether undo recording was on then.
struct AppendWatch : AcDbDatabaseReactor {
  void objectAppended(const AcDbDatabase* database, const AcDbObject* object) override {
    // Each cast answers null for an object of another class, so layers and other records are left
    // out of the list.
    if (AcDbLinetypeTableRecord::cast(object) || AcDbTextStyleTableRecord::cast(object) ||
        AcDbDimStyleTableRecord::cast(object))
      appended.push_back({database, database->undoRecording()});
  }
  std::vector<std::pair<const AcDbDatabase*, bool>> appended;
};

// One drawing is opened with a file name and counts as saved, the other without one and counts as
// never saved. KVSReInit has to treat them differently while its document list also holds the two
// bad entries.
TEST_F(StartupTest, ReInitRefreshesNeverSavedDrawingsAndSetsHatchDefaults) {
  kvs::testing::gate::StyleManagerScope styles;
  styles.manager().SetCurrentScale(2.0, true);
  AcApDocument* saved = kvs::testing::host::openDocument(u"/drawings/Saved.dwg");
  AcApDocument* fresh = kvs::testing::host::openDocument();
  ASSERT_TRUE(saved && fresh);
  kvs::testing::kvtyp::defParams().setParam(1052, 1);
  // The never-saved drawing holds the standard text style already, with values of its own.
  AcDbObjectId ownStyle;
  {
    ASSERT_EQ(acDocManager->lockDocument(fresh), Acad::eOk);
    AcDbTextStyleTable* table = nullptr;
    ASSERT_EQ(fresh->database()->getTextStyleTable(table, AcDb::kForWrite), Acad::eOk);
    // Once add has succeeded the database owns the record, so it is closed and not deleted. Record
    // and table must both be closed before KVSReInit works on the same table.
    auto* record = new AcDbTextStyleTableRecord;
    record->setName(u"KvText");
    record->setObliquingAngle(0.25);
    record->setTextSize(7.0);
    EXPECT_EQ(table->add(ownStyle, record), Acad::eOk);
    record->close();
    table->close();
    acDocManager->unlockDocument(fresh);
  }
  // Attached after the test has added its own style, so that one is not recorded. The watch is a
  // local object and is taken off both databases right after the refresh.
  AppendWatch watch;
  saved->database()->addReactor(&watch);
  fresh->database()->addReactor(&watch);
  {
    BadDocumentsManager manager;
    manager.m_detached = manager.GetOrCreateDocument(m_db, true);
    // Makes the second bad entry: a real document object that has lost its database, so the
    // pointer is valid but its m_pDbBase is null.
    AsDocument(manager.m_detached.p)->DetachDatabase();
    KVSReInit();
  }
  saved->database()->removeReactor(&watch);
  fresh->database()->removeReactor(&watch);
  // The style refresh ran on the never-saved drawing only, with undo recording off: its standard text
  // style was made current and kept its values.
  for (const auto& [database, undoRecording] : watch.appended) {
    EXPECT_EQ(database, fresh->database());
    EXPECT_FALSE(undoRecording);
  }
  EXPECT_EQ(kvs::standin::ToUtf8(static_cast<const WCHAR*>(kvs::gate::SymbolRecordName(fresh->database()->textstyle()))),
            "KvText");
  // The id is compared as well as the name, because a new record under the same name would pass
  // the name check; the angle and height below then show that the values were not written over.
  EXPECT_EQ(fresh->database()->textstyle(), ownStyle) << "the existing style made current";
  {
    AcDbTextStyleTableRecord* record = nullptr;
    ASSERT_EQ(acdbOpenObject(record, ownStyle, AcDb::kForRead), Acad::eOk);
    EXPECT_DOUBLE_EQ(record->obliquingAngle(), 0.25) << "not refilled";
    EXPECT_DOUBLE_EQ(record->textSize(), 7.0);
    record->close();
  }
  EXPECT_EQ(kvs::standin::ToUtf8(static_cast<const WCHAR*>(kvs::gate::SymbolRecordName(saved->database()->textstyle()))),
            "Standard");
  EXPECT_TRUE(fresh->database()->undoRecording()) << "recording back on";
  const auto texts = m_monitor.texts();
  // One message for the empty pointer and one for the detached document. Both are skipped and the
  // loop goes on, since the never-saved drawing is still refreshed.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), u"ERROR(80004005) 'CONTINUEERRIF marco, expr: !pDoc || !pDoc->m_pDbBase '"),
            2);

  // Hatch defaults: applied (the scale put into the drawing) for the never-saved drawing only.
  for (AcApDocument* document : {saved, fresh}) {
    CKvDocument* kvDocument = AsDocument(gKvDocManager.GetOrCreateDocument(document->database(), false).p);
    ASSERT_NE(kvDocument, nullptr);
    EXPECT_DOUBLE_EQ(kvDocument->m_dHatchScale, document == fresh ? 1.0 : 0.5);
  }
  KVSUnInit();
}

TEST_F(StartupTest, TheObjectManagerMakesThePlotterFromLoadUntilUnload) {
  LoadedModule parser(KVS_PARSER_MODULE);
  KVSInit();
  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_KvDocPlotterFactory, &object), S_OK);
  ASSERT_NE(object, nullptr);
  void* plotter = nullptr;
  // The object answers to the id of its factory as an interface id and hands out itself as a
  // KvPlotHelper, which is why that type is compared here.
  ASSERT_EQ(object->QueryInterface(CLSID_KvDocPlotterFactory, &plotter), S_OK);
  EXPECT_EQ(plotter, static_cast<void*>(dynamic_cast<KvPlotHelper*>(object)));
  // Gives back the reference from QueryInterface. The one from CreateObject is kept, so the
  // plotter outlives KVSUnInit and its late end can be tested below.
  object->Release();
  KVSUnInit();
  EXPECT_FALSE(PlotLockExists());
  IKvObject* none = nullptr;
  EXPECT_EQ(gpKvObjManager->CreateObject(CLSID_KvDocPlotterFactory, &none), E_FAIL);
  EXPECT_EQ(none, nullptr);
  // Released late, after the lock is gone: its end leaves the lock alone.
  object->Release();
  EXPECT_EQ(PlotLockDepth(), 0);
}

// The full products get the scale pane at the default pane 1's place with its spacer after it; without a
// status bar nothing is made; KVSUnInit takes both away.
TEST_F(StartupTest, ReInitAddsTheScalePanesAndUnInitRemovesThem) {
  // Default pane 1 is put at index 0, so the scale pane has a known place to go to.
  kvs::testing::host::setDefaultPaneIndex(1, 0);
  struct Row {
    std::int32_t code;
    DWORD flags;
    bool statusBar;
    std::vector<std::string> panes;
  } rows[] = {
      {1, 0, true, {"Scale KvProduct|---|32", "-||64"}},
      {2, 0, true, {"Scale KvProduct|---|32", "-||64"}},
      {8, KVS_CONTEXT_FLAG_30, true, {"Scale KvProduct|---|32", "-||64"}},
      {8, 0, true, {}},
      {1, 0, false, {}},
  };
  for (const Row& row : rows) {
    auto& context = kvs::testing::kvtyp::context();
    context.setProductCode(row.code);
    context.setFlags(row.flags);
    // Without the settings object KVSReInit does not ask for the scale dialog, so these cases deal
    // with the panes alone.
    context.setSectionAbsent(u"KVSHostGate");
    kvs::testing::host::setStatusBarAbsent(!row.statusBar);
    KVSReInit();
    EXPECT_EQ(kvs::testing::host::statusBarPanes(), row.panes) << row.code;
    // The pane pointer has to agree with what the status bar shows: null for a product without the
    // pane and also when there is no status bar to put it on.
    EXPECT_EQ(gScaleState.gScalePane != nullptr, !row.panes.empty()) << row.code;
    KVSUnInit();
    EXPECT_EQ(gScaleState.gScalePane, nullptr);
    EXPECT_EQ(gScaleState.gScaleSpacerPane, nullptr);
    EXPECT_TRUE(kvs::testing::host::statusBarPanes().empty());
    pExternalSurfCurveIntersectionProc = nullptr;
    StopSuperMonitor();
  }
  // The absent status bar is a state of the host double and not of the fixture, so it is put back
  // for the tests that follow.
  kvs::testing::host::setStatusBarAbsent(false);
}

// With "ShowScaleDialog" on, the second start-up step asks the platform for "scale"; the command "Scale"
// that KVSInit registered shows the bar.
TEST_F(StartupTest, ReInitAsksForScaleAndTheRegisteredCommandShowsTheBar) {
  AcApDocument* drawing = kvs::testing::host::openDocument(u"Scaled.dwg");
  ASSERT_NE(drawing, nullptr);
  // Must come before KVSReInit: it registers "Scale", and only then can the request for "scale"
  // find a command to run.
  KVSInit();
  kvs::testing::kt::seedSetting(u"KVSHostGate", u"ShowScaleDialog", u"1");
  kvs::testing::journal("kvtyp.context").clear();
  KVSReInit();
  const auto calls = kvs::testing::journal("kvtyp.context").lines();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "RunCommand scale 1 0 0 0"), calls.end());
  kvsCmd* scale = gpKvCommandRegistry->FindCommand(u"Scale", true);
  ASSERT_NE(scale, nullptr);
  // The check above covers the request alone; the test runs the registered record itself to see
  // that it brings up the bar.
  scale->Run(nullptr);
  ASSERT_NE(gScaleBar, nullptr);
  EXPECT_TRUE(IsWindowVisible(ScaleBarWindow()));
  EXPECT_EQ(gScaleBar->ShownFlag(), 1);
  KVSUnInit();
  kvs::testing::host::closeDocument(drawing);
}

}  // namespace KVS_UNITY_ID
}  // namespace
