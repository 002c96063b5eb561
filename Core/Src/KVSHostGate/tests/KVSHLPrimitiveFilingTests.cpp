// The hidden-line primitive's filing (a saved and reopened drawing, a later version, DXF), its refused
// edits, its transformed copy, extents and plane.
#include "GateHostFixture.h"
#include "ReopenedDrawings.h"

#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/KVSHLPrimitive.h"

#include <Host/AcDbFiler.h>
#include <Host/AcGe.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <numbers>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using ::testing::Contains;

class HLPrimitiveFilingTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    KVSHLPrimitive::rxInit();
  }
  void TearDown() override {
    m_reopened.DeleteAll();
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  static KVSHLPrimitive* Made() {
    auto* prim = new KVSHLPrimitive;
    prim->setPosition(AcGePoint3d(1, 2, 3));
    prim->setDirection(AcGeVector3d(0, 0, -1));
    prim->setKind(4);
    prim->setFlags(0x6);
    return prim;
  }

  kvs::testing::gate::ReopenedDrawings m_reopened;
};

bool SameWorkId(const kvsWorkID& a, const kvsWorkID& b) {
  return std::memcmp(&a.guid, &b.guid, sizeof(GUID)) == 0 && a.index == b.index;
}

// Saved and reopened: point, direction, kind, flags and the work id come back, the work id linked to
// the reread entity; the colour word is the default parameter 5 at reading time, not a filed value.
TEST_F(HLPrimitiveFilingTest, ADrawingKeepsTheSymbolAndRelinksItsWorkId) {
  kvs::testing::kvtyp::defParams().setParam(5, 11);
  KVSHLPrimitive* made = Made();
  ASSERT_EQ(made->colorWord(), 11u);
  const kvsWorkID workId = made->workId();
  const AcDbObjectId id = Append(made);
  kvs::testing::kvtyp::defParams().setParam(5, 42);
  AcDbDatabase* reopened = m_reopened.SaveAndReopen(m_db, "hl-primitive.dwg");
  const AcDbObjectId again = kvs::testing::gate::ReopenedDrawings::Same(reopened, id);
  KVSHLPrimitive* prim = nullptr;
  ASSERT_EQ(acdbOpenObject(prim, again, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(prim->position(), AcGePoint3d(1, 2, 3));
  EXPECT_EQ(prim->direction(), AcGeVector3d(0, 0, -1));
  EXPECT_EQ(prim->kind(), 4);
  EXPECT_EQ(prim->flags(), 0x6);
  EXPECT_TRUE(SameWorkId(prim->workId(), workId));
  EXPECT_EQ(prim->colorWord(), 42u);
  prim->close();
  EXPECT_EQ(gIdsManager.getIdByKvsId(workId), again);
  EXPECT_TRUE(kvs::testing::gate::IsClosed(again));
}

// A record of version 2 is reported with the class name and refused; DXF is written with the class's
// marker and never read.
TEST_F(HLPrimitiveFilingTest, LaterVersionsAndDxfAreRefused) {
  std::unique_ptr<KVSHLPrimitive> prim(Made());
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  ASSERT_EQ(prim->AcDbEntity::dwgOutFields(&filer), Acad::eOk);
  filer.writeInt32(2);
  filer.writePoint3d(AcGePoint3d(9, 9, 9));
  filer.rewind();
  kvs::testing::journal("kvtyp.context").clear();
  std::unique_ptr<KVSHLPrimitive> target(new KVSHLPrimitive);
  EXPECT_EQ(target->dwgInFields(&filer), Acad::eRecordNotReadable);
  EXPECT_THAT(kvs::testing::journal("kvtyp.context").lines(), Contains("ReportUnreadableRecord KVSHLPrimitive 2"));
  EXPECT_EQ(target->position(), AcGePoint3d(0, 0, 0));
  EXPECT_EQ(target->kind(), 0) << "a new primitive draws nothing";

  AcDbMemoryDxfFiler dxf;
  ASSERT_EQ(prim->dxfOutFields(&dxf), Acad::eOk);
  ASSERT_GT(dxf.itemCount(), 0);
  const AcDbMemoryDxfFiler::Item& marker = dxf.itemAt(dxf.itemCount() - 1);
  EXPECT_EQ(marker.code, AcDb::kDxfSubclass);
  EXPECT_EQ(marker.text, u"KVSHLPRIMITIVE");
  dxf.rewind();
  EXPECT_EQ(prim->dxfInFields(&dxf), Acad::eRecordNotReadable);
}

// Colour and lineweight stay, transforming changes nothing, the transformed copy is a new primitive
// (own work id) with the symbol's data; the extents are the point and the primitive is not planar.
TEST_F(HLPrimitiveFilingTest, EditsRefusedCopyKeepsTheSymbol) {
  kvs::testing::kvtyp::defParams().setParam(5, 7);
  std::unique_ptr<KVSHLPrimitive> prim(Made());
  ASSERT_EQ(prim->AcDbEntity::setColorIndex(5), Acad::eOk);
  ASSERT_EQ(prim->AcDbEntity::setLineWeight(AcDb::kLnWt050), Acad::eOk);
  prim->setColor(0x123456);
  EXPECT_EQ(prim->setColorIndex(1), Acad::eNotApplicable);
  EXPECT_EQ(prim->setLineWeight(AcDb::kLnWt100), Acad::eNotApplicable);
  EXPECT_EQ(prim->colorIndex(), 5);
  EXPECT_EQ(prim->lineWeight(), AcDb::kLnWt050);

  const AcGeMatrix3d move = AcGeMatrix3d::rotation(std::numbers::pi / 3, AcGeVector3d::kXAxis) *
                            AcGeMatrix3d::scaling(2.0) * AcGeMatrix3d::translation(AcGeVector3d(5, 6, 7));
  EXPECT_EQ(prim->transformBy(move), Acad::eOk);
  EXPECT_EQ(prim->position(), AcGePoint3d(1, 2, 3));
  EXPECT_EQ(prim->direction(), AcGeVector3d(0, 0, -1));

  AcDbEntity* copy = nullptr;
  ASSERT_EQ(prim->getTransformedCopy(move, copy), Acad::eOk);
  std::unique_ptr<AcDbEntity> held(copy);
  auto* moved = KVSHLPrimitive::cast(copy);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->position(), AcGePoint3d(1, 2, 3));
  EXPECT_EQ(moved->direction(), AcGeVector3d(0, 0, -1));
  EXPECT_EQ(moved->kind(), 4);
  EXPECT_EQ(moved->flags(), 0x6);
  EXPECT_EQ(moved->colorWord(), 0x123456u);
  EXPECT_FALSE(moved->workId() == prim->workId());
  EXPECT_EQ(moved->colorIndex(), 256) << "the properties of a new entity";

  AcDbExtents extents;
  ASSERT_EQ(prim->getGeomExtents(extents), Acad::eOk);
  EXPECT_EQ(extents.minPoint(), AcGePoint3d(1, 2, 3));
  EXPECT_EQ(extents.maxPoint(), AcGePoint3d(1, 2, 3));
  EXPECT_FALSE(prim->isPlanar());
  AcGePlane plane;
  AcDb::Planarity planarity = AcDb::kPlanar;
  EXPECT_EQ(prim->getPlane(plane, planarity), Acad::eNotApplicable);
}

// Every truncation of the record after the entity's part, and each item written as another type: a
// refusal (301) leaves the primitive as it was; only the whole record reads.
TEST_F(HLPrimitiveFilingTest, DamagedRecordsAreRefusedUnchanged) {
  constexpr int kItems = 7;  // version, point, direction, kind, flags, GUID, index
  const KVSHLPrimitive source;
  const kvsWorkID filedId = source.workId();
  int read = 0;
  for (int keep = 0; keep <= kItems; ++keep) {
    for (int wrong = -1; wrong < keep; ++wrong) {
      SCOPED_TRACE("keep " + std::to_string(keep) + " wrong " + std::to_string(wrong));
      AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
      source.AcDbEntity::dwgOutFields(&filer);
      for (int i = 0; i < keep; ++i) {
        if (i == wrong) {
          filer.writeString(u"x");  // no item of the record is a text
          continue;
        }
        if (i == 0) filer.writeInt32(1);
        if (i == 1) filer.writePoint3d(AcGePoint3d(4, 5, 6));
        if (i == 2) filer.writeVector3d(AcGeVector3d(1, 0, 0));
        if (i == 3) filer.writeInt32(2);
        if (i == 4) filer.writeInt32(4);
        if (i == 5) filer.writeBytes(&filedId.guid, sizeof(GUID));
        if (i == 6) filer.writeInt32(3);
      }
      filer.rewind();
      std::unique_ptr<KVSHLPrimitive> target(Made());
      const kvsWorkID before = target->workId();
      const Acad::ErrorStatus status = target->dwgInFields(&filer);
      if (status == Acad::eOk) {
        ++read;
        EXPECT_EQ(target->position(), AcGePoint3d(4, 5, 6));
        EXPECT_EQ(target->kind(), 2);
      } else {
        EXPECT_EQ(status, Acad::eRecordNotReadable);
        EXPECT_EQ(target->position(), AcGePoint3d(1, 2, 3));
        EXPECT_EQ(target->direction(), AcGeVector3d(0, 0, -1));
        EXPECT_EQ(target->kind(), 4);
        EXPECT_EQ(target->flags(), 0x6);
        EXPECT_TRUE(SameWorkId(target->workId(), before));
      }
    }
  }
  EXPECT_EQ(read, 1);
}

}  // namespace KVS_UNITY_ID
}  // namespace
