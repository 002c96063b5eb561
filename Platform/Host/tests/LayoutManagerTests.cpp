// The layout manager's layouts made, found, made current by id and their tabs refreshed; paper space
// switched to; floating viewports found at a paper point; blocks cloned between drawings; a block's
// filed origin.
#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbIdMapping.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/AcEd.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using Lines = std::vector<std::string>;

// Logs the names of created layouts in the order they are announced. The text is converted and
// stored, so the log does not depend on the name pointer after the callback.
struct CreatedWatcher : AcDbLayoutManagerReactor {
  void layoutCreated(const ACHAR* name, const AcDbObjectId&) override {
    log.push_back(kvs::testing::text(name));
  }
  Lines log;
};

class LayoutManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_document = host::openDocument();
    ASSERT_NE(m_document, nullptr);
    // The tests below change the document's database, so the write lock count is set before any of
    // them runs.
    host::setDocumentWriteLocks(m_document, 1);
    m_db = m_document->database();
    m_layouts = acdbHostApplicationServices()->layoutManager();
  }
  // ASSERT_EQ needs a function returning void. A failure here ends only this helper, and the
  // calling test goes on.
  static void SetVariable(const ACHAR* name, int number) {
    resbuf value{};
    value.restype = RTSHORT;
    value.resval.rint = number;
    ASSERT_EQ(acedSetVar(name, &value), RTNORM);
  }
  // This helper returns a value, so it can use only EXPECT_EQ. If the read fails, the zeroed
  // resbuf makes the result 0.
  static int Variable(const ACHAR* name) {
    resbuf value{};
    EXPECT_EQ(acedGetVar(name, &value), RTNORM);
    return value.resval.rint;
  }
  AcApDocument* m_document = nullptr;
  AcDbDatabase* m_db = nullptr;
  AcDbLayoutManager* m_layouts = nullptr;
};

TEST_F(LayoutManagerTest, CreatedLayoutsGetTheirOwnRecordAndAreAnnounced) {
  CreatedWatcher watcher;
  m_layouts->addReactor(&watcher);
  AcDbObjectId layout, block;
  ASSERT_EQ(m_layouts->createLayout(u"Sheet", layout, block), Acad::eOk);
  // Layout names are compared without regard to case: "SHEET" finds "Sheet", and creating "sheet"
  // below is a duplicate.
  EXPECT_TRUE(m_layouts->layoutExists(u"SHEET"));
  AcDbBlockTableRecord* record = nullptr;
  ASSERT_EQ(acdbOpenObject(record, block, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(record->getLayoutId(), layout);
  record->close();
  EXPECT_EQ(m_layouts->createLayout(u"sheet", layout, block), Acad::eDuplicateRecordName);
  // Both ids still held the first layout's values before the refused call, so this shows that a
  // failure resets the layout id instead of leaving a stale one.
  EXPECT_TRUE(layout.isNull());
  // Makes the next creation fail, to show that a failed attempt leaves no layout of that name
  // behind.
  kvs::testing::faults().failNth("host.layout.create", 1, Acad::eOutOfMemory);
  EXPECT_EQ(m_layouts->createLayout(u"Other", layout, block), Acad::eOutOfMemory);
  EXPECT_FALSE(m_layouts->layoutExists(u"Other"));
  EXPECT_EQ(m_layouts->createLayout(u"", layout, block), Acad::eInvalidInput);
  // The duplicate, the injected failure and the empty name add nothing to the log: only a layout
  // that was really made is announced.
  EXPECT_EQ(watcher.log, Lines{"Sheet"});

  // A deleted layout's record number is not given twice.
  AcDbObjectId second, secondBlock;
  ASSERT_EQ(m_layouts->createLayout(u"Second", second, secondBlock), Acad::eOk);
  // Deleting Sheet between the two creations is what provokes a clash. Second and Third are each
  // created with the same number of layouts present, so a record number derived from that count
  // would come out the same for both.
  ASSERT_EQ(m_layouts->deleteLayout(u"Sheet"), Acad::eOk);
  AcDbObjectId third, thirdBlock;
  ASSERT_EQ(m_layouts->createLayout(u"Third", third, thirdBlock), Acad::eOk);
  AcDbBlockTable* table = nullptr;
  ASSERT_EQ(m_db->getBlockTable(table), Acad::eOk);
  AcDbObjectId found;
  for (const AcDbObjectId& id : {secondBlock, thirdBlock}) {
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, id, AcDb::kForRead), Acad::eOk);
    const ACHAR* name = nullptr;
    space->getName(name);
    // Looking each record up by its own name must lead back to the same id. If two records shared
    // a name, the lookup could return only one of them and the other would fail here.
    EXPECT_EQ(table->getAt(name, found), Acad::eOk);
    EXPECT_EQ(found, id) << kvs::testing::text(name);
    space->close();
  }
  table->close();
  // The manager holds a plain pointer to a local object, so the watcher must be removed before it
  // goes out of scope.
  m_layouts->removeReactor(&watcher);
}

TEST_F(LayoutManagerTest, CurrentByIdTabsAndPaperSpaceAreJournaled) {
  AcDbObjectId layout, block;
  ASSERT_EQ(m_layouts->createLayout(u"Sheet", layout, block), Acad::eOk);
  EXPECT_EQ(acedPspace(), Acad::eNotApplicable) << "the model is shown";
  // Drops what the steps so far may have logged, so that the comparison below covers only the
  // calls that follow.
  kvs::testing::journal("host.layout").clear();
  ASSERT_EQ(m_layouts->setCurrentLayoutId(layout), Acad::eOk);
  std::u16string current;
  m_layouts->getActiveLayoutName(current);
  EXPECT_EQ(current, u"Sheet");
  // CVPORT 1 stands for paper space itself and higher numbers for viewports. Starting from 2 makes
  // the switch by acedPspace visible as a change to 1.
  SetVariable(u"CVPORT", 2);
  ASSERT_EQ(acedPspace(), Acad::eOk);
  EXPECT_EQ(Variable(u"CVPORT"), 1);
  m_layouts->updateLayoutTabs();
  EXPECT_EQ(kvs::testing::journal("host.layout").lines(),
            (Lines{"setCurrentLayoutId Sheet", "pspace", "updateLayoutTabs"}));
  EXPECT_EQ(m_layouts->setCurrentLayoutId(block), Acad::eInvalidInput) << "a record is no layout";
  // Even with a fault armed, the model space id gives eInvalidInput, not eLockViolation: an
  // unsuitable id takes precedence over the injected failure.
  kvs::testing::faults().failNth("host.layout.setCurrent", 1, Acad::eLockViolation);
  EXPECT_EQ(m_layouts->setCurrentLayoutId(m_db->modelSpaceId()), Acad::eInvalidInput);
}

TEST_F(LayoutManagerTest, ViewportsAtAPaperPointIncludeTheirBorders) {
  AcDbObjectId layout, block;
  ASSERT_EQ(m_layouts->createLayout(u"Sheet", layout, block), Acad::eOk);
  ASSERT_EQ(m_layouts->setCurrentLayoutId(layout), Acad::eOk);
  std::vector<AcDbObjectId> viewports;
  // With width 8 and height 4 the viewports span x from -4 to 4 and from 2 to 10, both with y from
  // -2 to 2. They overlap where x lies between 2 and 4.
  for (double x : {0.0, 6.0}) {
    auto* viewport = new AcDbViewport;
    viewport->setCenterPoint(AcGePoint3d(x, 0, 0));
    viewport->setWidth(8);
    viewport->setHeight(4);
    AcDbBlockTableRecord* record = nullptr;
    ASSERT_EQ(acdbOpenObject(record, block, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    ASSERT_EQ(record->appendAcDbEntity(id, viewport), Acad::eOk);
    // Once appended, the viewport belongs to the database, so it is closed and not deleted. The
    // record is closed too, which lets the next pass open it for write again.
    viewport->close();
    record->close();
    viewports.push_back(id);
  }
  AcDbObjectIdArray ids;
  ASSERT_EQ(m_layouts->kvsViewportsAt(AcGePoint3d(3, 2, 0), ids), Acad::eOk);
  EXPECT_EQ(ids.length(), 2) << "on both viewports' borders";
  // x = -3 lies only in the first viewport. A length of 1 also shows that the call replaces the
  // array's content, since appending to the two earlier ids would give 3.
  ASSERT_EQ(m_layouts->kvsViewportsAt(AcGePoint3d(-3, 0, 0), ids), Acad::eOk);
  ASSERT_EQ(ids.length(), 1);
  EXPECT_EQ(ids[0], viewports[0]);
  // x = 20 is beyond the second viewport's right edge at 10. Finding nothing is still eOk, with an
  // empty array.
  ASSERT_EQ(m_layouts->kvsViewportsAt(AcGePoint3d(20, 0, 0), ids), Acad::eOk);
  EXPECT_EQ(ids.length(), 0);
}

TEST_F(LayoutManagerTest, WblockCloneObjectsCopiesABlockWithItsEntitiesIntoAnotherDrawing) {
  // The first argument builds the default drawing, which supplies the block table used below; the
  // second keeps the database free of any document.
  AcDbDatabase source(true, true);
  AcDbBlockTable* table = nullptr;
  ASSERT_EQ(source.getBlockTable(table, AcDb::kForWrite), Acad::eOk);
  auto* record = new AcDbBlockTableRecord;
  record->setName(u"Bolt");
  AcDbObjectId sourceBlock;
  ASSERT_EQ(table->add(sourceBlock, record), Acad::eOk);
  table->close();
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0));
  // The record stays open after being added to the table, so the line and the origin can be set
  // before it is closed.
  ASSERT_EQ(record->appendAcDbEntity(line), Acad::eOk);
  line->close();
  ASSERT_EQ(record->setOrigin(AcGePoint3d(1, 1, 0)), Acad::eOk);
  record->close();

  AcDbObjectIdArray ids;
  ids.append(sourceBlock);
  AcDbIdMapping map;
  ASSERT_EQ(m_db->wblockCloneObjects(ids, m_db->blockTableId(), map, AcDb::kDrcReplace), Acad::eOk);
  // The pair goes in with only its key, the source id; compute looks that key up in the mapping
  // and fills in the clone's id.
  AcDbIdPair pair(sourceBlock, AcDbObjectId(), false);
  ASSERT_TRUE(map.compute(pair));
  ASSERT_EQ(pair.value().database(), m_db);
  AcDbBlockTableRecord* clone = nullptr;
  ASSERT_EQ(acdbOpenObject(clone, pair.value(), AcDb::kForRead), Acad::eOk);
  // Only the record's id was passed, so the line must have come along as its content. The database
  // check below shows that the line was copied, not shared with the source.
  ASSERT_EQ(clone->kvsEntityIds().size(), 1u);
  EXPECT_EQ(clone->kvsEntityIds()[0].database(), m_db);
  EXPECT_EQ(clone->origin(), AcGePoint3d(1, 1, 0));
  clone->close();

  // The name is held now: replacing it is not modelled, ignoring maps onto the held record.
  AcDbIdMapping again;
  EXPECT_EQ(m_db->wblockCloneObjects(ids, m_db->blockTableId(), again, AcDb::kDrcReplace),
            Acad::eNotImplementedYet);
  ASSERT_EQ(m_db->wblockCloneObjects(ids, m_db->blockTableId(), again, AcDb::kDrcIgnore), Acad::eOk);
  AcDbIdPair kept(sourceBlock, AcDbObjectId(), false);
  ASSERT_TRUE(again.compute(kept));
  // Under kDrcIgnore the mapping leads to the record cloned earlier, and isCloned is false because
  // this call made no new copy.
  EXPECT_EQ(kept.value(), pair.value());
  EXPECT_FALSE(kept.isCloned());
  EXPECT_EQ(m_db->wblockCloneObjects(ids, m_db->modelSpaceId(), again, AcDb::kDrcIgnore), Acad::eInvalidInput)
      << "a record into a space";
}

TEST_F(LayoutManagerTest, ABlocksOriginIsFiled) {
  AcDbBlockTable* table = nullptr;
  ASSERT_EQ(m_db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
  auto* record = new AcDbBlockTableRecord;
  record->setName(u"Based");
  ASSERT_EQ(record->setOrigin(AcGePoint3d(1.5, -2, 3)), Acad::eOk);
  // The refused value must leave the origin set just before untouched; the comparison after
  // reading the file back would show otherwise.
  EXPECT_EQ(record->setOrigin(AcGePoint3d(std::nan(""), 0, 0)), Acad::eInvalidInput);
  ASSERT_EQ(table->add(record), Acad::eOk);
  // Record and table were open for write, so both are closed before the drawing is saved.
  record->close();
  table->close();
  const std::u16string path = (kvs::testing::scratch() / "based.dwg").u16string();
  ASSERT_EQ(m_db->saveAs(path.c_str()), Acad::eOk);

  // Here the first argument is false: a database that is to be filled by readDwgFile must start
  // without the default drawing.
  AcDbDatabase read(false, true);
  ASSERT_EQ(read.readDwgFile(path.c_str()), Acad::eOk);
  AcDbBlockTable* readTable = nullptr;
  ASSERT_EQ(read.getBlockTable(readTable), Acad::eOk);
  AcDbObjectId id;
  ASSERT_EQ(readTable->getAt(u"Based", id), Acad::eOk);
  readTable->close();
  AcDbBlockTableRecord* readRecord = nullptr;
  ASSERT_EQ(acdbOpenObject(readRecord, id, AcDb::kForRead), Acad::eOk);
  // 1.5, -2 and 3 have exact binary forms, so the comparison needs no allowance for rounding.
  EXPECT_EQ(readRecord->origin(), AcGePoint3d(1.5, -2, 3));
  readRecord->close();
}

}  // namespace KVS_UNITY_ID
}  // namespace
