// The scenario setting with the gate brought up both ways: a loaded gate module, and the gate's linked
// objects attached; both give the platform the same managers and factories, and the create row runs.
#include "KVSHostGate/ModuleEntry.h"
#include "KVSHostGate/ModuleObjects.h"
#include "KVSHostGate/PlatformStartup.h"
#include "scenario/ScenarioSetup.h"

#include <KvTyp/KvTyp.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/Testing/AppTesting.h>
#include <Modules/Testing/ParserTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Kernel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kvs::testing::gate::GateBringUp;
using kvs::testing::gate::LoadedGate;
using kvs::testing::gate::ScenarioSetup;

// The gate's objects linked into this program, attached as the module's load would.
class AttachedGate final : public GateBringUp {
 public:
  void Up() override {
    AttachModuleObjects();
    GateProcessAttach(GetModuleHandleW(nullptr));
    m_appId = kvs::testing::host::loadApplication(u"KVSHostGate", &acrxEntryPoint);
    KVSInit();
    KVSReInit();
  }
  void Down() override {
    KVSUnInit();
    kvs::testing::host::unloadApplication(m_appId);
    GateProcessDetach();
    DetachModuleObjects();
  }

 private:
  void* m_appId = nullptr;
};

// The create row: a TestShape from the object manager, its database object from the entity factory and
// its sink linked to it.
void CreateRow() {
  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &object), S_OK);
  ASSERT_NE(object, nullptr);
  auto* entity = dynamic_cast<kvs::testing::TestDbEntity*>(object);
  ASSERT_NE(entity, nullptr) << "the placeholder factory made the database object";
  auto* shape = dynamic_cast<kvs::testing::TestShape*>(entity->m_pSink.p);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->m_owner, entity);
  object->Release();
}

TEST(ScenarioSetup, BothWaysGiveTheSameGateAndTheCreateRowRuns) {
  kvs::testing::gate::GateSnapshot loaded{};
  {
    LoadedGate gate(u"kvsHostGate2021.dll");
    ScenarioSetup scenario(gate);
    ASSERT_NE(scenario.database(), nullptr);
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), scenario.database());
    EXPECT_EQ(std::u16string(scenario.document()->fileName()).find(u"Drawing1.dwg") != std::u16string::npos, true);
    loaded = scenario.snapshot();
    CreateRow();
  }
  EXPECT_EQ(GetModuleHandleW(u"kvsHostGate2021.dll"), nullptr) << "the module is unloaded";

  AttachedGate gate;
  ScenarioSetup scenario(gate);
  EXPECT_EQ(scenario.snapshot(), loaded);
  EXPECT_TRUE(loaded.nativeGate && loaded.documents && loaded.styles && loaded.transactions);
  CreateRow();
}

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each build gives the host's options tab and the parser its own file name, so the parser finds the
// registered functions in the module that is loaded.
TEST(ScenarioSetup, EachBuildNamesItselfToTheHostAndTheParser) {
  HMODULE parser = LoadLibraryW(u"kvsparser.dll");
  ASSERT_NE(parser, nullptr);
  auto call = reinterpret_cast<KvsParserCallFunction>(
      reinterpret_cast<void*>(GetProcAddress(parser, KVS_PARSER_CALL_EXPORT)));
  ASSERT_NE(call, nullptr);
  for (const char* name : {"kvsHostGate2021.dll", "kvsHostGate2022.dll"}) {
    SCOPED_TRACE(name);
    const std::u16string module(name, name + std::char_traits<char>::length(name));
    kvs::testing::journal("host.ui").clear();
    kvs::testing::journal("modules.kvsparser").clear();
    LoadedGate gate(module);
    ScenarioSetup scenario(gate);
    EXPECT_TRUE(Holds(kvs::testing::journal("host.ui").lines(),
                      std::string("registerExtendedTab ") + name + "|OptionsDialog"));
    EXPECT_TRUE(Holds(kvs::testing::journal("modules.kvsparser").lines(),
                      std::string("RegisterStdFunction SaveORTOMode|SaveORTOMode|") + name));
    EXPECT_EQ(call(u"SaveORTOMode", 0, nullptr), 1) << "the parser reaches the function in the loaded build";
  }
  FreeLibrary(parser);
}

}  // namespace
