// Tests of documents of spaces and blocks: kinds, names, the work ids the id link map gives their
// records, and records that are no block or are erased.
#include "DocumentTestFixture.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DocumentTest;

class SpaceDocumentTest : public DocumentTest {
 protected:
  static std::u16string Name(IKvDocument* document) {
    KvsStringW name;
    EXPECT_EQ(document->getName(name), S_OK);
    return name.GetString();
  }
};

TEST_F(SpaceDocumentTest, SpacesAndBlocksGetDocumentsOfTheirKind) {
  struct Case {
    const char* what;
    AcDbObjectId id;
    DWORD kind;
    const char16_t* name;
    bool layout, model, xref;
  };
  const Case cases[] = {
      {"model space", m_db->modelSpaceId(), 120, u"Model", true, true, false},
      {"paper space", m_db->paperSpaceId(), 56, u"Layout1", true, false, false},
      {"block", AddBlock(u"Door"), 24, u"Door", false, false, false},
      {"external reference", AddBlock(u"Site", true), 152, u"Site", false, false, true},
  };
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IKvDocumentPtr space = gKvDocManager.GetSpaceDocument(c.id, false);
    ASSERT_TRUE(!!space);
    EXPECT_EQ(space->GetKindFlags(), c.kind);
    EXPECT_EQ(Name(space), c.name);
    EXPECT_TRUE(space->isSub());
    EXPECT_EQ(space->IsLayoutSpace(), c.layout);
    EXPECT_EQ(space->isModel(), c.model);
    EXPECT_EQ(Impl(space)->isXref(), c.xref);
    EXPECT_EQ(space->getWorkID(), gIdsManager.getKvsIdByAcadId(c.id, false));
    EXPECT_EQ(space->getKey(), top->getWorkID());
    EXPECT_TRUE(space->GetParentDocument().IsSamePointer(top));
    EXPECT_TRUE(gKvDocManager.GetSpaceDocument(c.id, false).IsSamePointer(space));
    EXPECT_TRUE(gKvDocManager.GetDocumentById(space->getWorkID()).IsSamePointer(space));
  }
  EXPECT_EQ(Impl(top)->subDocuments().GetSize(), 4);
  EXPECT_EQ(gKvDocManager.documentCount(), 1);
}

TEST_F(SpaceDocumentTest, DocumentByIdMakesTheSpaceOfALinkedRecord) {
  const AcDbObjectId block = AddBlock(u"Window");
  const kvsWorkID id = gIdsManager.getKvsIdByAcadId(block, true);
  IKvDocumentPtr space = gKvDocManager.GetDocumentById(id);
  ASSERT_TRUE(!!space);
  EXPECT_EQ(space->getWorkID(), id);
  EXPECT_EQ(Impl(space)->tableRecordId(), block);
}

TEST_F(SpaceDocumentTest, RecordsThatAreNoLiveBlock) {
  // A layer is no block: nothing is made and nothing stays open.
  EXPECT_TRUE(!gKvDocManager.GetSpaceDocument(m_db->layerTableId(), false));

  // An erased block: a document when erased ones are asked for, but not registered nor listed.
  const AcDbObjectId block = AddBlock(u"Gone");
  Erase(block);
  EXPECT_TRUE(!gKvDocManager.GetSpaceDocument(block, false));
  IKvDocumentPtr erased = gKvDocManager.GetSpaceDocument(block, true);
  ASSERT_TRUE(!!erased);
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, false);
  EXPECT_EQ(Impl(top)->subDocuments().GetSize(), 0);
  EXPECT_FALSE(gKvDocManager.GetSpaceDocument(block, true).IsSamePointer(erased));
}

TEST_F(SpaceDocumentTest, CurrentSpaceOfTheWorkingDrawing) {
  EXPECT_EQ(gKvDocManager.GetCurrentSpaceDocument()->GetKindFlags(), 120u);
  ASSERT_EQ(m_db->setTilemode(false), Acad::eOk);
  EXPECT_EQ(gKvDocManager.GetCurrentSpaceDocument()->GetKindFlags(), 56u);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_TRUE(!gKvDocManager.GetCurrentSpaceDocument());
}

TEST_F(SpaceDocumentTest, RecordOpenForWriteIsReadThroughATransaction) {
  AcDbObject* model = nullptr;
  ASSERT_EQ(acdbOpenObject(model, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  IKvDocumentPtr space = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
  EXPECT_EQ(m_db->transactionManager()->numActiveTransactions(), 0);
  model->close();
  ASSERT_TRUE(!!space);
  EXPECT_EQ(space->GetKindFlags(), 120u);
}

TEST_F(SpaceDocumentTest, TopDocumentNamesAndPaths) {
  IKvDocumentPtr unsaved = gKvDocManager.GetOrCreateDocument(m_db, true);
  KvsStringW text;
  EXPECT_EQ(unsaved->getName(text), S_OK);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(unsaved->getFilePath(text), E_FAIL);
  EXPECT_TRUE(unsaved->hasNoFullPath());

  AcApDocument* host = kvs::testing::host::openDocument(u"Plan.dwg");
  IKvDocumentPtr shown = gKvDocManager.GetOrCreateDocument(host->database(), true);
  EXPECT_EQ(Name(shown), u"Plan.dwg");
  EXPECT_EQ(shown->getFilePath(text), S_OK);
  EXPECT_EQ(std::u16string(text.GetString()), u"Plan.dwg");

  const std::u16string path = Path("named.dwg");
  ASSERT_EQ(m_db->saveAs(path.c_str()), Acad::eOk);
  EXPECT_EQ(Name(unsaved), path);
  EXPECT_FALSE(unsaved->hasNoFullPath());
}

}  // namespace KVS_UNITY_ID
}  // namespace
