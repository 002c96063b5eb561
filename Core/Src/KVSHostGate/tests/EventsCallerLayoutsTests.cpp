// The event bridge's layout, long-transaction, theme and transaction handlers through the host.
#include "BridgeHostFixture.h"
#include "IGate/CKvNativeGate.h"
#include "Managers/CKvsTransactionManager.h"

#include <KvTyp/Testing/KvTypTesting.h>

#include <Host/AcDbLayout.h>
#include <Host/AcDbLongTransaction.h>
#include <Host/AdUiTheme.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::BridgeTest;
using Lines = std::vector<std::string>;

class LayoutEventsTest : public BridgeTest {};

// A deleted layout reaches the platform as the sub-document of its block record.
TEST_F(LayoutEventsTest, RemovedLayoutSendsItsSubDocument) {
  const AcDbObjectId layoutId = kvs::testing::host::addPaperLayout(m_db, u"Extra");
  AcDbObjectId recordId;
  {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, layoutId, AcDb::kForRead), Acad::eOk);
    recordId = AcDbLayout::cast(object)->getBlockTableRecordId();
    object->close();
  }
  IKvDocumentPtr space = gKvDocManager.GetSpaceDocument(recordId, false);
  ASSERT_TRUE(space);
  AddLayoutManagerReactor();
  Clear();
  EXPECT_EQ(acdbHostApplicationServices()->layoutManager()->deleteLayout(u"Extra"), Acad::eOk);
  RemoveLayoutManagerReactor();
  EXPECT_EQ(Dispatched(), Lines{"OnLayoutToBeRemoved " + IdText(space)});
}

// A reference edit limits the work set to its objects until it is checked in or aborted.
TEST_F(LayoutEventsTest, ReferenceEditKeepsAWorkSetUntilCheckInOrAbort) {
  CKvNativeGate gate;
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  kvs::testing::host::setDocumentWriteLocks(document, 1);
  AcDbDatabase* database = document->database();
  const AcDbObjectId inside = Add(database);
  const AcDbObjectId outside = Add(database);
  AddLongTransactionReactor();
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save);
    EXPECT_TRUE(gate.isInWorkingSet(outside));
    kvs::testing::host::referenceEdit(document, {inside}, {});
    EXPECT_TRUE(gate.isInWorkingSet(inside));
    EXPECT_FALSE(gate.isInWorkingSet(outside));
    kvs::testing::host::referenceClose(document, save);
    EXPECT_TRUE(gate.isInWorkingSet(outside)) << "check-in and abort drop the work set";
  }
  RemoveLongTransactionReactor();
  kvs::testing::host::setDocumentWriteLocks(document, 0);
  kvs::testing::host::closeDocument(document);
}

TEST_F(LayoutEventsTest, ThemeChangeSendsEvent30) {
  CAdUiThemeManager* manager = GetAdUiThemeManager();
  CAdUiTheme* theme = manager->GetTheme(u"PropertyPalette");
  ASSERT_NE(theme, nullptr);
  AddThemeReactor(theme);
  kvs::testing::host::setThemeColor(u"PropertyPalette", 3, 0x123456);
  RemoveThemeReactor(theme);
  kvs::testing::host::setThemeColor(u"PropertyPalette", 3, 0x654321);
  manager->ReleaseTheme(theme);
  EXPECT_EQ(Dispatched(), Lines{"OnEvent 30 null null"});
}

// A host transaction of the working drawing: the trigger notice before it starts, the flush before it
// ends only outside commands, neither while the platform does not want it (slot 73) or while the
// working drawing's record holds its ending mark. The gate's own transaction end holds that mark, so it
// does not flush from inside itself.
TEST_F(LayoutEventsTest, TransactionsTriggerAndFlushOnlyWhenNothingHoldsThemBack) {
  struct Case {
    const char* label;
    bool slot73;
    int depth;
    bool marked;
    bool throughGate;
    Lines calls;
  };
  const Case cases[] = {
      {"plain", false, 0, false, false, {"OnGripTrigger", "Flush"}},
      {"slot 73", true, 0, false, false, {}},
      {"in a command", false, 1, false, false, {"OnGripTrigger"}},
      {"marked", false, 0, true, false, {}},
      {"the gate's own", false, 0, false, true, {"OnGripTrigger"}},
  };
  CKvsTransactionManager transactions;
  AcDbTransactionManager* host = m_db->transactionManager();
  host->addReactor(&gEventsCaller);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    kvs::testing::kvtyp::objManager().setSlot73(c.slot73);
    gEventsCaller.m_nCommandDepth = c.depth;
    CKvsDbTransaction& record = transactions.Record(m_db);
    record.SetEnding(c.marked);
    Clear();
    if (c.throughGate) {
      ASSERT_EQ(transactions.StartTransaction(), S_OK);
      EXPECT_EQ(transactions.EndTransaction(), S_OK);
    } else {
      ASSERT_NE(host->startTransaction(), nullptr);
      host->endTransaction();
    }
    Lines calls;
    for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
      if (line == "OnGripTrigger" || line == "Flush") calls.push_back(line);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(record.IsEnding(), c.marked) << "the bridge puts the mark back as it found it";
    record.SetEnding(false);
  }
  host->removeReactor(&gEventsCaller);
  kvs::testing::kvtyp::objManager().setSlot73(false);
}

// A flush that throws before a host transaction ends passes to the host, and the working drawing's
// ending mark does not stay behind: the next transaction flushes again.
TEST_F(LayoutEventsTest, AThrowingFlushLeavesNoEndingMark) {
  CKvsTransactionManager transactions;
  AcDbTransactionManager* host = m_db->transactionManager();
  host->addReactor(&gEventsCaller);
  ASSERT_NE(host->startTransaction(), nullptr);
  kvs::testing::faults().failAlways("kvtyp.flush");
  int ended = 0;
  EXPECT_THROW(gEventsCaller.transactionAboutToEnd(ended, nullptr), KvsThrowCode);
  kvs::testing::faults().clear();
  EXPECT_FALSE(transactions.Record(m_db).IsEnding());
  host->endTransaction();
  host->removeReactor(&gEventsCaller);
  EXPECT_EQ(Calls("kvtyp.objmgr", "Flush").size(), 2u) << "the throwing flush and the next one";
}

}  // namespace KVS_UNITY_ID
}  // namespace
