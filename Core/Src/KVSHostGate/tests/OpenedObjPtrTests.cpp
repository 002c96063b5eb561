// The constraint code's holders: shared open counts, the checked cast, ownership of new objects, the
// failed close and the transaction steps.
#include "ConstraintTestFixture.h"
#include "Constraints2d/OpenedObjPtr.h"

#include <Host/AcDbAssoc.h>
#include <Host/AcDbDimensions.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/StubTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::journal;

using OpenedObjPtrTest = kvs::testing::gate::ConstraintTest;

// Runs a table of scenarios that fix when an OpenedObjPtr closes, deletes or leaves alone what it
// holds. Holders of one database object share a count in gOpenedObjCounts, read here through
// Count, and the last one closes it; WriteStatus then tells from a write open whether the host
// still has it open. New objects without a database are tracked apart and deleted by their last
// holder. The rows share one fixture and run in order, so each must leave gOpenedObjCounts empty
// for the next, and the heap check covers them all.
TEST_F(OpenedObjPtrTest, HolderScenarios) {
  kvs::testing::host::checkHeapBlocksAtEnd();
  struct Row {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Row> rows = {
      {"a copy shares the count; the last holder closes",
       [this] {
         const AcDbObjectId id = AddLine();
         {
           OpenedObjPtr<AcDbEntity> first = AcDbEntity::cast(openObject(id));
           ASSERT_TRUE(first);
           {
             OpenedObjPtr<AcDbEntity> copy(first);
             EXPECT_EQ(Count(id), 2);
           }
           EXPECT_EQ(Count(id), 1);
           EXPECT_EQ(WriteStatus(id), Acad::eWasOpenForRead) << "still open after the copy went";
           // Passed by value and returned: the same object, one open.
           auto pass = [](OpenedObjPtr<AcDbEntity> held) { return held; };
           // The parameter and any temporaries count themselves in and out again, so only first
           // and back remain: 2.
           OpenedObjPtr<AcDbEntity> back = pass(first);
           EXPECT_EQ(back.get(), first.get());
           EXPECT_EQ(Count(id), 2);
         }
         EXPECT_EQ(Count(id), 0);
         EXPECT_EQ(WriteStatus(id), Acad::eOk);
       }},
      {"assigning the held pointer changes nothing; another object releases the first",
       [this] {
         const AcDbObjectId first = AddLine(), second = AddLine();
         OpenedObjPtr<AcDbObject> holder = openObject(first);
         // Releasing the old pointer before looking at the new one would take the count from 1 to
         // 0 and close the very object being assigned.
         holder = holder.get();
         EXPECT_EQ(Count(first), 1);
         OpenedObjPtr<AcDbObject> same(holder);
         holder = same;
         EXPECT_EQ(Count(first), 2);
         // First drops from 2 to 1 because holder still has it, and second starts at 1. The next
         // assignment takes first to 0, which closes it, and second to 2.
         same = openObject(second);
         EXPECT_EQ(Count(first), 1);
         holder = same;
         EXPECT_EQ(Count(first), 0);
         EXPECT_EQ(WriteStatus(first), Acad::eOk);
         EXPECT_EQ(Count(second), 2);
       }},
      {"holders of a database, a class and a sub-entity id never count, close or delete",
       [this] {
         // Lives on the stack, so a holder that deleted it would corrupt memory; reading its index
         // after the block shows that it survived.
         AcDbAssocPersSubentId subent(AcDbSubentId(AcDb::kEdgeSubentType, 1));
         {
           OpenedObjPtr<AcDbDatabase> database(m_db);
           OpenedObjPtr<AcDbDatabase> databaseCopy(database);
           OpenedObjPtr<AcRxClass> descriptor(AcDbLine::desc());
           OpenedObjPtr<AcDbAssocPersSubentId> subentHolder(&subent);
           // The holder's type says only AcRxObject here, and the object must still be neither
           // counted nor deleted.
           OpenedObjPtr<AcRxObject> anyHolder(&subent);
           EXPECT_TRUE(gOpenedObjCounts.IsEmpty());
         }
         EXPECT_EQ(subent.subentId().index(), 1) << "still alive";
         EXPECT_EQ(AcDbLine::desc()->name(), std::u16string(u"AcDbLine"));
       }},
      {"a new object is deleted without a database, closed once appended",
       [this] {
         {
           OpenedObjPtr<AcDbEntity> fresh;
           fresh.attach(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
           // A line outside a database has no object id to count under, so gOpenedObjCounts stays
           // empty although a holder owns it.
           EXPECT_TRUE(gOpenedObjCounts.IsEmpty());
         }  // the line is deleted here: the heap check at the end balances
         AcDbObjectId id;
         {
           OpenedObjPtr<AcDbEntity> fresh;
           fresh.attach(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
           AcDbBlockTableRecord* space = nullptr;
           ASSERT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
           // Appending changes what the holder owes while it holds the line: from here on the
           // database owns it, and the holder must close it instead of deleting it.
           EXPECT_EQ(space->appendAcDbEntity(id, fresh.get()), Acad::eOk);
           space->close();
         }
         EXPECT_EQ(WriteStatus(id), Acad::eOk) << "closed, not deleted";
       }},
      {"copies of a new object own it together: the last holder deletes it, once",
       [] {
         OpenedObjPtr<AcDbEntity> fresh;
         fresh.attach(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
         {
           OpenedObjPtr<AcDbEntity> copy(fresh);
           // Two holders share one entry. Without it each would believe itself the sole owner, and
           // the line would be deleted twice.
           EXPECT_EQ(kvs::gate::constraints::NewObjectHolderEntries(), 1);
         }
         EXPECT_TRUE(AcDbLine::cast(fresh.get())) << "alive after the copy went";
         OpenedObjPtr<AcDbEntity> passed = [](OpenedObjPtr<AcDbEntity> held) { return held; }(fresh);
         // Leaves passed as the only owner, so the line must live on until that one is emptied
         // too.
         fresh = nullptr;
         EXPECT_TRUE(AcDbLine::cast(passed.get())) << "alive after the original went";
         passed = nullptr;
         EXPECT_EQ(kvs::gate::constraints::NewObjectHolderEntries(), 0);
         EXPECT_TRUE(gOpenedObjCounts.IsEmpty());
       }},
      {"a typed holder from null is empty; from another class it throws and nothing stays open",
       [this] {
         // Null is no cast failure: the holder is just empty, whereas an object of another class
         // throws.
         OpenedObjPtr<AcDbDimension> empty(static_cast<AcDbObject*>(nullptr));
         EXPECT_FALSE(empty);
         const AcDbObjectId id = AddLine();
         OpenedObjPtr<AcDbDimension> pDim;
         // openObject has opened the line before the cast to AcDbDimension throws, and no holder
         // has taken it yet, so nothing closes it.
         EXPECT_THROW(pDim = openObject(id), OpenedObjCastError);
         EXPECT_EQ(WriteStatus(id), Acad::eWasOpenForRead) << "the bare open leaks: the reason for the mend";
         AcDbObject* leaked = nullptr;
         ASSERT_EQ(acdbOpenObject(leaked, id, AcDb::kForRead), Acad::eOk);
         // One close for the open just made and one for the leaked open, as both are read opens of
         // the same object.
         leaked->close();
         leaked->close();
         // The subsystem's form: a first holder takes the open and closes what the typed one refuses.
         KVS_GUARDED_OPEN_AS(pDim, "pDim = openObject(dimId)", {
           OpenedObjPtr<AcDbObject> pObj = openObject(id);
           pDim = pObj;
         });
         EXPECT_FALSE(pDim);
         EXPECT_TRUE(Logged("ERROR 'pDim = openObject(dimId) - Unknown exception'"));
         EXPECT_EQ(WriteStatus(id), Acad::eOk);
       }},
      {"the guarded open logs the statement as written and leaves the holder empty",
       [this] {
         const AcDbObjectId id = AddLine(), other = AddLine();
         OpenedObjPtr<AcDbObject> pObj = openObject(other);
         kvs::testing::host::poison(id);
         // The log text is the statement itself, so renaming pObj or id here changes the message
         // expected below. The holder is emptied on failure, which also releases the object it
         // held before.
         KVS_GUARDED_OPEN(pObj, pObj = openObject(id));
         kvs::testing::host::clearPoison();
         EXPECT_FALSE(pObj);
         EXPECT_TRUE(Logged("ERROR 'pObj = openObject(id) - Unknown exception'"));
         EXPECT_EQ(WriteStatus(other), Acad::eOk);
       }},
      {"a failed close warns and still empties the holder and the entry",
       [this] {
         const AcDbObjectId id = AddLine();
         // Makes the host refuse the close. The count entry must go all the same, or the next
         // holder of this id would start from a stale count.
         kvs::testing::host::failClose(id, Acad::eInvalidInput);
         {
           OpenedObjPtr<AcDbObject> holder = openObject(id);
           EXPECT_EQ(Count(id), 1);
         }
         EXPECT_TRUE(Logged("WARNING 'failed'"));
         kvs::testing::faults().clear();
       }},
      {"detach hands the object out and leaves the count",
       [this] {
         const AcDbObjectId id = AddLine();
         OpenedObjPtr<AcDbObject> holder = openObject(id);
         OpenedObjPtr<AcDbObject> other(holder);
         AcDbObject* object = holder.detach();
         EXPECT_FALSE(holder);
         // detach empties the holder without counting down, so the count stays at 2 with only one
         // holder left.
         EXPECT_EQ(Count(id), 2);
         other = nullptr;  // count 2 → 1: still open
         // Since the count stopped at 1, no holder will close the object any more. The caller
         // closes it and removes the entry by hand, or the id would keep a count without a holder.
         EXPECT_EQ(object->close(), Acad::eOk);
         gOpenedObjCounts.RemoveKey(id);  // the caller that detached owns the open now
         OpenedObjPtr<AcDbEntity> fresh;
         fresh.attach(new AcDbLine);
         // A detached new object belongs to the caller, who has to delete it.
         delete fresh.detach();
         EXPECT_TRUE(gOpenedObjCounts.IsEmpty());
       }},
      {"the transaction steps start, commit and abort over a database holder only",
       [this] {
         journal("host.undo").clear();
         // An empty holder and a plain null are both ignored, so no step reaches the host's undo
         // journal.
         beginDbTransaction(OpenedObjPtr<AcDbDatabase>());
         commitDbTransaction(nullptr);
         abortDbTransaction(nullptr);
         EXPECT_TRUE(journal("host.undo").empty());
         OpenedObjPtr<AcDbDatabase> database(m_db);
         beginDbTransaction(database);
         beginDbTransaction(database);
         commitDbTransaction(database);
         abortDbTransaction(database);
         const std::string db = kvs::testing::host::databaseName(m_db);
         // The number ending each line is the count of active transactions after the step: two
         // starts give 1 and 2, the commit goes back to 1 and the abort to 0.
         EXPECT_EQ(journal("host.undo").lines(),
                   (std::vector<std::string>{"start " + db + " 1", "start " + db + " 2", "end " + db + " 1",
                                             "abort " + db + " 0"}));
         EXPECT_EQ(m_db->transactionManager()->numActiveTransactions(), 0);
         EXPECT_EQ(database.get(), m_db);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // An ASSERT that fails inside a row returns from its lambda only, so the remaining rows still
    // run.
    row.run();
    EXPECT_TRUE(gOpenedObjCounts.IsEmpty());
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
