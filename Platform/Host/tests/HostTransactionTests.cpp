// Host transactions: fetching objects, nesting, commit and rollback, statuses, faults and end checks.
#include "HostTestObjects.h"

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddClosed;
using kvs::testing::host::PlainEntity;
using kvs::testing::host::ValueObject;

// Gives each test a document with a write lock and three closed objects. They are made in the
// order m_a, m_b, m_entity, which the journals show as db1:1, db1:2 and db1:3; an object a test
// creates itself is db1:4. Changing the order in SetUp changes the expected journal lines.
class HostTransaction : public testing::Test {
 public:
  // Some tests call this again for each of their cases to start from a new document, so it must
  // set every member afresh.
  void SetUp() override {
    m_document = kvs::testing::host::openDocument();
    ASSERT_NE(m_document, nullptr);
    // Without a write lock, fetching an object for write answers eLockViolation.
    kvs::testing::host::setDocumentWriteLocks(m_document, 1);
    m_a = AddClosed(db(), new ValueObject);
    m_b = AddClosed(db(), new ValueObject);
    m_entity = AddClosed(db(), new PlainEntity);
    // Cleared last, so that the additions above do not show up in the lines the tests expect.
    kvs::testing::journal("host.events").clear();
    kvs::testing::journal("host.undo").clear();
  }
  AcDbDatabase* db() const { return m_document->database(); }
  AcDbTransactionManager* tm() const { return db()->transactionManager(); }
  // The transaction holds the fetched object and closes it, so callers must not. The cast is
  // unchecked: pass ids of ValueObjects, not m_entity.
  ValueObject* Get(AcDbObjectId id, AcDb::OpenMode mode) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(tm()->getObject(object, id, mode), Acad::eOk);
    return static_cast<ValueObject*>(object);
  }
  // The value as a plain read open sees it.
  int ValueOf(AcDbObjectId id) {
    // Opens without a transaction. An object still held for write cannot be opened this way and
    // gives -1, a value no test writes, so call this after the transaction has ended.
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return -1;
    const int value = static_cast<ValueObject*>(object)->value();
    object->close();
    return value;
  }

  AcApDocument* m_document = nullptr;
  AcDbObjectId m_a, m_b, m_entity;
};

TEST_F(HostTransaction, AbortRestoresWrittenObjectsErasuresAndCreations) {
  ASSERT_NE(tm()->startTransaction(), nullptr);
  Get(m_a, AcDb::kForWrite)->setValue(7);
  Get(m_b, AcDb::kForWrite)->erase();
  auto* created = new ValueObject;
  AcDbObjectId createdId;
  // The object goes to the database first and then to the transaction, which closes it from there
  // on.
  ASSERT_EQ(db()->addAcDbObject(createdId, created), Acad::eOk);
  EXPECT_EQ(tm()->addNewlyCreatedDBRObject(created), Acad::eOk);
  EXPECT_TRUE(m_b.isErased());

  EXPECT_EQ(tm()->abortTransaction(), Acad::eOk);
  EXPECT_EQ(tm()->numActiveTransactions(), 0);
  EXPECT_EQ(ValueOf(m_a), 0);
  EXPECT_FALSE(m_b.isErased());
  AcDbObject* object = nullptr;
  // Even with erased objects allowed, the id cannot be opened: undoing a creation goes further
  // than an ordinary erase.
  EXPECT_EQ(acdbOpenObject(object, createdId, AcDb::kForRead, true), Acad::ePermanentlyErased);
  // Nothing stays open and an abort tells nobody about the rolled-back changes.
  EXPECT_THAT(kvs::testing::runEndChecks(), testing::IsEmpty());
  // Erasing and appending are announced at once, so they are listed. The write to m_a has no line,
  // since its notice is sent on commit.
  EXPECT_THAT(kvs::testing::journal("host.events").lines(),
              testing::ElementsAre("transactionAboutToStart db1 0", "transactionStarted db1 1", "objectErased db1:2 1",
                                   "objectAppended db1:4"));
}

TEST_F(HostTransaction, NestedLevelsCommitToTheirParentAndAbortOnlyTheirOwnChanges) {
  tm()->startTransaction();
  Get(m_a, AcDb::kForWrite)->setValue(1);

  tm()->startTransaction();  // aborted inner level
  Get(m_a, AcDb::kForWrite)->setValue(2);
  Get(m_b, AcDb::kForWrite)->setValue(20);
  EXPECT_EQ(tm()->numActiveTransactions(), 2);
  tm()->abortTransaction();
  // The inner abort goes back to the state at the start of the inner level: m_a to 1, which the
  // outer level wrote, and m_b to 0, which it had not touched.
  EXPECT_EQ(Get(m_a, AcDb::kForRead)->value(), 1);
  EXPECT_EQ(Get(m_b, AcDb::kForRead)->value(), 0);

  tm()->startTransaction();  // committed inner level: its objects and snapshots go to the parent
  Get(m_a, AcDb::kForWrite)->setValue(3);
  Get(m_b, AcDb::kForWrite)->setValue(30);
  tm()->endTransaction();
  EXPECT_EQ(Get(m_b, AcDb::kForRead)->value(), 30);
  AcDbObject* object = nullptr;
  EXPECT_EQ(acdbOpenObject(object, m_b, AcDb::kForRead), Acad::eWasOpenForWrite);  // still held

  tm()->abortTransaction();  // the outer abort undoes everything, committed inner work included
  EXPECT_EQ(ValueOf(m_a), 0);
  EXPECT_EQ(ValueOf(m_b), 0);

  // A committed outermost level closes its objects in fetch order, with the change notices.
  tm()->startTransaction();
  Get(m_b, AcDb::kForWrite)->setValue(5);
  // Fetched for read first on purpose; the fetch for write that follows must not make a second
  // entry or change the order.
  Get(m_a, AcDb::kForRead);
  Get(m_a, AcDb::kForWrite)->setValue(6);  // write after read upgrades the hold
  tm()->startTransaction();
  AcDbObject* entity = nullptr;
  // Read in an inner level and never written: the entity passes to the outer level and is closed
  // with it, without an objectModified line.
  EXPECT_EQ(tm()->getObject(entity, m_entity, AcDb::kForRead), Acad::eOk);
  tm()->endTransaction();
  // Drops the start notices, so that only those of the outermost commit remain.
  kvs::testing::journal("host.events").clear();
  tm()->endTransaction();
  EXPECT_EQ(ValueOf(m_a), 6);
  EXPECT_EQ(ValueOf(m_b), 5);
  // m_b (db1:2) comes before m_a (db1:1) because it was fetched first.
  EXPECT_THAT(kvs::testing::journal("host.events").lines(),
              testing::ElementsAre("transactionAboutToEnd db1 1", "objectModified db1:2", "objectModified db1:1",
                                   "transactionEnded db1 0"));
  EXPECT_THAT(kvs::testing::runEndChecks(), testing::IsEmpty());
}

// What filing saves (owner, extension dictionary, xdata, class data) and the erased flag, as one line.
std::string BaseFields(AcDbObjectId id) {
  AcDbObject* object = nullptr;
  // true lets erased objects open too, so that an erasure shows in the text.
  if (acdbOpenObject(object, id, AcDb::kForRead, true) != Acad::eOk) return "not open";
  // The first link of the chain is the application name and the second the number, hence rbnext.
  // The chain is the caller's to release.
  resbuf* xdata = object->xData();
  std::string line = "owner " + std::to_string(object->ownerId().handle().value()) + " dict " +
                     std::to_string(object->extensionDictionary().handle().value()) + " xdata " +
                     (xdata && xdata->rbnext ? std::to_string(xdata->rbnext->resval.rint) : "none") + " value " +
                     std::to_string(static_cast<ValueObject*>(object)->value()) +
                     (object->isErased() ? " erased" : "");
  acutRelRb(xdata);
  object->close();
  return line;
}

TEST_F(HostTransaction, AbortRestoresBaseFieldsAlsoThroughAnOuterLevelsPointer) {
  struct Case {
    const char* name;
    std::function<void(ValueObject&)> write;
  };
  // The 0 ends the argument list of acutBuildList. The chain stays with the builder, who releases
  // it after the call.
  auto setXdata = [](ValueObject& o, int value) {
    resbuf* chain = acutBuildList(kXdRegAppName, u"ACAD", kXdInteger16, value, 0);
    EXPECT_EQ(o.setXData(chain), Acad::eOk);
    acutRelRb(chain);
  };
  // These functions run after the SetUp of their case; the owner case reads m_b through this and
  // so gets the id of the new document.
  const Case cases[] = {
      {"xdata", [&](ValueObject& o) { setXdata(o, 9); }},
      {"owner", [this](ValueObject& o) { EXPECT_EQ(o.setOwnerId(m_b), Acad::eOk); }},
      {"extension dictionary", [](ValueObject& o) { EXPECT_EQ(o.createExtensionDictionary(), Acad::eOk); }},
      {"value and erasure",
       [](ValueObject& o) {
         o.setValue(9);
         EXPECT_EQ(o.erase(), Acad::eOk);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new document for each case, so nothing written by the case before can influence the
    // comparison.
    SetUp();
    const std::string before = BaseFields(m_a);
    // One level: written after a write fetch.
    tm()->startTransaction();
    c.write(*Get(m_a, AcDb::kForWrite));
    EXPECT_NE(BaseFields(m_a), before);
    tm()->abortTransaction();
    EXPECT_EQ(BaseFields(m_a), before);

    // An inner level writing through the outer level's pointer undoes only its own change.
    tm()->startTransaction();
    // The inner level below never fetches the object itself; it writes through this pointer, which
    // the outer level obtained.
    ValueObject* outer = Get(m_a, AcDb::kForWrite);
    setXdata(*outer, 1);
    const std::string atInnerStart = BaseFields(m_a);
    tm()->startTransaction();
    c.write(*outer);
    tm()->abortTransaction();
    EXPECT_EQ(BaseFields(m_a), atInnerStart);
    // The outer abort also takes back the xdata value 1 that was written before the inner level
    // began.
    tm()->abortTransaction();
    EXPECT_EQ(BaseFields(m_a), before);
    EXPECT_THAT(kvs::testing::runEndChecks(), testing::IsEmpty());
  }
}

TEST_F(HostTransaction, GetObjectAnswersTheHostStatuses) {
  // setUp runs after the fixture's SetUp and before the transaction starts, so what it does is not
  // part of the transaction.
  struct Row {
    const char* situation;
    std::function<void(HostTransaction&)> setUp;
    AcDb::OpenMode mode;
    bool openErased;
    Acad::ErrorStatus expected;
  };
  // Erases through a plain open, outside a transaction, so the erasure is already in place when
  // the fetch is tried.
  auto eraseA = [](HostTransaction& f) {
    AcDbObject* o = nullptr;
    ASSERT_EQ(acdbOpenObject(o, f.m_a, AcDb::kForWrite), Acad::eOk);
    o->erase();
    o->close();
  };
  const Row rows[] = {
      {"erased", eraseA, AcDb::kForRead, false, Acad::eWasErased},
      {"erased, open erased", eraseA, AcDb::kForWrite, true, Acad::eOk},
      {"write, document not locked",
       [](HostTransaction& f) { kvs::testing::host::setDocumentWriteLocks(f.m_document, 0); }, AcDb::kForWrite,
       false, Acad::eLockViolation},
      {"injected", [](HostTransaction& f) {
         // The key is worked out when the row runs, since m_a changes with each SetUp. The armed
         // number has to come back unchanged as the status.
         kvs::testing::faults().failNth("host.txn.getObject", 1, 253, kvs::testing::host::idName(f.m_a));
       }, AcDb::kForRead, false, static_cast<Acad::ErrorStatus>(253)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.situation);
    SetUp();
    row.setUp(*this);
    tm()->startTransaction();
    AcDbObject* object = nullptr;
    EXPECT_EQ(tm()->getObject(object, m_a, row.mode, row.openErased), row.expected);
    // The pointer is set exactly when the status is eOk.
    EXPECT_EQ(object != nullptr, row.expected == Acad::eOk);
    tm()->endTransaction();
  }

  tm()->startTransaction();
  AcDbObject* object = nullptr;
  EXPECT_EQ(tm()->getObject(object, AcDbObjectId::kNull, AcDb::kForRead), Acad::eNullObjectId);
  // An object open outside is fetched all the same, even for write; a notifying one is not.
  AcDbObject* outside = nullptr;
  ASSERT_EQ(acdbOpenObject(outside, m_a, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(tm()->getObject(object, m_a, AcDb::kForWrite), Acad::eOk);
  // Both ways of opening give the same object in memory, not a copy.
  EXPECT_EQ(object, outside);
  // Who opened the object outside closes it; the transaction ends only its own hold.
  outside->close();
  ASSERT_EQ(acdbOpenObject(outside, m_b, AcDb::kForNotify), Acad::eOk);
  EXPECT_EQ(tm()->getObject(object, m_b, AcDb::kForRead), Acad::eWasOpenForNotify);
  outside->close();
  tm()->endTransaction();
}

TEST_F(HostTransaction, FaultsMisuseUndoFlagAndEndChecks) {
  // A failed start must not leave a level behind, which is why the end and the abort below count
  // as misuse.
  kvs::testing::faults().failNth("host.txn.start", 1);
  EXPECT_EQ(tm()->startTransaction(), nullptr);
  EXPECT_EQ(tm()->numActiveTransactions(), 0);
  EXPECT_THROW(tm()->endTransaction(), kvs::testing::StandInMisuse);
  EXPECT_THROW(tm()->abortTransaction(), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();

  // The application's manager is the working database's.
  EXPECT_EQ(actrTransactionManager, tm());
  AcTransaction* top = actrTransactionManager->startTransaction();
  EXPECT_EQ(tm()->topTransaction(), top);
  // With recording off, the next write is journaled with undo=0; after it is switched on again,
  // the write of 2 has undo=1.
  db()->disableUndoRecording(true);
  ValueObject* a = Get(m_a, AcDb::kForWrite);
  a->setValue(1);
  db()->disableUndoRecording(false);
  a->setValue(2);
  // Both flags are journaled as given: undo only while the database records it.
  a->assertWriteEnabled(false, true);
  a->assertWriteEnabled(true, false);
  // The snapshot is taken although undo recording is off, so a rollback does not depend on that
  // flag. The second write adds no further snapshot, because the level already has one.
  EXPECT_THAT(kvs::testing::journal("host.undo").lines(),
              testing::ElementsAre("start db1 1", "disableUndoRecording db1 1", "snapshot db1:1",
                                   "modify db1:1 undo=0 modified=1", "disableUndoRecording db1 0",
                                   "modify db1:1 undo=1 modified=1", "modify db1:1 undo=0 modified=1",
                                   "modify db1:1 undo=1 modified=0"));
  // Run in the middle of the transaction on purpose: the checks must report both the active level
  // and the object it holds. After the commit the same checks find nothing.
  EXPECT_THAT(kvs::testing::runEndChecks(),
              testing::UnorderedElementsAre("host.txn: db1 has 1 active transaction(s)",
                                            "host.open: db1:1 left open: held write"));
  actrTransactionManager->flushGraphics();
  actrTransactionManager->endTransaction();
  EXPECT_THAT(kvs::testing::journal("host.gfx").lines(), testing::ElementsAre("flushGraphics db1"));
  EXPECT_THAT(kvs::testing::runEndChecks(), testing::IsEmpty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
