// The dimension associativity container: attach, links, reactions, and the adapter's and the event
// bridge's use of it.
#include "DimContainerFixture.h"

#include "Dimensions/DimAssocIdMaps.h"
#include "EventsCaller/CEventsCaller.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::IdText;
using kvs::testing::gate::IsClosed;
using kvs::testing::gate::NewWorkId;
using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The whole journal is read at each call, so a test that counts lines or expects none clears the
// journal just before the step it watches.
std::vector<std::string> ManagerLines() { return kvs::testing::journal("kvtyp.objmgr").lines(); }

// Plain substring match anywhere in the line. Order and duplicates are kept, so the size of the
// result is the number of notices sent.
std::vector<std::string> Containing(const std::vector<std::string>& lines, const std::string& part) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.find(part) != std::string::npos) found.push_back(line);
  return found;
}

// Adds the two ways a test reaches a dictionary entry: by hand, to set up a dictionary that is
// empty or holds a foreign object, and by a real attach of the double.
class DimAssocContainerTest : public kvs::testing::gate::DimContainerTest {
 protected:
  // A line in model space; closed.
  AcDbObjectId AddLine() { return Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0))); }

  // Makes the dimension's extension dictionary, with an object under the container's entry when given.
  void MakeDictionary(const AcDbObjectId& dimId, AcDbObject* entry = nullptr) {
    // A failed ASSERT returns from this helper only, and the calling test goes on. The dimension
    // must be open for write, since making its extension dictionary changes it.
    AcDbObject* dimension = nullptr;
    ASSERT_EQ(acdbOpenObject(dimension, dimId, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(dimension->createExtensionDictionary(), Acad::eOk);
    // The dictionary's id is read while the dimension is still open; the dictionary itself is
    // opened only after the dimension is closed.
    const AcDbObjectId dictionaryId = dimension->extensionDictionary();
    dimension->close();
    if (!entry) return;
    AcDbDictionary* dictionary = nullptr;
    ASSERT_EQ(acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    // The dictionary takes over the new object but leaves it open, so it has to be closed here
    // like the dictionary itself.
    EXPECT_EQ(dictionary->setAt(KVS_DIM_ASSOC_ENTRY, entry, id), Acad::eOk);
    entry->close();
    dictionary->close();
  }

  // Attaches the double to the fixture's dimension; the container's id.
  AcDbObjectId AttachDouble() {
    // EXPECT and not ASSERT: a fatal assertion needs a function returning void, and this one
    // returns the id.
    EXPECT_EQ(Attach(Assoc()), S_OK);
    return EntryOf(m_dimId);
  }
};

TEST_F(DimAssocContainerTest, AttachAnswersAndWhatItLeaves) {
  // The defaults are an object given, creation allowed, the dimension open for write and S_OK. The
  // last two fields are what must exist afterwards, so a row that leaves nothing behind can omit
  // them.
  struct Row {
    const char* what;
    // Runs on the row's new dimension before the attach; an empty function means there is nothing
    // to prepare.
    std::function<void(const AcDbObjectId&)> setup;
    bool nullObject = false;
    bool create = true;
    AcDb::OpenMode mode = AcDb::kForWrite;
    HRESULT answer = S_OK;
    bool dictionary = false;
    bool container = false;
  };
  // The answer alone does not tell whether a container was made: the row opened for read answers
  // S_OK and leaves neither dictionary nor container, while "entry is no container" answers E_FAIL
  // and its dictionary stays.
  const std::vector<Row> rows = {
      {"null object", {}, true, true, AcDb::kForWrite, S_FALSE},
      {"no platform dimension", [this](const AcDbObjectId&) { m_assoc->dimensionKind = false; }, false, true,
       AcDb::kForWrite, E_INVALIDARG},
      {"no dictionary, creation clear", {}, false, false, AcDb::kForWrite, S_FALSE},
      {"dimension open for read", {}, false, true, AcDb::kForRead, S_OK},
      {"dictionary creation fails", [](const AcDbObjectId&) { kvs::testing::faults().failAlways("host.dict.create", 3); },
       false, true, AcDb::kForWrite, E_ACCESSDENIED},
      {"no entry, creation clear", [this](const AcDbObjectId& id) { MakeDictionary(id); }, false, false,
       AcDb::kForWrite, S_FALSE, true},
      {"new container", {}, false, true, AcDb::kForWrite, S_OK, true, true},
      {"entry is no container", [this](const AcDbObjectId& id) { MakeDictionary(id, new AcDbDictionary); }, false,
       true, AcDb::kForWrite, E_FAIL, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The double is shared by all rows, and the "no platform dimension" row clears this flag.
    m_assoc->dimensionKind = true;
    // A new dimension for each row, so that no dictionary or link of an earlier row is found.
    const AcDbObjectId dimId = AppendDimension();
    if (row.setup) row.setup(dimId);
    EXPECT_EQ(Attach(row.nullObject ? nullptr : Assoc(), row.create, row.mode, dimId), row.answer);
    // failAlways stays in force until it is cleared; left on, it would reach into the checks below
    // and the following rows.
    kvs::testing::faults().clear();
    EXPECT_EQ(HasDictionary(dimId), row.dictionary);
    const AcDbObjectId entryId = EntryOf(dimId);
    AcDbObject* entry = nullptr;
    // A null id is not opened, and the cast tells a container from another object under the same
    // entry. With the plain AcDbDictionary of the last row the open succeeds and the cast gives
    // null, so the result is false, yet the entry still has to be closed below.
    const bool isContainer = !entryId.isNull() && acdbOpenObject(entry, entryId, AcDb::kForRead) == Acad::eOk &&
                             KvDbContainer2::cast(entry) != nullptr;
    if (entry) entry->close();
    EXPECT_EQ(isContainer, row.container);
    AcDbObjectId mapped;
    // The map has to agree with the dictionary: a dimension without a real container must not be
    // found in it, even when the entry is taken by something else.
    EXPECT_EQ(gDimToContainerIds.Lookup(dimId, mapped), row.container);
    if (row.container) {
      EXPECT_TRUE(Linked(entryId, dimId));
      EXPECT_TRUE(Registered(entryId, m_db));
      EXPECT_THAT(kvs::testing::gate::PersistentReactors(dimId), Contains(entryId));
      WithContainer(entryId, AcDb::kForRead, [&](KvDbContainer2* container) {
        // The cast picks the interface that the container stores; the other interfaces of the same
        // object may have other addresses.
        EXPECT_EQ(container->m_pAssocObject.p, static_cast<IKvDbObject*>(m_assoc.p));
        EXPECT_EQ(container->m_dimensionId, dimId);
        EXPECT_FALSE(container->m_oldFormat);
      });
      EXPECT_TRUE(IsClosed(entryId));
    }
    // Checked for the refusals too: no way out of the attach may leave the dimension open.
    EXPECT_TRUE(IsClosed(dimId));
  }
}

// Stored bytes move into the object given at the next attach: the watcher hands out the dimension's id
// first, then the referenced ids.
TEST_F(DimAssocContainerTest, AttachMovesStoredBytesIntoTheGivenObject) {
  const AcDbObjectId lineId = AddLine();
  m_assoc->referenced = gIdsManager.getKvsIdByAcadId(lineId, true);
  // 11 here and 0 in the next object, so that the value found there at the end can only have come
  // from the stored bytes.
  m_assoc->count = 11;
  const AcDbObjectId containerId = AttachDouble();
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  WithContainer(containerId, AcDb::kForWrite, [&](KvDbContainer2* container) {
    ASSERT_EQ(container->dwgOutFields(&filer), Acad::eOk);
    // With the object dropped before the read, the record stays in the container as raw bytes and
    // two ids, the dimension's and the line's.
    container->m_pAssocObject = nullptr;
    // Writing leaves the filer at the end of the record; the read has to start at its beginning.
    filer.rewind();
    ASSERT_EQ(container->dwgInFields(&filer), Acad::eOk);
    EXPECT_GT(container->m_bytes.GetSize(), 0);
    EXPECT_EQ(container->m_ids.length(), 2);
  });

  MObjPtr<kvs::testing::gate::AssocObjectDouble> next = new kvs::testing::gate::AssocObjectDouble;
  next->m_ID = NewWorkId();
  next->count = 0;
  ASSERT_EQ(Attach(static_cast<IKvObject*>(static_cast<IKvDbObject*>(next.p))), S_OK);
  EXPECT_EQ(next->count, 11);
  // Both ids are checked one by one, since a swapped order would still give two valid ids.
  EXPECT_EQ(gIdsManager.getIdByKvsId(next->readOwn), m_dimId);
  EXPECT_EQ(gIdsManager.getIdByKvsId(next->readReferenced), lineId);
  // Once handed over, the bytes and ids are gone from the container and the new object has taken
  // the old one's place.
  WithContainer(containerId, AcDb::kForRead, [&](KvDbContainer2* container) {
    EXPECT_EQ(container->m_bytes.GetSize(), 0);
    EXPECT_TRUE(container->m_ids.isEmpty());
    EXPECT_EQ(container->m_pAssocObject.p, static_cast<IKvDbObject*>(next.p));
  });
  EXPECT_TRUE(Linked(containerId, m_dimId));
  EXPECT_TRUE(IsClosed(containerId));
}

// A platform dimension taking stored bytes is bound to the host dimension, its changed flag cleared, and
// a marker text is dropped while the host dimension has no marker.
TEST_F(DimAssocContainerTest, AttachBindsAPlatformDimensionAndDropsAMarkerTextWithoutMarker) {
  m_sink->kind = kvs::testing::KvsDimensionKind(0);
  // Attached twice: first to get a container whose record can be written, then to take that record
  // back.
  IKvObject* adapter = Object();
  ASSERT_EQ(Attach(adapter), S_OK);
  const AcDbObjectId containerId = EntryOf(m_dimId);
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  WithContainer(containerId, AcDb::kForWrite, [&](KvDbContainer2* container) {
    ASSERT_EQ(container->dwgOutFields(&filer), Acad::eOk);
    container->m_pAssocObject = nullptr;
    filer.rewind();
    ASSERT_EQ(container->dwgInFields(&filer), Acad::eOk);
  });
  // The fields are first put into a state the attach must change: no host id, no owner and the
  // changed flag set. Otherwise values left by the first attach would pass the checks.
  m_adapter->m_acadId = AcDbObjectId();
  m_adapter->m_ownerId = kvsWorkID();
  m_adapter->m_lStatus |= KVS_DB_CHANGED;
  m_sink->record.markerText = u"M1";
  ASSERT_EQ(Attach(adapter), S_OK);
  EXPECT_EQ(AcDbObjectId(m_adapter->m_acadId), m_dimId);
  EXPECT_EQ(m_adapter->m_ownerId, gIdsManager.getKvsIdByAcadId(m_db->modelSpaceId(), false));
  // Needed beside the comparison above, which would also hold if both ids were null.
  EXPECT_FALSE(m_adapter->m_ownerId.isNull());
  EXPECT_EQ(m_adapter->m_lStatus & KVS_DB_CHANGED, 0);
  EXPECT_TRUE(m_sink->record.markerText.IsEmpty());
}

TEST_F(DimAssocContainerTest, LinkQuestionsAndTheDimensionOfAContainer) {
  const AcDbObjectId containerId = AttachDouble();
  AcDbObjectId found;
  EXPECT_TRUE(gIdsManager.GetDimAssocContainer(m_adapter->m_ID, found));
  EXPECT_EQ(found, containerId);
  // A null work id and a new one that belongs to no dimension are both answered with false.
  EXPECT_FALSE(gIdsManager.GetDimAssocContainer(kvsWorkID(), found));
  EXPECT_FALSE(gIdsManager.GetDimAssocContainer(NewWorkId(), found));
  kvsWorkID workId;
  EXPECT_TRUE(gIdsManager.GetDimensionOfContainer(workId, containerId));
  EXPECT_EQ(workId, m_adapter->m_ID);
  EXPECT_FALSE(gIdsManager.GetDimensionOfContainer(workId, AcDbObjectId()));
  // The question goes one way only: a dimension's id given in place of a container's is refused.
  EXPECT_FALSE(gIdsManager.GetDimensionOfContainer(workId, m_dimId));

  // The dimension is looked for in three places: the stored id, the map, then the owner of the
  // dictionary. The test takes the sources away in that order and expects the same id each time.
  WithContainer(containerId, AcDb::kForWrite, [&](KvDbContainer2* container) {
    AcDbObjectId id;
    container->dimensionId(id);
    EXPECT_EQ(id, m_dimId) << "stored";
    container->dimensionOwnerId(id);
    EXPECT_EQ(id, m_db->modelSpaceId());
    container->m_dimensionId.setNull();
    container->dimensionId(id);
    EXPECT_EQ(id, m_dimId) << "by the map";
    gContainerToDimIds.RemoveKey(containerId);
    container->dimensionId(id);
    EXPECT_EQ(id, m_dimId) << "by the dictionary's owner";
    // An erased line stands in for the dimension. The variable still holds a valid id from the
    // call before, so a null result shows that the failure clears it.
    container->m_dimensionId = AddLine();
    Erase(container->m_dimensionId);
    container->dimensionOwnerId(id);
    EXPECT_TRUE(id.isNull()) << "a dimension that does not open";
  });
}

TEST_F(DimAssocContainerTest, ErasingAndUnerasingTheDimensionOrTheContainerForgetsAndRecordsTheLinks) {
  const AcDbObjectId containerId = AttachDouble();
  // Erasing the dimension alone must drop the links in both directions and the object's
  // registration, though the container was not erased by the test.
  Erase(m_dimId);
  EXPECT_FALSE(gContainerToDimIds.Contains(containerId));
  EXPECT_FALSE(gDimToContainerIds.Contains(m_dimId));
  EXPECT_FALSE(Registered(containerId, m_db));
  AcDbObject* object = nullptr;
  // The last argument lets an erased object be opened; erase(false) then brings it back, and the
  // links must return without a new attach.
  ASSERT_EQ(acdbOpenObject(object, m_dimId, AcDb::kForWrite, true), Acad::eOk);
  ASSERT_EQ(object->erase(false), Acad::eOk);
  object->close();
  EXPECT_TRUE(Linked(containerId, m_dimId));
  EXPECT_TRUE(Registered(containerId, m_db));
  EXPECT_THAT(Containing(ManagerLines(), "RegisterObject " + IdText(m_assoc->m_ID)), ::testing::Not(IsEmpty()));

  // The same from the other side, with the container erased and the dimension left in place.
  Erase(containerId);
  EXPECT_FALSE(gContainerToDimIds.Contains(containerId));
  EXPECT_FALSE(Registered(containerId, m_db));
  ASSERT_EQ(acdbOpenObject(object, containerId, AcDb::kForWrite, true), Acad::eOk);
  ASSERT_EQ(object->erase(false), Acad::eOk);
  object->close();
  EXPECT_TRUE(Linked(containerId, m_dimId));
}

TEST_F(DimAssocContainerTest, ReferencedObjectsErasedOrModifiedAreNoticedUnlessTheModeSaysNo) {
  const AcDbObjectId containerId = AttachDouble();
  const AcDbObjectId lineId = AddLine(), otherId = AddLine();
  for (const AcDbObjectId& id : {lineId, otherId}) {
    AcDbObject* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForWrite), Acad::eOk);
    // The container hears of a line only as its persistent reactor, so the test adds it to both
    // lines by hand.
    line->addPersistentReactor(containerId);
    line->close();
  }
  auto modify = [](const AcDbObjectId& id) {
    AcDbLine* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForWrite), Acad::eOk);
    line->setEndPoint(AcGePoint3d(7, 1, 0));
    line->close();
  };
  // Cleared after the reactors are added, so that the lines below come from the edit and the
  // erasure alone.
  kvs::testing::journal("kvtyp.objmgr").clear();
  modify(lineId);
  Erase(otherId);
  const std::string assoc = IdText(m_assoc->m_ID);
  const std::vector<std::string> notices = Containing(ManagerLines(), "OnDependency ");
  // The last number of a notice tells the cases apart: 1 for the modified line, 2 for the erased
  // one. The third check makes sure that the modified line is not reported as erased as well.
  EXPECT_THAT(notices, Contains("OnDependency " + assoc + " " + IdText(gIdsManager.getKvsIdByAcadId(lineId, false)) + " 1"));
  EXPECT_THAT(notices, Contains("OnDependency " + assoc + " " + IdText(gIdsManager.getKvsIdByAcadId(otherId, false)) + " 2"));
  EXPECT_THAT(Containing(notices, IdText(gIdsManager.getKvsIdByAcadId(lineId, false)) + " 2"), IsEmpty());

  kvs::testing::kvtyp::objManager().setModeWord(0x10);
  kvs::testing::journal("kvtyp.objmgr").clear();
  modify(lineId);
  EXPECT_THAT(Containing(ManagerLines(), "OnDependency "), IsEmpty());
}

// A modified dimension: the gaps are cut while the manager's stamp is not below the object's, and the
// object is marked changed and announced while its stamp is below the manager's.
TEST_F(DimAssocContainerTest, ModifiedDimensionCutsGapsOrMarksTheObjectByTheStamps) {
  // With a manager's stamp of 100 the rows give the object 100, 99 and 105: equal stamps only cut,
  // an object one behind is cut and marked, and one ahead is left alone.
  struct Row {
    LONG objectAhead;  // the object's stamp less the manager's
    bool cut;
    bool marked;
  };
  const LONG now = gpKvObjManager->GetRefreshStamp();
  for (const Row& row : {Row{0, true, false}, Row{-1, true, true}, Row{5, false, false}}) {
    SCOPED_TRACE(row.objectAhead);
    m_assoc->record.gaps.RemoveAll();
    // The fixture's dimension is replaced because AttachDouble and the piece count below both work
    // on m_dimId.
    m_dimId = AppendDimension();
    const AcDbObjectId containerId = AttachDouble();
    // Stamp and status are set after the attach, so that nothing the attach does to them affects
    // the row.
    m_assoc->m_lStamp = now + row.objectAhead;
    m_assoc->m_lStatus = 0;
    // Piece 0 is the extension line from (10, 0) up to the dimension line at y = 4: the gap lies on it.
    m_assoc->record.gaps.Add(KvDimGap{0, 2.0, 1.0});
    std::size_t before = 0, after = 0;
    // Counts the entities in the dimension's block, since a cut line leaves more of them. If the
    // block does not open the count is 0 both times, and the rows that expect a cut fail.
    auto pieces = [&] {
      AcDbDimension* dimension = nullptr;
      EXPECT_EQ(acdbOpenObject(dimension, m_dimId, AcDb::kForRead), Acad::eOk);
      AcDbBlockTableRecord* block = nullptr;
      std::size_t count = 0;
      if (acdbOpenObject(block, dimension->dimBlockId(), AcDb::kForRead) == Acad::eOk) {
        AcDbBlockTableRecordIterator* iterator = nullptr;
        block->newIterator(iterator);
        for (; iterator && !iterator->done(); iterator->step()) ++count;
        // newIterator hands the iterator to the caller, who has to delete it.
        delete iterator;
        block->close();
      }
      dimension->close();
      return count;
    };
    before = pieces();
    kvs::testing::journal("kvtyp.objmgr").clear();
    AcDbDimension* dimension = nullptr;
    ASSERT_EQ(acdbOpenObject(dimension, m_dimId, AcDb::kForRead), Acad::eOk);
    // The reaction is called directly and not through an edit, so it runs once for the row and one
    // announcement at most is expected.
    WithContainer(containerId, AcDb::kForWrite, [&](KvDbContainer2* container) { container->modified(dimension); });
    dimension->close();
    after = pieces();
    EXPECT_EQ(after > before, row.cut) << before << " pieces before, " << after << " after";
    EXPECT_EQ((m_assoc->m_lStatus & KVS_DB_CHANGED) != 0, row.marked);
    EXPECT_EQ(Containing(ManagerLines(), "OnObjectChanged " + IdText(m_assoc->m_ID)).size(), row.marked ? 1u : 0u);
  }
}

TEST_F(DimAssocContainerTest, TheAdaptersAttachMakesARealContainer) {
  m_sink->kind = kvs::testing::KvsDimensionKind(0);
  // The adapter attaches itself through its own method, so the container must hold the adapter and
  // not the double.
  EXPECT_EQ(m_adapter->attachAssociations(), S_OK);
  const AcDbObjectId containerId = EntryOf(m_dimId);
  ASSERT_FALSE(containerId.isNull());
  WithContainer(containerId, AcDb::kForRead, [&](KvDbContainer2* container) {
    EXPECT_EQ(container->m_pAssocObject.p, static_cast<IKvDbObject*>(m_adapter.p));
  });
  EXPECT_TRUE(Linked(containerId, m_dimId));
  EXPECT_TRUE(IsClosed(m_dimId));
  EXPECT_TRUE(IsClosed(containerId));
}

// A container read from a record of an older format asks for its drawing's refresh; the refresh brings
// its platform object up to date once.
TEST_F(DimAssocContainerTest, AContainerOfAnOlderFormatIsUpdatedOnceByTheRefresh) {
  const AcDbObjectId containerId = AttachDouble(), lineId = AddLine();
  AcDbMemoryDwgFiler older(AcDb::kFileFiler, m_db);
  // Above -1: the older form, whose last id is the dimension and stays in the list.
  WriteRecord(older, -0.5, m_assoc->classId, StreamBytes(*m_assoc), {lineId, m_dimId});
  WithContainer(containerId, AcDb::kForWrite, [&](KvDbContainer2* container) {
    container->m_pAssocObject = nullptr;
    ASSERT_EQ(container->dwgInFields(&older), Acad::eOk);
    // The list written above is the line, then the dimension; taking the first id instead of the
    // last would give the line.
    EXPECT_EQ(container->m_dimensionId, m_dimId);
    EXPECT_EQ(container->m_ids.length(), 2) << "the older form keeps the dimension id in the list";
  });
  // The read only notes the drawing; the update itself waits for the refresh.
  EXPECT_TRUE(gEventsCaller.m_assocRefreshDbs.Contains(m_db));

  MObjPtr<kvs::testing::gate::AssocObjectDouble> platform = new kvs::testing::gate::AssocObjectDouble;
  // Registered under the container's own work id, by which the refresh can reach it.
  platform->m_ID = gIdsManager.getKvsIdByAcadId(containerId, true);
  kvs::testing::kvtyp::objManager().RegisterObject(static_cast<IKvDbObject*>(platform.p));
  gEventsCaller.RefreshAssocContainers(m_db);
  // The second call must find the request used up, so the count of updates stays at 1.
  gEventsCaller.RefreshAssocContainers(m_db);
  EXPECT_EQ(platform->updates, 1);
  kvs::testing::kvtyp::objManager().UnregisterObject(platform->m_ID);
}

}  // namespace KVS_UNITY_ID
}  // namespace
