// The pick-first query: the grip and pick-first sets handed out as new selection sets.
#include <Host/AcEdPickFirst.h>

#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/SelectionTesting.h>
#include <Windows/Testing/Faults.h>
#include <gtest/gtest.h>

#include <vector>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddClosed;
using kvs::testing::host::PlainEntity;
namespace host = kvs::testing::host;

// The ids of the set a buffer names; the set is freed and the buffer released.
std::vector<AcDbObjectId> TakeSet(resbuf* buffer) {
  // An expectation and an early return replace an assertion, because the function returns a value
  // and ASSERT works only in void functions.
  EXPECT_NE(buffer, nullptr);
  if (!buffer) return {};
  EXPECT_EQ(buffer->restype, RTPICKS);
  EXPECT_EQ(buffer->rbnext, nullptr);
  // The name is copied out first, because the buffer holding it is released before the function
  // returns.
  const ads_name name = {buffer->resval.rlname[0], buffer->resval.rlname[1]};
  // The ids are read while the set still exists; after acedSSFree the name no longer leads to
  // them.
  const std::vector<AcDbObjectId> ids = host::selectionSetIds(name);
  EXPECT_EQ(acedSSFree(name), RTNORM);
  acutRelRb(buffer);
  return ids;
}

TEST(PickFirstQueryTest, HandsOutNewSetsOfTheGripAndPickFirstSets) {
  host::checkHeapBlocksAtEnd();
  AcApDocument* document = host::openDocument();
  ASSERT_NE(document, nullptr);
  host::setDocumentWriteLocks(document, 1);
  AcDbObjectId ids[3];
  for (AcDbObjectId& id : ids) id = AddClosed(document->database(), new PlainEntity);

  // Both pointers start as non-null values that are never followed, so null afterwards shows that
  // the query wrote them.
  resbuf* grips = reinterpret_cast<resbuf*>(1);
  resbuf* picks = reinterpret_cast<resbuf*>(1);
  EXPECT_EQ(acedSSGetFirst(&grips, &picks), RTNORM);
  EXPECT_EQ(grips, nullptr) << "empty sets give null";
  EXPECT_EQ(picks, nullptr);

  ads_name pickSet, gripSet;
  // With no entity and no set given, acedSSAdd makes a new empty set.
  ASSERT_EQ(acedSSAdd(nullptr, nullptr, pickSet), RTNORM);
  ASSERT_EQ(acedSSAdd(nullptr, nullptr, gripSet), RTNORM);
  // Entities are added out of creation order, third then first, so the expected {ids[2], ids[0]}
  // proves that the set keeps the order of adding.
  for (int i : {2, 0}) {
    ads_name entity;
    ASSERT_EQ(acdbGetAdsName(entity, ids[i]), Acad::eOk);
    ASSERT_EQ(acedSSAdd(entity, pickSet, pickSet), RTNORM);
  }
  ads_name entity;
  ASSERT_EQ(acdbGetAdsName(entity, ids[1]), Acad::eOk);
  ASSERT_EQ(acedSSAdd(entity, gripSet, gripSet), RTNORM);
  ASSERT_EQ(acedSSSetFirst(pickSet, gripSet), RTNORM);
  // The caller's sets are freed before the query. What comes back must therefore be sets of its
  // own, not these names.
  acedSSFree(pickSet);
  acedSSFree(gripSet);

  EXPECT_EQ(acedSSGetFirst(&grips, &picks), RTNORM);
  EXPECT_EQ(TakeSet(grips), std::vector<AcDbObjectId>{ids[1]});
  EXPECT_EQ(TakeSet(picks), (std::vector<AcDbObjectId>{ids[2], ids[0]}));
  // A null first argument means the grip set is not wanted. The second query also shows that
  // freeing the first answer left the pick-first set intact.
  EXPECT_EQ(acedSSGetFirst(nullptr, &picks), RTNORM) << "only the set asked for";
  EXPECT_EQ(TakeSet(picks), (std::vector<AcDbObjectId>{ids[2], ids[0]}));

  // A buffer the heap refuses: nothing handed out, nothing left behind.
  kvs::testing::faults().failAlways("host.heap");
  // Both pointers still hold buffers that TakeSet released, so the null checks below prove that a
  // failed query clears them. The live set count shows that no half-made set remains.
  EXPECT_EQ(acedSSGetFirst(&grips, &picks), RTERROR);
  kvs::testing::faults().clear();
  EXPECT_EQ(grips, nullptr);
  EXPECT_EQ(picks, nullptr);
  EXPECT_EQ(host::liveSelectionSets(), 0u);
  host::setDocumentWriteLocks(document, 0);
  host::closeDocument(document);
}

// Each document keeps its own pick-first set; those of a closed document go with it, so the
// document that takes its place hands out none of its ids.
TEST(PickFirstQueryTest, EachDocumentKeepsItsOwnSets) {
  AcApDocument* first = host::openDocument();
  AcApDocument* second = host::openDocument();
  ASSERT_TRUE(first && second);
  AcDbObjectId ids[2];
  for (int i = 0; i < 2; ++i) {
    AcApDocument* document = i == 0 ? first : second;
    host::setDocumentWriteLocks(document, 1);
    ids[i] = AddClosed(document->database(), new PlainEntity);
    host::setDocumentWriteLocks(document, 0);
  }
  ASSERT_EQ(acDocManager->setCurDocument(first), Acad::eOk);
  host::setPickFirst({ids[0]});

  ASSERT_EQ(acDocManager->setCurDocument(second), Acad::eOk);
  // The second document starts empty although the first has a set. Switching back must then find
  // the first one's set unchanged.
  EXPECT_TRUE(host::pickFirst().empty());
  host::setPickFirst({ids[1]});
  ASSERT_EQ(acDocManager->setCurDocument(first), Acad::eOk);
  EXPECT_EQ(host::pickFirst(), std::vector<AcDbObjectId>{ids[0]});

  // The current document is closed while another is open, so that one becomes current and its own
  // set is answered.
  host::closeDocument(first);
  ASSERT_EQ(acDocManager->curDocument(), second);
  EXPECT_EQ(host::pickFirst(), std::vector<AcDbObjectId>{ids[1]});
  host::closeDocument(second);
  // Having no document is not an error for the query: it answers RTNORM with a null buffer, as for
  // an empty set.
  resbuf* picks = nullptr;
  EXPECT_EQ(acedSSGetFirst(nullptr, &picks), RTNORM);
  EXPECT_EQ(picks, nullptr) << "no document: no set of a closed one";
  EXPECT_EQ(host::liveSelectionSets(), 0u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
