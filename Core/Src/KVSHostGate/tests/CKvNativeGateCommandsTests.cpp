// Tests of the native gate's command slots: cancelling the current command and direct deletion.
#include "Commands/CKvCommandRegistry.h"
#include "Managers/IdLinkMap.h"
#include "NativeGateFixture.h"

#include <Host/AcAp.h>
#include <Host/AcEdReactor.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::NativeGateTest;
using kvs::testing::gate::NewWorkId;
using testing::ElementsAre;
using testing::IsEmpty;

std::vector<void*> gEraseCalls;
void EraseHandler(void* argument) {
  gEraseCalls.push_back(argument);
}

// Records the starting host command's name where the registry looks for it (as the command tracking
// does), with the global prefix written "kv".
struct CommandNameRecorder : AcEditorReactor {
  void commandWillStart(const ACHAR* name) override {
    CString recorded(name);
    if (recorded.GetLength() > 2 && _wcsnicmp(name, u"KV", 2) == 0) recorded = u"kv" + recorded.Mid(2);
    gEventsCaller.m_strCommand = recorded;
  }
};

// The gate with a registry of the test's own and a current document.
class GateCommandsTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    gEraseCalls.clear();
    m_previousRegistry = gpKvCommandRegistry;
    gpKvCommandRegistry = &m_registry;
    m_document = kvs::testing::host::openDocument(u"Plan.dwg");
    ASSERT_NE(m_document, nullptr);
    kvs::testing::kvtyp::context().setMainWnd(adsw_acadMainWnd());
    kvs::testing::journal("win.msg").clear();
    acedEditor->addReactor(&m_recorder);
  }
  void TearDown() override {
    acedEditor->removeReactor(&m_recorder);
    gEventsCaller.m_strCommand.Empty();
    gpKvCommandRegistry = m_previousRegistry;
    Forget();
    gIdsManager.PurgeDatabase(m_document->database());
    kvs::testing::host::closeDocument(m_document);
    NativeGateTest::TearDown();
  }
  std::vector<std::u16string> Queued() const { return kvs::testing::host::queuedLines(m_document); }

  // A new entity in the document's model space, closed, with its work id.
  kvsWorkID AddEntity() {
    AcAxDocLock lock(m_document);
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, m_document->database()->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* space = AcDbBlockTableRecord::cast(object);
    auto* entity = new AcDbEntity;
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    space->close();
    return gIdsManager.getKvsIdByAcadId(id, true);
  }
  static bool IsErased(const kvsWorkID& id) { return gIdsManager.getIdByKvsId(id).isErased(); }

  CKvCommandRegistry m_registry;
  CKvCommandRegistry* m_previousRegistry = nullptr;
  AcApDocument* m_document = nullptr;
  CommandNameRecorder m_recorder;
};

TEST_F(GateCommandsTest, CancelDoesNothingWhileThePlatformSaysNo) {
  kvs::testing::kvtyp::objManager().setSlot43(false);
  EXPECT_EQ(m_gate.CancelCurCommand(), S_OK);
  EXPECT_THAT(Queued(), IsEmpty());
  EXPECT_THAT(kvs::testing::journal("win.msg").lines(), IsEmpty());
  EXPECT_FALSE(m_registry.IsCancelSet());
}

TEST_F(GateCommandsTest, CancelQueuesEscapeFocusesTheMainWindowAndSetsTheCancelFlag) {
  kvs::testing::kvtyp::objManager().setSlot43(true);
  EXPECT_EQ(m_gate.CancelCurCommand(), S_OK);
  EXPECT_THAT(Queued(), ElementsAre(u"\x1b"));
  EXPECT_THAT(kvs::testing::journal("win.msg").lines(),
              ElementsAre("SetFocus AcHostMainFrame", "PostMessage AcHostMainFrame 0x0000 0 0",
                          "SetFocus AcHostMainFrame", "PostMessage AcHostMainFrame 0x0000 0 0",
                          "SetFocus AcHostMainFrame"));
  EXPECT_TRUE(m_registry.IsCancelSet());
  kvs::testing::host::drainQueue(m_document);
}

// Inside a running platform command: the next ExecuteCommand queues instead of running nested, and
// the ESC, once the host takes it, cancels the running host command.
TEST_F(GateCommandsTest, CancelInsideARunningCommand) {
  kvs::testing::kvtyp::objManager().setSlot43(true);
  kvsCmd erase(EraseHandler, u"EraseObj", 0);
  ASSERT_EQ(m_registry.RegisterCommand(&erase), S_OK);
  static CKvNativeGate* gate;
  static AcApDocument* document;
  static std::vector<std::vector<std::u16string>> queued;
  gate = &m_gate;
  document = m_document;
  queued.clear();
  kvsCmd work(
      [](void*) {
        gate->CancelCurCommand();
        gate->ExecuteCommand(u"EraseObj", true, nullptr, false);  // queued: the cancel flag was set
        queued.push_back(kvs::testing::host::queuedLines(document));
        gate->ExecuteCommand(u"EraseObj", true, nullptr, false);  // runs nested: the flag is spent
        // The host reads its input while the command waits: the ESC first.
        kvs::testing::host::drainQueue(document);
      },
      u"Work", 0);
  ASSERT_EQ(m_registry.RegisterCommand(&work), S_OK);
  kvs::testing::journal("host.events").clear();

  ASSERT_TRUE(kvs::testing::host::runCommandLine(u"_KVWORK"));
  EXPECT_THAT(queued, ElementsAre(ElementsAre(u"\x1b", u"_KVERASEOBJ ")));
  EXPECT_FALSE(m_registry.IsCancelSet());
  EXPECT_EQ(gEraseCalls.size(), 1u) << "the queued line finds the host busy";
  std::vector<std::string> commands;
  for (const std::string& line : kvs::testing::journal("host.events").lines())
    if (line.rfind("command", 0) == 0) commands.push_back(line);
  EXPECT_THAT(commands, ElementsAre("commandWillStart KVWORK", "commandCancelled KVWORK"));
  EXPECT_THAT(Queued(), IsEmpty());
}

TEST_F(GateCommandsTest, DirectDeleteInsideAHostCommandErasesWhatOpens) {
  const kvsWorkID first = AddEntity(), held = AddEntity(), last = AddEntity();
  const kvsWorkID unknown = kvs::testing::gate::NewWorkId();
  // A running host command holds the document locked. One object is open elsewhere and cannot be
  // opened for write: it is skipped.
  AcAxDocLock lock(m_document);
  AcDbObject* open = nullptr;
  ASSERT_EQ(acdbOpenObject(open, gIdsManager.getIdByKvsId(held), AcDb::kForWrite), Acad::eOk);
  gEventsCaller.m_nCommandDepth = 1;
  KvsArray<kvsWorkID> ids;
  for (const kvsWorkID& id : {first, held, unknown}) ids.Add(id);

  EXPECT_EQ(m_gate.DoDirectDelete(last, &ids), S_OK);  // the array is given: the single id is not used
  open->close();
  EXPECT_TRUE(IsErased(first));
  EXPECT_FALSE(IsErased(held));
  EXPECT_FALSE(IsErased(last));
  EXPECT_EQ(gDirectDeleteIds.GetSize(), 0);

  EXPECT_EQ(m_gate.DoDirectDelete(last, nullptr), S_OK);
  EXPECT_TRUE(IsErased(last));
  EXPECT_THAT(Queued(), IsEmpty());
}

TEST_F(GateCommandsTest, DirectDeleteWithoutAHostCommandRunsThePlatformEraseCommand) {
  kvsCmd erase(EraseHandler, u"EraseObj", 0);
  ASSERT_EQ(m_registry.RegisterCommand(&erase), S_OK);
  const kvsWorkID a = AddEntity(), b = AddEntity();

  EXPECT_EQ(m_gate.DoDirectDelete(a, nullptr), S_OK);
  EXPECT_EQ(m_gate.DoDirectDelete(b, nullptr), S_OK);
  EXPECT_THAT(Queued(), ElementsAre(u"_KVERASEOBJ ", u"_KVERASEOBJ "));
  // The objects wait for the command, which works them off.
  EXPECT_EQ(gDirectDeleteIds.GetSize(), 2);
  EXPECT_FALSE(IsErased(a));
  kvs::testing::host::drainQueue(m_document);
  EXPECT_EQ(gEraseCalls.size(), 2u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
