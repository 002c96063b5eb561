// Tests of the host command function of the platform commands: the state a handler runs in (platform
// document, document activation, mark, command-running flag), nesting, exceptions, the resource handle.
#include <Host/AcAp.h>
#include <Host/AcEdReactor.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <MFC/AfxResource.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Commands/CKvCommandRegistry.h"
#include "Commands/DispatchPlatformCommand.h"
#include "DocumentTestFixture.h"
#include "EventsCaller/CEventsCaller.h"
#include "Managers/CKvsTransactionManager.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DocumentTest;
using testing::Contains;
using testing::IsEmpty;

// The state a handler saw when it ran.
struct Seen {
  // Handlers are plain functions that get only a void pointer, so what they see is copied into
  // these records and checked after the run, when the state itself has already been put back.
  const char* handler;
  AcDbDatabase* current;  // the database of the current platform document
  bool activation;        // document activation enabled
  bool marked;            // the current host document carries an in-command mark
  bool running;           // gbPlatformCommandRuns
};
std::vector<Seen> gSeen;
// Null means the handler only takes its note. SetUp and TearDown both reset the two, since most
// actions capture locals of a test by reference and must not be called after it.
std::function<void()> gOuterAction, gInnerAction;

// Takes a snapshot at the moment of the call, so a handler can call it again later in its run to
// show what changed. With no registry the mark reads as false, which the test that ends the
// registry relies on.
void Note(const char* handler) {
  AcApDocument* document = acDocManager->curDocument();
  gSeen.push_back({handler, gKvDocManager.GetCurrentDatabase(), acDocManager->isDocumentActivationEnabled(),
                   gpKvCommandRegistry && gpKvCommandRegistry->IsInCommand(document), gbPlatformCommandRuns});
}
// The note comes before the action, so the first record shows the state the run set up and not
// what the action did to it. A throwing action still leaves its record.
void Outer(void*) {
  Note("outer");
  if (gOuterAction) gOuterAction();
}
void Inner(void*) {
  Note("inner");
  if (gInnerAction) gInnerAction();
}

// Records the starting command's name as the event bridge does: the global prefix "KV" becomes "kv".
struct CommandNameRecorder : AcEditorReactor {
  // The prefix is compared without regard to case and only in names longer than two characters:
  // "KVOUTER" is recorded as "kvOUTER", while a name without the prefix is kept as it is. The
  // dispatch function takes no argument and finds its command through this recorded name.
  void commandWillStart(const ACHAR* name) override {
    CString recorded(name);
    if (recorded.GetLength() > 2 && _wcsnicmp(name, u"KV", 2) == 0) recorded = u"kv" + recorded.Mid(2);
    gEventsCaller.m_strCommand = recorded;
  }
};

std::vector<std::string> Lines(const char* channel) {
  return kvs::testing::journal(channel).lines();
}

class DispatchTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    gSeen.clear();
    gOuterAction = gInnerAction = nullptr;
    // With copying off the registry works on the fixture's own records, so a test can change
    // m_outer.m_dwFlags after registration and the next run sees it.
    kvs::testing::kt::setCopyCommandRecord(false);
    m_document = kvs::testing::host::openDocument(u"Plan.dwg");
    ASSERT_NE(m_document, nullptr);
    kvs::testing::kvtyp::context().setMainWnd(adsw_acadMainWnd());
    m_previousRegistry = gpKvCommandRegistry;
    gpKvCommandRegistry = &m_registry;
    for (kvsCmd* record : {&m_outer, &m_inner}) ASSERT_EQ(m_registry.RegisterCommand(record), S_OK);
    // From here on a command started by the host records its own name; tests that go through
    // ExecuteCommand depend on it, while Dispatch writes the name itself.
    acedEditor->addReactor(&m_recorder);
    // Before the run the platform document of another drawing is current.
    gKvDocManager.SetCurrentDocument(gKvDocManager.GetOrCreateDocument(m_db, true));
  }
  void TearDown() override {
    // The recorder is a member of the fixture, so the editor has to let go of it before the
    // fixture is destroyed.
    acedEditor->removeReactor(&m_recorder);
    gpKvCommandRegistry = m_previousRegistry;
    gEventsCaller.m_strCommand.Empty();
    gOuterAction = gInnerAction = nullptr;
    // Platform documents and id links of the drawing go while its database still exists; closing
    // the host document first would leave m_document->database() unusable for the purge.
    Forget();
    gIdsManager.PurgeDatabase(m_document->database());
    kvs::testing::host::closeDocument(m_document);
    DocumentTest::TearDown();
  }
  // Runs the outer command as the host would after a command start.
  void Dispatch(const char16_t* recorded = u"kvOUTER") {
    // Skips the host's queue and command events, so a test can supply any recorded name and has
    // only the effects of the dispatch function to look at.
    gEventsCaller.m_strCommand = recorded;
    DispatchPlatformCommand();
  }
  // Checks the state after a run: nothing of it is left.
  void ExpectRestored(bool activation = true) const {
    // SetUp made m_db current while the handler runs with the database of m_document, so this
    // fails if the run switches documents without switching back.
    EXPECT_EQ(gKvDocManager.GetCurrentDatabase(), m_db);
    EXPECT_EQ(acDocManager->isDocumentActivationEnabled(), activation);
    EXPECT_FALSE(m_registry.IsInCommand(m_document));
    EXPECT_FALSE(gbPlatformCommandRuns);
  }

  AcApDocument* m_document = nullptr;
  CKvCommandRegistry m_registry;
  CKvCommandRegistry* m_previousRegistry = nullptr;
  CommandNameRecorder m_recorder;
  kvsCmd m_outer{Outer, u"Outer", 0};
  kvsCmd m_inner{Inner, u"Inner", 0};
};

// Queued by ExecuteCommand and run by the host's command stack.
TEST_F(DispatchTest, AQueuedCommandRunsInTheDrawingsDocumentWithActivationDisabled) {
  gbForcedDraw = true;
  CKvsTransactionManager transactions;
  // The write lock is held only while the entity is added; the queued command then starts on an
  // unlocked document.
  kvs::testing::host::setDocumentWriteLocks(m_document, 1);
  const AcDbObjectId entity = Add(m_document->database());
  kvs::testing::host::setDocumentWriteLocks(m_document, 0);
  EXPECT_EQ(transactions.DrawEntity(entity), S_FALSE) << "outside a platform command drawing waits";
  HRESULT drawn = E_FAIL;
  gOuterAction = [&] { drawn = transactions.DrawEntity(entity); };
  // Cleared after the refused draw, so a draw line found later can only come from the handler.
  kvs::testing::journal("host.gfx").clear();

  // Only queues the command: the handler runs inside drainQueue, whose result of 1 is the number
  // of commands run.
  m_registry.ExecuteCommand(u"outer", true, nullptr, false);
  EXPECT_EQ(kvs::testing::host::drainQueue(m_document), 1);
  ASSERT_EQ(gSeen.size(), 1u);
  EXPECT_EQ(gSeen[0].current, m_document->database());
  EXPECT_FALSE(gSeen[0].activation);
  EXPECT_TRUE(gSeen[0].marked);
  EXPECT_TRUE(gSeen[0].running);
  EXPECT_EQ(drawn, S_OK);
  EXPECT_THAT(Lines("host.gfx"), Contains("draw " + kvs::testing::host::idName(entity))) << "drawn at once";
  ExpectRestored();
  EXPECT_THAT(Lines("host.events"), Contains("commandEnded KVOUTER"));
}

TEST_F(DispatchTest, ActivationIsEnabledAgainOnlyWhenTheRunDisabledIt) {
  // "during" is what the handler sees on entry, "after" what remains once the run is over. In
  // "disabling fails, handler disables" the run did not disable anything, so it does not enable
  // either and the handler's change stays (false). In "handler disables" the run had disabled
  // activation itself, so its single enable at the end also undoes the handler's call (true).
  const struct {
    const char* name;
    DWORD flags;
    bool disabledBefore;
    bool fault;            // disabling fails ("host.docActivation")
    bool handlerDisables;  // the handler disables activation itself
    bool during;
    bool after;
  } cases[] = {
      {"plain", 0, false, false, false, false, true},
      {"keeps activation", KVS_CMD_KEEP_ACTIVATION, false, false, false, true, true},
      {"disabled before", 0, true, false, false, false, false},
      {"disabling fails", 0, false, true, false, true, true},
      {"disabling fails, handler disables", 0, false, true, true, true, false},
      {"handler disables", 0, false, false, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gSeen.clear();
    m_outer.m_dwFlags = c.flags;
    kvs::testing::faults().clear();
    // Each row starts from enabled activation, whatever the row before left. The fault is armed
    // last, after the calls that prepare the row, so that the first call it counts is the run's
    // own attempt to disable.
    acDocManager->enableDocumentActivation();
    if (c.disabledBefore) acDocManager->disableDocumentActivation();
    if (c.fault) kvs::testing::faults().failNth("host.docActivation", 1);
    gOuterAction = [&] {
      if (c.handlerDisables) acDocManager->disableDocumentActivation();
    };
    Dispatch();
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].activation, c.during);
    ExpectRestored(c.after);
  }
  kvs::testing::faults().clear();
  acDocManager->enableDocumentActivation();
}

TEST_F(DispatchTest, ANestedRunKeepsTheOuterMark) {
  // The outer handler starts the inner command through the host, nested in its own run.
  gOuterAction = [&] {
    // The inner handler has to finish before this call returns: the records must read "outer",
    // "inner", "outer after inner", which gives the three entries checked below.
    m_registry.ExecuteCommand(u"inner now", true, nullptr, false);
    Note("outer after inner");
  };
  m_registry.ExecuteCommand(u"outer", true, nullptr, false);
  kvs::testing::host::drainQueue(m_document);
  ASSERT_EQ(gSeen.size(), 3u);
  EXPECT_STREQ(gSeen[1].handler, "inner");
  EXPECT_TRUE(gSeen[1].marked);
  EXPECT_TRUE(gSeen[1].running);
  EXPECT_EQ(gSeen[1].current, m_document->database());
  EXPECT_STREQ(gSeen[2].handler, "outer after inner");
  // If the inner run cleared the mark on its way out instead of leaving what it found, the rest of
  // the outer handler would run unmarked.
  EXPECT_TRUE(gSeen[2].marked) << "the inner run leaves the outer mark";
  EXPECT_TRUE(gSeen[2].running) << "... and the outer run's flag";
  EXPECT_EQ(gSeen[2].current, m_document->database());
  ExpectRestored();
}

// A handler that ends the registry (an unload during a command) does not pull it from under the runs:
// it is deleted when the outermost run returns.
TEST_F(DispatchTest, AHandlerThatEndsTheRegistryLeavesItUntilTheOutermostRunReturns) {
  for (bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "ended in a nested run" : "ended in the run");
    gSeen.clear();
    // The fixture's registry is a member and must not be destroyed by DestroyCommandRegistry, so
    // the global is emptied and a separate registry is created for each pass. TearDown puts the
    // earlier pointer back.
    gpKvCommandRegistry = nullptr;
    CKvCommandRegistry* registry = CreateCommandRegistry();
    // Records kept by the registry itself (copies), as those of the module's start are.
    kvs::testing::kt::setCopyCommandRecord(true);
    kvsCmd outer(Outer, u"Outer", 0);
    kvsCmd inner(Inner, u"Inner", 0);
    ASSERT_EQ(registry->RegisterCommand(&outer), S_OK);
    ASSERT_EQ(registry->RegisterCommand(&inner), S_OK);
    // Confirms that both records were copied; copying is a global test switch and is turned off
    // again right after.
    ASSERT_EQ(registry->ownedCount(), 2);
    kvs::testing::kt::setCopyCommandRecord(false);
    gInnerAction = [] { DestroyCommandRegistry(); };
    gOuterAction = [&] {
      // In the nested pass the inner handler ends the registry while this call on the same
      // registry is still on the stack, so the object has to survive at least until both runs have
      // unwound.
      if (nested) registry->ExecuteCommand(u"inner", true, nullptr, false);
      else DestroyCommandRegistry();
      Note("outer after the end");
    };
    registry->ExecuteCommand(u"outer", true, nullptr, false);
    kvs::testing::host::drainQueue(m_document);
    EXPECT_EQ(gpKvCommandRegistry, nullptr) << "ended";
    // Nested, the records are outer, inner and outer again (3); otherwise the inner handler never
    // runs and there are 2.
    ASSERT_EQ(gSeen.size(), nested ? 3u : 2u);
    EXPECT_STREQ(gSeen.back().handler, "outer after the end");
    EXPECT_FALSE(gSeen.back().marked) << "no registry to ask";
    EXPECT_TRUE(gSeen.back().running);
    // These are checked directly because ExpectRestored asks m_registry, which took no part in
    // this run.
    EXPECT_FALSE(gbPlatformCommandRuns);
    EXPECT_TRUE(acDocManager->isDocumentActivationEnabled());
  }
}

TEST_F(DispatchTest, AThrowingHandlerLeavesEverythingAsItWas) {
  // The exception must not leave the dispatch function: drainQueue returns normally and the host
  // logs an ended command, not a failed one.
  gOuterAction = [] { throw std::runtime_error("handler failed"); };
  kvs::testing::journal("win.msg").clear();
  m_registry.ExecuteCommand(u"outer", true, nullptr, false);
  kvs::testing::host::drainQueue(m_document);
  ASSERT_EQ(gSeen.size(), 1u);
  ExpectRestored();
  EXPECT_THAT(Lines("win.msg"), Contains("EnableWindow AcHostMainFrame 1"));
  EXPECT_THAT(Lines("host.events"), Contains("commandEnded KVOUTER")) << "the host sees a normal end";
  EXPECT_THAT(Lines("host.events"), testing::Not(Contains("commandFailed KVOUTER")));

  // Inside a run that marked the document already, the mark stays.
  m_registry.SetInCommand(m_document, 1);
  Dispatch();
  EXPECT_TRUE(m_registry.IsInCommand(m_document));
  m_registry.ClearInCommand(m_document);
}

TEST_F(DispatchTest, AChangedResourceHandleIsReportedAndSetBack) {
  // The handle values are only stored and compared, so they need not name loaded modules.
  const auto original = reinterpret_cast<HINSTANCE>(0x7000);
  AfxSetResourceHandle(original);
  Dispatch();
  EXPECT_TRUE(m_monitor.texts().empty()) << "an unchanged handle is not reported";

  // The run has to compare the handle before and after the handler: it restores 0x7000 and writes
  // one record, whereas the first dispatch wrote none.
  gOuterAction = [] { AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(0x8000)); };
  Dispatch();
  EXPECT_EQ(AfxGetResourceHandle(), original);
  const auto records = m_monitor.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, u"Alarm!!! Resource handle changed!");
  EXPECT_EQ(records[0].record.category, 0x8040100u);
  EXPECT_EQ(records[0].record.colour, 190u);
}

TEST_F(DispatchTest, AnUnknownRecordedNameRunsNothing) {
  for (const char16_t* recorded : {u"kvNOTHING", u"", u"OUTER2"}) {
    SCOPED_TRACE(kvs::testing::text(recorded));
    Dispatch(recorded);
    // The list is not cleared between the names, so a handler run by an earlier one would still
    // show here.
    EXPECT_THAT(gSeen, IsEmpty());
    ExpectRestored();
  }
  CKvCommandRegistry* registry = gpKvCommandRegistry;
  gpKvCommandRegistry = nullptr;
  Dispatch();
  gpKvCommandRegistry = registry;
  EXPECT_THAT(gSeen, IsEmpty()) << "no registry: nothing runs";
}

}  // namespace KVS_UNITY_ID
}  // namespace
