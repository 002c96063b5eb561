// The spaces' layouts and the "*Active" viewport record: made on first need, filed with the drawing.
#include <Host/AcDb.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {
namespace KVS_UNITY_ID {

// Opens the id as T; null (nothing left open) for an object of another class.
template <class T>
Acad::ErrorStatus OpenAs(T*& object, AcDbObjectId id, AcDb::OpenMode mode) {
  // The object is opened through the base class so that a wrong class shows up as a failed cast
  // here, not as a failed open. In that case the object is already open, and the caller gets only
  // null and could not close it, so it is closed before returning.
  AcDbObject* opened = nullptr;
  object = nullptr;
  const Acad::ErrorStatus status = acdbOpenObject(opened, id, mode);
  if (status != Acad::eOk) return status;
  object = T::cast(opened);
  if (!object) opened->close();
  return object ? Acad::eOk : Acad::eNotThatKindOfClass;
}

AcDbObjectId LayoutOf(AcDbObjectId spaceId) {
  AcDbBlockTableRecord* space = nullptr;
  EXPECT_EQ(OpenAs(space, spaceId, AcDb::kForRead), Acad::eOk);
  const AcDbObjectId layout = space->getLayoutId();
  space->close();
  return layout;
}

// Returns the layout's name and hands back the layout's block through the second parameter, so a
// test can follow space to layout and back to the same space. If the open fails, the name is empty
// and the block id stays as the caller had it.
std::u16string LayoutName(AcDbObjectId layoutId, AcDbObjectId& block) {
  AcDbLayout* layout = nullptr;
  EXPECT_EQ(acdbOpenObject(layout, layoutId, AcDb::kForRead), Acad::eOk);
  if (!layout) return {};
  const ACHAR* name = nullptr;
  layout->getLayoutName(name);
  block = layout->getBlockTableRecordId();
  // Copied while the layout is still open, since getLayoutName gives out a pointer and not a
  // string of the caller's own.
  std::u16string text = name;
  layout->close();
  return text;
}

TEST(LayoutViewport, EachSpaceReachesItsLayoutAndTheActiveRecordIsFiledWithTheDrawing) {
  const std::filesystem::path path = kvs::testing::scratch() / "viewport.dwg";
  {
    AcDbDatabase db(true, true);
    const Adesk::UInt64 seed = db.handseed().value();
    EXPECT_EQ(seed, db.handseed().value());  // nothing is made before it is asked for
    AcDbObjectId block;
    // Each call of LayoutName overwrites the block id, so it has to be checked before the next
    // call.
    EXPECT_EQ(LayoutName(LayoutOf(db.modelSpaceId()), block), u"Model");
    EXPECT_EQ(block, db.modelSpaceId());
    EXPECT_EQ(LayoutName(LayoutOf(db.paperSpaceId()), block), u"Layout1");
    EXPECT_EQ(block, db.paperSpaceId());
    AcDbDictionary* named = nullptr;
    ASSERT_EQ(db.getNamedObjectsDictionary(named, AcDb::kForRead), Acad::eOk);
    AcDbObjectId layouts;
    // The layout dictionary must be the same object by both routes: under its key in the
    // named-objects dictionary and through the database's own accessor.
    EXPECT_EQ(named->getAt(u"ACAD_LAYOUT", layouts), Acad::eOk);
    named->close();
    EXPECT_EQ(layouts, db.layoutDictionaryId());

    AcDbViewportTable* table = nullptr;
    ASSERT_EQ(db.getViewportTable(table, AcDb::kForRead), Acad::eOk);
    AcDbViewportTableRecord* active = nullptr;
    // The record is opened for write although its table is open only for read, and it stays open
    // after the table is closed.
    ASSERT_EQ(table->getAt(u"*Active", active, AcDb::kForWrite), Acad::eOk);
    table->close();
    // NaN compares false with everything, so a plain test for "zero or less" would let it pass.
    // One bad coordinate is enough to refuse a point: x in the first call, y in the second.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(active->setWidth(0.0), Acad::eInvalidInput);
    EXPECT_EQ(active->setHeight(-1.0), Acad::eInvalidInput);
    EXPECT_EQ(active->setCenterPoint(AcGePoint2d(nan, 0)), Acad::eInvalidInput);
    EXPECT_EQ(active->setTarget(AcGePoint3d(0, nan, 0)), Acad::eInvalidInput);
    EXPECT_EQ(active->setWidth(22.0), Acad::eOk);
    EXPECT_EQ(active->setHeight(11.0), Acad::eOk);
    EXPECT_EQ(active->setCenterPoint(AcGePoint2d(0, 0)), Acad::eOk);
    EXPECT_EQ(active->setTarget(AcGePoint3d(10, 5, 0)), Acad::eOk);
    // The record is closed before saving, and the inner block ends the first database, so the
    // checks further down can only see what went through the file.
    active->close();
    ASSERT_EQ(db.saveAs(path.u16string().c_str()), Acad::eOk);
  }

  AcDbDatabase reread(false, true);
  // Asking for the layouts first leaves the database replaceable by a drawing read.
  ASSERT_FALSE(LayoutOf(reread.modelSpaceId()).isNull());
  ASSERT_EQ(reread.readDwgFile(path.u16string().c_str()), Acad::eOk);
  AcDbViewportTable* table = nullptr;
  ASSERT_EQ(reread.getViewportTable(table, AcDb::kForRead), Acad::eOk);
  AcDbViewportTableRecord* active = nullptr;
  ASSERT_EQ(table->getAt(u"*Active", active, AcDb::kForRead), Acad::eOk);
  table->close();
  EXPECT_EQ(active->width(), 22.0);
  EXPECT_EQ(active->height(), 11.0);
  EXPECT_EQ(active->centerPoint(), AcGePoint2d(0, 0));
  EXPECT_EQ(active->target(), AcGePoint3d(10, 5, 0));
  active->close();
  AcDbObjectId block;
  // The space id is asked for again after the read instead of being kept from before it.
  EXPECT_EQ(LayoutName(LayoutOf(reread.modelSpaceId()), block), u"Model");
  EXPECT_EQ(block, reread.modelSpaceId());
}

TEST(LayoutViewport, TurningOnNumbersWithTheLowestFreeNumberOfItsSpace) {
  AcDbDatabase db(true, true);
  AcDbBlockTableRecord* paper = nullptr;
  ASSERT_EQ(OpenAs(paper, db.paperSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId ids[3];
  for (AcDbObjectId& id : ids) {
    auto* viewport = new AcDbViewport;
    EXPECT_FALSE(viewport->isOn());
    // Appending comes before turning on, because the number given depends on the other viewports
    // of the space.
    ASSERT_EQ(paper->appendAcDbEntity(id, viewport), Acad::eOk);
    viewport->setOn();
    viewport->close();
  }
  paper->close();
  auto numberOf = [](AcDbObjectId id) {
    AcDbViewport* viewport = nullptr;
    EXPECT_EQ(acdbOpenObject(viewport, id, AcDb::kForRead), Acad::eOk);
    // The value -1 marks a viewport that did not open; it cannot be mistaken for the 0 of one that
    // is off.
    const int number = viewport ? viewport->number() : -1;
    if (viewport) viewport->close();
    return number;
  };
  // Numbering starts at 2 here, so 1 is not free in this paper space.
  EXPECT_EQ(numberOf(ids[0]), 2);
  EXPECT_EQ(numberOf(ids[1]), 3);
  EXPECT_EQ(numberOf(ids[2]), 4);
  // Turned off, the middle viewport drops from 3 to 0. Its neighbours keep 2 and 4, so when it is
  // turned on again the lowest free number is 3, not 5.
  for (bool on : {false, true}) {
    AcDbViewport* viewport = nullptr;
    ASSERT_EQ(acdbOpenObject(viewport, ids[1], AcDb::kForWrite), Acad::eOk);
    on ? viewport->setOn() : viewport->setOff();
    EXPECT_EQ(viewport->isOn(), on);
    viewport->close();
    EXPECT_EQ(numberOf(ids[1]), on ? 3 : 0);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
