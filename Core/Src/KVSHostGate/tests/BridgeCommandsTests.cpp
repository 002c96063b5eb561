// The event bridge's command notifications: the name recorded at command start, which the dispatch of
// platform commands looks up, and the count of running host commands.
#include <Host/AcEd.h>
#include <Host/Testing/EditorTesting.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <gtest/gtest.h>

#include <string>

#include "Commands/CKvCommandRegistry.h"
#include "EventsCaller/BridgeCommands.h"
#include "EventsCaller/CEventsCaller.h"
#include "EventsCaller/EventBridgeRows.h"
#include "GateHostFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;

CString gSeenInside;  // the recorded name while the host command ran
std::int32_t gDepthInside = 0;
void Probe() {
  gSeenInside = gEventsCaller.m_strCommand;
  gDepthInside = gEventsCaller.m_nCommandDepth;
}
void Nested() {
  ASSERT_EQ(acedCommandS(RTSTR, u"KVPROBE", RTNONE), RTNORM);
}
void Nothing(void*) {}

class BridgeCommandsTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::kt::setCopyCommandRecord(false);
    m_previous = gpKvCommandRegistry;
    gpKvCommandRegistry = &m_registry;
    ASSERT_EQ(m_registry.RegisterCommand(&m_bare), S_OK);
    gEventsCaller.m_strCommand.Empty();
    gEventsCaller.m_nCommandDepth = 0;
  }
  void TearDown() override {
    gpKvCommandRegistry = m_previous;
    gEventsCaller.m_strCommand.Empty();
    gEventsCaller.m_nCommandDepth = 0;
    GateHostTest::TearDown();
  }

  CKvCommandRegistry m_registry;
  CKvCommandRegistry* m_previous = nullptr;
  // Found by its bare name at once, though it begins with the global prefix "KV".
  kvsCmd m_bare{Nothing, u"KVBARE", KVS_CMD_NO_PREFIX};
};

TEST_F(BridgeCommandsTest, TheGlobalPrefixBecomesKvUnlessARecordKeepsItsBareName) {
  struct Case {
    const char16_t* host;
    const char16_t* recorded;
  } cases[] = {
      {u"KVDEMOBLOB", u"kvDEMOBLOB"}, {u"kvdemoblob", u"kvdemoblob"}, {u"Kvx", u"kvx"},
      {u"KVBARE", u"KVBARE"},         {u"KV", u"KV"},                 {u"K", u"K"},
      {u"LINE", u"LINE"},             {u"", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::u16string(NormaliseCommandName(c.host).GetString()), c.recorded) << kvs::standin::ToUtf8(c.host);
  EXPECT_EQ(std::u16string(NormaliseCommandName(nullptr).GetString()), u"");
  // An empty raw name never reaches the registry, whose empty name means the running command.
  gEventsCaller.m_strCommand = u"KVBARE";
  EXPECT_EQ(std::u16string(NormaliseCommandName(u"").GetString()), u"");
  // Without a global prefix every name stays.
  kvs::testing::kvtyp::context().setName(55, u"");
  EXPECT_EQ(std::u16string(NormaliseCommandName(u"KVDEMOBLOB").GetString()), u"KVDEMOBLOB");
}

// Through the host: the bridge's editor reactor records each start and counts the running commands,
// nested ones too, down to none once every command ended.
TEST_F(BridgeCommandsTest, TheEditorReactorRecordsEachStartAndCountsRunningCommands) {
  ASSERT_EQ(acedRegCmds->addCommand(u"BRIDGE_TEST", u"KVPROBE", nullptr, ACRX_CMD_MODAL, &Probe), Acad::eOk);
  ASSERT_EQ(acedRegCmds->addCommand(u"BRIDGE_TEST", u"OUTER", nullptr, ACRX_CMD_MODAL, &Nested), Acad::eOk);
  AddEditorReactor();

  ASSERT_TRUE(kvs::testing::host::runCommandLine(u"KVPROBE"));
  EXPECT_EQ(std::u16string(gSeenInside.GetString()), u"kvPROBE");
  EXPECT_EQ(gDepthInside, 1);
  EXPECT_EQ(gEventsCaller.m_nCommandDepth, 0);

  ASSERT_TRUE(kvs::testing::host::runCommandLine(u"OUTER"));
  EXPECT_EQ(gDepthInside, 2) << "the nested command counts with the outer one";
  EXPECT_EQ(gEventsCaller.m_nCommandDepth, 0);

  RemoveEditorReactor();
  acedRegCmds->removeGroup(u"BRIDGE_TEST");
}

}  // namespace KVS_UNITY_ID
}  // namespace
