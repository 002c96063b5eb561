// Tests of the document switch: the document of a drawing is current inside the guard, and what was
// current before is set again after it, nested and on an exception.
#include "Documents/CKvDocumentSwitch.h"
#include "DocumentTestFixture.h"

#include <KvTyp/KvTyp.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DocumentTest;

class DocumentSwitchTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    m_other = new AcDbDatabase(true, true);
    m_third = new AcDbDatabase(true, true);
  }
  void TearDown() override {
    Forget();
    delete m_other;
    delete m_third;
    DocumentTest::TearDown();
  }
  static AcDbDatabase* CurrentDatabase() { return Impl(gpKvDocManager->GetCurrentDocument())->database(); }
  static bool OverrideIs(IKvDocument* document) { return gKvDocManager.GetCurrentDocument().IsSamePointer(document); }

  AcDbDatabase* m_other = nullptr;
  AcDbDatabase* m_third = nullptr;
};

TEST_F(DocumentSwitchTest, MakesTheDrawingCurrentForTheScope) {
  ASSERT_EQ(gpKvDocManager, &gKvDocManager);
  IKvDocumentPtr working = gKvDocManager.GetWorkingDocument();
  {
    CKvDocumentSwitch guard(m_other);
    EXPECT_EQ(CurrentDatabase(), m_other);
    EXPECT_EQ(gKvDocManager.GetCurrentDatabase(), m_other);
  }
  // The document from before is set explicitly: it stays current when the working drawing changes.
  EXPECT_EQ(CurrentDatabase(), m_db);
  acdbHostApplicationServices()->setWorkingDatabase(m_third);
  EXPECT_TRUE(OverrideIs(working));
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
  EXPECT_EQ(gKvDocManager.documentCount(), 2);
}

TEST_F(DocumentSwitchTest, NullDatabaseFallsBackToTheWorkingDrawing) {
  IKvDocumentPtr other = gKvDocManager.GetOrCreateDocument(m_other, true);
  gKvDocManager.SetCurrentDocument(other);
  {
    CKvDocumentSwitch guard(static_cast<AcDbDatabase*>(nullptr));
    EXPECT_EQ(CurrentDatabase(), m_db);
  }
  EXPECT_TRUE(OverrideIs(other));
}

TEST_F(DocumentSwitchTest, NestedGuardsRestoreInTurnAlsoOnAnException) {
  IKvDocumentPtr before = gKvDocManager.GetOrCreateDocument(m_third, true);
  gKvDocManager.SetCurrentDocument(before);
  try {
    CKvDocumentSwitch outer(m_db);
    EXPECT_EQ(CurrentDatabase(), m_db);
    {
      CKvDocumentSwitch inner(m_other);
      EXPECT_EQ(CurrentDatabase(), m_other);
    }
    EXPECT_EQ(CurrentDatabase(), m_db);
    CKvDocumentSwitch thrown(m_other);
    throw std::runtime_error("command failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(OverrideIs(before));
}

TEST_F(DocumentSwitchTest, DocumentFormSetsThatDocument) {
  IKvDocumentPtr other = gKvDocManager.GetOrCreateDocument(m_other, true);
  IKvDocumentPtr working = gKvDocManager.GetWorkingDocument();
  {
    CKvDocumentSwitch guard(static_cast<IKvDocument*>(other));
    EXPECT_TRUE(OverrideIs(other));
    {
      CKvDocumentSwitch cleared(static_cast<IKvDocument*>(nullptr));
      EXPECT_TRUE(OverrideIs(working));
    }
    EXPECT_TRUE(OverrideIs(other));
  }
  EXPECT_TRUE(OverrideIs(working));
}

}  // namespace KVS_UNITY_ID
}  // namespace
