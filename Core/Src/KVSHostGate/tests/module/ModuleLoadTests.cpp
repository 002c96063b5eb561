// The two gate modules loaded through the module table: process attach and detach, the global manager
// pointers, a real unload, and the values that differ between the builds.
#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>

#include <Host/AcDb.h>
#include <Host/AcDbPoint.h>
#include <Host/AcRx.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/AppTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <MFC/AfxExtension.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// One gate build as a test parameter: its module is loaded by name, and the two numbers are what
// that module must report about itself.
struct Build {
  const char16_t* module;  // the name the module table maps
  int apiVersion;
  int maintenanceRelease;
};

// Order matters: the name generator at the end calls index 0 Gate2021 and any other index
// Gate2022. A third row would repeat a name, which GoogleTest refuses, so extend the generator
// with the table.
constexpr Build kBuilds[] = {
    {u"kvsHostGate2021.dll", 24, 174},
    {u"kvsHostGate2022.dll", 25, 197},
};

// The module's file, as the module table loaded it.
std::string ModuleFile(HMODULE module) {
  WCHAR name[1024] = {};
  GetModuleFileNameW(module, name, 1024);
  return kvs::standin::ToUtf8(name);
}

// Only compares handle values, so it may also be asked about a module that has already been freed.
bool InChain(HINSTANCE instance) {
  const std::vector<HINSTANCE> chain = AfxResourceChain();
  return std::find(chain.begin(), chain.end(), instance) != chain.end();
}

class GateModuleTest : public ::testing::TestWithParam<Build> {};

TEST_P(GateModuleTest, LoadsAttachesAndUnloadsCompletely) {
  // Baseline taken before the load. Attach must replace all four pointers and detach must put back
  // exactly these values, whatever they were.
  IKvDocumentsManager* const documents = gpKvDocManager;
  IKvNativeGate* const gate = gpKvNativeGate;
  IKvStyleManager* const styles = gpKvStyleManager;
  IKvsTransactionManager* const transactions = gpKvTransManager;

  HMODULE module = LoadLibraryW(GetParam().module);
  ASSERT_NE(module, nullptr);
  // The path has to be fetched while the module is loaded, because its handle means nothing after
  // FreeLibrary and the last check needs the file.
  const std::string file = ModuleFile(module);
  // The whole journal is compared here, so attach must write this one line and nothing else. After
  // the unload only the last line counts.
  EXPECT_EQ(kvs::testing::journal("win.debug").lines(),
            std::vector<std::string>{"debug KVSHOSTGATE.DLL process attach\n"});
  EXPECT_TRUE(InChain(module));
  EXPECT_NE(gpKvDocManager, documents);
  EXPECT_NE(gpKvNativeGate, gate);
  EXPECT_NE(gpKvStyleManager, styles);
  EXPECT_NE(gpKvTransManager, transactions);

  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(kvs::testing::journal("win.debug").lines().back(), "debug KVSHOSTGATE.DLL process detach\n");
  EXPECT_FALSE(InChain(module));
  EXPECT_EQ(gpKvDocManager, documents);
  EXPECT_EQ(gpKvNativeGate, gate);
  EXPECT_EQ(gpKvStyleManager, styles);
  EXPECT_EQ(gpKvTransManager, transactions);
  // FreeLibrary's success only tells that a reference was dropped. With RTLD_NOLOAD, dlopen finds
  // a library only if it is still resident, so null shows that it really left the process.
  EXPECT_EQ(dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << file << " is still mapped";
}

TEST_P(GateModuleTest, AnswersItsOwnBuildValues) {
  HMODULE module = LoadLibraryW(GetParam().module);
  ASSERT_NE(module, nullptr);
  auto version = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(GetProcAddress(module, "acrxGetApiVersion")));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version(), GetParam().apiVersion);

  // A class registered at run time carries the build's maintenance release.
  newAcRxClass(u"kvsDbObject", u"AcDbEntity");
  const GUID classId{0x7E570000, 0x0000, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B, 0x01}};
  // The call goes through the global pointer that the load has just replaced, so the loaded build
  // answers. The new class is then found under kvsDbObject followed by the suffix given here,
  // hence kvsDbObjectProbe.
  ASSERT_EQ(gpKvNativeGate->registerDatabaseClass(classId, u"Probe", nullptr), S_OK);
  AcRxClass* made = acrxFindAcRxClass(u"kvsDbObjectProbe");
  ASSERT_NE(made, nullptr);
  // Neither build expects 0, so a getClassVersion that wrote nothing would fail the check below.
  int dwgVersion = 0;
  int maintenance = 0;
  made->getClassVersion(dwgVersion, maintenance);
  EXPECT_EQ(maintenance, GetParam().maintenanceRelease);

  EXPECT_TRUE(FreeLibrary(module));
}

// Keeps a null name from reaching the string conversion and makes it visible as "(null)" in a
// failed comparison.
std::string Text(const ACHAR* text) { return text ? kvs::standin::ToUtf8(text) : "(null)"; }

// The module's classes after kInitAppMsg, with old tables and arc dimensions converted: one table over
// every row, for the build's maintenance release.
TEST_P(GateModuleTest, InitRegistersEveryClassWithItsRowsConstants) {
  // What one registered class must report. The two flags are separate because CKvMultiModesGripPE
  // has a constructor without the full form; in the other rows they agree.
  struct Row {
    const char* name;
    const char* parent;
    const char* dxfName;  // "" for a plain run-time class
    int proxyFlags;
    bool full;         // the full form: drawing version, maintenance release and application name
    bool constructor;  // the class exists and gives its pseudo-constructor
  };
  // The DXF name can't be derived from the class name: some are upper-cased, some keep their case,
  // and KvDbContainer2 files as KVSDIMCONTAINER2. Zero proxy flags don't mark a plain class
  // either, since AcDbKvxParams has them in the full form.
  const Row rows[] = {
      {"KvArcDimension", "AcDb3PointAngularDimension", "KVSARCDIMENSION", 893, true, true},
      {"KvHugeRadius", "AcDbRadialDimension", "KVSHUGERADIUS", 893, true, true},
      {"KvOffsetDimension", "AcDbAlignedDimension", "KVSOFFSETDIMENSION", 893, true, true},
      {"KvDbMarker", "AcDbMText", "KVSDIMMARKER", 893, true, true},
      {"KVSHLPrimitive", "AcDbEntity", "KVSHLPRIMITIVE", 893, true, true},
      {"kvsPseudoLine", "AcDbLine", "KVSPSEUDOLINE", 893, true, true},
      {"kvsPseudoCircle", "AcDbCircle", "KVSPSEUDOCIRCLE", 893, true, true},
      {"kvsPseudoArc", "AcDbArc", "KVSPSEUDOARC", 893, true, true},
      {"kvsPseudoPolyline", "AcDbPolyline", "KVSPSEUDOPOLYLINE", 893, true, true},
      {"kvsPseudoEllipse", "AcDbEllipse", "KVSPSEUDOELLIPSE", 893, true, true},
      {"kvsPseudoHatch", "AcDbHatch", "KVSPSEUDOHATCH", 893, true, true},
      {"kvsPseudoSpline", "AcDbSpline", "KVSPSEUDOSPLINE", 893, true, true},
      {"kvsDbObject", "AcDbCurve", "kvsDbObject", 893, true, true},
      {"KvDbContainer2", "AcDbObject", "KVSDIMCONTAINER2", 4095, true, true},
      {"KvDbGraphicsContainer3", "AcDbEntity", "KVSGRAPHICSCONTAINER3", 893, true, true},
      {"KvRxObjectExtension", "AcRxObject", "", 0, false, false},
      {"kvsDbNoGraphicObject", "AcDbObject", "KVSNOGRAPHICOBJECT", 893, true, true},
      {"kvsDbObject3dSolid", "AcDb3dSolid", "KVSOBJECT3DSOLID", 893, true, true},
      {"kvsDbDataContainer", "AcDbObject", "KVSDATACONTAINER", 893, true, true},
      {"kvsDbObjectKvIfcEntity", "AcDbEntity", "KvIfcEntity", 893, true, true},
      {"AcDbKvxParams", "AcDbObject", "KVSKVXPARAMS", 0, true, true},
      {"AcDbHugeRadius", "AcDbRadialDimension", "AcDbHugeRadius", 893, true, true},
      {"AcDbMarker", "AcDbMText", "AcDbMarker", 893, true, true},
      {"KvDbContainer", "AcDbObject", "KvDbContainer", 893, true, true},
      {"KvsGiContext", "AcGiContext", "", 0, false, false},
      {"KvsGiSubEntityTraits", "AcGiSubEntityTraits", "", 0, false, false},
      {"KvsGiWorldGeometry", "AcGiWorldGeometry", "", 0, false, false},
      {"KvsGiWorldDraw", "AcGiWorldDraw", "", 0, false, false},
      {"AcDbTable", "AcDbEntity", "AcDbTable", 893, true, true},
      {"AcDbArcDimension", "AcDb3PointAngularDimension", "AcDbArcDimension", 893, true, true},
      {"CKvMultiModesGripPE", "AcDbMultiModesGripPE", "", 0, false, true},
  };
  // The gate registers its own classes under these two names, so the host's descriptors are
  // remembered before the load and compared by address after the unload.
  const std::map<std::u16string, AcRxClass*> hostClasses{{u"AcDbTable", acrxFindAcRxClass(u"AcDbTable")},
                                                          {u"AcDbArcDimension", acrxFindAcRxClass(u"AcDbArcDimension")}};
  // The release version and the application name must be set before loadApplication, because the
  // classes are registered during it; the name returns as the full rows' appName.
  kvs::testing::host::setReleaseVersion(15, 0);
  kvs::testing::kvtyp::context().setName(5, u"KvApp");
  void* appId = kvs::testing::host::loadApplication(GetParam().module);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcRxClass* made = acrxFindAcRxClass(kvs::standin::FromUtf8(row.name).c_str());
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->myParent(), nullptr) << "linked by the rebuild after the registrations";
    EXPECT_EQ(Text(made->myParent()->name()), row.parent);
    EXPECT_EQ(Text(made->dxfName()), row.dxfName);
    EXPECT_EQ(made->proxyFlags(), row.proxyFlags);
    // Starting at -1 makes the plain rows meaningful: their expected 0 must really be written by
    // the call.
    int version = -1, maintenance = -1;
    made->getClassVersion(version, maintenance);
    EXPECT_EQ(version, row.full ? 33 : 0);
    // The grip extension carries the custom classes' maintenance release without the full form.
    const bool release = row.full || std::string_view(row.name) == "CKvMultiModesGripPE";
    // For the 2021 build, kvsPseudoLine gives 33 and 174, KvRxObjectExtension 0 and 0, and the
    // grip extension 0 and 174.
    EXPECT_EQ(maintenance, release ? GetParam().maintenanceRelease : 0);
    EXPECT_EQ(Text(made->appName()), row.full ? "KvApp" : "");
    EXPECT_EQ(made->constructor() != nullptr, row.constructor);
  }
  kvs::testing::host::unloadApplication(appId);
  // Every class is gone again; the host's own table and arc dimension are back.
  for (const Row& row : rows) {
    // Looked up afresh by name, as the descriptors seen in the first loop don't outlive the
    // unload.
    const std::u16string name = kvs::standin::FromUtf8(row.name);
    const bool hosts = name == u"AcDbTable" || name == u"AcDbArcDimension";
    EXPECT_EQ(acrxFindAcRxClass(name.c_str()), hosts ? hostClasses.at(name) : nullptr) << row.name;
  }
}

// A drawing read while the gate is loaded that outlives it (a side database): its transactions, appends
// and deletion after the unload reach nothing of the unloaded module.
TEST_P(GateModuleTest, ASideDatabaseReadWhileLoadedOutlivesTheUnload) {
  const std::u16string path = (kvs::testing::scratch() / "Side.dwg").u16string();
  {
    // Written and destroyed before the gate is loaded, so the file is complete when it is read
    // back.
    AcDbDatabase written(true, true);
    ASSERT_EQ(written.saveAs(path.c_str()), Acad::eOk);
  }
  void* appId = kvs::testing::host::loadApplication(GetParam().module);
  // Built without the default drawing, as readDwgFile requires, and on the heap so that the test
  // decides when it dies, after the unload.
  auto* side = new AcDbDatabase(false, true);
  ASSERT_EQ(side->readDwgFile(path.c_str()), Acad::eOk);
  kvs::testing::host::unloadApplication(appId);

  // A reactor left behind by the gate would be called into unmapped code by these steps, so a
  // crash here is as much a failure as a wrong status.
  AcDbTransactionManager* transactions = side->transactionManager();
  ASSERT_NE(transactions->startTransaction(), nullptr);
  transactions->endTransaction();
  auto* point = new AcDbPoint;
  EXPECT_EQ(side->addAcDbObject(point), Acad::eOk);
  // The database owns the point once it is added, so it is closed here and goes with the database,
  // not deleted separately.
  point->close();
  delete side;
}

INSTANTIATE_TEST_SUITE_P(Builds, GateModuleTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return info.index == 0 ? "Gate2021" : "Gate2022"; });

}  // namespace KVS_UNITY_ID
}  // namespace
