// Copies of objects or of a block into another document: as a block of a name or exploded, from the
// base point the objects give.
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEd.h>
#include <Host/AcEdReactor.h>
#include <KvsHostBridge.h>
#include <gtest/gtest.h>

#include <vector>

#include "DocumentTestFixture.h"

namespace {
namespace KVS_UNITY_ID {

// Records the base point each wblock starts from.
struct WblockWatcher : AcEditorReactor {
  void beginWblock(AcDbDatabase*, AcDbDatabase*, const AcGePoint3d*& insertionPoint) override {
    points.push_back(insertionPoint ? *insertionPoint : AcGePoint3d(-1, -1, -1));
  }
  std::vector<AcGePoint3d> points;
};

class CKvDocumentCopiesTest : public kvs::testing::gate::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    m_target = new AcDbDatabase(true, true);
    m_top = gKvDocManager.GetOrCreateDocument(m_db, true);
    m_targetTop = gKvDocManager.GetOrCreateDocument(m_target, true);
    acedEditor->addReactor(&m_watcher);
  }
  void TearDown() override {
    acedEditor->removeReactor(&m_watcher);
    m_top.Release();
    m_targetTop.Release();
    gIdsManager.PurgeDatabase(m_target);
    gKvDocManager.DropDocument(m_target);
    delete m_target;
    DocumentTest::TearDown();
  }
  static kvsWorkID WorkId(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, true); }
  // The entities of the target's model space.
  std::size_t TargetModelCount() {
    AcDbBlockTableRecord* record = nullptr;
    EXPECT_EQ(acdbOpenObject(record, m_target->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    const std::size_t count = record->kvsEntityIds().size();
    record->close();
    return count;
  }
  // The origin of the target's block of the name.
  AcGePoint3d TargetBlockOrigin(const ACHAR* name) {
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(m_target->getBlockTable(table), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(table->getAt(name, id), Acad::eOk);
    table->close();
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, id, AcDb::kForRead) != Acad::eOk) return AcGePoint3d(-1, -1, -1);
    const AcGePoint3d origin = record->origin();
    record->close();
    return origin;
  }
  bool TargetHas(const ACHAR* name) {
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(m_target->getBlockTable(table), Acad::eOk);
    const bool has = table->has(name);
    table->close();
    return has;
  }

  AcDbDatabase* m_target = nullptr;
  IKvDocumentPtr m_top, m_targetTop;
  WblockWatcher m_watcher;
};

TEST_F(CKvDocumentCopiesTest, CopyObjectsMakesABlockOrExplodesFromTheBasePoint) {
  KvsArray<kvsWorkID> lines;
  lines.Add(WorkId(Append(new AcDbLine(AcGePoint3d(2, 5, 0), AcGePoint3d(6, 7, 0)))));
  lines.Add(WorkId(Append(new AcDbLine(AcGePoint3d(3, 1, 1), AcGePoint3d(4, 9, 1)))));
  ASSERT_EQ(m_top->CopyObjectsTo(lines, m_targetTop, u"Pair", nullptr), S_OK);
  EXPECT_TRUE(TargetHas(u"Pair"));
  EXPECT_EQ(m_top->CopyObjectsTo(lines, m_targetTop, u"pair", nullptr), KVS_E_DOC_NAME_TAKEN);

  KvGeMatrix3d shift;
  shift.setToTranslation(KvGeVector3d(10, 0, 0));
  ASSERT_EQ(m_top->CopyObjectsTo(lines, m_targetTop, nullptr, &shift), S_OK);
  EXPECT_EQ(TargetModelCount(), 2u) << "exploded into model space";

  const AcDbObjectId block = AddBlock(u"Mark");
  KvsArray<kvsWorkID> reference;
  reference.Add(WorkId(Append(new AcDbBlockReference(AcGePoint3d(8, 9, 0), block))));
  ASSERT_EQ(m_top->CopyObjectsTo(reference, m_targetTop, u"Ref", nullptr), S_OK);

  ASSERT_EQ(m_watcher.points.size(), 3u);
  EXPECT_EQ(m_watcher.points[0], AcGePoint3d(2, 1, 0)) << "the minimum of the extents";
  EXPECT_EQ(m_watcher.points[1], AcGePoint3d(12, 1, 0)) << "moved by the matrix";
  EXPECT_EQ(m_watcher.points[2], AcGePoint3d(8, 9, 0)) << "a single reference's insertion point";

  IKvDocumentPtr space = gKvDocManager.GetSpaceDocument(m_target->modelSpaceId(), false);
  EXPECT_EQ(m_top->CopyObjectsTo(lines, space, nullptr, nullptr), E_FAIL) << "into a sub-document";
  EXPECT_EQ(m_top->CopyObjectsTo(lines, nullptr, nullptr, nullptr), E_FAIL);
}

// The block made keeps the base point as its origin: a reference of it at the drawing's origin puts the
// copied reference (at (10, 5, 0)) there.
TEST_F(CKvDocumentCopiesTest, ABlockOfCopiedObjectsIsInsertedFromTheBasePoint) {
  const AcDbObjectId mark = AddBlock(u"Mark");
  KvsArray<kvsWorkID> reference;
  reference.Add(WorkId(Append(new AcDbBlockReference(AcGePoint3d(10, 5, 0), mark))));
  ASSERT_EQ(m_top->CopyObjectsTo(reference, m_targetTop, u"Placed", nullptr), S_OK);
  EXPECT_EQ(TargetBlockOrigin(u"Placed"), AcGePoint3d(10, 5, 0));

  AcDbBlockTable* table = nullptr;
  ASSERT_EQ(m_target->getBlockTable(table), Acad::eOk);
  AcDbObjectId placed;
  ASSERT_EQ(table->getAt(u"Placed", placed), Acad::eOk);
  table->close();
  AcDbBlockReference inserted(AcGePoint3d(0, 0, 0), placed);
  AcDbVoidPtrArray pieces;
  ASSERT_EQ(inserted.explode(pieces), Acad::eOk);
  ASSERT_EQ(pieces.length(), 1);
  auto* copy = AcDbBlockReference::cast(static_cast<AcDbObject*>(pieces[0]));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->position().isEqualTo(AcGePoint3d(0, 0, 0)));
  delete copy;
}

TEST_F(CKvDocumentCopiesTest, CopyDocumentCopiesABlockIntoATopDocument) {
  const AcDbObjectId block = AddBlock(u"Bolt");
  {
    AcDbBlockTableRecord* record = nullptr;
    ASSERT_EQ(acdbOpenObject(record, block, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(record->setOrigin(AcGePoint3d(2, 3, 0)), Acad::eOk);
    record->close();
  }
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), block);
  IKvDocumentPtr bolt = gKvDocManager.GetSpaceDocument(block, false);
  ASSERT_EQ(bolt->CopyDocumentTo(m_targetTop, u"Bolt", nullptr), S_OK);
  EXPECT_TRUE(TargetHas(u"Bolt"));
  EXPECT_EQ(TargetBlockOrigin(u"Bolt"), AcGePoint3d(2, 3, 0)) << "the block's base point kept";
  EXPECT_EQ(bolt->CopyDocumentTo(m_targetTop, u"Bolt", nullptr), KVS_E_DOC_NAME_TAKEN);
  ASSERT_EQ(bolt->CopyDocumentTo(m_targetTop, nullptr, nullptr), S_OK);
  EXPECT_EQ(TargetModelCount(), 1u);
  EXPECT_EQ(m_top->CopyDocumentTo(m_targetTop, u"Whole", nullptr), E_NOTIMPL);
  IKvDocumentPtr space = gKvDocManager.GetSpaceDocument(m_target->modelSpaceId(), false);
  EXPECT_EQ(bolt->CopyDocumentTo(space, u"Other", nullptr), E_NOTIMPL);
}

}  // namespace KVS_UNITY_ID
}  // namespace
