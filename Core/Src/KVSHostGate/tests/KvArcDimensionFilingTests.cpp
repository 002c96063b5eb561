// The arc-length dimension's filing (a saved and reopened drawing, a refused marker kept as a proxy,
// DXF), its grips, its transformed copy and its measurement.
#include "GateHostFixture.h"
#include "ReopenedDrawings.h"

#include "Dimensions/DimensionMeasurement.h"
#include "Dimensions/KvArcDimension.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDbFiler.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;

struct ArcFilingDeleter {
  void operator()(AcDbObject* object) const { delete object; }
};
using ArcFilingPtr = std::unique_ptr<KvArcDimension, ArcFilingDeleter>;

class ArcDimFilingTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    KvArcDimension::rxInit();
  }
  void TearDown() override {
    m_reopened.DeleteAll();
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  static ArcFilingPtr Made() {
    ArcFilingPtr dim(new KvArcDimension);
    dim->setCenterPoint(AcGePoint3d(1, 1, 0));
    dim->setXLine1Point(AcGePoint3d(1, 6, 0));
    dim->setXLine2Point(AcGePoint3d(6, 1, 0));
    dim->setArcPoint(AcGePoint3d(5, 5, 0));
    dim->setTextPosition(AcGePoint3d(7, 7, 0));
    dim->setDimensionText(u"L=<>");
    dim->setDimasz(0.75);
    return dim;
  }

  static void ExpectSameData(const KvArcDimension& dim, const AcGeMatrix3d& move = AcGeMatrix3d::kIdentity) {
    EXPECT_TRUE(dim.centerPoint().isEqualTo(AcGePoint3d(1, 1, 0).transformBy(move)));
    EXPECT_TRUE(dim.xLine1Point().isEqualTo(AcGePoint3d(1, 6, 0).transformBy(move)));
    EXPECT_TRUE(dim.xLine2Point().isEqualTo(AcGePoint3d(6, 1, 0).transformBy(move)));
    EXPECT_TRUE(dim.arcPoint().isEqualTo(AcGePoint3d(5, 5, 0).transformBy(move)));
    EXPECT_TRUE(dim.textPosition().isEqualTo(AcGePoint3d(7, 7, 0).transformBy(move)));
    EXPECT_DOUBLE_EQ(dim.dimasz(), 0.75);
    ACHAR* text = dim.dimensionText();
    EXPECT_EQ(std::u16string(text), u"L=<>");
    acutDelString(text);
  }

  kvs::testing::gate::ReopenedDrawings m_reopened;
};

// Saved and reopened, the host part comes back through the entity level, after it the marker.
TEST_F(ArcDimFilingTest, ADrawingKeepsTheDimensionAndReadsTheMarker) {
  const AcDbObjectId id = Append(Made().release());
  kvs::testing::journal("kvtyp.context").clear();
  AcDbDatabase* reopened = m_reopened.SaveAndReopen(m_db, "arc-dimension.dwg");
  KvArcDimension* dim = nullptr;
  ASSERT_EQ(acdbOpenObject(dim, kvs::testing::gate::ReopenedDrawings::Same(reopened, id), AcDb::kForRead), Acad::eOk);
  ExpectSameData(*dim);
  dim->close();
  EXPECT_TRUE(kvs::testing::journal("kvtyp.context").lines().empty());

  // The record: the entity level's part, Bool true, Int32 0.
  ArcFilingPtr source = Made();
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  ASSERT_EQ(source->dwgOutFields(&filer), Acad::eOk);
  AcDbMemoryDwgFiler expected(AcDb::kFileFiler, m_db);
  static_cast<const AcDbEntity&>(*source).AcDbEntity::dwgOutFields(&expected);
  expected.writeBool(true);
  expected.writeInt32(0);
  EXPECT_EQ(filer.itemCount(), expected.itemCount());
}

// A marker other than true is reported as "AcDbArcDim" and refused, the dimension unchanged; in a
// drawing the object stays a proxy, also when saved again. DXF is never read.
TEST_F(ArcDimFilingTest, AWrongMarkerKeepsAProxy) {
  ArcFilingPtr source = Made();
  const auto record = [&](AcDbMemoryDwgFiler& filer) {
    static_cast<const AcDbEntity&>(*source).AcDbEntity::dwgOutFields(&filer);
    filer.writeBool(false);
    filer.writeInt32(0);
    filer.rewind();
  };
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  record(filer);
  kvs::testing::journal("kvtyp.context").clear();
  ArcFilingPtr target(new KvArcDimension);
  EXPECT_EQ(target->dwgInFields(&filer), Acad::eRecordNotReadable);
  EXPECT_THAT(kvs::testing::journal("kvtyp.context").lines(), ElementsAre("ReportUnreadableRecord AcDbArcDim 0"));
  EXPECT_TRUE(target->centerPoint().isEqualTo(AcGePoint3d(0, 0, 0))) << "unchanged";

  AcDbMemoryDwgFiler kept(AcDb::kFileFiler, m_db);
  record(kept);
  AcDbObject* proxy = kvs::testing::host::makeProxyWithRecord(u"KvArcDimension", kept, m_db);
  ASSERT_NE(proxy, nullptr);
  AcDbObjectId proxyId;
  ASSERT_EQ(m_db->addAcDbObject(proxyId, proxy), Acad::eOk);
  proxy->close();
  AcDbDatabase* reopened = m_reopened.SaveAndReopen(m_db, "refused-arc-dimension.dwg");
  AcDbDatabase* again = m_reopened.SaveAndReopen(reopened, "refused-arc-dimension-again.dwg");
  for (AcDbDatabase* database : {reopened, again}) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, kvs::testing::gate::ReopenedDrawings::Same(database, proxyId), AcDb::kForRead),
              Acad::eOk);
    EXPECT_EQ(KvArcDimension::cast(object), nullptr);
    object->close();
  }

  AcDbMemoryDxfFiler dxf(AcDb::kFileFiler, m_db);
  EXPECT_EQ(source->dxfInFields(&dxf), Acad::eRecordNotReadable);
  AcDbMemoryDxfFiler out;
  ASSERT_EQ(source->dxfOutFields(&out), Acad::eOk);
  EXPECT_EQ(out.itemAt(out.itemCount() - 1).code, AcDb::kDxfSubclass);
  EXPECT_EQ(out.itemAt(out.itemCount() - 1).text, u"KVSARCDIMENSION");
}

// Grips: centre, P1, P2, text position, arc point; a move looks at the first index only.
TEST_F(ArcDimFilingTest, GripsInOrderAndTheirMoves) {
  ArcFilingPtr dim = Made();
  AcGePoint3dArray grips;
  AcDbIntArray modes, ids;
  ASSERT_EQ(dim->getGripPoints(grips, modes, ids), Acad::eOk);
  ASSERT_EQ(grips.length(), 5);
  const AcGePoint3d expected[5] = {AcGePoint3d(1, 1, 0), AcGePoint3d(1, 6, 0), AcGePoint3d(6, 1, 0),
                                   AcGePoint3d(7, 7, 0), AcGePoint3d(5, 5, 0)};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(grips[i].isEqualTo(expected[i])) << i;

  const AcGeVector3d offset(0, 2, 0);
  for (int index = 0; index < 6; ++index) {
    SCOPED_TRACE(index);
    ArcFilingPtr moved = Made();
    AcDbIntArray indices;
    indices.append(index);
    indices.append(0);  // only the first index counts
    ASSERT_EQ(moved->moveGripPointsAt(indices, offset), Acad::eOk);
    AcGePoint3dArray now;
    moved->getGripPoints(now, modes, ids);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(now[i].isEqualTo(expected[i] + (i == index ? offset : AcGeVector3d())));
  }
}

// The transformed copy is a clone of the source (points, text, overrides) transformed; the measurement
// is the radius times the angle between the extension-line points.
TEST_F(ArcDimFilingTest, TransformedCopyAndMeasurement) {
  ArcFilingPtr dim = Made();
  const AcGeMatrix3d move = AcGeMatrix3d::rotation(std::numbers::pi / 2, AcGeVector3d::kZAxis) *
                            AcGeMatrix3d::translation(AcGeVector3d(3, 0, 0));
  AcDbEntity* copy = nullptr;
  ASSERT_EQ(dim->getTransformedCopy(move, copy), Acad::eOk);
  ArcFilingPtr held(KvArcDimension::cast(copy));
  ASSERT_NE(held, nullptr);
  ExpectSameData(*held, move);
  ExpectSameData(*dim);

  double length = 0.0;
  ASSERT_EQ(dim->getArcLength(length), Acad::eOk);
  EXPECT_NEAR(length, 5.0 * std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(KvGetDimMeasurement(dim.get()), length, 1e-12);
  AcDbExtents extents;
  EXPECT_EQ(dim->getGeomExtents(extents), Acad::eOk);
}

// Every truncation of the class's part and each of its items written as another type: a refusal
// leaves the dimension as it was; only the whole record reads.
TEST_F(ArcDimFilingTest, DamagedRecordsAreRefusedUnchanged) {
  ArcFilingPtr source = Made();
  int read = 0;
  for (int keep = 0; keep <= 2; ++keep) {
    for (int wrong = -1; wrong < keep; ++wrong) {
      SCOPED_TRACE("keep " + std::to_string(keep) + " wrong " + std::to_string(wrong));
      AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
      static_cast<const AcDbEntity&>(*source).AcDbEntity::dwgOutFields(&filer);
      for (int i = 0; i < keep; ++i) {
        if (i == wrong)
          filer.writeDouble(1.0);  // neither item is a real
        else if (i == 0)
          filer.writeBool(true);
        else
          filer.writeInt32(0);
      }
      filer.rewind();
      ArcFilingPtr target(new KvArcDimension);
      target->setCenterPoint(AcGePoint3d(9, 9, 0));
      if (target->dwgInFields(&filer) == Acad::eOk) {
        ++read;
        ExpectSameData(*target);
      } else {
        EXPECT_TRUE(target->centerPoint().isEqualTo(AcGePoint3d(9, 9, 0)));
        EXPECT_TRUE(target->xLine1Point().isEqualTo(AcGePoint3d(0, 0, 0)));
      }
    }
  }
  EXPECT_EQ(read, 1);
}

}  // namespace KVS_UNITY_ID
}  // namespace
