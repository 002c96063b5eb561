// Tests of the id link map: links and lookups both ways, several host ids per work id, takeover of a
// record, refusal during a database's destruction, purging a drawing, and sub-entity id conversions.
#include "Dimensions/DimAssocIdMaps.h"
#include "EventsCaller/CEventsCaller.h"
#include "GateHostFixture.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDb3dSolid.h>
#include <Host/AcDbSubent.h>
#include <KT/KtObject.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::NewWorkId;

// A loaded platform object that records its invalidation.
class LoadedProbe : public virtual IKvObject {
 public:
  // The explicit constructor copies the id into m_id, and getWorkID hands out a reference to that
  // member, so a reference taken from it is good only while the probe lives.
  explicit LoadedProbe(const kvsWorkID& id) : m_id(id) {}
  const kvsWorkID& getWorkID() override { return m_id; }
  void invalidate() override { ++m_invalidated; }
  kvsWorkID m_id;
  // A count and not a flag, so the purge tests can tell one invalidation from none and from a
  // repeated one.
  int m_invalidated = 0;
};

// Each test gets a new map in m_map, while gEventsCaller, gpKvObjManager and the two dimension
// maps are globals shared between tests. A test that changes one of those must put it back, or the
// next test starts from its leftovers.
class IdLinkMapTest : public GateHostTest {
 protected:
  void TearDown() override {
    // Cleared here as well as in the tests, because a test left early by a failed ASSERT would
    // skip its own reset and later tests would find their links refused. The map then goes before
    // the base class's teardown; resetting it again after a test already did so has no effect.
    gEventsCaller.m_pDestroyingDb = nullptr;
    m_map.reset();
    GateHostTest::TearDown();
  }
  // Held by pointer so a test can destroy the map in mid-test, either to run its destructor on a
  // chosen state or to let it go before deleting a second database.
  std::unique_ptr<IdLinkMap> m_map = std::make_unique<IdLinkMap>();
};

TEST_F(IdLinkMapTest, LinksAndLooksUpBothWays) {
  const AcDbObjectId host = Add();
  const kvsWorkID work = NewWorkId();
  EXPECT_TRUE(m_map->getIdByKvsId(work).isNull()) << "unknown work id";
  AcDbObjectId untouched = host;
  EXPECT_FALSE(m_map->LookupByKvsId(work, untouched));
  // The second argument decides whether a missing work id is made. With false the answer is a null
  // id, and the count below shows that neither lookup left an entry behind.
  EXPECT_TRUE(m_map->getKvsIdByAcadId(host, false).isNull()) << "unknown host id without create";
  EXPECT_EQ(m_map->WorkIdCount(), 0) << "a lookup without create makes nothing";

  ASSERT_TRUE(m_map->Link(work, host));
  EXPECT_EQ(m_map->getIdByKvsId(work), host);
  EXPECT_EQ(m_map->getKvsIdByAcadId(host, false), work);
  kvsWorkID found;
  EXPECT_TRUE(m_map->LookupByAcadId(host, found, false));
  EXPECT_EQ(found, work);

  // True from Link means that the work id has a link, not that the given host id is the one
  // linked: the new host object is ignored and the first link stands. A caller that needs to know
  // must look the id up afterwards.
  EXPECT_TRUE(m_map->Link(work, Add())) << "a linked work id answers true";
  EXPECT_EQ(m_map->getIdByKvsId(work), host) << "... and keeps its link";
  EXPECT_FALSE(m_map->Link(kvsWorkID(), Add())) << "null work id";
  EXPECT_FALSE(m_map->Link(NewWorkId(), AcDbObjectId())) << "null host id";
}

TEST_F(IdLinkMapTest, CreatesAWorkIdOnceForAHostId) {
  const AcDbObjectId host = Add();
  const kvsWorkID made = m_map->getKvsIdByAcadId(host, true);
  EXPECT_FALSE(made.isNull());
  EXPECT_EQ(m_map->getKvsIdByAcadId(host, true), made) << "the second call answers the same id";
  EXPECT_EQ(m_map->getIdByKvsId(made), host);

  // Starts as a real id, so finding it null afterwards proves that the lookup wrote to it. The
  // lookup also answers true here, so the return value alone does not promise a usable work id.
  kvsWorkID fromNull = NewWorkId();
  EXPECT_TRUE(m_map->LookupByAcadId(AcDbObjectId(), fromNull, true));
  EXPECT_TRUE(fromNull.isNull()) << "a null host id gives a null work id";
  EXPECT_TRUE(m_map->getKvsIdByAcadId(AcDbObjectId(), true).isNull());
}

// Work ids made for host ids answer every lookup and change at once, however many were made since the
// work-id table was last read (past several of its node blocks), and a purge forgets them.
TEST_F(IdLinkMapTest, WorkIdsMadeInARowAnswerAtOnce) {
  // The two vectors run in step: works[i] is the id made for hosts[i], which the sampled checks
  // below rely on.
  std::vector<AcDbObjectId> hosts;
  std::vector<kvsWorkID> works;
  for (int i = 0; i < 600; ++i) {
    hosts.push_back(Add());
    works.push_back(m_map->getKvsIdByAcadId(hosts.back(), true));
    ASSERT_FALSE(works.back().isNull());
  }
  EXPECT_EQ(m_map->WorkIdCount(), 600);
  EXPECT_EQ(m_map->HostIdCount(), 600);
  // Steps of 37 from 0 to 592 give 17 samples spread over the whole run, so early, middle and late
  // entries are each read back in both directions.
  for (int i = 0; i < 600; i += 37) {
    SCOPED_TRACE(i);
    AcDbObjectId found;
    EXPECT_TRUE(m_map->LookupByKvsId(works[i], found));
    EXPECT_EQ(found, hosts[i]);
    EXPECT_EQ(m_map->getIdByKvsId(works[i]), hosts[i]);
    EXPECT_EQ(m_map->getKvsIdByAcadId(hosts[i], true), works[i]);
  }

  // Made after the last lookup: linking the id again changes nothing; another work id takes the record
  // over; one more host id makes the id one of several.
  const AcDbObjectId host = Add();
  // No lookup by work id comes between making this id and linking it again, so Link itself has to
  // find the fresh entry. If it missed it, the new host object would be linked and the next check
  // would not answer host.
  const kvsWorkID made = m_map->getKvsIdByAcadId(host, true);
  EXPECT_TRUE(m_map->Link(made, Add()));
  EXPECT_EQ(m_map->getIdByKvsId(made), host);
  const AcDbObjectId second = Add();
  const kvsWorkID madeToo = m_map->getKvsIdByAcadId(second, true);
  const kvsWorkID taker = NewWorkId();
  // After this the host id names taker, yet madeToo still leads to the same host id: two work ids
  // share one record, and only the way back from the host id has changed.
  EXPECT_TRUE(m_map->Link(taker, second));
  EXPECT_EQ(m_map->getKvsIdByAcadId(second, false), taker);
  EXPECT_EQ(m_map->getIdByKvsId(madeToo), second) << "the old work id keeps its lookup";
  const AcDbObjectId third = Add();
  const kvsWorkID several = m_map->getKvsIdByAcadId(third, true);
  const AcDbObjectId more = Add();
  EXPECT_TRUE(m_map->AddLink(several, more));
  EXPECT_EQ(m_map->getKvsIdByAcadId(more, false), several);

  // The map now holds 604 work ids (the 600, made, madeToo, taker, several) and 604 host ids (the
  // 600, host, second, third, more). Both counts must fall to 0, including madeToo, which no host
  // id names any more.
  m_map->PurgeDatabase(m_db);
  EXPECT_EQ(m_map->WorkIdCount(), 0);
  EXPECT_EQ(m_map->HostIdCount(), 0);
  EXPECT_TRUE(m_map->getIdByKvsId(works[5]).isNull());
  EXPECT_TRUE(m_map->getKvsIdByAcadId(hosts[5], false).isNull());
  // The host object itself is still there after the purge; only its link is gone. Asking with
  // create therefore makes a fresh link, and the old work id is not brought back.
  const kvsWorkID again = m_map->getKvsIdByAcadId(hosts[5], true);
  EXPECT_NE(again, works[5]) << "a new id after the purge";
  EXPECT_EQ(m_map->getIdByKvsId(again), hosts[5]);
}

TEST_F(IdLinkMapTest, SkipsErasedIdsOfAWorkIdWithSeveral) {
  const AcDbObjectId ids[3] = {Add(), Add(), Add()};
  const kvsWorkID work = NewWorkId();
  ASSERT_TRUE(m_map->Link(work, ids[0]));
  ASSERT_TRUE(m_map->AddLink(work, ids[1]));
  ASSERT_TRUE(m_map->AddLink(work, ids[2]));
  // Adding a host id twice answers true but stores it once, which the count of 3 below confirms.
  ASSERT_TRUE(m_map->AddLink(work, ids[2])) << "an id already there is not added again";
  for (const AcDbObjectId& id : ids) EXPECT_EQ(m_map->getKvsIdByAcadId(id, false), work);
  EXPECT_EQ(m_map->HostIdCount(), 3);

  EXPECT_EQ(m_map->getIdByKvsId(work), ids[0]);
  // With several ids the lookup takes the first in link order that is not erased: with 0 and 1
  // erased it passes both and answers ids[2]. Erasing does not unlink anything, so the record
  // stays when none is left to answer.
  Erase(ids[0]);
  Erase(ids[1]);
  EXPECT_EQ(m_map->getIdByKvsId(work), ids[2]) << "the first id not erased";
  Erase(ids[2]);
  EXPECT_TRUE(m_map->getIdByKvsId(work).isNull()) << "all erased";
  // Set to a known id beforehand to show that true can come back with nothing written: the work id
  // is known, but it has no live host id to give. A caller should start from a null id if it must
  // notice this case.
  AcDbObjectId callers = ids[1];
  EXPECT_TRUE(m_map->LookupByKvsId(work, callers));
  EXPECT_EQ(callers, ids[1]) << "all erased: the caller's id is left as it was";

  // The contrast to the record above: with one id there is nothing to choose between, so the
  // erased state is not considered.
  const AcDbObjectId single = Add();
  const kvsWorkID singleWork = NewWorkId();
  ASSERT_TRUE(m_map->Link(singleWork, single));
  Erase(single);
  EXPECT_EQ(m_map->getIdByKvsId(singleWork), single) << "a single link answers its id, erased or not";
}

TEST_F(IdLinkMapTest, AddLinkMakesARecordWithoutPrimaryId) {
  const AcDbObjectId host = Add();
  const kvsWorkID work = NewWorkId();
  // No Link comes first: AddLink on an unknown work id makes the record itself, and both lookups
  // must work although the host id came in only as an added one.
  ASSERT_TRUE(m_map->AddLink(work, host));
  EXPECT_EQ(m_map->getIdByKvsId(work), host);
  EXPECT_EQ(m_map->getKvsIdByAcadId(host, false), work);
}

TEST_F(IdLinkMapTest, TakeoverByAnotherWorkIdKeepsBothLookupsAndFreesOnce) {
  const AcDbObjectId host = Add();
  const kvsWorkID first = NewWorkId();
  const kvsWorkID second = NewWorkId();
  ASSERT_TRUE(m_map->Link(first, host));
  // The second Link finds the host id already linked and hands its record to the new work id
  // instead of making another. From here two work-id entries point at one record.
  ASSERT_TRUE(m_map->Link(second, host));
  EXPECT_EQ(m_map->getKvsIdByAcadId(host, false), second) << "the host id now names the new work id";
  EXPECT_EQ(m_map->getIdByKvsId(first), host) << "the old work id still answers";
  EXPECT_EQ(m_map->getIdByKvsId(second), host);
  EXPECT_EQ(m_map->WorkIdCount(), 2);

  // The host id names only the second work id, so a purge that followed just that name would leave
  // the first one pointing at a freed record.
  m_map->PurgeDatabase(m_db);  // ASan reports a double free or a dangling entry here
  EXPECT_EQ(m_map->WorkIdCount(), 0) << "every work id that pointed at the record is gone";
  EXPECT_EQ(m_map->HostIdCount(), 0);
  EXPECT_TRUE(m_map->getIdByKvsId(first).isNull());

  // The same sharing left for the destructor.
  ASSERT_TRUE(m_map->Link(first, host));
  // The shared record is built again so that the destructor meets it too and must free it once for
  // the two entries. TearDown then finds the pointer already empty.
  ASSERT_TRUE(m_map->Link(second, host));
  m_map.reset();
}

// The lookup through an expected host id answers as the plain one, whatever that host id is linked with.
TEST_F(IdLinkMapTest, LookupThroughAnExpectedHostIdAnswersAsThePlainOne) {
  const AcDbObjectId single = Add();
  const AcDbObjectId several[2] = {Add(), Add()};
  const AcDbObjectId takenOver = Add();
  const AcDbObjectId unlinked = Add();
  const kvsWorkID singleWork = NewWorkId();
  const kvsWorkID severalWork = NewWorkId();
  const kvsWorkID oldWork = NewWorkId();
  const kvsWorkID newWork = NewWorkId();
  ASSERT_TRUE(m_map->Link(singleWork, single));
  ASSERT_TRUE(m_map->Link(severalWork, several[0]));
  ASSERT_TRUE(m_map->AddLink(severalWork, several[1]));
  Erase(several[0]);  // the record with several ids answers its second one
  ASSERT_TRUE(m_map->Link(oldWork, takenOver));
  ASSERT_TRUE(m_map->Link(newWork, takenOver));  // the old work id's entry still points at the record

  // The last work id is linked to nothing, and the hints below include a null id and an unlinked
  // one. The loops try all 5 x 6 = 30 pairs, so right, wrong and useless hints must each give the
  // plain answer.
  const kvsWorkID works[] = {singleWork, severalWork, oldWork, newWork, NewWorkId()};
  const AcDbObjectId expected[] = {AcDbObjectId(), single, several[0], several[1], takenOver, unlinked};
  for (const kvsWorkID& work : works)
    for (const AcDbObjectId& hint : expected)
      EXPECT_EQ(m_map->getIdByKvsId(work, hint), m_map->getIdByKvsId(work));
  // The loops only compare the two lookups with each other and would pass if both were wrong
  // alike, so two answers are pinned by value. Here the hint is linked to the work id but erased,
  // and the live second id must still win.
  EXPECT_EQ(m_map->getIdByKvsId(severalWork, several[0]), several[1]);
  EXPECT_EQ(m_map->getIdByKvsId(oldWork, takenOver), takenOver);
}

TEST_F(IdLinkMapTest, LinkWithoutMemoryForTheRecordLeavesNoEntries) {
  const AcDbObjectId kept = Add();
  const kvsWorkID keptWork = NewWorkId();
  // Without this first link the failing allocation below could be one for the tables and not the
  // record, and the test would exercise a different path.
  ASSERT_TRUE(m_map->Link(keptWork, kept));  // the tables have their buckets and entry blocks now

  const AcDbObjectId host = Add();
  const kvsWorkID work = NewWorkId();
  kvs::testing::faults().failNth("kt.alloc", 1);  // the new record
  EXPECT_FALSE(m_map->Link(work, host));
  // The count of 1 is the kept link alone: the entries for the failed link must be gone from both
  // tables, or a later lookup would reach an entry without a record.
  EXPECT_EQ(m_map->WorkIdCount(), 1);
  EXPECT_EQ(m_map->HostIdCount(), 1);
  EXPECT_TRUE(m_map->getIdByKvsId(work).isNull());
  EXPECT_TRUE(m_map->getKvsIdByAcadId(host, false).isNull());
  EXPECT_EQ(m_map->getIdByKvsId(keptWork), kept);

  EXPECT_TRUE(m_map->Link(work, host)) << "the same link once memory is there";
  EXPECT_EQ(m_map->getKvsIdByAcadId(host, false), work);
}

// A work id made for a host id: linked both ways with one record; when it cannot be made (the database
// being destroyed, no memory for the record) neither table keeps an entry, and a later request makes it.
TEST_F(IdLinkMapTest, AWorkIdMadeForAHostIdLeavesNoEntryWhenRefused) {
  const AcDbObjectId kept = Add();
  const kvsWorkID keptWork = m_map->getKvsIdByAcadId(kept, true);
  ASSERT_FALSE(keptWork.isNull());
  EXPECT_EQ(m_map->getIdByKvsId(keptWork), kept);

  const AcDbObjectId host = Add();
  // The mark must be cleared again before the memory step below; otherwise that request would be
  // refused because of the destruction and the allocation failure would never be reached.
  gEventsCaller.m_pDestroyingDb = m_db;
  EXPECT_TRUE(m_map->getKvsIdByAcadId(host, true).isNull());
  gEventsCaller.m_pDestroyingDb = nullptr;
  EXPECT_EQ(m_map->WorkIdCount(), 1);
  EXPECT_EQ(m_map->HostIdCount(), 1);

  kvs::testing::faults().failNth("kt.alloc", 1);  // the new record
  EXPECT_TRUE(m_map->getKvsIdByAcadId(host, true).isNull());
  EXPECT_EQ(m_map->WorkIdCount(), 1);
  EXPECT_EQ(m_map->HostIdCount(), 1);
  EXPECT_TRUE(m_map->getKvsIdByAcadId(host, false).isNull());

  // The two refusals leave no trace that blocks a retry: the same host id now gets its work id,
  // and the host count goes from 1 to 2.
  const kvsWorkID made = m_map->getKvsIdByAcadId(host, true);
  ASSERT_FALSE(made.isNull());
  EXPECT_EQ(m_map->getKvsIdByAcadId(host, true), made) << "made once";
  EXPECT_EQ(m_map->getIdByKvsId(made), host);
  EXPECT_EQ(m_map->getIdByKvsId(keptWork), kept);
  EXPECT_EQ(m_map->HostIdCount(), 2);
}

TEST_F(IdLinkMapTest, RefusesLinksWhileTheirDatabaseIsDestroyed) {
  AcDbDatabase* other = new AcDbDatabase(true, true);
  const AcDbObjectId dying = Add();
  // Add takes the database to put the object in, and m_db is the default. The refusal depends on
  // the database of the host id, so the two ids behave differently under the same mark.
  const AcDbObjectId living = Add(other);
  gEventsCaller.m_pDestroyingDb = m_db;
  EXPECT_FALSE(m_map->Link(NewWorkId(), dying));
  EXPECT_FALSE(m_map->AddLink(NewWorkId(), dying));
  EXPECT_TRUE(m_map->getKvsIdByAcadId(dying, true).isNull()) << "nothing is made for it";
  EXPECT_TRUE(m_map->Link(NewWorkId(), living)) << "another database is not refused";
  // Only the living object's link counts; the three refused calls for the dying one added no work
  // id.
  EXPECT_EQ(m_map->WorkIdCount(), 1);
  gEventsCaller.m_pDestroyingDb = nullptr;
  EXPECT_TRUE(m_map->Link(NewWorkId(), dying)) << "once the destruction is over";
  // The map still holds the link to an object of the second database, so it goes before that
  // database does.
  m_map.reset();
  delete other;
}

TEST_F(IdLinkMapTest, PurgeForgetsOneDrawingWithItsPlatformObjects) {
  AcDbDatabase* other = new AcDbDatabase(true, true);
  const kvsWorkID purged = NewWorkId();
  const kvsWorkID several = NewWorkId();
  const kvsWorkID kept = NewWorkId();
  const AcDbObjectId purgedHost = Add();
  const AcDbObjectId keptHost = Add(other);
  ASSERT_TRUE(m_map->Link(purged, purgedHost));
  ASSERT_TRUE(m_map->AddLink(several, Add()));
  ASSERT_TRUE(m_map->AddLink(several, Add()));
  ASSERT_TRUE(m_map->Link(kept, keptHost));

  auto* probe = new LoadedProbe(purged);
  // Keeps the probe alive after the manager drops it, so m_invalidated can still be read; the
  // Release near the end gives it back.
  probe->AddRef();  // the test's reference
  ASSERT_EQ(gpKvObjManager->RegisterObject(probe), S_OK);
  // The two maps are filled crosswise, one keyed by the purged host id and one by the kept. The
  // purge goes by key: the first entry goes, while the second stays although its value is a purged
  // id.
  gDimToContainerIds[purgedHost] = keptHost;
  gContainerToDimIds[keptHost] = purgedHost;
  // Registering the probe may have written lines too; clearing the journal makes its first line
  // the purge's own.
  kvs::testing::journal("kvtyp.objmgr").clear();

  m_map->PurgeDatabase(m_db);
  EXPECT_TRUE(m_map->getIdByKvsId(purged).isNull());
  EXPECT_TRUE(m_map->getIdByKvsId(several).isNull());
  EXPECT_TRUE(m_map->getKvsIdByAcadId(purgedHost, false).isNull());
  EXPECT_EQ(m_map->getIdByKvsId(kept), keptHost) << "links of another drawing stay";
  EXPECT_EQ(m_map->getKvsIdByAcadId(keptHost, false), kept);
  EXPECT_EQ(probe->m_invalidated, 1) << "the loaded object is invalidated";
  EXPECT_EQ(kvs::testing::kvtyp::objManager().objectCount(), 0u) << "... and dropped";
  EXPECT_EQ(gDimToContainerIds.GetCount(), 0) << "the dimension map keyed by the purged drawing";
  EXPECT_EQ(gContainerToDimIds.GetCount(), 1) << "a key of another drawing stays";
  const auto lines = kvs::testing::journal("kvtyp.objmgr").lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "BeginBatch ptr") << "the purge runs inside one batch";
  EXPECT_EQ(kvs::testing::kvtyp::objManager().batchDatabase(), m_db) << "... on the purged drawing";
  // rfind with position 0 matches only at the start of the line, so this tests for a prefix and
  // lets the rest of the line vary.
  EXPECT_EQ(lines.back().rfind("EndBatch", 0), 0u);
  probe->Release();
  // The entry that outlived the purge sits in a global map and would be carried into later tests.
  gContainerToDimIds.RemoveAll();
  m_map.reset();
  delete other;
}

// A work id with host objects in two drawings loses only the purged drawing's ids, whichever comes first;
// it goes, with its platform object, when its last drawing goes.
TEST_F(IdLinkMapTest, PurgeRemovesOnlyTheDrawingsIdsOfAWorkIdInTwoDrawings) {
  AcDbDatabase* other = new AcDbDatabase(true, true);
  for (bool purgedFirst : {true, false}) {
    SCOPED_TRACE(purgedFirst ? "the purged drawing's id first" : "the other drawing's id first");
    const kvsWorkID work = NewWorkId();
    const AcDbObjectId purgedHosts[2] = {Add(), Add()};
    const AcDbObjectId otherHost = Add(other);
    // With purgedFirst the order is purged 0, purged 1, other; without it, other, purged 0, purged
    // 1. The id that stays is thus once the last and once the first of the record, so the purge
    // must cope with losing the leading id as well as the trailing ones.
    const AcDbObjectId order[3] = {purgedFirst ? purgedHosts[0] : otherHost, purgedHosts[purgedFirst ? 1 : 0],
                                   purgedFirst ? otherHost : purgedHosts[1]};
    for (const AcDbObjectId& id : order) {
      ASSERT_TRUE(m_map->AddLink(work, id));
    }
    auto* probe = new LoadedProbe(work);
    probe->AddRef();
    ASSERT_EQ(gpKvObjManager->RegisterObject(probe), S_OK);

    m_map->PurgeDatabase(m_db);
    EXPECT_EQ(m_map->getIdByKvsId(work), otherHost) << "the other drawing's object keeps its work id";
    EXPECT_EQ(m_map->getKvsIdByAcadId(otherHost, false), work);
    for (const AcDbObjectId& id : purgedHosts) {
      EXPECT_TRUE(m_map->getKvsIdByAcadId(id, false).isNull()) << "a purged id no longer answers";
    }
    Erase(otherHost);
    // The record started with three ids and would have skipped an erased one. Reduced to one id it
    // follows the rule for a single link and answers it even though it is erased.
    EXPECT_EQ(m_map->getIdByKvsId(work), otherHost) << "one id left: a single link, answered as it is";
    EXPECT_EQ(probe->m_invalidated, 0) << "the platform object stays";
    EXPECT_EQ(kvs::testing::kvtyp::objManager().objectCount(), 1u);

    // Takes the last remaining id, so now the work id and its platform object must go as well. The
    // next pass of the loop counts on both tables and the object manager being empty.
    m_map->PurgeDatabase(other);
    EXPECT_TRUE(m_map->getIdByKvsId(work).isNull());
    EXPECT_EQ(m_map->WorkIdCount(), 0);
    EXPECT_EQ(m_map->HostIdCount(), 0);
    EXPECT_EQ(probe->m_invalidated, 1) << "dropped with the last drawing";
    EXPECT_EQ(kvs::testing::kvtyp::objManager().objectCount(), 0u);
    probe->Release();
  }
  m_map.reset();
  delete other;
}

TEST_F(IdLinkMapTest, UpdateLinkFollowsTheHostObject) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    bool clears;
  } cases[] = {{"flags 1 clears", 1, true}, {"flags 2 keeps", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvsWorkID work = NewWorkId();
    const kvsWorkID before = work;
    // updateLink takes the work id by reference and may change it. A null host id fails with
    // either flag value; the flag only decides whether the caller's work id is cleared or left
    // alone.
    EXPECT_FALSE(m_map->updateLink(work, AcDbObjectId(), c.flags));
    EXPECT_EQ(work.isNull(), c.clears);
    if (!c.clears) {
      EXPECT_EQ(work, before);
    }
  }

  const AcDbObjectId host = Add();
  kvsWorkID work = NewWorkId();
  const kvsWorkID original = work;
  EXPECT_TRUE(m_map->updateLink(work, host, 0)) << "unknown: linked";
  EXPECT_EQ(work, original);
  EXPECT_EQ(m_map->getIdByKvsId(work), host);
  EXPECT_TRUE(m_map->updateLink(work, host, 0)) << "already linked to this host id";
  EXPECT_EQ(work, original);

  const AcDbObjectId other = Add();
  // The work id is already tied to the first host object, so the map does not move the link. It
  // changes the caller's variable to a work id for the other object, made here because that object
  // had none.
  EXPECT_TRUE(m_map->updateLink(work, other, 0)) << "linked to another host id";
  EXPECT_NE(work, original) << "the work id of the new host object";
  EXPECT_EQ(m_map->getIdByKvsId(work), other);
}

// How many monitor lines report an error with the plain LOGERR text.
long LoggedErrors(const kvs::testing::core::MonitorWindow& monitor) {
  // Kept in a local so that begin and end below come from the same container.
  const auto texts = monitor.texts();
  return std::count_if(texts.begin(), texts.end(),
                       [](const std::u16string& text) { return text.find(u"LOGERR marco") != std::u16string::npos; });
}

TEST_F(IdLinkMapTest, ConvertsSubentPathsBothWays) {
  // Each row goes in with index 7. For an edge, face or vertex of a solid the way out gives type 3
  // with an empty key, so kind and index are lost and the way back gives type 0, index 0. An edge
  // of another entity becomes type 11, index 7 and returns unchanged.
  struct Case {
    const char* name;
    bool solid;  // the path's last object is a 3D solid
    int hostType;
    std::int32_t kvsType;
    std::int32_t kvsIndex;
    int backType;  // the host type after the way back
    Adesk::IntPtr backIndex;
  } cases[] = {
      {"edge of a solid: empty reference key", true, AcDb::kEdgeSubentType, 3, 0, 0, 0},
      {"face of a solid", true, AcDb::kFaceSubentType, 3, 0, 0, 0},
      {"vertex of a solid", true, AcDb::kVertexSubentType, 3, 0, 0, 0},
      {"edge of another entity", false, AcDb::kEdgeSubentType, 11, 7, AcDb::kEdgeSubentType, 7},
      {"face of another entity", false, AcDb::kFaceSubentType, 10, 7, AcDb::kFaceSubentType, 7},
      {"vertex of another entity", false, AcDb::kVertexSubentType, 12, 7, AcDb::kVertexSubentType, 7},
      {"type 4 of a solid is not a key", true, AcDb::kMlineSubentCache, 13, 7, AcDb::kMlineSubentCache, 7},
      {"type 5", false, AcDb::kClassSubentType, 14, 7, AcDb::kClassSubentType, 7},
      {"no sub-entity: the index is dropped", true, AcDb::kNullSubentType, 0, 0, 0, 0},
      {"unknown type: 0 with the index", false, 6, 0, 7, 0, 7},
  };
  // Stands first in each path, ahead of the object under test. It is not a solid, so the solid
  // rows show that the last object decides how the sub-entity is converted.
  const AcDbObjectId block = Add();
  const AcDbObjectId solid = Add<AcDb3dSolid>();
  const AcDbObjectId other = Add();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId target = c.solid ? solid : other;
    AcDbObjectIdArray ids;
    ids.append(block);
    ids.append(target);
    const AcDbFullSubentPath path(ids, AcDbSubentId(static_cast<AcDb::SubentType>(c.hostType), 7));

    kvsComplexWorkID complex;
    ASSERT_TRUE(m_map->convertAcadToKvs(path, complex));
    ASSERT_EQ(complex.length(), 2);
    // Looked up without create, so a match means that the conversion itself linked the host ids on
    // the way.
    EXPECT_EQ(complex.at(0), m_map->getKvsIdByAcadId(block, false)) << "work ids made for the path";
    EXPECT_EQ(complex.at(1), m_map->getKvsIdByAcadId(target, false));
    EXPECT_EQ(complex.subentId().type, c.kvsType);
    EXPECT_EQ(complex.subentId().index, c.kvsIndex);
    EXPECT_TRUE(complex.subentId().key.isNull());

    AcDbFullSubentPath back;
    ASSERT_TRUE(m_map->convertKvsToAcad(complex, back));
    // The object ids must survive the round trip in each row, also where the sub-entity does not.
    EXPECT_EQ(back.objectIds(), ids);
    EXPECT_EQ(back.subentId().type(), c.backType);
    EXPECT_EQ(back.subentId().index(), c.backIndex);
  }
  EXPECT_EQ(LoggedErrors(m_monitor), 0);
}

TEST_F(IdLinkMapTest, SubentTypesMapBackAndTheKeyTypeIsAnError) {
  // Types 10 to 14 map to the host types 1 to 5, that is, the type less 9: 12 gives 3. The other
  // rows lie just outside that range or far from it and give 0 without an error.
  const struct {
    std::int32_t kvsType;
    int hostType;
  } rows[] = {{0, 0}, {10, 1}, {11, 2}, {12, 3}, {13, 4}, {14, 5}, {1, 0}, {9, 0}, {15, 0}, {-1, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kvsType);
    EXPECT_EQ(IdLinkMap::AcadSubentType(row.kvsType), row.hostType);
  }
  // Checked before the call with type 3, so that the one error counted afterwards can only come
  // from that call.
  EXPECT_EQ(LoggedErrors(m_monitor), 0);
  EXPECT_EQ(IdLinkMap::AcadSubentType(3), AcDb::kNullSubentType) << "a reference key has no host type";
  EXPECT_EQ(LoggedErrors(m_monitor), 1) << "... and is reported";
}

TEST_F(IdLinkMapTest, SubentConversionFailuresLeaveNothing) {
  const AcDbObjectId entity = Add();
  const AcDbObjectId solid = Add<AcDb3dSolid>();

  // Starts with an id in it, so that the null result shows the conversion cleared it. An empty
  // path counts as a success with an empty result, not as a failure.
  kvsComplexWorkID complex(NewWorkId());
  EXPECT_TRUE(m_map->convertAcadToKvs(AcDbFullSubentPath(AcDb::kEdgeSubentType, 3), complex));
  EXPECT_TRUE(complex.isNull()) << "an empty path";
  AcDbFullSubentPath path(entity, AcDb::kEdgeSubentType, 3);
  EXPECT_TRUE(m_map->convertKvsToAcad(kvsComplexWorkID(), path));
  EXPECT_TRUE(path.objectIds().isEmpty()) << "a null complex id";

  AcDbObjectIdArray withNull;
  withNull.append(entity);
  withNull.append(AcDbObjectId());
  complex = kvsComplexWorkID(NewWorkId());
  // The first id of the path can be converted and the second cannot. One bad id fails the whole
  // path, and the result is emptied instead of keeping the part already converted.
  EXPECT_FALSE(m_map->convertAcadToKvs(AcDbFullSubentPath(withNull, AcDbSubentId()), complex));
  EXPECT_TRUE(complex.isNull()) << "a host id without work id";

  kvsComplexWorkID unknown(m_map->getKvsIdByAcadId(entity, true));
  // The same rule the other way: the first work id has a host id, the second has none, and the
  // path that held an entity before the call comes back empty.
  unknown.append(NewWorkId());
  path = AcDbFullSubentPath(entity, AcDb::kEdgeSubentType, 3);
  EXPECT_FALSE(m_map->convertKvsToAcad(unknown, path));
  EXPECT_TRUE(path.objectIds().isEmpty()) << "a work id without host id";

  // A reference key names a sub-entity of a solid only.
  KvSubentIdData key;
  key.type = 3;
  // Only the kind is set in the key. On the solid below it becomes the host sub-entity type, with
  // index 0, in contrast to the empty key of the round trip, which gives no type.
  key.key.kind = AcDb::kEdgeSubentType;
  kvsComplexWorkID onEntity(m_map->getKvsIdByAcadId(entity, true));
  onEntity.setSubentId(key);
  EXPECT_FALSE(m_map->convertKvsToAcad(onEntity, path));
  EXPECT_TRUE(path.objectIds().isEmpty());
  kvsComplexWorkID onSolid(m_map->getKvsIdByAcadId(solid, true));
  onSolid.setSubentId(key);
  ASSERT_TRUE(m_map->convertKvsToAcad(onSolid, path));
  EXPECT_EQ(path, AcDbFullSubentPath(solid, AcDb::kEdgeSubentType, 0)) << "the key's kind, index 0";
  EXPECT_EQ(LoggedErrors(m_monitor), 0);
}

TEST(CEventsCaller, IsInDestroyComparesWithTheDatabaseBeingDestroyed) {
  // A local object, so setting its mark does not touch gEventsCaller and needs no reset.
  CEventsCaller bridge;
  // Made-up addresses that are only compared, never followed; no database stands behind them.
  auto* database = reinterpret_cast<AcDbDatabase*>(0x1000);
  auto* other = reinterpret_cast<AcDbDatabase*>(0x2000);
  EXPECT_TRUE(bridge.isInDestroy(nullptr)) << "idle: null matches (callers test for null first)";
  EXPECT_FALSE(bridge.isInDestroy(database));
  bridge.m_pDestroyingDb = database;
  EXPECT_TRUE(bridge.isInDestroy(database));
  EXPECT_FALSE(bridge.isInDestroy(other));
  EXPECT_FALSE(bridge.isInDestroy(nullptr));
}

}  // namespace KVS_UNITY_ID
}  // namespace
