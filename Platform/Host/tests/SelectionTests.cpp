// Selection sets and the pick-first set, entity names, window-message filters and command-line output.
#include <Host/AcEdInput.h>
#include <Host/AcEdSelection.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/SelectionTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddClosed;
using kvs::testing::host::PlainEntity;
namespace host = kvs::testing::host;

// Exercises the C-style selection calls, the conversion between entity names and ids,
// window-message filters and command-line printing. The selection tests share a document with
// three closed entities and compare each call's return code with the host's own view of the set,
// the pick-first set and the grip set. Sets and message filters stay registered with the host
// until they are given back, and the end checks report those left over. Tests therefore free what
// they create, and some run the end checks midway to see both outcomes.
class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AcApDocument* document = host::openDocument();
    ASSERT_NE(document, nullptr);
    host::setDocumentWriteLocks(document, 1);
    for (AcDbObjectId& id : m_ids) id = AddClosed(document->database(), new PlainEntity);
  }
  // An ASSERT inside a helper leaves just the helper, which must return void; the calling test
  // goes on after a failure here.
  static void Name(const AcDbObjectId& id, ads_name& name) { ASSERT_EQ(acdbGetAdsName(name, id), Acad::eOk); }
  AcDbObjectId m_ids[3];
};

// Runs the end checks on the spot and looks for a line that starts with the name and a colon. The
// colon keeps a longer name with the same beginning from matching.
bool EndCheckFails(const std::string& check) {
  for (const std::string& line : kvs::testing::runEndChecks())
    if (line.rfind(check + ":", 0) == 0) return true;
  return false;
}

TEST_F(SelectionTest, ImpliedSelectionTakesThePickFirstSetOrFails) {
  ads_name set;
  EXPECT_EQ(acedSSGet(u"_I", nullptr, nullptr, nullptr, set), RTERROR) << "empty pick-first set";

  // Picked in the order 2, 0, so that the comparison below also shows that the set keeps the pick
  // order.
  host::setPickFirst({m_ids[2], m_ids[0]});
  ASSERT_EQ(acedSSGet(u"_I", nullptr, nullptr, nullptr, set), RTNORM);
  EXPECT_EQ(host::selectionSetIds(set), (std::vector<AcDbObjectId>{m_ids[2], m_ids[0]}));
  Adesk::Int32 length = 0;
  ASSERT_EQ(acedSSLength(set, &length), RTNORM);
  EXPECT_EQ(length, 2);
  ads_name entity;
  // Indexes start at 0: in this set of two, 1 names m_ids[0] and 2 is past the end.
  ASSERT_EQ(acedSSName(set, 1, entity), RTNORM);
  AcDbObjectId id;
  ASSERT_EQ(acdbGetObjectId(id, entity), Acad::eOk);
  EXPECT_EQ(id, m_ids[0]);
  EXPECT_EQ(acedSSName(set, 2, entity), RTERROR);
  EXPECT_EQ(acedSSFree(set), RTNORM);

  kvs::testing::faults().failNth("host.ssget.implied", 1);
  EXPECT_EQ(acedSSGet(u"_I", nullptr, nullptr, nullptr, set), RTERROR);
  EXPECT_EQ(acedSSGet(u"_X", nullptr, nullptr, nullptr, set), RTERROR) << "only the implied selection exists";
  EXPECT_EQ(host::liveSelectionSets(), 0u);
}

TEST_F(SelectionTest, AddsEntitiesOnceAndMakesThemThePickFirstAndGripSets) {
  ads_name set, result, entity;
  ASSERT_EQ(acedSSAdd(nullptr, nullptr, set), RTNORM);
  // The repeated m_ids[1] is accepted with RTNORM but not added again: three calls, two members,
  // in the order of first adding. The result names the same set each time.
  for (const AcDbObjectId& id : {m_ids[1], m_ids[0], m_ids[1]}) {
    Name(id, entity);
    ASSERT_EQ(acedSSAdd(entity, set, result), RTNORM);
    EXPECT_EQ(result[0], set[0]);
  }
  EXPECT_EQ(host::selectionSetIds(set), (std::vector<AcDbObjectId>{m_ids[1], m_ids[0]}));

  ASSERT_EQ(acedSSSetFirst(set, set), RTNORM);
  EXPECT_EQ(host::pickFirst(), host::selectionSetIds(set));
  EXPECT_EQ(host::gripSet(), host::selectionSetIds(set));
  // Null for both arguments clears the pick-first and the grip set; the selection set itself stays
  // alive and must still be freed.
  ASSERT_EQ(acedSSSetFirst(nullptr, nullptr), RTNORM);
  EXPECT_TRUE(host::pickFirst().empty());
  EXPECT_TRUE(host::gripSet().empty());

  EXPECT_TRUE(EndCheckFails("host.selection")) << "a set not freed fails the end check";
  ASSERT_EQ(acedSSFree(set), RTNORM);
  EXPECT_FALSE(EndCheckFails("host.selection"));

  // A freed set is unknown to every call; nothing changes.
  host::setPickFirst({m_ids[2]});
  // The pick-first set was filled just before, so the last check can show that the refused
  // acedSSSetFirst did not clear it.
  EXPECT_EQ(acedSSFree(set), RTERROR);
  EXPECT_EQ(acedSSAdd(entity, set, result), RTERROR);
  EXPECT_EQ(acedSSSetFirst(set, nullptr), RTERROR);
  EXPECT_EQ(host::pickFirst(), std::vector<AcDbObjectId>{m_ids[2]});
}

TEST_F(SelectionTest, RefusesErasedEntitiesAndAFailedNewSet) {
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, m_ids[0], AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(object->erase(), Acad::eOk);
  ASSERT_EQ(object->close(), Acad::eOk);
  ads_name entity, set;
  // An erased entity still gives a name, so the refusal below comes from acedSSAdd and not from
  // the conversion.
  Name(m_ids[0], entity);
  EXPECT_EQ(acedSSAdd(entity, nullptr, set), RTERROR);

  host::setPickFirst({m_ids[0]});
  EXPECT_EQ(acedSSGet(u"_I", nullptr, nullptr, nullptr, set), RTERROR) << "only erased entities picked first";

  // The armed fault makes the next creation fail, and no half-made set may be left behind.
  kvs::testing::faults().failNth("host.ssadd", 1);
  EXPECT_EQ(acedSSAdd(nullptr, nullptr, set), RTERROR);
  EXPECT_EQ(host::liveSelectionSets(), 0u);
}

TEST_F(SelectionTest, EntityNamesAndIdsConvertBothWays) {
  ads_name name;
  EXPECT_EQ(acdbGetAdsName(name, AcDbObjectId()), Acad::eNullObjectId);
  Name(m_ids[1], name);
  AcDbObjectId id;
  ASSERT_EQ(acdbGetObjectId(id, name), Acad::eOk);
  EXPECT_EQ(id, m_ids[1]);

  ads_name set;
  ASSERT_EQ(acedSSAdd(nullptr, nullptr, set), RTNORM);
  // Sets and entities share the ads_name type, so the compiler cannot tell them apart; the
  // conversion has to refuse at run time.
  EXPECT_EQ(acdbGetObjectId(id, set), Acad::eInvalidInput) << "a set's name names no object";
  ASSERT_EQ(acedSSFree(set), RTNORM);
}

// ---- Window-message filters ----

int g_calls = 0;
// Filters are plain functions without state of their own, so both count in the shared g_calls.
// This one takes WM_USER and lets the rest pass.
bool Handles(MSG* message) {
  ++g_calls;
  return message->message == WM_USER;
}
bool Ignores(MSG*) {
  ++g_calls;
  return false;
}

TEST(WinMsgFilterTest, DeliversToFiltersInOrderUntilOneHandles) {
  // The counter is global and would otherwise keep calls from an earlier test.
  g_calls = 0;
  ASSERT_TRUE(acedRegisterFilterWinMsg(&Ignores));
  ASSERT_TRUE(acedRegisterFilterWinMsg(&Handles));
  EXPECT_FALSE(acedRegisterFilterWinMsg(&Handles)) << "registered already";
  EXPECT_FALSE(acedRegisterFilterWinMsg(nullptr));

  MSG message{};
  message.message = WM_USER;
  EXPECT_TRUE(host::deliverWinMsg(message));
  message.message = WM_NULL;
  EXPECT_FALSE(host::deliverWinMsg(message));
  // WM_USER passes Ignores and stops at Handles, and WM_NULL goes through both: 2 + 2. In the
  // reverse order WM_USER would stop after one call and the total would be 3.
  EXPECT_EQ(g_calls, 4);

  EXPECT_TRUE(EndCheckFails("host.filterWinMsg"));
  EXPECT_TRUE(acedRemoveFilterWinMsg(&Handles));
  EXPECT_FALSE(acedRemoveFilterWinMsg(&Handles)) << "removed already";
  EXPECT_TRUE(acedRemoveFilterWinMsg(&Ignores));
  EXPECT_FALSE(EndCheckFails("host.filterWinMsg"));
  message.message = WM_USER;
  EXPECT_FALSE(host::deliverWinMsg(message));
}

TEST(WinMsgFilterTest, TheFaultPointRefusesARegistration) {
  kvs::testing::faults().failNth("host.filterWinMsg", 1);
  EXPECT_FALSE(acedRegisterFilterWinMsg(&Handles));
  EXPECT_EQ(host::filterWinMsgCount(), 0u);
}

TEST(CommandLineTest, PrintsTheFormattedTextToThePromptChannel) {
  EXPECT_EQ(acutPrintf(u"\n"), RTNORM);
  // The %s inside the argument must come out as text; it would be read as a format if the argument
  // were formatted again.
  EXPECT_EQ(acutPrintf(u"%s", u"50%s done"), RTNORM);
  EXPECT_EQ(kvs::testing::journal("host.prompt").lines(),
            (std::vector<std::string>{"print \n", "print 50%s done"}));
}

}  // namespace KVS_UNITY_ID
}  // namespace
