// Transaction reactors: registration, the four events of every level, aborts, and re-entrance from
// transactionAboutToEnd.
#include "HostTestObjects.h"

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddClosed;
using kvs::testing::host::idName;
using kvs::testing::host::ValueObject;
using testing::ElementsAre;

// Copies out what a journal channel holds so far; the expected lists below therefore depend on
// when the channel was last cleared.
std::vector<std::string> Lines(const char* channel) { return kvs::testing::journal(channel).lines(); }

// Notes each event with the count it was given; the hook runs once, inside the next transactionAboutToEnd.
struct Recorder : AcTransactionReactor {
  std::vector<std::string> seen;
  // Overwritten by each event, so a check after the run sees only the manager that came with the
  // last one.
  AcTransactionManager* manager = nullptr;
  std::function<void()> atEnd;
  void Note(const char* event, int count, AcTransactionManager* given) {
    seen.push_back(std::string(event) + " " + std::to_string(count));
    manager = given;
  }
  void transactionAboutToStart(int& n, AcTransactionManager* m) override { Note("aboutToStart", n, m); }
  void transactionStarted(int& n, AcTransactionManager* m) override { Note("started", n, m); }
  void transactionAboutToEnd(int& n, AcTransactionManager* m) override {
    Note("aboutToEnd", n, m);
    // The hook is emptied before it is called: a transaction that the hook itself ends comes back
    // here, finds nothing to run and cannot recurse without end.
    if (auto run = std::exchange(atEnd, nullptr)) run();
  }
  void transactionEnded(int& n, AcTransactionManager* m) override { Note("ended", n, m); }
};

class TransactionReactorTest : public testing::Test {
 protected:
  void SetUp() override {
    m_document = kvs::testing::host::openDocument();
    ASSERT_NE(m_document, nullptr);
    kvs::testing::host::setDocumentWriteLocks(m_document, 1);
    // The object is added before the reactor, and "host.events" is cleared last, so the setup
    // leaves no lines in the lists a test compares. "host.reactors" is not cleared and keeps the
    // registration.
    m_id = AddClosed(db(), new ValueObject);
    tm()->addReactor(&m_recorder);
    kvs::testing::journal("host.events").clear();
  }
  // The recorder is a member of the fixture, so the manager has to let go of it before the fixture
  // is destroyed. This also runs after a test that has already removed it.
  void TearDown() override { tm()->removeReactor(&m_recorder); }
  AcDbDatabase* db() const { return m_document->database(); }
  AcDbTransactionManager* tm() const { return db()->transactionManager(); }

  AcApDocument* m_document = nullptr;
  AcDbObjectId m_id;
  Recorder m_recorder;
};

TEST_F(TransactionReactorTest, EveryLevelSendsFourEventsAndAnAbortNone) {
  for (int level = 0; level < 3; ++level) ASSERT_NE(tm()->startTransaction(), nullptr);
  ASSERT_EQ(tm()->abortTransaction(), Acad::eOk);  // the third level: nothing
  ASSERT_EQ(tm()->endTransaction(), Acad::eOk);
  ASSERT_EQ(tm()->endTransaction(), Acad::eOk);
  // The "about to" events carry the count before the change, the other two the count after it. The
  // third start gives 2 then 3; the abort silently drops the depth to 2, so the first end gives 2
  // then 1.
  EXPECT_THAT(m_recorder.seen, ElementsAre("aboutToStart 0", "started 1", "aboutToStart 1", "started 2",
                                           "aboutToStart 2", "started 3", "aboutToEnd 2", "ended 1",
                                           "aboutToEnd 1", "ended 0"));
  EXPECT_EQ(m_recorder.manager, actrTransactionManager);
  EXPECT_THAT(Lines("host.events"),
              ElementsAre("transactionAboutToStart db1 0", "transactionStarted db1 1", "transactionAboutToStart db1 1",
                          "transactionStarted db1 2", "transactionAboutToStart db1 2", "transactionStarted db1 3",
                          "transactionAboutToEnd db1 2", "transactionEnded db1 1", "transactionAboutToEnd db1 1",
                          "transactionEnded db1 0"));

  // A start refused by its fault sends nothing; a removed reactor hears nothing more.
  m_recorder.seen.clear();
  // Only the next start fails; the one after the removal succeeds, so the single check for an
  // empty list covers both the refused start and the removed reactor.
  kvs::testing::faults().failNth("host.txn.start", 1);
  EXPECT_EQ(tm()->startTransaction(), nullptr);
  tm()->removeReactor(&m_recorder);
  ASSERT_NE(tm()->startTransaction(), nullptr);
  ASSERT_EQ(tm()->endTransaction(), Acad::eOk);
  EXPECT_TRUE(m_recorder.seen.empty());
  EXPECT_THAT(Lines("host.reactors"), ElementsAre("add transaction db1", "remove transaction db1"));
}

// The bridge flushes the platform in transactionAboutToEnd: it opens, changes and closes objects there,
// through the ending transaction and outside it, and may run a transaction of its own.
TEST_F(TransactionReactorTest, AboutToEndTakesOpensAndNestedTransactions) {
  const AcDbObjectId other = AddClosed(db(), new ValueObject);
  // No depth is negative, so a hook that never ran fails the check below.
  int depthInside = -1;
  m_recorder.atEnd = [&] {
    depthInside = tm()->numActiveTransactions();
    AcDbObject* object = nullptr;
    // An object got through the transaction is not closed here: the ending transaction closes it,
    // so its objectModified comes after the nested transaction's events and just before the outer
    // transactionEnded.
    ASSERT_EQ(tm()->getObject(object, m_id, AcDb::kForWrite), Acad::eOk);
    static_cast<ValueObject*>(object)->setValue(5);
    // This open is outside the transaction and needs its own close, which sends objectModified at
    // once, ahead of the nested start. A failed ASSERT in here leaves only the hook, not the test.
    ASSERT_EQ(acdbOpenObject(object, other, AcDb::kForWrite), Acad::eOk);
    static_cast<ValueObject*>(object)->setValue(6);
    object->close();
    ASSERT_NE(tm()->startTransaction(), nullptr);
    ASSERT_EQ(tm()->endTransaction(), Acad::eOk);
  };
  kvs::testing::journal("host.events").clear();
  ASSERT_NE(tm()->startTransaction(), nullptr);
  ASSERT_EQ(tm()->endTransaction(), Acad::eOk);

  // The ending transaction still counts while its hook runs, which is why the nested one starts at
  // 1 and reaches 2.
  EXPECT_EQ(depthInside, 1);
  EXPECT_EQ(tm()->numActiveTransactions(), 0);
  EXPECT_THAT(Lines("host.events"),
              ElementsAre("transactionAboutToStart db1 0", "transactionStarted db1 1", "transactionAboutToEnd db1 1",
                          "objectModified " + idName(other), "transactionAboutToStart db1 1",
                          "transactionStarted db1 2", "transactionAboutToEnd db1 2", "transactionEnded db1 1",
                          "objectModified " + idName(m_id), "transactionEnded db1 0"));
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, m_id, AcDb::kForRead), Acad::eOk);  // nothing left open for write
  EXPECT_EQ(static_cast<ValueObject*>(object)->value(), 5);
  object->close();
}

}  // namespace KVS_UNITY_ID
}  // namespace
