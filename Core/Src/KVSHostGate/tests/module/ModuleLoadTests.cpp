// The two gate modules loaded through the module table: process attach and detach, the global manager
// pointers, a real unload, and the values that differ between the builds.
#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>

#include <Host/AcRx.h>
#include <MFC/AfxExtension.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Build {
  const char16_t* module;  // the name the module table maps
  int apiVersion;
  int maintenanceRelease;
};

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

bool InChain(HINSTANCE instance) {
  const std::vector<HINSTANCE> chain = AfxResourceChain();
  return std::find(chain.begin(), chain.end(), instance) != chain.end();
}

class GateModuleTest : public ::testing::TestWithParam<Build> {};

TEST_P(GateModuleTest, LoadsAttachesAndUnloadsCompletely) {
  IKvDocumentsManager* const documents = gpKvDocManager;
  IKvNativeGate* const gate = gpKvNativeGate;
  IKvStyleManager* const styles = gpKvStyleManager;
  IKvsTransactionManager* const transactions = gpKvTransManager;

  HMODULE module = LoadLibraryW(GetParam().module);
  ASSERT_NE(module, nullptr);
  const std::string file = ModuleFile(module);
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
  ASSERT_EQ(gpKvNativeGate->registerDatabaseClass(classId, u"Probe", nullptr), S_OK);
  AcRxClass* made = acrxFindAcRxClass(u"kvsDbObjectProbe");
  ASSERT_NE(made, nullptr);
  int dwgVersion = 0;
  int maintenance = 0;
  made->getClassVersion(dwgVersion, maintenance);
  EXPECT_EQ(maintenance, GetParam().maintenanceRelease);

  EXPECT_TRUE(FreeLibrary(module));
}

INSTANTIATE_TEST_SUITE_P(Builds, GateModuleTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return info.index == 0 ? "Gate2021" : "Gate2022"; });

}  // namespace
