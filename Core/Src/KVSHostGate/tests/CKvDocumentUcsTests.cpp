// The document's user coordinate system: the host editor's current one as a platform matrix, read and
// set.
#include "DocumentTestFixture.h"

#include <Host/AcEd.h>
#include <Host/Testing/EditorTesting.h>
#include <KvsHostBridge.h>
#include <Windows/Testing/Faults.h>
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

TEST_F(CKvDocumentUcsTest, SetThenGetGivesTheMatrixBack) {
  IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(m_db, true);
  AcGeMatrix3d moved;
  moved.setCoordSystem(AcGePoint3d(5, -1, 2), AcGeVector3d::kXAxis, AcGeVector3d::kZAxis, -AcGeVector3d::kYAxis);
  EXPECT_EQ(document->SetUCS(ac2kv(moved)), S_OK);
  KvGeMatrix3d ucs;
  EXPECT_EQ(document->GetUCS(ucs), S_OK);
  EXPECT_EQ(kv2ac(ucs), moved);
  EXPECT_TRUE(MonitorLines().empty());
}

// A host refusal answers E_FAIL with the call's text; a refused read leaves the output as it was.
TEST_F(CKvDocumentUcsTest, HostRefusalsAreReported) {
  IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(m_db, true);
  kvs::testing::faults().failAlways("host.ucs.set");
  AcGeMatrix3d moved;
  moved.setToTranslation(AcGeVector3d(1, 2, 3));
  EXPECT_EQ(document->SetUCS(ac2kv(moved)), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: Acad::eOk != acedSetCurrentUCS(kv2ac(ucs)) "));

  kvs::testing::faults().failAlways("host.ucs.get");
  KvGeMatrix3d ucs = ac2kv(moved);
  EXPECT_EQ(document->GetUCS(ucs), E_FAIL);
  EXPECT_EQ(kv2ac(ucs), moved);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: Acad::eOk != acedGetCurrentUCS(aucs) "));
  kvs::testing::faults().clear();
  EXPECT_EQ(document->GetUCS(ucs), S_OK);
  EXPECT_EQ(ucs, KvGeMatrix3d::kIdentity);
}

}  // namespace KVS_UNITY_ID
}  // namespace
