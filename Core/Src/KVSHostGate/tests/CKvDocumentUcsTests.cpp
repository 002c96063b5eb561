// The document's user coordinate system: the host editor's current one as a platform matrix.
#include "DocumentTestFixture.h"

#include <Host/AcEd.h>
#include <Host/Testing/EditorTesting.h>
#include <KvsHostBridge.h>
#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

using CKvDocumentUcsTest = kvs::testing::gate::DocumentTest;

TEST_F(CKvDocumentUcsTest, GivesTheHostsCurrentUcs) {
  IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(m_db, true);
  ASSERT_TRUE(document);
  KvGeMatrix3d ucs;
  EXPECT_EQ(document->GetUCS(ucs), S_OK);
  EXPECT_EQ(ucs, KvGeMatrix3d::kIdentity);
  AcGeMatrix3d rotated;
  rotated.setCoordSystem(AcGePoint3d(1, 2, 3), AcGeVector3d::kYAxis, -AcGeVector3d::kXAxis,
                         AcGeVector3d::kZAxis);
  kvs::testing::host::setCurrentUCS(rotated);
  EXPECT_EQ(document->GetUCS(ucs), S_OK);
  EXPECT_EQ(kv2ac(ucs), rotated);
  EXPECT_TRUE(MonitorLines().empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
