// The arrow block name of a kind: the table's names, the closed filled arrow's own block "_KvsArrow"
// where the dimension's style shows another arrow, made once in the dimension's drawing, and its way
// through the dimension write.
#include "Dimensions/KvDbDimension.h"
#include "Dimensions/KvDimArrowType.h"

#include "BaseStylesFixture.h"
#include "GateHostFixture.h"
#include "KVSHostGate/KvArrowTypes.h"

#include <Host/AcDbDimensions.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <KvxCtl/Testing/DimensionDouble.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

constexpr const ACHAR* kArrowBlock = u"_KvsArrow";


// The object of the id open in the mode as a T; null (nothing left open) when it cannot be.
template <class T>
T* Open(const AcDbObjectId& id, AcDb::OpenMode mode) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, mode) != Acad::eOk) return nullptr;
  if (T* typed = T::cast(object)) return typed;
  object->close();
  return nullptr;
}

class DimArrowBlockTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    m_dotStyle = AddStyle(m_db, u"Dots", u"_DOT");
    m_plainStyle = AddStyle(m_db, u"Plain", nullptr);
    m_dim = AppendDimension(m_db, m_dotStyle);
  }

  // A dimension style of the database whose DIMBLK is the named arrow (null: none, the closed filled).
  static AcDbObjectId AddStyle(AcDbDatabase* db, const ACHAR* name, const ACHAR* arrow) {
    AcDbDimStyleTable* table = nullptr;
    EXPECT_EQ(db->getDimStyleTable(table, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbDimStyleTableRecord;
    record->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, record), Acad::eOk);
    if (arrow) {
      EXPECT_EQ(record->setDimblk(arrow), Acad::eOk);
    }
    record->close();
    table->close();
    return id;
  }
  // A rotated dimension of the style in the database's model space, closed.
  static AcDbObjectId AppendDimension(AcDbDatabase* db, const AcDbObjectId& style) {
    auto* dim = new AcDbRotatedDimension;
    auto* space = Open<AcDbBlockTableRecord>(db->modelSpaceId(), AcDb::kForWrite);
    if (!space) {
      ADD_FAILURE() << "model space does not open";
      delete dim;
      return {};
    }
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, dim), Acad::eOk);
    EXPECT_EQ(dim->setDimensionStyle(style), Acad::eOk);
    dim->close();
    space->close();
    return id;
  }
  void SetStyle(const AcDbObjectId& style) {
    auto* dim = Open<AcDbDimension>(m_dim, AcDb::kForWrite);
    ASSERT_NE(dim, nullptr);
    EXPECT_EQ(dim->setDimensionStyle(style), Acad::eOk);
    dim->close();
  }
  // The block name of the kind, asked on m_dim open for read.
  std::u16string NameOf(std::int32_t kind) {
    auto* dim = Open<AcDbDimension>(m_dim, AcDb::kForRead);
    if (!dim) return u"<not open>";
    const KvsStringW name = KvGetDimArrowBlockName(dim, kind);
    dim->close();
    return name.GetString();
  }
  // The ids of the database's block records.
  static std::vector<AcDbObjectId> Blocks(AcDbDatabase* db) {
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
    std::vector<AcDbObjectId> ids = table->kvsRecordIds();
    table->close();
    return ids;
  }
  // The entities of the database's arrow block, each checked to be the filled arrowhead solid; empty
  // when there is no such block.
  static std::vector<AcDbObjectId> ArrowBlockEntities(AcDbDatabase* db) {
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
    AcDbObjectId blockId;
    const Acad::ErrorStatus found = table->getAt(kArrowBlock, blockId);
    table->close();
    if (found != Acad::eOk) return {};
    auto* block = Open<AcDbBlockTableRecord>(blockId, AcDb::kForRead);
    if (!block) return {};
    AcDbBlockTableRecordIterator* it = nullptr;
    EXPECT_EQ(block->newIterator(it), Acad::eOk);
    std::vector<AcDbObjectId> ids;
    for (; !it->done(); it->step()) {
      AcDbEntity* entity = nullptr;
      EXPECT_EQ(it->getEntity(entity, AcDb::kForRead), Acad::eOk);
      ids.push_back(entity->objectId());
      ExpectArrowSolid(entity);
      entity->close();
    }
    delete it;
    block->close();
    return ids;
  }
  static void ExpectArrowSolid(const AcDbEntity* entity) {
    const AcDbSolid* solid = AcDbSolid::cast(entity);
    ASSERT_NE(solid, nullptr) << "the arrow block holds a solid";
    const AcGePoint3d corners[4] = {{0, 0, 0}, {-1, 0.166666667, 0}, {-1, -0.166666667, 0}, {-1, -0.166666667, 0}};
    for (Adesk::UInt16 i = 0; i < 4; ++i) {
      AcGePoint3d corner;
      EXPECT_EQ(solid->getPointAt(i, corner), Acad::eOk);
      EXPECT_EQ(corner, corners[i]) << "corner " << i;
    }
    EXPECT_EQ(solid->colorIndex(), 0) << "coloured by block";
  }

  kvs::testing::gate::ScopedBaseStyles m_styles;
  AcDbObjectId m_dotStyle, m_plainStyle, m_dim;
};

// Every kind but the closed filled one is the table's name, whatever the style; nothing is made.
TEST_F(DimArrowBlockTest, OtherKindsAreTheTableNames) {
  const std::vector<AcDbObjectId> before = Blocks(m_db);
  for (std::int32_t kind = 0; kind < kKvArrowKindCount; ++kind) {
    if (kind == 1) continue;
    SCOPED_TRACE(kind);
    EXPECT_EQ(NameOf(kind), KvGetArrowName(kind).GetString());
  }
  EXPECT_EQ(Blocks(m_db), before);
}

// The closed filled arrow keeps its own (empty) name when the style shows it already or cannot be
// read: the block table stays as it was.
TEST_F(DimArrowBlockTest, ClosedFilledNeedsNoBlockUnderAClosedFilledStyle) {
  struct Case {
    const char* name;
    bool plainStyle;
    bool styleFails;
  } cases[] = {
      {"style without DIMBLK", true, false},
      {"style that cannot be read", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetStyle(c.plainStyle ? m_plainStyle : m_dotStyle);
    const std::vector<AcDbObjectId> before = Blocks(m_db);
    if (c.styleFails) kvs::testing::host::failOpen(m_dotStyle, Acad::eWasOpenForWrite);
    EXPECT_EQ(NameOf(1), u"");
    kvs::testing::faults().clear();
    EXPECT_EQ(Blocks(m_db), before);
  }
}

// Under a style with another arrow the block is made once, with its one solid, and found the second
// time; the answer is "_KvsArrow" both times and nothing stays open.
TEST_F(DimArrowBlockTest, ArrowBlockIsMadeOnceThenFound) {
  const std::size_t blocks = Blocks(m_db).size();
  EXPECT_EQ(NameOf(1), kArrowBlock);
  const std::vector<AcDbObjectId> made = ArrowBlockEntities(m_db);
  EXPECT_EQ(made.size(), 1u);
  EXPECT_EQ(Blocks(m_db).size(), blocks + 1);

  EXPECT_EQ(NameOf(1), kArrowBlock);
  EXPECT_EQ(ArrowBlockEntities(m_db), made);
  EXPECT_EQ(Blocks(m_db).size(), blocks + 1);
  for (const AcDbObjectId& id : Blocks(m_db)) EXPECT_TRUE(kvs::testing::gate::IsClosed(id));
}

// The block goes into the dimension's own drawing; a dimension in no drawing uses the working drawing,
// and with no drawing at all the answer is "_CLOSEDBLANK".
TEST_F(DimArrowBlockTest, BlockGoesToTheDimensionsDrawing) {
  AcDbDatabase other(true, true);
  const AcDbObjectId otherDim = AppendDimension(&other, AddStyle(&other, u"Dots", u"_DOT"));
  auto* dim = Open<AcDbDimension>(otherDim, AcDb::kForRead);
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(KvGetDimArrowBlockName(dim, 1), KvsStringW(kArrowBlock));
  dim->close();
  EXPECT_EQ(ArrowBlockEntities(&other).size(), 1u);
  EXPECT_TRUE(ArrowBlockEntities(m_db).empty()) << "the working drawing is left alone";

  AcDbRotatedDimension loose;
  ASSERT_EQ(loose.setDimensionStyle(m_dotStyle), Acad::eOk);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(KvGetDimArrowBlockName(&loose, 1), KvGetArrowName(10));
  EXPECT_EQ(KvGetArrowName(10), KvsStringW(u"_CLOSEDBLANK"));
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
  EXPECT_EQ(KvGetDimArrowBlockName(&loose, 1), KvsStringW(kArrowBlock));
  EXPECT_EQ(ArrowBlockEntities(m_db).size(), 1u);
}

// A block table that another reader holds cannot be opened for write: the name comes back, nothing is
// made; the next call, with the table free, makes the block.
TEST_F(DimArrowBlockTest, TableThatCannotBeUpgradedMakesNothing) {
  const std::vector<AcDbObjectId> before = Blocks(m_db);
  AcDbBlockTable* reader = nullptr;
  ASSERT_EQ(m_db->getBlockTable(reader, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(NameOf(1), kArrowBlock);
  reader->close();
  EXPECT_EQ(Blocks(m_db), before);

  EXPECT_EQ(NameOf(1), kArrowBlock);
  EXPECT_EQ(ArrowBlockEntities(m_db).size(), 1u);
}

// The dimension write takes DIMLDRBLK of kind 1, against a style with another arrow, as the arrow block.
TEST_F(DimArrowBlockTest, DimensionWriteMakesTheArrowBlockForTheLeader) {
  kvs::testing::TestDimensionHolder* holder = nullptr;
  ASSERT_EQ(kvs::testing::makeTestDimension(kvs::testing::gate::NewWorkId(), &holder), S_OK);
  kvs::testing::TestDimension* platform = holder->dimension();
  IKvObject* sink = static_cast<IKvEntity*>(platform);

  auto* dim = Open<AcDbDimension>(m_dim, AcDb::kForWrite);
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(dim->setDimldrblk(u"_OBLIQUE"), Acad::eOk);
  EXPECT_EQ(KvDbDimension::get(sink, dim), S_OK);
  EXPECT_EQ(platform->record.dimldrblkArrow, 3);
  platform->record.dimldrblkArrow = 1;
  EXPECT_EQ(KvDbDimension::set(dim, sink), S_OK);
  EXPECT_EQ(KvGetArrowTypeByBlockId(dim->dimldrblk()), 1);
  const AcDbObjectId leaderBlock = dim->dimldrblk();
  dim->close();

  AcDbBlockTable* table = nullptr;
  ASSERT_EQ(m_db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
  AcDbObjectId arrowBlock;
  EXPECT_EQ(table->getAt(kArrowBlock, arrowBlock), Acad::eOk);
  table->close();
  EXPECT_EQ(leaderBlock, arrowBlock);
  EXPECT_EQ(ArrowBlockEntities(m_db).size(), 1u);
  holder->Release();
}

}  // namespace KVS_UNITY_ID
}  // namespace
