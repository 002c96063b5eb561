// Selection filters: registration per document, the add and remove filters through the selection
// service, the implied selection and the pick driver, with their host.events lines.
#include <Host/AcEdSelection.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputTesting.h>
#include <Host/Testing/SelectionTesting.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddClosed;
using kvs::testing::host::PlainEntity;
namespace host = kvs::testing::host;
using Ids = std::vector<AcDbObjectId>;
using Lines = std::vector<std::string>;

// Runs selections and picks through recording filters and checks three views of each outcome: the
// ids that come back, what the filter was told and answered, and the host.events journal. The
// fixture opens a document with five closed entities; a test then registers one or more filters
// with a document and starts a selection. Inside the callbacks a filter edits the batch through
// the selection service, so its configured indexes decide what is left. The log belongs to the
// test and must be declared before the filters that write to it.
std::vector<AcDbObjectId> AsVector(const AcDbObjectIdArray& ids) {
  return Ids(ids.asArrayPtr(), ids.asArrayPtr() + ids.length());
}

// Notes its calls; the add and remove filters run the given edits through the service.
struct Filter : AcEdSSGetFilter {
  // The log is held by reference, so two filters given the same vector show the order of calls
  // between them. The vector has to outlive the filter.
  explicit Filter(std::string n, Lines& l) : name(std::move(n)), log(l) {}
  void beginSSGet(const ACHAR*, int, int&, AcEdSelectionSetService&) override { log.push_back(name + " begin"); }
  // Replays the configured indexes one by one and keeps each answer. The indexes count in the
  // batch as it stood when this filter was called: a removal does not shift the later ones.
  void ssgetAddFilter(int, AcEdSelectionSetService& service, const AcDbObjectIdArray& selection,
                      const AcDbObjectIdArray&) override {
    log.push_back(name + " add " + std::to_string(selection.length()));
    for (int index : dropOnAdd) statuses.push_back(service.remove(index));
  }
  // Here a remove call on the service takes an entry out of the pending removals, so the entity
  // stays selected. An index that is not pending is answered with eInvalidInput.
  void ssgetRemoveFilter(int, AcEdSelectionSetService& service, const AcDbObjectIdArray&, const AcDbObjectIdArray&,
                         AcDbIntArray& removeIndexes, AcArray<AcDbIntArray>&) override {
    log.push_back(name + " remove " + std::to_string(removeIndexes.length()));
    for (int index : keepOnRemove) statuses.push_back(service.remove(index));
  }
  // The flag is printed as a number, so a normal end is logged as "end 1" and another status as
  // "end 0". The final selection is copied for comparison after the callback.
  void endSSGet(Acad::PromptStatus status, int, AcEdSelectionSetService&, const AcDbObjectIdArray& selection) override {
    log.push_back(name + " end " + std::to_string(status == Acad::eNormal));
    ended = AsVector(selection);
  }
  // A pick has no batch, so the remove call is made just to record how the service refuses it.
  void endEntsel(Acad::PromptStatus, const AcDbObjectId& id, const AcGePoint3d& point,
                 AcEdSelectionSetService& service) override {
    log.push_back(name + " entsel");
    picked = id;
    pickPoint = point;
    statuses.push_back(service.remove(0));
  }
  std::string name;
  Lines& log;
  // Neither list is emptied after use; a second selection repeats the same edits unless the test
  // assigns new ones.
  std::vector<int> dropOnAdd, keepOnRemove;
  // Collects the answers of all three editing callbacks in call order, so a test reads them in the
  // order of its indexes.
  std::vector<Acad::ErrorStatus> statuses;
  Ids ended;
  AcDbObjectId picked;
  AcGePoint3d pickPoint;
};

class SelectionFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_document = host::openDocument();
    ASSERT_NE(m_document, nullptr);
    host::setDocumentWriteLocks(m_document, 1);
    for (AcDbObjectId& id : m_ids) id = AddClosed(m_document->database(), new PlainEntity);
    // Cleared last, so that journal lines from opening the document and adding the entities do not
    // count in the tests.
    kvs::testing::journal("host.events").clear();
  }
  AcApDocument* m_document = nullptr;
  AcDbObjectId m_ids[5];
};

TEST_F(SelectionFilterTest, AddFilterRemovalsLeaveTheRestInOrderForLaterFiltersAndTheEnd) {
  Lines log;
  Filter first("first", log), second("second", log);
  first.dropOnAdd = {1, 3, 7};  // 7 is outside the batch
  second.dropOnAdd = {0};       // an index into what the first filter left
  ASSERT_EQ(addSSgetFilterInputContextReactor(m_document, &first), Acad::eOk);
  // The explicit 7 replaces the default third argument; this filter is still called in the
  // selection below.
  ASSERT_EQ(addSSgetFilterInputContextReactor(m_document, &second, 7), Acad::eOk);

  const Ids five(std::begin(m_ids), std::end(m_ids));
  const Ids left = host::runSelection(five);
  // Entries 0 to 4 lose 1 and 3, which leaves 0, 2, 4; index 0 of that is m_ids[0], so 2 and 4
  // remain. Had removing entry 1 shifted the rest, index 3 would have hit m_ids[4].
  EXPECT_EQ(left, (Ids{m_ids[2], m_ids[4]}));
  EXPECT_EQ(first.statuses, (std::vector<Acad::ErrorStatus>{Acad::eOk, Acad::eOk, Acad::eInvalidInput}));
  EXPECT_EQ(first.ended, left);
  EXPECT_EQ(log, (Lines{"first begin", "second begin", "first add 5", "second add 3", "first end 1", "second end 1"}));

  std::string all;
  for (const AcDbObjectId& id : m_ids) all += " " + host::idName(id);
  // The journal has one line per event, not per filter. The add line lists the batch as it was
  // before the filters' removals, the end line what they left.
  EXPECT_EQ(kvs::testing::journal("host.events").lines(),
            (Lines{"beginSSGet 0", "ssgetAddFilter 0" + all,
                   "endSSGet 5100 0 " + host::idName(m_ids[2]) + " " + host::idName(m_ids[4])}));
}

TEST_F(SelectionFilterTest, ThreeOfFiveWhenTheAddFilterRemovesTwo) {
  Lines log;
  Filter filter("f", log);
  filter.dropOnAdd = {0, 4};
  addSSgetFilterInputContextReactor(m_document, &filter);
  // Index 4 is still valid after entry 0 has gone, though four entries are left by then.
  EXPECT_EQ(host::runSelection(Ids(std::begin(m_ids), std::end(m_ids))), (Ids{m_ids[1], m_ids[2], m_ids[3]}));
  EXPECT_EQ(filter.ended.size(), 3u);
}

TEST_F(SelectionFilterTest, ARemoveFilterCancelsOneRemoval) {
  Lines log;
  Filter filter("f", log);
  filter.keepOnRemove = {1, 2};  // 2 is not being removed
  addSSgetFilterInputContextReactor(m_document, &filter);
  // The second list holds indexes into the first. The add filter sees all three entries; then 0
  // and 1 are up for removal, and cancelling 1 leaves entries 1 and 2.
  const Ids left = host::runSelection({m_ids[0], m_ids[1], m_ids[2]}, {0, 1});
  EXPECT_EQ(left, (Ids{m_ids[1], m_ids[2]})) << "the removal of entry 1 is cancelled, entry 0 goes";
  EXPECT_EQ(filter.statuses, (std::vector<Acad::ErrorStatus>{Acad::eOk, Acad::eInvalidInput}));
  EXPECT_EQ(log, (Lines{"f begin", "f add 3", "f remove 2", "f end 1"}));
  EXPECT_EQ(kvs::testing::journal("host.events").lines().at(2),
            "ssgetRemoveFilter 0 " + host::idName(m_ids[0]) + " " + host::idName(m_ids[1]) + " " +
                host::idName(m_ids[2]) + " 0,1");
}

TEST_F(SelectionFilterTest, OnlyTheSelectingDocumentsFiltersAreCalled) {
  Lines log;
  Filter mine("mine", log), other("other", log);
  AcApDocument* second = host::openDocument();  // becomes current
  ASSERT_NE(second, nullptr);
  addSSgetFilterInputContextReactor(m_document, &other);
  addSSgetFilterInputContextReactor(second, &mine);
  // The entity lives in the first document's database, yet the second document's filter is called:
  // the current document decides, not the owner of the entity.
  host::runSelection({m_ids[0]});
  EXPECT_EQ(log, (Lines{"mine begin", "mine add 1", "mine end 1"}));

  EXPECT_EQ(removeSSgetFilterInputContextReactor(second, &mine), Acad::eOk);
  EXPECT_EQ(removeSSgetFilterInputContextReactor(second, &mine), Acad::eOk) << "absent: nothing to do";
  host::runSelection({m_ids[0]});
  // Still the three lines from the first run, so neither the removed filter nor the other
  // document's was called.
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(addSSgetFilterInputContextReactor(nullptr, &mine), Acad::eInvalidInput);
  EXPECT_EQ(addSSgetFilterInputContextReactor(second, nullptr), Acad::eInvalidInput);

  // A closed document's filters go with it: a document opened later at the same place has none.
  host::closeDocument(second);
  EXPECT_EQ(addSSgetFilterInputContextReactor(second, &mine), Acad::eInvalidInput);
  const Lines reactors = kvs::testing::journal("host.reactors").lines();
  EXPECT_EQ(reactors.front(), "add ssgetFilter Drawing1.dwg 15");
  EXPECT_EQ(reactors.at(1), "add ssgetFilter Drawing2.dwg 15");
  EXPECT_EQ(reactors.at(2), "remove ssgetFilter Drawing2.dwg");
}

TEST_F(SelectionFilterTest, TheImpliedSelectionRunsThroughTheFilters) {
  Lines log;
  Filter filter("f", log);
  // Index 0 is the first picked entity, m_ids[3], which leaves m_ids[1].
  filter.dropOnAdd = {0};
  addSSgetFilterInputContextReactor(m_document, &filter);
  host::setPickFirst({m_ids[3], m_ids[1]});
  ads_name set;
  ASSERT_EQ(acedSSGet(u"_I", nullptr, nullptr, nullptr, set), RTNORM);
  EXPECT_EQ(host::selectionSetIds(set), (Ids{m_ids[1]}));
  acedSSFree(set);

  filter.dropOnAdd = {0, 1};  // nothing left: no set
  host::setPickFirst({m_ids[3], m_ids[1]});
  EXPECT_EQ(acedSSGet(u"_I", nullptr, nullptr, nullptr, set), RTERROR);
  // The selection that ends up empty still gets its end event, with a status other than the normal
  // 5100 and "-" for the empty list.
  EXPECT_EQ(kvs::testing::journal("host.events").lines().back(), "endSSGet -5001 0 -");
  EXPECT_EQ(host::liveSelectionSets(), 0u);
}

TEST_F(SelectionFilterTest, AnInteractiveSelectionTakesTheScriptedSelectThroughTheFilters) {
  Lines log;
  Filter filter("f", log);
  addSSgetFilterInputContextReactor(m_document, &filter);
  kvs::testing::script().add(host::Select({m_ids[2], m_ids[0], m_ids[4]}));
  ads_name set;
  ASSERT_EQ(acedSSGet(nullptr, nullptr, nullptr, nullptr, set), RTNORM);
  // The set keeps the order of the scripted select, not the order in which the entities were
  // created.
  EXPECT_EQ(host::selectionSetIds(set), (Ids{m_ids[2], m_ids[0], m_ids[4]}));
  EXPECT_EQ(log, (Lines{"f begin", "f add 3", "f end 1"}));
  EXPECT_EQ(kvs::testing::journal("host.prompt").lines(), (Lines{"prompt Select objects:"}));
  acedSSFree(set);

  // Index 1 of the batch 2, 0, 4 is m_ids[0], so 2 and 4 remain.
  filter.dropOnAdd = {1};  // the filter's removal shows in the answer
  kvs::testing::script().add(host::Select({m_ids[2], m_ids[0], m_ids[4]}));
  ASSERT_EQ(acedSSGet(u"", nullptr, nullptr, nullptr, set), RTNORM);
  EXPECT_EQ(host::selectionSetIds(set), (Ids{m_ids[2], m_ids[4]}));
  acedSSFree(set);

  // Emptied so that the check below covers the cancelled selection alone: Escape ends it before
  // the filter hears even a begin.
  log.clear();
  kvs::testing::script().add(host::Escape{});
  EXPECT_EQ(acedSSGet(nullptr, nullptr, nullptr, nullptr, set), RTCAN);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(host::liveSelectionSets(), 0u);
  removeSSgetFilterInputContextReactor(m_document, &filter);
}

TEST_F(SelectionFilterTest, APickSendsEndEntselWithItsIdAndPoint) {
  Lines log;
  Filter filter("f", log);
  addSSgetFilterInputContextReactor(m_document, &filter);
  host::firePick(Acad::eNormal, m_ids[2], AcGePoint3d(1, 2.5, 0));
  EXPECT_EQ(filter.picked, m_ids[2]);
  EXPECT_EQ(filter.pickPoint, AcGePoint3d(1, 2.5, 0));
  EXPECT_EQ(filter.statuses, (std::vector<Acad::ErrorStatus>{Acad::eNotApplicable})) << "no batch to edit";
  // The pick sends this one event and no begin, add or end of a selection. Whole coordinates are
  // written without decimals.
  EXPECT_EQ(kvs::testing::journal("host.events").lines(), (Lines{"endEntsel 5100 " + host::idName(m_ids[2]) + " 1,2.5,0"}));
}

}  // namespace KVS_UNITY_ID
}  // namespace
