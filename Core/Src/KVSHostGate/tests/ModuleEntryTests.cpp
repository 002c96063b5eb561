// The module's entry with its objects linked: process attach and detach, the global objects, and the
// host's messages in their whole order and variations.
#include "Commands/CKvCommandRegistry.h"
#include "ContextMenu/CKvContextMenu.h"
#include "Documents/CKvDocumentManager.h"
#include "EventsCaller/EventBridgeRows.h"
#include "EventsCaller/SuperMonitor.h"
#include "GraphicsManager/KvDbGraphicsContainer3.h"
#include "IGate/CKvNativeGate.h"
#include "KVSHostGate/EntryPoint.h"
#include "KVSHostGate/KvRxObjectExtension.h"
#include "KVSHostGate/ModuleEntry.h"
#include "KVSHostGate/ModuleObjects.h"
#include "Managers/CKvsTransactionManager.h"
#include "Managers/IdLinkMap.h"
#include "Palette/PaletteRows.h"
#include "ScaleBarTesting.h"
#include "acad3dSrvImpl/KvsGiWorldDraw.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvDbMarker.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"
#include "Resources/GateStrings.h"
#include "SuperMonitor/CSuperMonitor.h"
#include "WiringRowScope.h"
#include "kvsBaseObject/CBaseMatchProperties.h"
#include "kvsBaseObject/CKvMultiModesGripPE.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/ObjectConstructors.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KT/Testing/KtTesting.h>

#include <Host/AcAp.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEd.h>
#include <Host/AcEdInputPointManager.h>
#include <Host/AcOpm.h>
#include <Host/AcUiTab.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/AppTesting.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/OpmTesting.h>
#include <Host/AcDbDimensions.h>
#include <KvxCtl/Testing/PropertySamples.h>
#include <MFC/AfxExtension.h>
#include <MFC/AfxResource.h>
#include <MonitorWindow.h>
#include <Windows/Kernel.h>
#include <Windows/User.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::RecordRow;
using kvs::testing::gate::RowScope;

// The packet for tests that call acrxEntryPoint directly instead of loading the application. Those
// tests check the answer and its effects, so any non-null value would serve them.
void* const kAppId = reinterpret_cast<void*>(0x5eed);

// The entries of the channels in order; the host's links of single classes at a hierarchy rebuild are
// left out (the rebuild itself is "build").
std::vector<std::string> Lines(const std::vector<std::string>& channels) {
  // The channels are merged into one sequence, so a test can check the order between, say, a
  // reactor and a class registration. An entry without text gives its kind alone, as in "build",
  // with no trailing space to upset a comparison.
  std::vector<std::string> lines;
  for (const kvs::testing::JournalEntry& entry : kvs::testing::merged(channels)) {
    if (entry.channel == "host.classes" && entry.kind == "link") continue;
    lines.push_back(entry.text.empty() ? entry.kind : entry.kind + " " + entry.text);
  }
  return lines;
}

// Gives addCommand a function to register. The tests look at the command's group and do not run
// it.
void NoCommand() {}

// A command in the group, so that the host has the group to remove.
void AddCommandTo(const ACHAR* group) {
  // A failed ASSERT returns from this helper alone, and the calling test goes on. The macro also
  // needs the helper to return void.
  ASSERT_EQ(acedRegCmds->addCommand(group, u"kvprobe", u"kvprobe", 0, &NoCommand), Acad::eOk);
}

// A table that cannot be opened counts as not having the name. The answer is taken before close,
// because the table may not be used once it is closed.
bool HasRegApp(AcDbDatabase* database, const ACHAR* name) {
  AcDbRegAppTable* table = nullptr;
  if (database->getRegAppTable(table, AcDb::kForRead) != Acad::eOk) return false;
  const bool has = table->has(name);
  table->close();
  return has;
}

// Looks in one group and compares the global name exactly, so a command of the same name in
// another group does not count.
bool HasCommand(const std::u16string& group, const std::u16string& name) {
  const auto commands = kvs::testing::host::groupCommands(group);
  return std::any_of(commands.begin(), commands.end(), [&](const auto& c) { return c.globalName == name; });
}

// Process attach and the module's objects, as the loaded module has them; rows that reach components
// not built yet record their calls in "gate.rows".
class ModuleEntryTest : public ::testing::Test {
 protected:
  // Made before the gate attaches: the report channels the module's start creates find a monitor
  // window, so later tests of the process still hear them.
  kvs::testing::core::MonitorWindow m_monitor;

  // The order matters. The module objects come first, then the process attach, and the recording
  // rows last, as the attach of the objects would otherwise overwrite them. The monitor window is
  // a member, so it already exists when this body starts.
  ModuleEntryTest() {
    AttachModuleObjects();
    GateProcessAttach(GetModuleHandleW(nullptr));
    // Over the monitor's own bodies, which the module objects put in the rows.
    m_start.emplace(StartSuperMonitor, [] {
      // The line is recorded before the row's default body runs, and that body's answer is passed
      // on. The tests thus see when the monitor is started without the module's own monitor being
      // involved.
      RecordRow("monitor", "start");
      return StartSuperMonitor.Default()();
    });
    m_stop.emplace(StopSuperMonitor, [] {
      RecordRow("monitor", "stop");
      return StopSuperMonitor.Default()();
    });
    m_isOn.emplace(IsSuperMonitorOn, [] { return IsSuperMonitorOn.Default()(); });
  }
  // Undoes the constructor in reverse order. The row scopes are reset by hand because members are
  // destroyed after this body, which would be later than DetachModuleObjects.
  ~ModuleEntryTest() override {
    m_isOn.reset();
    m_stop.reset();
    m_start.reset();
    GateProcessDetach();
    DetachModuleObjects();
  }
  // Every test gets a fresh database as the working database. Code that asks the host for the
  // current database, such as the handling of kLoadDwgMsg, then works on m_db.
  void SetUp() override {
    m_db = new AcDbDatabase(true, true);
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
  }
  void TearDown() override {
    // The host lets go of the database before it is deleted, so its working database is not left
    // pointing at freed memory.
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    delete m_db;
  }

  // The monitor's start and stop recorded, with the default's on mark.
  std::optional<RowScope<int()>> m_start, m_stop;
  // Optional, like the pair above, so that the constructor can fill it after the attach and the
  // destructor can empty it before the detach.
  std::optional<RowScope<bool()>> m_isOn;
  AcDbDatabase* m_db = nullptr;
};

TEST_F(ModuleEntryTest, ProcessAttachJoinsTheChainAndKeepsTheFolder) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // The fixture's constructor has attached already, so the journal holds that one line before the
  // test does anything itself.
  EXPECT_EQ(kvs::testing::journal("win.debug").lines(),
            std::vector<std::string>{"debug KVSHOSTGATE.DLL process attach\n"});
  EXPECT_EQ(GetModuleInstance(), instance);
  const std::vector<HINSTANCE> chain = AfxResourceChain();
  EXPECT_NE(std::find(chain.begin(), chain.end(), instance), chain.end());
  const std::u16string folder(GetModuleFolder().GetString());
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), u'/');
  // Appending an empty name gives the expected path a trailing separator. Without it the two would
  // differ, since path comparison treats "dir/" and "dir" as different paths.
  EXPECT_EQ(std::filesystem::path(kvs::standin::ToUtf8(folder)), kvs::standin::ProgramPath().parent_path() / "");
  // The string can be loaded while the instance is in the resource chain. After the detach below
  // the same id gives an empty string, which ties string loading to the attach.
  EXPECT_FALSE(LoadModuleString(kvs::gate::IDS_BY_LAYER).IsEmpty());

  GateProcessAttach(instance);  // a second attach does nothing
  EXPECT_EQ(kvs::testing::journal("win.debug").size(), 1u);

  // The fixture's destructor detaches once more after this, so a repeated detach has to be
  // harmless.
  GateProcessDetach();
  EXPECT_EQ(kvs::testing::journal("win.debug").lines().back(), "debug KVSHOSTGATE.DLL process detach\n");
  const std::vector<HINSTANCE> after = AfxResourceChain();
  EXPECT_EQ(std::find(after.begin(), after.end(), instance), after.end());
  EXPECT_EQ(GetModuleInstance(), nullptr);
  EXPECT_TRUE(LoadModuleString(kvs::gate::IDS_BY_LAYER).IsEmpty());
}

// Runs without the fixture, which would have attached the objects before the first line. The
// pointers found at the start are saved and need not be null; the detach has to put back exactly
// these, not just clear them.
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
  // The gate's own pointer has a different type. Converting it to the interface first compares
  // like with like, whatever offset the base class has inside the object.
  EXPECT_EQ(static_cast<IKvsTransactionManager*>(gpGateTransManager), gpKvTransManager);
  EXPECT_NE(gpKvCommandRegistry, nullptr);
  IKvNativeGate* const made = gpKvNativeGate;
  AttachModuleObjects();  // a second attach builds nothing
  EXPECT_EQ(gpKvNativeGate, made);

  DetachModuleObjects();
  EXPECT_FALSE(ModuleObjectsAttached());
  // The four shared pointers return to their saved values, while the two that belong to the module
  // itself, the gate's transaction manager and the command registry, become null.
  EXPECT_EQ(gpKvDocManager, documents);
  EXPECT_EQ(gpKvNativeGate, gate);
  EXPECT_EQ(gpKvStyleManager, styles);
  EXPECT_EQ(gpKvTransManager, transactions);
  EXPECT_EQ(gpGateTransManager, nullptr);
  EXPECT_EQ(gpKvCommandRegistry, nullptr);
}

// A plain run-time class (the short form), and a persistent class with the module's constants.
std::string Register(const char* name, const char* parent) {
  // Builds the journal line of a class registered by name and parent alone: the three numbers are
  // zero, and the DXF name and application name stay blank between the bars.
  return std::string("register ") + name + "|" + parent + "|0|0|0||";
}
std::string Full(const char* name, const char* parent, const char* dxfName, int proxyFlags = 893) {
  // For example, Full("KvDbMarker", "AcDbMText", "KVSDIMMARKER") gives "register
  // KvDbMarker|AcDbMText|33|174|893|KVSDIMMARKER|KvApp". The application name at the end is the
  // one the order test puts in the context before loading. Classes with other proxy flags pass
  // them, as KvDbContainer2 does with 4095.
  return std::string("register ") + name + "|" + parent + "|33|174|" + std::to_string(proxyFlags) + "|" + dxfName +
         "|KvApp";
}

std::string AppId(void* appId) {
  char text[32];
  // Lower-case hex, as the reactor and UI lines about the application write it: a pointer of
  // 0x5eed gives "0x5eed". The cast makes the argument match %llx, since a variadic call does not
  // convert it.
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(appId)));
  return text;
}

// A pointer as the host's UI journal writes it.
std::string Pointer(const void* pointer) {
  char text[32];
  // Upper-case hex here, so the same pointer would give "0x5EED". The two helpers are not
  // interchangeable, because the lines are compared as plain text.
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(pointer)));
  return text;
}

// The channels whose entries make up one sequence in the order tests. A step that writes to
// another channel, such as the debug output of the process attach, does not appear in the expected
// lists.
const std::vector<std::string> kOrderChannels{"host.reactors", "host.classes", "host.ui", "host.cmd", "host.opm",
                                              "gate.rows"};

TEST_F(ModuleEntryTest, InitAndUnloadRunInTheirWholeOrder) {
  // Has to be set before the load, because the name goes into each persistent class as it is
  // registered. It is the "KvApp" at the end of the lines from Full.
  kvs::testing::kvtyp::context().setName(5, u"KvApp");
  // An open drawing, which the bridge attaches to at init and leaves at unload.
  AcApDocument* const drawing = kvs::testing::host::openDocument(u"Drawing1.dwg");
  ASSERT_NE(drawing, nullptr);
  const std::string db = kvs::testing::host::databaseName(drawing->database());
  // Whatever opening the drawing wrote is dropped, so the expected list starts with the load's own
  // first line.
  kvs::testing::journal("host.ui").clear();
  kvs::testing::journal("host.reactors").clear();
  void* appId = kvs::testing::host::loadApplication(u"KVSHostGate", &acrxEntryPoint);
  ASSERT_EQ(GetApplicationId(), appId);
  // The stages in order: reactors, the application's registration with the host, the classes, one
  // hierarchy build, the two extensions on kvsDbObject, the property source, and the monitor last.
  // The build follows all registrations so that one pass links them all, and the extensions follow
  // the build. A new class belongs before "build", and its place in this list must match the place
  // of its registration.
  const std::vector<std::string> init{
      "add editor",
      "add documentManager",
      "add ssgetFilter Drawing1.dwg 15",
      "add transaction " + db,
      "add longTransaction",
      "add theme PropertyPalette",
      "unlockApplication " + AppId(appId),
      "registerAppMDIAware " + AppId(appId),
      "registerExtendedTab kvsHostGate2021.dll|OptionsDialog",
      Full("KvArcDimension", "AcDb3PointAngularDimension", "KVSARCDIMENSION"),
      Full("KvHugeRadius", "AcDbRadialDimension", "KVSHUGERADIUS"),
      Full("KvOffsetDimension", "AcDbAlignedDimension", "KVSOFFSETDIMENSION"),
      Full("KvDbMarker", "AcDbMText", "KVSDIMMARKER"),
      Full("KVSHLPrimitive", "AcDbEntity", "KVSHLPRIMITIVE"),
      Full("kvsPseudoLine", "AcDbLine", "KVSPSEUDOLINE"),
      Full("kvsPseudoCircle", "AcDbCircle", "KVSPSEUDOCIRCLE"),
      Full("kvsPseudoArc", "AcDbArc", "KVSPSEUDOARC"),
      Full("kvsPseudoPolyline", "AcDbPolyline", "KVSPSEUDOPOLYLINE"),
      Full("kvsPseudoEllipse", "AcDbEllipse", "KVSPSEUDOELLIPSE"),
      Full("kvsPseudoHatch", "AcDbHatch", "KVSPSEUDOHATCH"),
      Full("kvsPseudoSpline", "AcDbSpline", "KVSPSEUDOSPLINE"),
      Full("kvsDbObject", "AcDbCurve", "kvsDbObject"),
      Full("KvDbContainer2", "AcDbObject", "KVSDIMCONTAINER2", 4095),
      Full("KvDbGraphicsContainer3", "AcDbEntity", "KVSGRAPHICSCONTAINER3"),
      Register("KvRxObjectExtension", "AcRxObject"),
      Full("kvsDbNoGraphicObject", "AcDbObject", "KVSNOGRAPHICOBJECT"),
      Full("kvsDbObject3dSolid", "AcDb3dSolid", "KVSOBJECT3DSOLID"),
      Full("kvsDbDataContainer", "AcDbObject", "KVSDATACONTAINER"),
      Full("kvsDbObjectKvIfcEntity", "AcDbEntity", "KvIfcEntity"),
      Full("AcDbKvxParams", "AcDbObject", "KVSKVXPARAMS", 0),
      Full("AcDbHugeRadius", "AcDbRadialDimension", "AcDbHugeRadius"),
      Full("AcDbMarker", "AcDbMText", "AcDbMarker"),
      Full("KvDbContainer", "AcDbObject", "KvDbContainer"),
      Register("KvsGiContext", "AcGiContext"),
      Register("KvsGiSubEntityTraits", "AcGiSubEntityTraits"),
      Register("KvsGiWorldGeometry", "AcGiWorldGeometry"),
      Register("KvsGiWorldDraw", "AcGiWorldDraw"),
      "register CKvMultiModesGripPE|AcDbMultiModesGripPE|0|174|0||",
      "build",
      "addX kvsDbObject|AcDbMatchProperties",
      "addX kvsDbObject|AcDbMultiModesGripPE",
      "AddPropertySourceAPI KvPropertySource accepted",
      "AddObjectPropertySourceName kvsDbObject KvPropertySource",
      "AddObjectPropertySourceName AcDbDimension KvPropertySource",
      "monitor start",
  };
  EXPECT_EQ(Lines(kOrderChannels), init);
  // The match-properties extension kvsDbObject's class answers is the module's own.
  AcRxClass* const objectClass = acrxFindAcRxClass(u"kvsDbObject");
  ASSERT_NE(objectClass, nullptr);
  EXPECT_EQ(objectClass->queryX(AcDbMatchProperties::desc()), &BaseMatchPropertiesObject());
  EXPECT_EQ(objectClass->queryX(AcDbMultiModesGripPE::desc()), &MultiModesGripObject());

  // A class the platform registered at run time goes with the pool.
  ASSERT_EQ(gpKvNativeGate->registerDatabaseClass(KvsPlatformGuid(1, 0x7E57), u"Probe", nullptr), S_OK);
  AddCommandTo(u"Kavrix");
  // Registering the probe class and adding the command may write to these channels as well, so
  // they are cleared at the last moment before the unload.
  for (const std::string& channel : kOrderChannels) kvs::testing::journal(channel).clear();
  kvs::testing::host::unloadApplication(appId);
  // This is not a plain mirror of init, so a change in the module's teardown order has to be made
  // here by hand. KVSHLPrimitive, for instance, is registered before the pseudo classes and also
  // deleted before them. Some orders matter in themselves: both extensions are taken off
  // kvsDbObject before that class is deleted, and the class made at run time, "kvsDbObjectProbe",
  // goes before it too. The monitor stops after all classes are gone, and the command group is
  // removed last.
  const std::vector<std::string> unload{
      "removeObjectContextMenu kvsDbObject " + Pointer(&gObjectContextMenu),
      "removeObjectContextMenu AcDbDimension " + Pointer(&gObjectContextMenu),
      "removeDefaultContextMenu " + Pointer(&gDefaultContextMenu),
      "remove theme PropertyPalette",
      "remove longTransaction",
      "remove ssgetFilter Drawing1.dwg",
      "remove transaction " + db,
      "remove layoutManager",
      "remove documentManager",
      "remove editor",
      "RemovePropertySourceAPI KvPropertySource removed",
      "RemoveObjectPropertySourceName kvsDbObject KvPropertySource",
      "RemoveObjectPropertySourceName AcDbDimension KvPropertySource",
      "delete KvRxObjectExtension",
      "delete kvsDbObjectProbe",
      "delete KvsGiWorldDraw",
      "delete KvsGiWorldGeometry",
      "delete KvsGiSubEntityTraits",
      "delete KvsGiContext",
      "delete KvDbContainer",
      "delete AcDbMarker",
      "delete AcDbHugeRadius",
      "delete AcDbKvxParams",
      "delete kvsDbObjectKvIfcEntity",
      "delX kvsDbObject|AcDbMultiModesGripPE",
      "delete CKvMultiModesGripPE",
      "delX kvsDbObject|AcDbMatchProperties",
      "delete kvsDbDataContainer",
      "delete kvsDbObject3dSolid",
      "delete kvsDbNoGraphicObject",
      "delete KvDbGraphicsContainer3",
      "delete KvDbContainer2",
      "delete KVSHLPrimitive",
      "delete kvsPseudoLine",
      "delete kvsPseudoCircle",
      "delete kvsPseudoArc",
      "delete kvsPseudoPolyline",
      "delete kvsPseudoEllipse",
      "delete kvsPseudoHatch",
      "delete kvsPseudoSpline",
      "delete kvsDbObject",
      "delete KvDbMarker",
      "delete KvHugeRadius",
      "delete KvArcDimension",
      "delete KvOffsetDimension",
      "monitor stop",
      "removeGroup Kavrix",
  };
  EXPECT_EQ(Lines(kOrderChannels), unload);
  // The document manager and the id map are global and outlive this test. Their entries for the
  // drawing are dropped while its database still exists, before the document is closed.
  gKvDocManager.DropDocument(drawing->database());
  gIdsManager.PurgeDatabase(drawing->database());
  kvs::testing::host::closeDocument(drawing);
}

// The old-data conversion by release, marker file and environment variable, with its stubs, the dumb
// "table" command, and the host's own classes back after unload.
TEST_F(ModuleEntryTest, ConversionFollowsReleaseMarkerAndVariable) {
  // The first four fields are what the load finds, the last three what it has to do: convert
  // tables, convert arc dimensions, and add the "table" command.
  struct Case {
    int major, minor;
    bool marker, variable;
    bool tables, arcDimensions, tableCommand;
  };
  // By release alone, 15.0 and 16.0 convert both kinds, 16.1 arc dimensions only, and 16.2 and
  // 24.0 neither. On 24.0 either the marker or the variable switches both on. The command depends
  // on the marker or the variable, not on the conversion as such: 15.0 converts tables and still
  // has no command.
  const Case cases[] = {
      {15, 0, false, false, true, true, false},  {16, 0, false, false, true, true, false},
      {16, 1, false, false, false, true, false}, {16, 2, false, false, false, false, false},
      {24, 0, false, false, false, false, false}, {24, 0, true, false, true, true, true},
      {24, 0, false, true, true, true, true},
  };
  const std::filesystem::path folder = kvs::testing::scratch();
  const std::filesystem::path marker = folder / "kvsConvert.dat";
  // The folder is given with its trailing slash, in the same form as the module's own folder. The
  // marker file of this test is written into it.
  kvs::testing::kvtyp::context().setName(4, kvs::standin::FromUtf8(folder.string() + "/").c_str());
  AcRxClass* const hostTable = acrxFindAcRxClass(u"AcDbTable");
  // Unlike the table class, this one is not required to exist. The comparisons below also work for
  // null: a stub then differs from null, and after the unload the lookup has to give null again.
  AcRxClass* const hostArcDimension = acrxFindAcRxClass(u"AcDbArcDimension");
  ASSERT_NE(hostTable, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << (c.marker ? " marker" : "")
                                    << (c.variable ? " variable" : ""));
    kvs::testing::host::setReleaseVersion(c.major, c.minor);
    if (c.marker) std::ofstream(marker) << "x";
    // Set or removed on every pass, as null deletes the variable from the process environment. A
    // row without it is then not affected by a value that was there before.
    SetEnvironmentVariableW(u"KvConvertOldObjects", c.variable ? u"" : nullptr);

    void* appId = kvs::testing::host::loadApplication(u"KVSHostGate", &acrxEntryPoint);
    EXPECT_EQ(ConvertOldTables(), c.tables);
    EXPECT_EQ(ConvertOldArcDimensions(), c.arcDimensions);
    // The lookup differs from the host's class exactly when tables are converted, so the check
    // covers both a missing stub and a stub that should not be there.
    EXPECT_EQ(acrxFindAcRxClass(u"AcDbTable") != hostTable, c.tables) << "the stub replaces the host's class";
    EXPECT_EQ(acrxFindAcRxClass(u"AcDbArcDimension") != hostArcDimension, c.arcDimensions);
    EXPECT_EQ(HasCommand(u"DUMB_COMMANDS", u"table"), c.tableCommand);
    // Holds for all rows: where a marker was written the load has used it up, and elsewhere there
    // was none.
    EXPECT_FALSE(std::filesystem::exists(marker));
    kvs::testing::host::unloadApplication(appId);
    EXPECT_FALSE(HasCommand(u"DUMB_COMMANDS", u"table"));
    // The same pointer as before the load is expected, so the host's own class has to come back
    // and not a new one with the same name.
    EXPECT_EQ(acrxFindAcRxClass(u"AcDbTable"), hostTable);
    EXPECT_EQ(acrxFindAcRxClass(u"AcDbArcDimension"), hostArcDimension);

    if (c.marker) {  // the marker is gone: a second load converts by release only
      appId = kvs::testing::host::loadApplication(u"KVSHostGate", &acrxEntryPoint);
      EXPECT_FALSE(ConvertOldTables());
      EXPECT_FALSE(ConvertOldArcDimensions());
      kvs::testing::host::unloadApplication(appId);
    }
  }
}

// Descriptor caches across a load, an unload and a second load in one process, and the constructor
// pool freed by the unload and bound in full again after it.
TEST_F(ModuleEntryTest, ASecondLoadRegistersAfreshAndBindsEverySlotAgain) {
  EXPECT_EQ(kvsDbObject::desc(), nullptr) << "nothing registered yet";
  EXPECT_EQ(KvHugeRadius::desc(), nullptr);
  // Registered by hand, without the module's routine, to show that desc finds a class by its name
  // in the host's dictionary.
  AcRxClass* const early = newAcRxClass(u"KvHugeRadius", u"AcDbRadialDimension");
  EXPECT_EQ(KvHugeRadius::desc(), early) << "a null answer is not kept: the next call looks again";
  deleteAcRxClass(early);
  // The class is already deleted at this point. The cached address is compared and must not be
  // used.
  EXPECT_EQ(KvHugeRadius::desc(), early) << "a found class is kept";
  // Clears the stale pointer left by the check above. A cache that is set makes a registration
  // routine do nothing, so the load below would otherwise take the deleted class for the
  // registered one.
  ForgetModuleClasses();

  // Tries 769 classes, one more than the pool's 768 slots, and counts the successes. A result of
  // 768 therefore shows both that each slot can be bound and that the surplus class is refused.
  // The base keeps names and GUIDs of the two loads apart: 0 gives R1 to R769, 1000 gives R1001 to
  // R1769. If the pool's size changes, the loop's limit and the expected counts must change with
  // it.
  const auto bindAll = [](std::uint32_t base) {
    int bound = 0;
    for (std::uint32_t n = 1; n <= 769; ++n) {
      const std::u16string name = u"R" + kvs::standin::FromUtf8(std::to_string(base + n));
      if (gpKvNativeGate->registerDatabaseClass(KvsPlatformGuid(base + n, 0x7E57), name.c_str(), nullptr) == S_OK)
        ++bound;
    }
    return bound;
  };
  void* appId = kvs::testing::host::loadApplication(u"KVSHostGate", &acrxEntryPoint);
  AcRxClass* const first = kvsDbObject::desc();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, acrxFindAcRxClass(u"kvsDbObject"));
  EXPECT_EQ(KvHugeRadius::desc(), acrxFindAcRxClass(u"KvHugeRadius"));
  AcRxClass* const container = KvDbGraphicsContainer3::desc();
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container, acrxFindAcRxClass(u"KvDbGraphicsContainer3"));
  // Goes through the constructor function stored in the class. The caller owns the new object,
  // hence the delete below.
  AcRxObject* made = container->create();
  EXPECT_NE(KvDbGraphicsContainer3::cast(made), nullptr) << "the class comes with its constructor";
  delete made;
  EXPECT_EQ(bindAll(0), 768);
  kvs::testing::host::unloadApplication(appId);
  EXPECT_EQ(kvsDbObject::desc(), nullptr) << "the unload cleared the cache with the class";
  EXPECT_EQ(KvDbGraphicsContainer3::desc(), nullptr);
  // The name given at registration is "R1"; the class in the dictionary carries the prefix
  // "kvsDbObject" in front of it.
  EXPECT_EQ(acrxFindAcRxClass(u"kvsDbObjectR1"), nullptr);
  // The unload has to empty the list of bound constructors and also make the slots available
  // again. The second bindAll then proves this for the whole pool.
  EXPECT_TRUE(gAcObjectConstructors.IsEmpty());
  EXPECT_NE(FreeConstructorSlot(), nullptr);

  appId = kvs::testing::host::loadApplication(u"KVSHostGate", &acrxEntryPoint);
  AcRxClass* const second = kvsDbObject::desc();
  ASSERT_NE(second, nullptr);
  // The first class was deleted by the unload, so its address serves for comparison only.
  EXPECT_NE(second, first) << "registered afresh, not the deleted class";
  EXPECT_EQ(second, acrxFindAcRxClass(u"kvsDbObject"));
  EXPECT_EQ(KvHugeRadius::desc(), acrxFindAcRxClass(u"KvHugeRadius"));
  EXPECT_EQ(bindAll(1000), 768);
  kvs::testing::host::unloadApplication(appId);
}

// The capture classes answer isA and desc with the classes registered for them at init.
TEST_F(ModuleEntryTest, CaptureClassesAnswerTheirRegisteredClasses) {
  void* appId = kvs::testing::host::loadApplication(u"KVSHostGate", &acrxEntryPoint);
  // Made after the load, because its class and those of its parts are registered by kInitAppMsg.
  // The geometry, traits and context in the rows belong to this one object and are reached through
  // it.
  KvsGiWorldDraw draw(kvsWorkID(), m_db, nullptr, 1.0, 3);
  struct Row {
    const AcRxObject* object;
    AcRxClass* desc;
    const ACHAR* name;
    const ACHAR* parent;
  } rows[] = {
      {&draw, KvsGiWorldDraw::desc(), u"KvsGiWorldDraw", u"AcGiWorldDraw"},
      {&draw.geometry(), KvsGiWorldGeometry::desc(), u"KvsGiWorldGeometry", u"AcGiWorldGeometry"},
      {&draw.subEntityTraits(), KvsGiSubEntityTraits::desc(), u"KvsGiSubEntityTraits", u"AcGiSubEntityTraits"},
      {draw.context(), KvsGiContext::desc(), u"KvsGiContext", u"AcGiContext"},
  };
  // Each class is checked from three sides: desc agrees with the host's dictionary, the object's
  // isA agrees with desc, and the parent link leads to the host's class. The isKindOf check needs
  // the last two together, as it starts at isA and climbs the parents.
  for (const Row& row : rows) {
    SCOPED_TRACE(kvs::standin::ToUtf8(row.name));
    ASSERT_NE(row.desc, nullptr);
    EXPECT_EQ(row.desc, acrxFindAcRxClass(row.name));
    EXPECT_EQ(row.object->isA(), row.desc);
    EXPECT_EQ(row.desc->myParent(), acrxFindAcRxClass(row.parent));
    EXPECT_TRUE(row.object->isKindOf(acrxFindAcRxClass(row.parent)));
  }
  kvs::testing::host::unloadApplication(appId);
  EXPECT_EQ(acrxFindAcRxClass(u"KvsGiWorldDraw"), nullptr);
}

// The product's command group removed at unload, by product code.
TEST_F(ModuleEntryTest, UnloadRemovesTheProductGroup) {
  // Code 7 has no group of its own and gets the same one as code 1, which covers the default case.
  const std::pair<int, const char*> cases[] = {{2, "TKVLPlenvo"}, {8, "Morvelt"}, {32, "MorveltADT"}, {1, "Kavrix"},
                                               {7, "Kavrix"}};
  for (const auto& [code, group] : cases) {
    SCOPED_TRACE(code);
    // The code is set before the load and stays the same until the unload, so both see the same
    // product.
    kvs::testing::kvtyp::context().setProductCode(code);
    void* appId = kvs::testing::host::loadApplication(u"KVSHostGate", &acrxEntryPoint);
    // The host has a group only once it holds a command, so one is added for each product before
    // the unload.
    AddCommandTo(kvs::standin::FromUtf8(group).c_str());
    kvs::testing::journal("host.cmd").clear();
    kvs::testing::host::unloadApplication(appId);
    EXPECT_EQ(kvs::testing::journal("host.cmd").lines(), std::vector<std::string>{std::string("removeGroup ") + group});
  }
}

TEST_F(ModuleEntryTest, ThemeAndMonitorVariations) {
  struct Case {
    bool themePresent;
    DWORD flags;
    std::vector<std::string> initRows;  // theme reactor and monitor lines of the init
  };
  // The theme and the monitor depend on different things. A missing theme leaves out the reactor
  // but not the monitor; bit 24 leaves out the monitor but not the reactor.
  const Case cases[] = {
      {true, 0, {"add theme PropertyPalette", "monitor start"}},
      {false, 0, {"monitor start"}},
      {true, KVS_CONTEXT_FLAG_24, {"add theme PropertyPalette"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.themePresent << " " << c.flags);
    kvs::testing::host::setThemePresent(u"PropertyPalette", c.themePresent);
    kvs::testing::kvtyp::context().setFlags(c.flags);
    kvs::testing::journal("host.reactors").clear();
    kvs::testing::journal("gate.rows").clear();
    void* appId = kvs::testing::host::loadApplication(u"KVSHostGate", &acrxEntryPoint);
    std::vector<std::string> rows;
    // A load writes many other lines to these two channels. The ones that mention the theme or the
    // monitor are kept, in their order.
    for (const std::string& line : Lines({"host.reactors", "gate.rows"}))
      if (line.find("theme") != std::string::npos || line.find("monitor") != std::string::npos) rows.push_back(line);
    EXPECT_EQ(rows, c.initRows);
    EXPECT_EQ(IsSuperMonitorOn(), !(c.flags & KVS_CONTEXT_FLAG_24));
    kvs::testing::journal("host.reactors").clear();
    kvs::testing::host::unloadApplication(appId);
    const std::vector<std::string> unload = Lines({"host.reactors"});
    // The removal must match the registration: with no theme at init there is no reactor, and the
    // unload must not try to remove one.
    EXPECT_EQ(std::count(unload.begin(), unload.end(), "remove theme PropertyPalette"), c.themePresent ? 1 : 0);
    EXPECT_FALSE(IsSuperMonitorOn());
  }
}

// With the monitor's own bodies in the rows, kInitAppMsg starts it (the mouse hook on the main window's
// thread, the current drawing watched) and kUnloadAppMsg stops it.
TEST_F(ModuleEntryTest, InitStartsAndUnloadStopsTheMonitor) {
  // Opened before the load, so that the monitor finds a current drawing to watch when it starts.
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  // The fixture has put its recording rows over the monitor's own bodies. This puts the real ones
  // back, so the load below installs a real hook and input point monitor.
  InstallSuperMonitorRows();
  void* appId = kvs::testing::host::loadApplication(u"KVSHostGate", &acrxEntryPoint);
  EXPECT_TRUE(IsSuperMonitorOn());
  // The whole list is compared, so a second hook or one of another type would fail as well.
  EXPECT_EQ(kvs::testing::installedHookTypes(), std::vector<int>{WH_MOUSE});
  EXPECT_EQ(document->inputPointManager()->monitors().size(), 1u);
  kvs::testing::host::unloadApplication(appId);
  EXPECT_FALSE(IsSuperMonitorOn());
  EXPECT_TRUE(kvs::testing::installedHookTypes().empty());
  EXPECT_TRUE(document->inputPointManager()->monitors().empty());
  kvs::testing::host::closeDocument(document);
}

// A property source the host refuses, or one without a name, is released and not used; unload then
// removes nothing from the host's property sources.
class CountedSource final : public IPropertySource {
 public:
  // The name is kept as a pointer and not copied, so it has to outlive the object. The literals in
  // the test's rows do.
  explicit CountedSource(const char16_t* name) : m_name(name) {}
  // The out pointer is set to null on failure, as COM requires, so a caller cannot pick up a stale
  // value.
  HRESULT QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  // Reaching zero does not delete the object, because the test keeps it on the stack and reads the
  // count afterwards.
  ULONG Release() override { return --references; }
  HRESULT get_Name(BSTR* name) override {
    *name = SysAllocString(m_name);
    // The name was allocated with SysAllocString, and by COM's rules the caller has to free it.
    return S_OK;
  }
  HRESULT GetProperties(IUnknown*, VARIANT*) override { return E_NOTIMPL; }
  // Starts at 1, the reference that the creator of a COM object hands to its caller.
  ULONG references = 1;

 private:
  const char16_t* m_name;
};

// The source for the row being tested. The function put into the CreatePropertySource row captures
// nothing, so it reaches the current object through this global.
CountedSource* gSource = nullptr;

TEST_F(ModuleEntryTest, RefusedOrUnnamedPropertySourcesAreReleased) {
  struct Case {
    const char16_t* name;
    bool refuse;
    std::vector<std::string> init;
  };
  const Case cases[] = {
      {u"Named", false,
       {"AddPropertySourceAPI Named accepted", "AddObjectPropertySourceName kvsDbObject Named",
        "AddObjectPropertySourceName AcDbDimension Named"}},
      {u"Named", true, {"AddPropertySourceAPI Named refused"}},
      {u"", false, {}},
  };
  RowScope<IPropertySource*()> source{CreatePropertySource, [] { return static_cast<IPropertySource*>(gSource); }};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << kvs::standin::ToUtf8(c.name) << " " << c.refuse);
    CountedSource counted(c.name);
    gSource = &counted;
    kvs::testing::host::refusePropertySources(c.refuse);
    kvs::testing::journal("host.opm").clear();
    void* appId = kvs::testing::host::loadApplication(u"KVSHostGate", &acrxEntryPoint);
    EXPECT_EQ(kvs::testing::journal("host.opm").lines(), c.init);
    // A source is in use if the host was offered it and accepted it. A refused source still writes
    // its "refused" line, so a non-empty list is not enough.
    const bool used = !c.init.empty() && !c.refuse;
    EXPECT_EQ(GetPropertySource(), used ? &counted : nullptr);
    // The count starts at 1, which the module takes over. If the host accepts the source it adds
    // its own reference, giving 2. If the source is refused or has no name, the module gives its
    // reference back and the count falls to 0.
    EXPECT_EQ(counted.references, used ? 2u : 0u) << "the host holds one reference, the module the other";
    kvs::testing::journal("host.opm").clear();
    kvs::testing::host::unloadApplication(appId);
    EXPECT_EQ(kvs::testing::journal("host.opm").empty(), !used);
    // In the accepted case both references must be gone, down from 2. In the others the count is
    // already 0, and a further release would wrap the unsigned counter and fail here.
    EXPECT_EQ(counted.references, 0u);
    EXPECT_EQ(GetPropertySource(), nullptr);
  }
  // The last object it pointed to was local to the loop and no longer exists.
  gSource = nullptr;
}

// The module's own source: registered for the module's entities and the host's dimensions at the start,
// the palette reaching a platform object's properties through it, and nothing left after the unload.
TEST_F(ModuleEntryTest, ThePropertySourceServesThePaletteBetweenInitAndUnload) {
  kvs::testing::journal("host.opm").clear();
  void* appId = kvs::testing::host::loadApplication(u"KVSHostGate", &acrxEntryPoint);
  EXPECT_EQ(kvs::testing::journal("host.opm").lines(),
            (std::vector<std::string>{"AddPropertySourceAPI KvPropertySource accepted",
                                      "AddObjectPropertySourceName kvsDbObject KvPropertySource",
                                      "AddObjectPropertySourceName AcDbDimension KvPropertySource"}));
  IPropertySource* source = GetPropertySource();
  ASSERT_NE(source, nullptr);
  // The host has to give out the same object that the module keeps, found by the name it was
  // registered with.
  EXPECT_EQ(GET_OPM_PERINSTANCE_SOURCES()->GetPropertySourceAPI(u"KvPropertySource"), source);

  MObjPtr<kvs::testing::TestPropertyEntity> sample(new kvs::testing::TestPropertyEntity);
  KvPropertyInfo info;
  info.kind = 1;
  info.displayName = u"Width";
  sample->script.add(KVS_PROPERTY_GROUP_OWN, u"width", KVSVariant(std::int32_t{4}), info);
  // A dimension of the host, not an entity of the module. It is covered because the source is
  // registered for AcDbDimension, from which this class derives.
  auto* dimension = new AcDbRotatedDimension;
  AcDbBlockTableRecord* space = nullptr;
  ASSERT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  // Once appended, the dimension belongs to the database and is closed, not deleted. Both are
  // closed before the inspector needs to open the entity.
  ASSERT_EQ(space->appendAcDbEntity(id, dimension), Acad::eOk);
  dimension->close();
  space->close();
  // Two steps lead from the selected entity to the sample: the link maps the entity's database id
  // to the work id, and the object manager finds the object registered under that work id. Without
  // either the palette has no platform object to ask.
  ASSERT_TRUE(gIdsManager.Link(sample->getWorkID(), id));
  ASSERT_EQ(kvs::testing::kvtyp::objManager().RegisterObject(sample.p), S_OK);
  {
    kvs::testing::host::Inspector inspector;
    inspector.select({id});
    const std::vector<kvs::testing::host::InspectorRow> rows = inspector.rows();
    // The script holds a single property, so one row is expected. Its integer value 4 arrives as
    // the text "4".
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, u"Width");
    EXPECT_EQ(rows[0].value, u"4");
    // The selection is dropped and the inspector destroyed while the sample is still registered,
    // so nothing in the palette refers to it later.
    inspector.clear();
  }
  // Undoes the registration and the link before the unload. Both live in global objects, and the
  // database itself is deleted in TearDown.
  kvs::testing::kvtyp::objManager().UnregisterObject(sample->getWorkID());
  gIdsManager.PurgeDatabase(m_db);

  kvs::testing::journal("host.opm").clear();
  kvs::testing::host::unloadApplication(appId);
  EXPECT_EQ(kvs::testing::journal("host.opm").lines(),
            (std::vector<std::string>{"RemovePropertySourceAPI KvPropertySource removed",
                                      "RemoveObjectPropertySourceName kvsDbObject KvPropertySource",
                                      "RemoveObjectPropertySourceName AcDbDimension KvPropertySource"}));
  EXPECT_EQ(GetPropertySource(), nullptr);
  EXPECT_EQ(GET_OPM_PERINSTANCE_SOURCES()->GetPropertySourceAPI(u"KvPropertySource"), nullptr);
}

// Unload closes the scale bar with WM_CLOSE; its destruction writes the shown flag once more, so a bar
// the event bridge hid with the last drawings still reads as shown.
TEST_F(ModuleEntryTest, UnloadClosesTheScaleBarAndTheSettingKeepsItsShownFlag) {
  void* appId = kvs::testing::host::loadApplication(u"KVSHostGate", &acrxEntryPoint);
  ScaleBarCommand(nullptr);
  ASSERT_NE(gScaleBar, nullptr);
  HWND bar = ScaleBarWindow();
  ASSERT_NE(bar, nullptr);
  ShowWindow(bar, SW_HIDE);  // as the event bridge hides it, which sets the flag back
  gScaleBar->SetShownFlag(1);
  // Opening the bar and setting its flag may write to the context too. With the journal cleared
  // here, the writes found below come from the unload.
  kvs::testing::journal("kvtyp.context").clear();
  kvs::testing::host::unloadApplication(appId);
  EXPECT_FALSE(IsWindow(bar));
  std::vector<std::string> writes;
  // Keeps the setting writes and passes over any other kind of entry in this channel.
  for (const auto& entry : kvs::testing::journal("kvtyp.context").entries())
    if (entry.kind == "SetString") writes.push_back(entry.text);
  // Exactly one write is expected, and its value is 1 although the window was hidden when the
  // unload began.
  EXPECT_EQ(writes, (std::vector<std::string>{"KVSHostGate|ShowScaleDialog|1"}));
  kvs::testing::gate::DropScaleBar();
}

TEST_F(ModuleEntryTest, OtherMessagesAreAnsweredWithNothingDone) {
  // The fixture's attach and its new database may have written to these channels, so they are
  // emptied to make any later line the work of the four messages.
  for (const std::string& channel : kOrderChannels) kvs::testing::journal(channel).clear();
  for (AcRx::AppMsgCode message : {AcRx::kNullMsg, AcRx::kUnloadDwgMsg, AcRx::kSaveMsg, AcRx::kEndDialogMsg})
    EXPECT_EQ(acrxEntryPoint(message, kAppId), AcRx::kRetOK);
  EXPECT_TRUE(Lines(kOrderChannels).empty());
}

TEST_F(ModuleEntryTest, AClassNameClashAtTheExtensionClassAborts) {
  KvRxObjectExtension::rxInit();
  AcRxClass* const first = KvRxObjectExtension::desc();
  KvRxObjectExtension::rxInit();  // the cached class is still the host's: nothing
  EXPECT_EQ(acrxFindAcRxClass(u"KvRxObjectExtension"), first);
  // The class leaves the host's dictionary, but this call does not touch the pointer that the
  // extension class has cached.
  deleteAcRxClass(first);
  newAcRxClass(u"KvRxObjectExtension", u"AcRxObject");  // another class under the name
  kvs::testing::journal("host.classes").clear();
  // The cached class and the one now found under the name are different objects. The routine
  // aborts instead of taking over a class it did not register.
  EXPECT_THROW(KvRxObjectExtension::rxInit(), AcRxAbort);
  // The abort is the single entry, so the routine neither registered nor deleted a class before it
  // gave up.
  EXPECT_EQ(kvs::testing::journal("host.classes").lines(), std::vector<std::string>{"abort Class mismatch"});
}

TEST_F(ModuleEntryTest, LoadDwgRegistersTheApplicationsOfTheDrawing) {
  // Sent straight to the entry point, without loading the application. The drawing concerned is
  // the working database that SetUp made.
  EXPECT_EQ(acrxEntryPoint(AcRx::kLoadDwgMsg, kAppId), AcRx::kRetOK);
  EXPECT_TRUE(HasRegApp(m_db, u"KVS_DIM1"));
  EXPECT_TRUE(HasRegApp(m_db, u"KvsXdata5"));
}

// The options page: only with "BuildInOptions" on, bit 24 clear and a product other than 8 and 32; the
// resource handle is back afterwards.
TEST_F(ModuleEntryTest, OptionsPageFollowsSettingFlagsAndProduct) {
  struct Case {
    const char16_t* buildInOptions;  // null: not seeded (default 1)
    DWORD flags;
    int product;
    bool added;
  };
  // The rows depend on their order. The first has to run before a setting is seeded, since it
  // tests the default; a seeded value stays until the next row replaces it. Rows 3 to 5 have the
  // setting on and fail for another reason each: bit 24, product 8, product 32. The last shows
  // that "2" counts as on, not just "1".
  const Case cases[] = {{nullptr, 0, 1, true}, {u"0", 0, 1, false}, {u"1", KVS_CONTEXT_FLAG_24, 1, false},
                        {u"1", 0, 8, false},    {u"1", 0, 32, false}, {u"2", 0, 2, true}};
  // This name becomes the title of the page, as the last check of the loop shows.
  kvs::testing::kvtyp::context().setName(0, u"Kavrix 2021");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.flags << " " << c.product);
    if (c.buildInOptions) kvs::testing::kt::seedSetting(u"HostGate", u"BuildInOptions", c.buildInOptions);
    kvs::testing::kvtyp::context().setFlags(c.flags);
    kvs::testing::kvtyp::context().setProductCode(c.product);
    // The page needs the module's own resources while it is added, so the handle may change during
    // the call. The caller's handle has to be in place again afterwards, whether or not a page was
    // added.
    const HINSTANCE before = AfxGetResourceHandle();
    // A new manager for each row, so its list of tabs starts empty and the count shows what this
    // one message added.
    CAdUiTabExtensionManager manager(u"OptionsDialog");
    EXPECT_EQ(acrxEntryPoint(AcRx::kInitDialogMsg, &manager), AcRx::kRetOK);
    EXPECT_EQ(AfxGetResourceHandle(), before);
    ASSERT_EQ(manager.kvsTabs().size(), c.added ? 1u : 0u);
    if (!c.added) continue;
    // The page must name the module's instance, since its dialog template is looked up in that
    // module's resources.
    EXPECT_EQ(manager.kvsTabs()[0].instance, GetModuleInstance());
    EXPECT_EQ(manager.kvsTabs()[0].dialogId, 1007u);
    EXPECT_EQ(manager.kvsTabs()[0].name, u"Kavrix 2021");
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
