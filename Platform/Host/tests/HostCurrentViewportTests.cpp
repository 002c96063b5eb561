// The current viewport of the working drawing in model and paper space, view records made current in
// it, and the counted exchange between the live viewports and the viewport table.
#include <Host/AcDbViewport.h>
#include <Host/AcEd.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/ViewTesting.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

// Exercises how the current viewport is found, changed by a view, and exchanged with the viewport
// table. The fixture opens a document and keeps the ids of its active table record and two
// paper-space viewports; the tests then choose among them through tilemode and CVPORT. Calls that
// take no database depend on the working one, so each test clears it only at its end. SetShort
// sends the number as a 16-bit RTSHORT value; its ASSERT leaves only this helper, so a test
// carries on after a failed set.
void SetShort(const char16_t* name, int number) {
  resbuf value{};
  value.restype = RTSHORT;
  value.resval.rint = static_cast<Adesk::Int16>(number);
  ASSERT_EQ(acedSetVar(name, &value), RTNORM);
}

// A drawing of an open document: "*Active" and two paper-space viewports numbered 1 and 2.
class CurrentViewport : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests can use the members without
  // checking them again.
  void SetUp() override {
    m_document = kvs::testing::host::openDocument();
    ASSERT_NE(m_document, nullptr);
    kvs::testing::host::setDocumentWriteLocks(m_document, 1);
    m_db = acdbHostApplicationServices()->workingDatabase();
    AcDbViewportTable* table = nullptr;
    ASSERT_EQ(m_db->getViewportTable(table, AcDb::kForRead), Acad::eOk);
    table->getAt(u"*Active", m_active);
    table->close();
    m_sheet = AppendViewport(1);
    m_floating = AppendViewport(2);
  }

  // Uses EXPECT because ASSERT needs a function returning void. The number is set before the
  // append, and it is what CVPORT is later matched against.
  AcDbObjectId AppendViewport(int number) {
    AcDbObject* space = nullptr;
    AcDbObjectId id;
    EXPECT_EQ(acdbOpenObject(space, m_db->paperSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* viewport = new AcDbViewport;
    viewport->kvsSetNumber(number);
    EXPECT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(id, viewport), Acad::eOk);
    // Once appended, the viewport belongs to the database, so it is closed rather than deleted.
    // Leaving it or the space open for write would block later opens, such as the one of
    // m_floating below.
    viewport->close();
    space->close();
    return id;
  }

  AcApDocument* m_document = nullptr;
  AcDbDatabase* m_db = nullptr;
  AcDbObjectId m_active, m_sheet, m_floating;
};

TEST_F(CurrentViewport, ModelSpaceUsesTheActiveRecordAndPaperSpaceTheViewportNumberedCvport) {
  const AcDbObjectId none;
  // In model space the answer is a table record and the entity id is null; in paper space it is
  // the other way round. acedActiveViewportId follows whichever applies. CVPORT 3 matches neither
  // viewport, so all three ids are null.
  struct Case {
    const char* what;
    int tilemode, cvport;
    AcDbObjectId active;  // acedActiveViewportId
    AcDbObjectId record;  // acdbGetCurVportTableRecordId
    AcDbObjectId entity;  // acedGetCurViewportObjectId
  } cases[] = {
      {"model space", 1, 2, m_active, m_active, none},
      {"model space ignores CVPORT", 1, 1, m_active, m_active, none},
      {"the layout's own viewport", 0, 1, m_sheet, none, m_sheet},
      {"a floating viewport", 0, 2, m_floating, none, m_floating},
      {"no viewport of that number", 0, 3, none, none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(m_db->setTilemode(c.tilemode == 1), Acad::eOk);
    SetShort(u"CVPORT", c.cvport);
    EXPECT_EQ(acedActiveViewportId(), c.active);
    EXPECT_EQ(acdbGetCurVportTableRecordId(m_db), c.record);
    EXPECT_EQ(acedGetCurViewportObjectId(), c.entity);
  }
  EXPECT_TRUE(acdbGetCurVportTableRecordId(nullptr).isNull());

  AcDbViewportTableRecord* active = nullptr;
  AcDbObject* opened = nullptr;
  ASSERT_EQ(acdbOpenObject(opened, m_active, AcDb::kForRead), Acad::eOk);
  active = AcDbViewportTableRecord::cast(opened);
  // The rows above set CVPORT to 1, 2 and 3, yet the record's number is still 2.
  EXPECT_EQ(active->number(), 2);  // CVPORT's default
  EXPECT_EQ(active->kvsSetNumber(0), Acad::eInvalidInput);
  opened->close();

  // Without a working database both queries answer a null id instead of failing.
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_TRUE(acedActiveViewportId().isNull());
  EXPECT_TRUE(acedGetCurViewportObjectId().isNull());
}

TEST_F(CurrentViewport, AViewMadeCurrentChangesTheCurrentViewportOfEitherSpace) {
  AcDbViewTableRecord view;
  ASSERT_EQ(view.setCenterPoint(AcGePoint2d(30, 40)), Acad::eOk);
  ASSERT_EQ(view.setWidth(80), Acad::eOk);
  ASSERT_EQ(view.setHeight(60), Acad::eOk);
  ASSERT_EQ(view.setTarget(AcGePoint3d(1, 2, 3)), Acad::eOk);

  // A null viewport means the current one, here the *Active record because the drawing is still in
  // model space.
  ASSERT_EQ(acedSetCurrentView(&view, nullptr), Acad::eOk);
  AcDbObject* opened = nullptr;
  ASSERT_EQ(acdbOpenObject(opened, m_active, AcDb::kForRead), Acad::eOk);
  const auto* active = AcDbViewportTableRecord::cast(opened);
  EXPECT_EQ(active->centerPoint(), AcGePoint2d(30, 40));
  EXPECT_EQ(active->width(), 80);
  EXPECT_EQ(active->height(), 60);
  EXPECT_EQ(active->target(), AcGePoint3d(1, 2, 3));
  opened->close();

  ASSERT_EQ(m_db->setTilemode(false), Acad::eOk);
  SetShort(u"CVPORT", 2);
  ASSERT_EQ(acedSetCurrentView(&view, nullptr), Acad::eOk);
  AcDbViewport* viewport = nullptr;
  // Opened for write because the same pointer is handed to acedSetCurrentView below.
  ASSERT_EQ(acdbOpenObject(viewport, m_floating, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(viewport->viewCenter(), AcGePoint2d(30, 40));
  // The entity takes the view's height as its view height, while the view's width of 80 does not
  // reach its own width.
  EXPECT_EQ(viewport->viewHeight(), 60);
  EXPECT_EQ(viewport->width(), 12);  // the sheet size stays
  ASSERT_EQ(view.setHeight(5), Acad::eOk);
  EXPECT_EQ(acedSetCurrentView(&view, viewport), Acad::eOk);  // the given viewport, open for write
  EXPECT_EQ(viewport->viewHeight(), 5);
  viewport->close();
  // Both ways of naming the viewport write one line each: centre, width, height. Only the third
  // shows height 5, set just before that call.
  EXPECT_THAT(kvs::testing::journal("host.gfx").lines(),
              testing::ElementsAre("setCurrentView 30,40 80 60", "setCurrentView 30,40 80 60",
                                   "setCurrentView 30,40 80 5"));

  SetShort(u"CVPORT", 4);
  EXPECT_EQ(acedSetCurrentView(&view, nullptr), Acad::eNotApplicable);
  // CVPORT still names a missing viewport here, so this answer shows that a null view is refused
  // before the viewport is looked up.
  EXPECT_EQ(acedSetCurrentView(nullptr, nullptr), Acad::eInvalidInput);
  SetShort(u"CVPORT", 1);
  // CVPORT 1 selects m_sheet, and the error forced on opening it must come back unchanged.
  kvs::testing::host::failOpen(m_sheet, Acad::eWasErased);
  EXPECT_EQ(acedSetCurrentView(&view, nullptr), Acad::eWasErased);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(acedSetCurrentView(&view, nullptr), Acad::eNoDatabase);
}

TEST_F(CurrentViewport, ViewportsAndTheTableExchangeAreCounted) {
  // One direction runs twice and the other once, so swapped counters would show as 1 and 2 instead
  // of 2 and 1.
  EXPECT_EQ(acedVports2VportTableRecords(), Acad::eOk);
  EXPECT_EQ(acedVportTableRecords2Vports(), Acad::eOk);
  EXPECT_EQ(acedVports2VportTableRecords(), Acad::eOk);
  const auto writes = kvs::testing::host::viewportWrites();
  EXPECT_EQ(writes.toTable, 2);
  EXPECT_EQ(writes.toViewports, 1);
  EXPECT_THAT(kvs::testing::journal("host.gfx").lines(),
              testing::ElementsAre("vports2VportTableRecords", "vportTableRecords2Vports", "vports2VportTableRecords"));
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(acedVports2VportTableRecords(), Acad::eNoDatabase);
  EXPECT_EQ(acedVportTableRecords2Vports(), Acad::eNoDatabase);
  // The refused call must not be counted, so the total stays at 2.
  EXPECT_EQ(kvs::testing::host::viewportWrites().toTable, 2);
}

}  // namespace KVS_UNITY_ID
}  // namespace
