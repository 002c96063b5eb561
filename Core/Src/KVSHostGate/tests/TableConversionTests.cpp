// Tests of the conversions between platform tables and host tables.
#include "StyleManagerScope.h"
#include "Styles/CKvTextStyleCache.h"
#include "TableConversionFixture.h"
#include "Tables/TableConversion.h"
#include "Tables/TableValueMaps.h"

#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbTable.h>
#include <KvTyp/Testing/KvTypFormattedTextTesting.h>
#include <KvxCtl/Testing/TableSamples.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::gate::tables::HostTableToPlatform;
using kvs::gate::tables::PlatformTableToHost;
using kvs::testing::TestTable;
using kvs::testing::gate::TableConversionTest;

TEST_F(TableConversionTest, PlatformTableBecomesAHostTableWithItsLayoutContentAndProperties) {
  TestTable* table = NewPlatformTable();
  FillSample(*table);
  table->setLayer(u"0");
  table->setColor(CEntCvt::ColorFromIndex(1));
  KvGeMatrix3d move;
  move.setToTranslation(KvGeVector3d(5, 0, 0));
  table->transform(move);

  AcDbTable host;
  ASSERT_TRUE(PlatformTableToHost(table, static_cast<IKvTable*>(table), &host));
  EXPECT_EQ(host.numRows(), 3);
  EXPECT_EQ(host.numColumns(), 3);
  // One merge: the one-cell "range" is not merged.
  EXPECT_EQ(host.numMergedRanges(), 1);
  int minRow = -1, maxRow = -1;
  EXPECT_TRUE(host.isMergedCell(1, 0, &minRow, &maxRow));
  EXPECT_EQ(minRow, 0);
  EXPECT_EQ(maxRow, 1);
  EXPECT_FALSE(host.isMergedCell(2, 2));
  // A formula mentioning "Row" keeps its evaluated text; another goes over as the formula.
  EXPECT_FALSE(host.hasFormula(0, 1));
  EXPECT_EQ(Take(host.textString(0, 1)), u"1");
  EXPECT_EQ(Take(host.formula(0, 2)), u"=A1*2");
  EXPECT_EQ(Take(host.textString(0, 0)), u"Merged");
  EXPECT_EQ(host.alignment(2, 1), AcDb::kBottomCenter);
  EXPECT_EQ(host.alignment(1, 1), AcDb::kMiddleCenter);
  EXPECT_FALSE(host.isBackgroundColorNone(1, 1));
  EXPECT_EQ(host.backgroundColor(1, 1), CEntCvt::ColorToAc(0x0000FF));
  EXPECT_TRUE(host.isBackgroundColorNone(0, 0));
  EXPECT_TRUE(host.isColumnHidden(2));
  EXPECT_FALSE(host.isColumnHidden(1));
  // Platform edge 1 (left) is the host's 8, platform 8 (bottom) the host's 4.
  EXPECT_EQ(host.gridVisibility(1, 2, AcDb::kLeftMask), AcDb::kInvisible);
  EXPECT_EQ(host.gridLineWeight(1, 2, AcDb::kLeftMask), AcDb::kLnWt050);
  EXPECT_EQ(host.gridColor(1, 2, AcDb::kBottomMask), CEntCvt::ColorToAc(0x00FF00));
  EXPECT_EQ(host.gridVisibility(1, 2, AcDb::kBottomMask), AcDb::kVisible);
  // The default colour and lineweight of an edge are the text-format object's.
  EXPECT_EQ(host.gridLineWeight(0, 0, AcDb::kTopMask), AcDb::kLnWt025);
  EXPECT_DOUBLE_EQ(host.columnWidth(1), 30.0);
  EXPECT_DOUBLE_EQ(host.rowHeight(2), 12.0);
  EXPECT_EQ(StyleName(host.tableStyle()), u"Kavrix");
  // Position, then the platform object's transformation; its entity properties.
  EXPECT_TRUE(host.position().isEqualTo(AcGePoint3d(15, 20, 0)));
  EXPECT_EQ(host.color(), CEntCvt::ColorToAc(CEntCvt::ColorFromIndex(1)));
  table->Release();
}

TEST_F(TableConversionTest, EachNewTableStyleTakesTheNextFreeNameAfterTheProducts) {
  TestTable* table = NewPlatformTable();
  std::vector<std::u16string> names;
  for (int i = 0; i < 3; ++i) {
    AcDbTable host;
    ASSERT_TRUE(PlatformTableToHost(table, static_cast<IKvTable*>(table), &host));
    names.push_back(StyleName(host.tableStyle()));
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Kavrix", u"Kavrix 1", u"Kavrix 2"}));
  table->Release();
}

TEST_F(TableConversionTest, ATextStyleTheDrawingLacksIsMadeByTheStyleManagerAndUsed) {
  kvs::testing::gate::StyleManagerScope styles;
  struct CacheScope {
    CKvTextStyleCache cache;
    CacheScope() { gpKvTextStyleCache = &cache; }
    ~CacheScope() {
      gpKvTextStyleCache = nullptr;
      CEntCvt::ResetCaches();
    }
  } textStyles;
  TestTable* table = NewPlatformTable();
  ASSERT_EQ(table->SetTextStyle(0, 0, u"Narrow"), S_OK);
  AcDbTable host;
  ASSERT_TRUE(PlatformTableToHost(table, static_cast<IKvTable*>(table), &host));
  const AcDbObjectId style = host.textStyle(0, 0);
  ASSERT_FALSE(style.isNull());
  AcDbTextStyleTableRecord* record = nullptr;
  ASSERT_EQ(acdbOpenObject(record, style, AcDb::kForRead), Acad::eOk);
  const ACHAR* name = nullptr;
  EXPECT_EQ(record->getName(name), Acad::eOk);
  EXPECT_EQ(std::u16string(name ? name : u""), u"Narrow");
  record->close();
  table->Release();
}

TEST_F(TableConversionTest, AnObjectWithoutADocumentIsNotConverted) {
  TestTable* table = NewPlatformTable();
  table->setDocument(kvsWorkID());
  AcDbTable host;
  EXPECT_FALSE(PlatformTableToHost(table, static_cast<IKvTable*>(table), &host));
  EXPECT_TRUE(AcDbTableStyle::dictionaryId(m_db).isNull()) << "no style made";
  table->Release();
}

TEST_F(TableConversionTest, HostTableBecomesAPlatformTableWithBlocksTypesFormattedTextAndEdges) {
  kvs::testing::kvtyp::setFormattedTextDefaults(0x00FFFFFF, 25, 2.5, u"Standard");
  AcDbTable host;
  ASSERT_EQ(host.setSize(2, 2), Acad::eOk);
  const AcDbObjectId block = AddBlock(u"Bolt");
  ASSERT_EQ(host.setBlockTableRecordId(0, 0, block), Acad::eOk);
  ASSERT_EQ(host.setBlockScale(0, 0, 2.0), Acad::eOk);
  ASSERT_EQ(host.setRotation(0, 0, std::numbers::pi / 2), Acad::eOk);
  ASSERT_EQ(host.setDataType(0, 1, AcValue::kDouble), Acad::eOk);
  ASSERT_EQ(host.setTextString(0, 1, u"3.5"), Acad::eOk);
  ASSERT_EQ(host.setTextString(1, 0, u"{\\H5;\\W0.8;\\Q15;\\C1;\\FArial|b1;Big}\\Lsmall"), Acad::eOk);
  ASSERT_EQ(host.setGridVisibility(1, 1, AcDb::kTopMask, AcDb::kInvisible), Acad::eOk);
  ASSERT_EQ(host.setGridLineWeight(1, 1, AcDb::kLeftMask, AcDb::kLnWt030), Acad::eOk);
  ASSERT_EQ(host.setColorIndex(3), Acad::eOk);

  auto* table = new TestTable;
  table->AddRef();
  ASSERT_TRUE(HostTableToPlatform(&host, static_cast<IKvTable*>(table)));
  EXPECT_EQ(table->GetRowCount(), 2);
  KvsStringW blockName;
  KvGeMatrix3d blockTransform;
  ASSERT_EQ(table->GetBlockContent(0, 0, blockName, blockTransform), S_OK);
  EXPECT_EQ(std::u16string(blockName.GetString()), u"Bolt");
  KvGePoint3d corner(1, 0, 0);
  corner.transformBy(blockTransform);
  EXPECT_TRUE(corner.isEqualTo(KvGePoint3d(0, 2, 0))) << "a quarter turn about Z, scaled by 2";
  EXPECT_EQ(table->GetDataType(0, 1), 1);
  EXPECT_EQ(std::u16string(table->GetText(0, 1).GetString()), u"3.5");
  // The formatted text's plain text, with its first chunk's look.
  EXPECT_EQ(std::u16string(table->GetText(1, 0).GetString()), u"Bigsmall");
  const TestTable::Cell* formatted = table->cell(1, 0);
  ASSERT_TRUE(formatted->format.has_value());
  EXPECT_DOUBLE_EQ(formatted->format->height, 5.0);
  EXPECT_DOUBLE_EQ(formatted->format->width, 0.8);
  EXPECT_NEAR(formatted->format->oblique, 15 * std::numbers::pi / 180, 1e-12);
  EXPECT_EQ(formatted->format->color, CEntCvt::ColorFromIndex(1));
  EXPECT_EQ(std::u16string(formatted->format->font.GetString()), u"Arial");
  // An invisible edge is "no fill"; a visible one keeps its lineweight (host left 8 -> platform 1).
  KvTableEdge edge;
  ASSERT_EQ(table->GetEdge(1, 1, 2, edge), S_OK);
  EXPECT_EQ(edge.color, 0xFEFFFFu);
  EXPECT_FALSE(edge.visible);
  ASSERT_EQ(table->GetEdge(1, 1, 1, edge), S_OK);
  EXPECT_EQ(edge.lineWeight, 30);
  // The row heights add up to more than zero: the entity properties go over.
  EXPECT_EQ(table->getColor(), CEntCvt::ColorFromIndex(3));
  table->Release();
}

// The cell rotation does not round-trip: whole degrees one way, 1 radian for any non-zero value the
// other way.
TEST_F(TableConversionTest, CellRotationIsWholeDegreesFromTheHostAndOneRadianToIt) {
  AcDbTable host;
  ASSERT_EQ(host.setRotation(0, 0, 1.0), Acad::eOk);
  auto* back = new TestTable;
  back->AddRef();
  ASSERT_TRUE(HostTableToPlatform(&host, static_cast<IKvTable*>(back)));
  EXPECT_EQ(back->GetRotation(0, 0), 57);

  TestTable* table = NewPlatformTable();
  table->SetRotation(0, 0, 30);
  AcDbTable made;
  ASSERT_TRUE(PlatformTableToHost(table, static_cast<IKvTable*>(table), &made));
  EXPECT_DOUBLE_EQ(made.rotation(0, 0), 1.0);
  table->Release();
  back->Release();
}

TEST_F(TableConversionTest, RoundTripKeepsSizesMergesTextsAlignmentsAndEdges) {
  TestTable* table = NewPlatformTable();
  FillSample(*table);
  AcDbTable host;
  ASSERT_TRUE(PlatformTableToHost(table, static_cast<IKvTable*>(table), &host));
  auto* back = new TestTable;
  back->AddRef();
  ASSERT_TRUE(HostTableToPlatform(&host, static_cast<IKvTable*>(back)));
  EXPECT_EQ(back->GetRowCount(), 3);
  EXPECT_EQ(back->GetColumnCount(), 3);
  EXPECT_EQ(back->merges, (decltype(back->merges){{{0, 0}, {1, 0}}}));
  EXPECT_EQ(std::u16string(back->GetText(0, 0).GetString()), u"Merged");
  EXPECT_EQ(std::u16string(back->GetFormula(0, 2).GetString()), u"=A1*2");
  EXPECT_EQ(std::u16string(back->GetText(2, 1).GetString()), u"plain");
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      if (row == 1 && column == 0) continue;  // covered by the merge
      SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
      EXPECT_EQ(back->GetAlignment(row, column), table->GetAlignment(row, column));
      EXPECT_EQ(back->GetBackground(row, column), table->GetBackground(row, column));
    }
  KvTableEdge edge;
  ASSERT_EQ(back->GetEdge(1, 2, 8, edge), S_OK);
  EXPECT_EQ(edge.color, 0x00FF00u);
  EXPECT_EQ(edge.lineWeight, 35);
  ASSERT_EQ(back->GetEdge(1, 2, 1, edge), S_OK);
  EXPECT_FALSE(edge.visible);
  EXPECT_DOUBLE_EQ(back->GetColumnWidth(1), 30.0);
  EXPECT_DOUBLE_EQ(back->GetRowHeight(2), 12.0);
  table->Release();
  back->Release();
}

}  // namespace KVS_UNITY_ID
}  // namespace
