// Tests of the module's transaction manager: nesting per database, closes in any order, deferred
// drawing, refreshes waiting for the working database, undo replay and the platform's global.
#include "GateHostFixture.h"
#include "Managers/CKvsTransactionManager.h"
#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"
#include "Managers/UndoRecordingGuard.h"

#include <KT/Testing/KtTesting.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;

// Exercises opening and closing through transactions, where the free functions OpenObject and
// CloseObject work on the manager that installed itself as the global one. An open or a start adds
// a level to the record of the database concerned, and all levels of a record share one host
// transaction, which ends when the count returns to 0. Drawing and display refreshes asked for in
// between wait for that end. The flags, mode word and faults used here are global, so tests that
// change them by hand put them back for those that follow.
class TransactionRouteTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    // Set after the base set-up, so that nothing done there can overwrite it. Without this flag
    // the opens would not take the transaction route these tests count on.
    gbUseTransactionForOpen = true;
  }
  // Host transactions running on the working database, to be compared with the manager's own count
  // of levels: three opens give 3 levels but 1 host transaction.
  int HostLevels() const { return m_db->transactionManager()->numActiveTransactions(); }
  // Counts whole lines equal to the given one, so a longer line that merely contains it is not
  // counted.
  static int Count(const char* channel, const std::string& line) {
    const auto lines = kvs::testing::journal(channel).lines();
    return int(std::count(lines.begin(), lines.end(), line));
  }
  // As a fixture member it is constructed before SetUp and destroyed after TearDown, so it is the
  // installed manager during both.
  CKvsTransactionManager m_manager;
};

TEST_F(TransactionRouteTest, ThreeOpensEndTheHostTransactionAtTheLastCloseInAnyOrder) {
  const AcDbObjectId ids[3] = {Add(), Add(), Add()};
  // None of these is the strict reverse of opening, so a manager that could close only the newest
  // object would fail here.
  const int orders[][3] = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
  for (const auto& order : orders) {
    SCOPED_TRACE(order[0]);
    AcDbObject* objects[3] = {};
    // The same three objects are opened for write in each round, which also relies on the previous
    // round having really closed them.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(OpenObject(objects[i], ids[i], AcDb::kForWrite), S_OK);
    EXPECT_EQ(m_manager.GetTransactionCount(), 3);
    EXPECT_EQ(HostLevels(), 1) << "one host transaction for every level";
    for (int step = 0; step < 3; ++step) {
      EXPECT_EQ(HostLevels(), 1) << "still running before close " << step;
      CloseObject(objects[order[step]]);
    }
    EXPECT_EQ(HostLevels(), 0);
    EXPECT_EQ(m_manager.GetTransactionCount(), 0);
  }
}

TEST_F(TransactionRouteTest, ReusesAnObjectOpenHigherUpTheCallStack) {
  const AcDbObjectId id = Add();
  AcDbObject* outer = nullptr;
  // Opened directly through the host, so this open owns no level in the manager.
  ASSERT_EQ(acdbOpenObject(outer, id, AcDb::kForRead), Acad::eOk);
  AcDbObject* inner = nullptr;
  EXPECT_EQ(OpenObject(inner, id, AcDb::kForRead), S_OK) << "the transaction fetches it all the same";
  EXPECT_EQ(inner, outer);
  CloseObject(inner);
  EXPECT_TRUE(outer->isReadEnabled()) << "the caller's own open stays";
  // Closed the way it was opened. CloseObject is meant for opens that went through OpenObject.
  outer->close();
}

TEST_F(TransactionRouteTest, StartTransactionNestsTheOpensOfTheWorkingDatabase) {
  // The count is 0 here, and a distinct failure code is returned instead of letting it go
  // negative.
  EXPECT_EQ(m_manager.EndTransaction(), MakeHResult(0x8004BA20u)) << "end without start";
  ASSERT_EQ(m_manager.StartTransaction(), S_OK);
  ASSERT_EQ(m_manager.StartTransaction(), S_OK);
  // The levels run 2, 3 with the open, 2 after its close, then 1 and 0 with the two ends. The host
  // transaction lives through all of this and ends with the last step.
  EXPECT_EQ(m_manager.GetTransactionCount(), 2);
  AcDbObject* object = nullptr;
  ASSERT_EQ(OpenObject(object, Add(), AcDb::kForRead), S_OK);
  EXPECT_EQ(m_manager.GetTransactionCount(), 3);
  CloseObject(object);
  EXPECT_EQ(m_manager.GetTransactionCount(), 2) << "the close gives its level back only";
  EXPECT_EQ(HostLevels(), 1);
  EXPECT_EQ(m_manager.EndTransaction(), S_OK);
  EXPECT_EQ(HostLevels(), 1);
  EXPECT_EQ(m_manager.EndTransaction(), S_OK);
  EXPECT_EQ(HostLevels(), 0);

  // Each database has its own record.
  AcDbDatabase* other = new AcDbDatabase(true, true);
  const AcDbObjectId otherId = Add(other);
  ASSERT_EQ(m_manager.StartTransaction(), S_OK);
  // The record is chosen by the database of the object, not by the working database. That is why
  // the working count stays at 1 although an object has just been opened.
  ASSERT_EQ(OpenObject(object, otherId, AcDb::kForRead), S_OK);
  EXPECT_EQ(m_manager.GetTransactionCount(), 1) << "the working database's count";
  EXPECT_EQ(m_manager.Record(other).GetCount(), 1);
  EXPECT_EQ(other->transactionManager()->numActiveTransactions(), 1);
  // Ends the records of both databases at once and takes the place of CloseObject for the object
  // still open, which must not be used afterwards. It has to come before the other database is
  // deleted.
  m_manager.EndAll();
  EXPECT_EQ(HostLevels(), 0);
  EXPECT_EQ(other->transactionManager()->numActiveTransactions(), 0);
  delete other;
}

TEST_F(TransactionRouteTest, DrawsDeferredEntitiesOnceAtTheEndInACommand) {
  const AcDbObjectId ids[3] = {Add(), Add(), Add()};
  // Both flags are needed for DrawEntity to accept an entity at all, as the next test shows.
  gbPlatformCommandRuns = true;
  gbForcedDraw = true;
  AcDbObject* objects[3] = {};
  for (int i = 0; i < 3; ++i) ASSERT_EQ(OpenObject(objects[i], ids[i], AcDb::kForWrite), S_OK);
  kvs::testing::journal("host.gfx").clear();
  // The first id is asked for twice and the second once, in between. The waiting list holds an
  // entity once, so the last close draws each of the two a single time.
  EXPECT_EQ(m_manager.DrawEntity(ids[0]), S_OK);
  EXPECT_EQ(m_manager.DrawEntity(ids[1]), S_OK);
  EXPECT_EQ(m_manager.DrawEntity(ids[0]), S_OK);
  CloseObject(objects[1]);
  CloseObject(objects[0]);
  EXPECT_TRUE(kvs::testing::journal("host.gfx").empty()) << "nothing drawn before the last close";
  CloseObject(objects[2]);
  EXPECT_EQ(Count("host.gfx", "draw " + kvs::testing::host::idName(ids[0])), 1);
  EXPECT_EQ(Count("host.gfx", "draw " + kvs::testing::host::idName(ids[1])), 1);
  // Being open for write is not enough: an entity is drawn only if it was asked for.
  EXPECT_EQ(Count("host.gfx", "draw " + kvs::testing::host::idName(ids[2])), 0);

  kvs::testing::journal("host.gfx").clear();
  EXPECT_EQ(m_manager.DrawEntity(ids[2]), S_OK) << "outside a transaction: drawn at once";
  EXPECT_EQ(Count("host.gfx", "draw " + kvs::testing::host::idName(ids[2])), 1);
  // A null id is a failure, unlike a request that the flags suppress, which answers S_FALSE.
  EXPECT_EQ(m_manager.DrawEntity(AcDbObjectId()), E_FAIL);
}

TEST_F(TransactionRouteTest, DrawEntityNeedsACommandAndForcedDrawing) {
  const AcDbObjectId id = Add();
  struct Case {
    bool command;
    bool forced;
  } cases[] = {{false, true}, {true, false}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << c.forced);
    gbPlatformCommandRuns = c.command;
    gbForcedDraw = c.forced;
    kvs::testing::journal("host.gfx").clear();
    // No transaction is running, so an accepted request would show in the journal at once. S_FALSE
    // tells the caller that nothing was drawn or queued, without being an error.
    EXPECT_EQ(m_manager.DrawEntity(id), S_FALSE);
    EXPECT_TRUE(kvs::testing::journal("host.gfx").empty());
  }
}

TEST_F(TransactionRouteTest, DeferredDrawingWaitsForAnEndInsideACommand) {
  const AcDbObjectId id = Add();
  gbPlatformCommandRuns = true;
  gbForcedDraw = true;
  ASSERT_EQ(m_manager.StartTransaction(), S_OK);
  EXPECT_EQ(m_manager.DrawEntity(id), S_OK);
  // The command ends between the request and the end of the transaction. The flag is therefore
  // looked at again at the end, not only when the entity is queued.
  gbPlatformCommandRuns = false;
  kvs::testing::journal("host.gfx").clear();
  EXPECT_EQ(m_manager.EndTransaction(), S_OK);
  EXPECT_EQ(Count("host.gfx", "draw " + kvs::testing::host::idName(id)), 0) << "outside a command: kept";
  gbPlatformCommandRuns = true;
  // An empty transaction is enough to bring out what an earlier one left waiting.
  ASSERT_EQ(m_manager.StartTransaction(), S_OK);
  EXPECT_EQ(m_manager.EndTransaction(), S_OK);
  EXPECT_EQ(Count("host.gfx", "draw " + kvs::testing::host::idName(id)), 1) << "drawn at a later end";
}

TEST_F(TransactionRouteTest, UpdateDisplayWaitsForTheWorkingDatabase) {
  kvs::testing::journal("host.gfx").clear();
  ASSERT_EQ(m_manager.StartTransaction(), S_OK);
  ASSERT_EQ(m_manager.StartTransaction(), S_OK);
  // The request is made at count 2. The first end leaves 1 and shows nothing, and the second
  // reaches 0 and refreshes once.
  EXPECT_EQ(m_manager.UpdateDisplay(), S_OK);
  EXPECT_EQ(Count("host.gfx", "updateDisplay"), 0);
  EXPECT_EQ(m_manager.EndTransaction(), S_OK);
  EXPECT_EQ(Count("host.gfx", "updateDisplay"), 0) << "count 1 is not the end";
  EXPECT_EQ(m_manager.EndTransaction(), S_OK);
  EXPECT_EQ(Count("host.gfx", "updateDisplay"), 1);
  EXPECT_EQ(m_manager.UpdateDisplay(), S_OK);
  EXPECT_EQ(Count("host.gfx", "updateDisplay"), 2) << "no transaction: at once";

  struct Case {
    const char* name;
    bool drawing;
    DWORD mode;
  } suppressed[] = {{"drawing suspended", false, 0}, {"state word 1", true, 1}};
  // Each case switches off one condition and leaves the other as it should be, so either alone has
  // to stop the refresh. The count therefore stays at the 2 reached above.
  for (const Case& c : suppressed) {
    SCOPED_TRACE(c.name);
    gbDrawingEnabled = c.drawing;
    kvs::testing::kvtyp::objManager().setModeWord(c.mode);
    m_manager.RefreshDisplay();
    EXPECT_EQ(Count("host.gfx", "updateDisplay"), 2);
  }
  kvs::testing::kvtyp::objManager().setModeWord(0);
}

// While a custom entity draws or closes (the refresh flag at 0) the platform's refresh does nothing,
// and none is left waiting for it.
TEST_F(TransactionRouteTest, UpdateDisplayDoesNothingWhileRefreshIsOff) {
  kvs::testing::journal("host.gfx").clear();
  // The call still answers S_OK, so a caller cannot tell from the code that nothing was refreshed.
  gCanRefreshDisplay = 0;
  EXPECT_EQ(m_manager.UpdateDisplay(), S_OK);
  gCanRefreshDisplay = 1;
  EXPECT_EQ(Count("host.gfx", "updateDisplay"), 0);
  EXPECT_EQ(m_manager.UpdateDisplay(), S_OK);
  // One refresh and not two: the request made while the flag was 0 has been dropped, not
  // postponed.
  EXPECT_EQ(Count("host.gfx", "updateDisplay"), 1);
}

TEST_F(TransactionRouteTest, RefreshLocksTheCurrentDocumentForItsScope) {
  AcApDocument* document = kvs::testing::host::openDocument(u"Shown.dwg");
  ASSERT_NE(document, nullptr);
  kvs::testing::journal("host.locks").clear();
  kvs::testing::journal("host.gfx").clear();
  // The lock is taken and given back within the call, and the lock count of 0 confirms the
  // balance.
  m_manager.RefreshDisplay();
  EXPECT_EQ(kvs::testing::journal("host.locks").lines(),
            (std::vector<std::string>{"lock Shown.dwg 4", "unlock Shown.dwg"}));
  EXPECT_EQ(document->lockCount(), 0);
  EXPECT_EQ(Count("host.gfx", "updateDisplay"), 1);
  // A refused lock does not stop the refresh, and it must not be followed by an unlock, which
  // would take away a lock somebody else holds.
  kvs::testing::faults().failAlways("host.docLock", Acad::eLockViolation);
  m_manager.RefreshDisplay();
  kvs::testing::faults().clear();
  EXPECT_EQ(document->lockCount(), 0) << "a refused lock is not undone";
  EXPECT_EQ(Count("host.gfx", "updateDisplay"), 2);
  kvs::testing::host::closeDocument(document);
}

TEST_F(TransactionRouteTest, UndoReplayOpensPlainlyForReadAndRefusesWrites) {
  const AcDbObjectId id = Add();
  // This bit in the mode word makes the gate act as during an undo replay. The word belongs to the
  // shared object manager, so it is reset at the end.
  kvs::testing::kvtyp::objManager().setModeWord(0x10000);
  AcDbObject* object = nullptr;
  EXPECT_EQ(OpenObject(object, id, AcDb::kForWrite), S_FALSE);
  const auto texts = m_monitor.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"Error. Try to open object for Write while Undo is going."),
            texts.end());
  ASSERT_EQ(OpenObject(object, id, AcDb::kForRead), S_OK);
  EXPECT_EQ(HostLevels(), 0) << "no transaction during an undo replay";
  EXPECT_EQ(m_manager.GetTransactionCount(), 0);
  CloseObject(object);  // closes the object itself (the end check finds nothing open)
  kvs::testing::kvtyp::objManager().setModeWord(0);
}

TEST_F(TransactionRouteTest, FailedGetObjectGivesItsLevelBack) {
  const AcDbObjectId id = Add();
  // Two of the host codes count as a soft refusal, S_FALSE, and the other two as E_FAIL.
  struct Case {
    Acad::ErrorStatus status;
    HRESULT expected;
  } cases[] = {{Acad::ErrorStatus(331), S_FALSE},
               {Acad::ErrorStatus(253), S_FALSE},
               {Acad::ErrorStatus(35), E_FAIL},
               {Acad::ErrorStatus(22), E_FAIL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.status));
    // The fault hits the fetch, by which time the level has already been taken. If it were not
    // given back, the count would stay at 1 and the host transaction would never end.
    kvs::testing::faults().failAlways("host.txn.getObject", c.status);
    AcDbObject* object = nullptr;
    EXPECT_EQ(OpenObject(object, id, AcDb::kForRead), c.expected);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(m_manager.GetTransactionCount(), 0);
    EXPECT_EQ(HostLevels(), 0);
    kvs::testing::faults().clear();
  }
}

// Does not use the fixture above, whose own manager would already be installed. The destructor
// restores the platform's previous manager but sets the gate's pointer to null, so the managers
// must be destroyed in reverse order of construction.
TEST(CKvsTransactionManager, InstallsItselfAsThePlatformsManager) {
  IKvsTransactionManager* before = gpKvTransManager;
  {
    CKvsTransactionManager manager;
    EXPECT_EQ(gpKvTransManager, &manager);
    EXPECT_EQ(gpGateTransManager, &manager);
  }
  EXPECT_EQ(gpKvTransManager, before);
  EXPECT_EQ(gpGateTransManager, nullptr);
}

TEST(GateFlags, UseTransactionForOpenComesFromTheSettings) {
  for (const char16_t* value : {u"1", u"0"}) {
    kvs::testing::kt::seedSetting(u"HostGate", u"UseTransactionForOpen", value);
    ReadUseTransactionForOpen();
    EXPECT_EQ(gbUseTransactionForOpen, value[0] == u'1');
  }
  // The flag is global and ends the loop as false only because "0" comes last, so it is set
  // explicitly.
  gbUseTransactionForOpen = false;
}

using UndoGuardTest = GateHostTest;

TEST_F(UndoGuardTest, SwitchesRecordingOffForItsScope) {
  ASSERT_TRUE(m_db->undoRecording());
  {
    UndoRecordingGuard guard(m_db);
    EXPECT_FALSE(m_db->undoRecording());
    {
      // If it remembered "on" regardless, its destructor would switch recording back on while the
      // outer guard is still in force.
      UndoRecordingGuard nested(m_db);  // recording is off already: remembers nothing
    }
    EXPECT_FALSE(m_db->undoRecording()) << "the nested guard leaves it off";
  }
  EXPECT_TRUE(m_db->undoRecording());
  // A null database is accepted, both here and when the guard is destroyed.
  UndoRecordingGuard none(nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;

// A document's database whose document holds no write lock: the write fetch answers 320, the record
// locks the document for write, fetches again, and unlocks it when its transaction ends.
TEST(TransactionRouteLocks, LocksAnUnlockedDocumentOnceAndUnlocksAtTheEnd) {
  // There is no fixture here, so the flags that its set-up would handle are reset by hand.
  GateHostTest::ResetFlags();
  gbUseTransactionForOpen = true;
  CKvsTransactionManager manager;
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  AcDbDatabase* database = document->database();
  // A write lock is needed while the entity is added. It is dropped afterwards and the journal
  // cleared, so the lines counted below come from OpenObject and CloseObject alone.
  kvs::testing::host::setDocumentWriteLocks(document, 1);
  auto* entity = new AcDbEntity;
  AcDbObjectId id;
  ASSERT_EQ(database->addAcDbObject(id, entity), Acad::eOk);
  // Adding leaves the entity open, and it has to be closed before it can be opened for write
  // again.
  entity->close();
  kvs::testing::host::setDocumentWriteLocks(document, 0);
  kvs::testing::journal("host.locks").clear();

  AcDbObject* object = nullptr;
  ASSERT_EQ(OpenObject(object, id, AcDb::kForWrite), S_OK) << "opened once the lock was taken";
  EXPECT_TRUE(object->isWriteEnabled());
  EXPECT_EQ(kvs::testing::journal("host.locks").size(), 1u) << "locked once";
  CloseObject(object);
  EXPECT_EQ(kvs::testing::journal("host.locks").size(), 2u) << "unlocked when the transaction ended";
  EXPECT_EQ(manager.GetTransactionCount(), 0);

  // With the lock refused there is no second fetch. The open answers S_FALSE with a null object,
  // and neither a level nor a host transaction remains.
  kvs::testing::faults().failAlways("host.docLock", Acad::eInvalidInput);
  object = nullptr;
  EXPECT_EQ(OpenObject(object, id, AcDb::kForWrite), S_FALSE) << "the lock failed";
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(manager.GetTransactionCount(), 0) << "the level is given back";
  EXPECT_EQ(database->transactionManager()->numActiveTransactions(), 0);
  kvs::testing::faults().clear();
  kvs::testing::host::closeDocument(document);
  gbUseTransactionForOpen = false;
}

}  // namespace KVS_UNITY_ID
}  // namespace
