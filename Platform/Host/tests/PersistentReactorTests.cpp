// Persistent reactors hearing of the object they follow: the close and erase rows in their order, the
// reactor's notify open during its call (writing itself through upgradeFromNotify), and ids that do not
// open. The snapshot rule's persistent row is in ReactorSnapshotTests.cpp.
#include "HostTestObjects.h"

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddClosed;
using kvs::testing::host::idName;
using kvs::testing::host::ValueObject;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Takes a copy of the lines so far. Tests clear the journal just before the act they check, so the
// answer covers that act alone.
std::vector<std::string> Events() { return kvs::testing::journal("host.events").lines(); }

// A followed object whose subClose and subErase show in "host.events", so their place is checked.
class Watched : public ValueObject {
 protected:
  // Records before handing on to the base class, so the line marks the moment the close reaches
  // the object, ahead of the reactors' rows.
  Acad::ErrorStatus subClose() override {
    kvs::testing::record("host.events", "subClose", idName(objectId()));
    return ValueObject::subClose();
  }
  // The suffix keeps the two directions apart: " 1" for erasing, " 0" for unerasing.
  Acad::ErrorStatus subErase(bool erasing) override {
    kvs::testing::record("host.events", "subErase", idName(objectId()) + (erasing ? " 1" : " 0"));
    return ValueObject::subErase(erasing);
  }
};

// A reactor that counts its calls and runs the test's hook inside them.
class Listener : public ValueObject {
 public:
  int heard = 0;
  // Runs inside the notification, while the reactor is open for notify. An empty hook is allowed,
  // and then the call is only counted.
  std::function<void(Listener& self, const AcDbObject& object)> hook;
  void modified(const AcDbObject* object) override { Hear(*object); }
  void erased(const AcDbObject* object, Adesk::Boolean) override { Hear(*object); }

 private:
  // Both notifications end here, so heard is the sum of modified and erased calls. An erase
  // followed by its close therefore adds 2.
  void Hear(const AcDbObject& object) {
    ++heard;
    if (hook) hook(*this, object);
  }
};

// One watched object with two reactors attached in a fixed order. The tests change the object
// through Write and Erase and read the result from the journal, the counters and the reactors'
// open state.
class PersistentReactors : public testing::Test {
 public:
  void SetUp() override {
    m_document = kvs::testing::host::openDocument();
    ASSERT_NE(m_document, nullptr);
    // The lock stays at 1 for the whole test, since the tests go on opening objects for write.
    kvs::testing::host::setDocumentWriteLocks(m_document, 1);
    m_watched = AddClosed(db(), new Watched);
    // The raw pointers are kept after the objects are closed, so that tests can set hooks and read
    // counters without opening them, which would itself change the state under test.
    m_first = new Listener;
    m_second = new Listener;
    Follow({AddClosed(db(), m_first), AddClosed(db(), m_second)});
    // Adding them was a change the two heard of already.
    m_first->heard = m_second->heard = 0;
    kvs::testing::journal("host.events").clear();
  }
  AcDbDatabase* db() const { return m_document->database(); }
  // Reactors are added in the order given, and the expected rows rely on the first being called
  // before the second. Closing the watched object sends a modified round, which callers discard by
  // clearing the journal.
  void Follow(const std::vector<AcDbObjectId>& reactors) {
    AcDbObject* watched = Open(m_watched, AcDb::kForWrite);
    for (const AcDbObjectId& id : reactors) ASSERT_EQ(watched->addPersistentReactor(id), Acad::eOk);
    watched->close();
  }
  AcDbObject* Open(AcDbObjectId id, AcDb::OpenMode mode) {
    AcDbObject* object = nullptr;
    // The last argument also opens erased objects. Without it the unerase step could not open the
    // object it is to bring back.
    EXPECT_EQ(acdbOpenObject(object, id, mode, true), Acad::eOk);
    return object;
  }
  // The value changes while the object is open, but the modified rows come only as close() runs,
  // after subClose.
  void Write(int value) {
    auto* watched = static_cast<ValueObject*>(Open(m_watched, AcDb::kForWrite));
    watched->setValue(value);
    watched->close();
  }
  // Leads to two rounds: the erased rows during erase() itself, then the modified rows at the
  // close, because erasing also counts as a change.
  void Erase(bool erasing) {
    AcDbObject* watched = Open(m_watched, AcDb::kForWrite);
    EXPECT_EQ(watched->erase(erasing), Acad::eOk);
    watched->close();
  }
  std::string W() const { return idName(m_watched); }
  std::string R(const Listener* reactor) const { return idName(reactor->objectId()); }

  AcApDocument* m_document = nullptr;
  AcDbObjectId m_watched;
  Listener* m_first = nullptr;
  Listener* m_second = nullptr;
};

// In each round the object's own virtual comes first, then the reactors in the order added, then
// the database-wide row. Opens that change nothing must leave the journal empty, whether for read
// or for write.
TEST_F(PersistentReactors, CloseAndEraseRowsInTheirOrder) {
  const std::string w = W(), r1 = R(m_first), r2 = R(m_second);
  const struct {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> events;
  } rows[] = {
      {"modified write open closed", [&] { Write(5); },
       {"subClose " + w, "modified " + w + " " + r1, "modified " + w + " " + r2, "objectModified " + w}},
      {"erase", [&] { Erase(true); },
       {"subErase " + w + " 1", "erased " + w + " " + r1 + " 1", "erased " + w + " " + r2 + " 1",
        "objectErased " + w + " 1", "subClose " + w, "modified " + w + " " + r1, "modified " + w + " " + r2,
        "objectModified " + w}},
      {"unerase", [&] { Erase(false); },
       {"subErase " + w + " 0", "erased " + w + " " + r1 + " 0", "erased " + w + " " + r2 + " 0",
        "objectErased " + w + " 0", "subClose " + w, "modified " + w + " " + r1, "modified " + w + " " + r2,
        "objectModified " + w}},
      {"read open closed", [&] { Open(m_watched, AcDb::kForRead)->close(); }, {}},
      {"unchanged write open closed", [&] { Open(m_watched, AcDb::kForWrite)->close(); }, {}},
  };
  // Rows share one object and run in sequence: the unerase row depends on the erase row before it.
  // Reordering them would break their expected lines.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::journal("host.events").clear();
    row.act();
    EXPECT_THAT(Events(), ElementsAreArray(row.events));
  }
  // Write adds 1, erase 2 and unerase 2. The two opens without a change add nothing.
  EXPECT_EQ(m_first->heard, 5) << "modified three times, erased and unerased";
  EXPECT_EQ(m_second->heard, 5);
}

// The hook runs inside the first reactor's call and tries what a reactor can do there: open
// itself, open the object it follows, and write itself by upgrading and downgrading again.
TEST_F(PersistentReactors, DuringItsCallTheReactorIsOpenForNotifyAndMayWriteItself) {
  m_first->hook = [&](Listener& self, const AcDbObject& object) {
    AcDbObject* other = nullptr;
    // The reactor is already open for notify, so an ordinary open is refused in both modes.
    // Upgrading the pointer it already has is the way to write.
    EXPECT_EQ(acdbOpenObject(other, self.objectId(), AcDb::kForRead), Acad::eWasOpenForNotify);
    EXPECT_EQ(acdbOpenObject(other, self.objectId(), AcDb::kForWrite), Acad::eWasOpenForNotify);
    // The followed object is notifying too: readable through the pointer, not open to others.
    EXPECT_EQ(static_cast<const ValueObject&>(object).value(), 5);
    EXPECT_EQ(acdbOpenObject(other, object.objectId(), AcDb::kForRead), Acad::eWasOpenForNotify);
    EXPECT_FALSE(self.isWriteEnabled());
    // Starts as the opposite of the expected answer, so the check below proves that the call wrote
    // it.
    Adesk::Boolean wasWritable = true;
    ASSERT_EQ(self.upgradeFromNotify(wasWritable), Acad::eOk);
    EXPECT_FALSE(wasWritable);
    self.setValue(self.value() + 1);
    // Giving the write back ends the reactor's own change, which is why its objectModified row
    // appears before the second reactor is called.
    EXPECT_EQ(self.downgradeToNotify(wasWritable), Acad::eOk);
    EXPECT_FALSE(self.isWriteEnabled());
  };
  Write(5);
  const std::string w = W(), r1 = R(m_first);
  EXPECT_THAT(Events(), ElementsAre("subClose " + w, "modified " + w + " " + r1, "objectModified " + r1,
                                    "modified " + w + " " + R(m_second), "objectModified " + w));
  auto* reactor = static_cast<ValueObject*>(Open(m_first->objectId(), AcDb::kForRead));
  // The hook added 1 to a value of 0 and ran once. Reading it through a fresh open shows that the
  // write was kept.
  EXPECT_EQ(reactor->value(), 1);
  reactor->close();
  // After the round neither reactor may be left open. The second has no hook, so it shows the
  // plain case beside the one that wrote itself.
  for (const Listener* listener : {m_first, m_second}) {
    EXPECT_FALSE(listener->isNotifying());
    EXPECT_FALSE(listener->isReadEnabled());
  }
}

// Each row has the test hold the reactor in a different way while it is being notified, and checks
// what the upgrade answers then. A reader blocks it, while an existing writer lets it through and
// is reported in wasWritable.
TEST_F(PersistentReactors, UpgradeFromNotifyAnswersAsTheReactorIsHeld) {
  const struct {
    const char* name;
    AcDb::OpenMode heldBy;  // the test's own open of the reactor while it is called; kForNotify: none
    Acad::ErrorStatus upgrade;
    bool wasWritable;
    bool downgrades;
  } rows[] = {
      {"not held", AcDb::kForNotify, Acad::eOk, false, true},
      {"held for read", AcDb::kForRead, Acad::eWasOpenForRead, false, false},
      {"held for write", AcDb::kForWrite, Acad::eOk, true, true},
      {"returns still upgraded", AcDb::kForNotify, Acad::eOk, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    m_first->hook = [&](Listener& self, const AcDbObject&) {
      Adesk::Boolean wasWritable = false;
      EXPECT_EQ(self.upgradeFromNotify(wasWritable), row.upgrade);
      // A refused upgrade leaves the reactor unwritable, so the hook must neither set a value nor
      // downgrade.
      if (row.upgrade != Acad::eOk) return;
      EXPECT_EQ(wasWritable, row.wasWritable);
      self.setValue(7);
      if (row.downgrades) {
        EXPECT_EQ(self.downgradeToNotify(wasWritable), Acad::eOk);
      }
    };
    // The hold has to span the whole of Write, since the reactor is called while the watched
    // object closes.
    AcDbObject* held = row.heldBy == AcDb::kForNotify ? nullptr : Open(m_first->objectId(), row.heldBy);
    Write(1);
    if (held) held->close();
    // Picks out the last row alone. The row held for read does not downgrade either, but its
    // upgrade was refused, so nothing was left upgraded.
    if (!row.downgrades && row.upgrade == Acad::eOk) {
      EXPECT_EQ(kvs::testing::misuseLog().size(), 1u) << "left upgraded: logged and given back";
      kvs::testing::acknowledgeMisuse();
    }
    EXPECT_FALSE(m_first->isNotifying());
    EXPECT_FALSE(m_first->isReadEnabled()) << "nothing left open";
  }
}

// Adds four ids that cannot be opened, each for its own reason: erased, from a deleted database,
// made to fail, and already notifying. The two working reactors must still be called, in order.
TEST_F(PersistentReactors, IdsThatDoNotOpenAreSkippedSilently) {
  auto* erased = new Listener;
  const AcDbObjectId erasedId = AddClosed(db(), erased);
  AcDbObject* eraser = Open(erasedId, AcDb::kForWrite);
  ASSERT_EQ(eraser->erase(), Acad::eOk);
  eraser->close();
  auto* failing = new Listener;
  const AcDbObjectId failingId = AddClosed(db(), failing);
  // Set after the object was added and closed, so only later opens of this id fail, here the one
  // made to notify it.
  kvs::testing::host::failOpen(failingId, Acad::eOutOfMemory);
  AcDbObjectId stale;
  {
    auto* side = new AcDbDatabase(true, true);
    stale = AddClosed(side, new Listener);
    // Deleting the database takes its objects with it. The id value is kept on purpose and now
    // leads to nothing.
    delete side;
  }
  // The followed object itself is notifying during its round, so listing it skips it too.
  Follow({erasedId, stale, failingId, m_watched});
  // Follow changed the watched object and so caused a round of its own, which must not count here.
  kvs::testing::journal("host.events").clear();
  Write(3);
  const std::string w = W();
  EXPECT_THAT(Events(), ElementsAre("subClose " + w, "modified " + w + " " + R(m_first),
                                    "modified " + w + " " + R(m_second), "objectModified " + w));
  // Neither reactor was called: the erased one because it does not open, the failing one because
  // of the forced status.
  EXPECT_EQ(erased->heard + failing->heard, 0);
  EXPECT_TRUE(kvs::testing::misuseLog().empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
