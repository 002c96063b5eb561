// The table entity's grid, cells and merges, the table style and its dictionary, and their filing.
#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbTable.h>
#include <Host/AcDbXdata.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include "EntityRecordDamage.h"
#include "HostTestObjects.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {
namespace KVS_UNITY_ID {

// Takes over the string: copies it, then frees it. Use it for text the caller must free, such as
// that of textString and formula, and not for a style's name(), which stays with the style. Null
// gives an empty string.
std::u16string TakeText(ACHAR* text) {
  std::u16string result = text ? text : u"";
  acutDelString(text);
  return result;
}

AcCmColor IndexColour(Adesk::Int16 index) {
  AcCmColor color;
  color.setColorIndex(index);
  return color;
}

// A 3 x 4 table with a merged range, texts, a formula, a background, a hidden column and custom edges.
std::unique_ptr<AcDbTable> SampleTable(AcDbDatabase& db) {
  // The table is not yet in a database, so its setters work without an open for write. The size
  // comes first, because cells outside the grid are refused. db serves only to supply a block
  // record id.
  auto table = std::make_unique<AcDbTable>();
  EXPECT_EQ(table->setSize(3, 4), Acad::eOk);
  // The arguments are first row, last row, first column, last column: rows 0 to 1 of column 0.
  EXPECT_EQ(table->mergeCells(0, 1, 0, 0), Acad::eOk);
  EXPECT_EQ(table->setTextString(0, 0, u"Head"), Acad::eOk);
  EXPECT_EQ(table->setFormula(1, 1, u"=A1+1"), Acad::eOk);
  EXPECT_EQ(table->setAlignment(2, 2, AcDb::kMiddleCenter), Acad::eOk);
  EXPECT_EQ(table->setBackgroundColor(2, 3, IndexColour(3)), Acad::eOk);
  EXPECT_EQ(table->setGridVisibility(1, 2, AcDb::kLeftMask | AcDb::kTopMask, AcDb::kInvisible), Acad::eOk);
  EXPECT_EQ(table->setGridLineWeight(1, 2, AcDb::kBottomMask, AcDb::kLnWt050), Acad::eOk);
  // Giving the cell a block record also turns it into a block cell.
  EXPECT_EQ(table->setBlockTableRecordId(2, 0, db.modelSpaceId()), Acad::eOk);
  EXPECT_EQ(table->setColumnHidden(3, true), Acad::eOk);
  EXPECT_EQ(table->setRowHeight(1, 1.5), Acad::eOk);
  EXPECT_EQ(table->setColumnWidth(2, 4.0), Acad::eOk);
  EXPECT_EQ(table->setDataType(1, 1, AcValue::kDouble), Acad::eOk);
  // Given with length 2 and kept as a unit vector, so y reads back as 1.0.
  EXPECT_EQ(table->setDirection(AcGeVector3d(0, 2, 0)), Acad::eOk);
  return table;
}

TEST(HostTable, GridMergesAndCellsKeepTheirValuesAndRefuseWhatDoesNotFit) {
  AcDbDatabase db(true, true);
  std::unique_ptr<AcDbTable> table = SampleTable(db);
  EXPECT_EQ(table->numRows(), 3);
  EXPECT_EQ(table->numColumns(), 4);
  int minRow = -1, maxRow = -1, minColumn = -1, maxColumn = -1;
  // Cell (1, 0) is not the first of its range, yet it reports the whole range. The -1 start values
  // show that each bound was written.
  EXPECT_TRUE(table->isMergedCell(1, 0, &minRow, &maxRow, &minColumn, &maxColumn));
  EXPECT_EQ((std::vector<int>{minRow, maxRow, minColumn, maxColumn}), (std::vector<int>{0, 1, 0, 0}));
  EXPECT_FALSE(table->isMergedCell(2, 0));
  // A range meeting a merged one, outside the table or inverted is refused.
  EXPECT_EQ(table->mergeCells(1, 2, 0, 1), Acad::eInvalidInput);
  // The last row would be 3, but a table of three rows ends at row 2.
  EXPECT_EQ(table->mergeCells(0, 3, 1, 1), Acad::eInvalidInput);
  // The first row, 1, lies after the last row, 0.
  EXPECT_EQ(table->mergeCells(1, 0, 1, 1), Acad::eInvalidInput);
  EXPECT_EQ(table->numMergedRanges(), 1);
  EXPECT_EQ(TakeText(table->textString(0, 0)), u"Head");
  EXPECT_EQ(TakeText(table->formula(1, 1)), u"=A1+1");
  EXPECT_EQ(table->alignment(2, 2), AcDb::kMiddleCenter);
  EXPECT_FALSE(table->isBackgroundColorNone(2, 3));
  EXPECT_TRUE(table->isBackgroundColorNone(0, 0));
  EXPECT_EQ(table->gridVisibility(1, 2, AcDb::kLeftMask), AcDb::kInvisible);
  // Only the left and top edges were hidden; the right edge of the same cell stays visible.
  EXPECT_EQ(table->gridVisibility(1, 2, AcDb::kRightMask), AcDb::kVisible);
  EXPECT_EQ(table->cellType(2, 0), AcDb::kBlockCell);
  // A cell that was not written to counts as a text cell.
  EXPECT_EQ(table->cellType(0, 1), AcDb::kTextCell);
  EXPECT_DOUBLE_EQ(table->direction().y, 1.0);
  // Cells outside the table, sizes below one and values that are not finite.
  EXPECT_EQ(table->setTextString(3, 0, u"x"), Acad::eInvalidInput);
  EXPECT_EQ(table->setAlignment(0, 0, static_cast<AcDb::CellAlignment>(10)), Acad::eInvalidInput);
  EXPECT_EQ(table->setSize(0, 2), Acad::eInvalidInput);
  EXPECT_EQ(table->setRowHeight(0, 0.0), Acad::eInvalidInput);
  // A zero vector has no direction that could be kept.
  EXPECT_EQ(table->setDirection(AcGeVector3d(0, 0, 0)), Acad::eInvalidInput);
  // Shrinking keeps the cells that remain and drops merges and hidden columns beyond the new size.
  EXPECT_EQ(table->setSize(1, 3), Acad::eOk);
  // One row is left, so the merge over rows 0 to 1 no longer fits; with three columns, the hidden
  // column 3 is gone too.
  EXPECT_EQ(table->numMergedRanges(), 0);
  EXPECT_FALSE(table->isColumnHidden(3));
  EXPECT_EQ(TakeText(table->textString(0, 0)), u"Head");
  // Unlike mergeCells, unmergeCells accepts a range that reaches beyond the table and has nothing
  // to unmerge.
  EXPECT_EQ(table->unmergeCells(0, 10, 0, 10), Acad::eOk);
}

TEST(HostTable, ResidentTableNeedsWriteAccessAndFaultPointsAnswerTheirStatus) {
  AcDbDatabase db(true, true);
  const AcDbObjectId id = kvs::testing::host::AppendClosed(db, new AcDbTable);
  AcDbTable* table = nullptr;
  ASSERT_EQ(acdbOpenObject(table, id, AcDb::kForRead), Acad::eOk);
  // The refusals must come before upgradeOpen: from then on the table is open for write, and a
  // failure can only come from the armed faults.
  EXPECT_EQ(table->setSize(2, 2), Acad::eNotOpenForWrite);
  EXPECT_EQ(table->setTextString(0, 0, u"x"), Acad::eNotOpenForWrite);
  ASSERT_EQ(table->upgradeOpen(), Acad::eOk);
  // Hits the first call only, so the same setSize succeeds further down.
  kvs::testing::faults().failNth("host.tableEntity.setSize", 1, Acad::eOutOfMemory);
  EXPECT_EQ(table->setSize(2, 2), Acad::eOutOfMemory);
  // The failed call left the new table at its single row.
  EXPECT_EQ(table->numRows(), 1);
  kvs::testing::faults().failNth("host.tableEntity.mergeCells", 1, Acad::eInvalidInput);
  EXPECT_EQ(table->setSize(2, 2), Acad::eOk);
  // Rows 0 to 1 of column 0 fit the 2 x 2 table, so this refusal comes from the fault and not from
  // the range check.
  EXPECT_EQ(table->mergeCells(0, 1, 0, 0), Acad::eInvalidInput);
  EXPECT_EQ(table->numMergedRanges(), 0);
  table->close();
}

TEST(HostTable, StylesGoToTheTableStyleDictionaryAndATakenNameIsRefused) {
  AcDbDatabase db(true, true);
  // The dictionary does not exist until the first style is posted.
  EXPECT_TRUE(AcDbTableStyle::dictionaryId(&db).isNull());
  auto* first = new AcDbTableStyle;
  ASSERT_EQ(first->createCellStyle(u"Data"), Acad::eOk);
  ASSERT_EQ(first->setGridColor(IndexColour(2), AcDb::kTopMask | AcDb::kBottomMask), Acad::eOk);
  AcDbObjectId firstId;
  ASSERT_EQ(first->postTableStyleToDb(&db, u"Product", firstId), Acad::eOk);
  // A posted style belongs to the database but is still open, so it is closed and not deleted.
  first->close();
  EXPECT_FALSE(AcDbTableStyle::dictionaryId(&db).isNull());

  // A refused post leaves the style with the caller, so a unique_ptr holds it through both
  // refusals. It is released once the third post has succeeded and the database owns it.
  auto second = std::make_unique<AcDbTableStyle>();
  AcDbObjectId secondId;
  EXPECT_EQ(second->postTableStyleToDb(&db, u"Product", secondId), Acad::eDuplicateRecordName);
  EXPECT_TRUE(secondId.isNull());
  EXPECT_EQ(second->postTableStyleToDb(&db, u"", secondId), Acad::eInvalidInput);
  ASSERT_EQ(second->postTableStyleToDb(&db, u"Product 1", secondId), Acad::eOk);
  AcDbTableStyle* posted = second.release();
  EXPECT_EQ(std::u16string(posted->name()), u"Product 1");
  posted->close();

  AcDbTableStyle* read = nullptr;
  ASSERT_EQ(acdbOpenObject(read, firstId, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(std::u16string(read->name()), u"Product");
  EXPECT_EQ(read->gridColor(AcDb::kBottomMask), IndexColour(2));
  // The grid colour was set for the top and bottom edges only; the left edge keeps the default
  // colour.
  EXPECT_EQ(read->gridColor(AcDb::kLeftMask), AcCmColor());
  read->close();
}

TEST(HostTable, TableAndStyleAreFiledWithTheDrawing) {
  const std::filesystem::path path = kvs::testing::scratch() / "table.dwg";
  // Handles are saved with the drawing, whereas object ids hold for one database only, so handles
  // are what find the two objects again.
  AcDbHandle tableHandle, styleHandle;
  AcDbTable::Data written;
  {
    AcDbDatabase db(true, true);
    std::unique_ptr<AcDbTable> sample = SampleTable(db);
    auto* style = new AcDbTableStyle;
    ASSERT_EQ(style->setAlignment(AcDb::kBottomRight), Acad::eOk);
    AcDbObjectId styleId;
    ASSERT_EQ(style->postTableStyleToDb(&db, u"Filed", styleId), Acad::eOk);
    style->close();
    // Done before the table is appended, while it needs no open for write; the style must be
    // posted first, because its id is what the table stores.
    ASSERT_EQ(sample->setTableStyle(styleId), Acad::eOk);
    // Model space takes the table over, so the unique_ptr has to let go of it.
    AcDbTable* table = sample.release();
    const AcDbObjectId id = kvs::testing::host::AppendClosed(db, table);
    tableHandle = id.handle();
    styleHandle = styleId.handle();
    ASSERT_EQ(db.saveAs(path.u16string().c_str()), Acad::eOk);
  }
  AcDbDatabase reread(false, true);
  ASSERT_EQ(reread.readDwgFile(path.u16string().c_str()), Acad::eOk);
  AcDbObjectId tableId, styleId;
  // false asks for existing objects only, so a handle that was not filed fails here instead of
  // getting a new id.
  ASSERT_EQ(reread.getAcDbObjectId(tableId, false, tableHandle), Acad::eOk);
  ASSERT_EQ(reread.getAcDbObjectId(styleId, false, styleHandle), Acad::eOk);
  AcDbTable* table = nullptr;
  ASSERT_EQ(acdbOpenObject(table, tableId, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(table->numRows(), 3);
  EXPECT_EQ(table->numColumns(), 4);
  EXPECT_TRUE(table->isMergedCell(1, 0));
  EXPECT_EQ(TakeText(table->formula(1, 1)), u"=A1+1");
  EXPECT_TRUE(table->isColumnHidden(3));
  EXPECT_EQ(table->gridLineWeight(1, 2, AcDb::kBottomMask), AcDb::kLnWt050);
  // The block reference now has to point to model space of the database that was read, not to the
  // id stored before saving.
  EXPECT_EQ(table->blockTableRecordId(2, 0), reread.modelSpaceId());
  EXPECT_EQ(table->tableStyle(), styleId);
  EXPECT_DOUBLE_EQ(table->rowHeight(1), 1.5);
  table->close();
  AcDbTableStyle* style = nullptr;
  ASSERT_EQ(acdbOpenObject(style, styleId, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(style->alignment(), AcDb::kBottomRight);
  // The style is owned by the dictionary again, so the ownership was filed as well.
  EXPECT_EQ(style->ownerId(), AcDbTableStyle::dictionaryId(&reread));
  style->close();
}

// Every truncation, byte flip and huge value of the filed records: a refused read leaves the object as
// it was.
TEST(HostTable, DamagedTableAndStyleRecordsAreRefusedWithoutChange) {
  AcDbDatabase db(true, true);
  std::unique_ptr<AcDbTable> table = SampleTable(db);
  // The smaller table still holds the merged range, the head text and the formula with its data
  // type, so the damage also reaches these parts of the record.
  ASSERT_EQ(table->setSize(2, 2), Acad::eOk);
  kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(db, *table);
  AcDbTableStyle style;
  // The name is set directly, because this style is never posted to the dictionary.
  ASSERT_EQ(style.setName(u"S"), Acad::eOk);
  kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(db, style);
}

}  // namespace KVS_UNITY_ID
}  // namespace
