// The drawing-scale data of the host: the leader's DIMSCALE, a block's insertion units and INSUNITS,
// their ranges and filing, and the proportional test of scale factors.
#include "EntityRecordDamage.h"

#include <Host/AcDb.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcGe.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <limits>

namespace {
namespace KVS_UNITY_ID {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The leader's DIMSCALE: 1 at first, 0 and above only; filed, and a damaged record is refused without
// change.
TEST(HostScaleData, LeaderDimscaleIsCheckedAndFiled) {
  AcDbDatabase db(true, true);
  AcDbLeader leader;
  EXPECT_EQ(leader.dimscale(), 1.0);
  for (const double bad : {-1.0, kInf, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(leader.setDimscale(bad), Acad::eInvalidInput);
  EXPECT_EQ(leader.setDimscale(0.0), Acad::eOk);
  ASSERT_EQ(leader.setDimscale(2.5), Acad::eOk);

  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, &db);
  ASSERT_EQ(leader.dwgOutFields(&filer), Acad::eOk);
  filer.rewind();
  AcDbLeader copy;
  ASSERT_EQ(copy.dwgInFields(&filer), Acad::eOk);
  EXPECT_EQ(copy.dimscale(), 2.5);
  kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(db, leader);
}

// A block's insertion units: unitless at first, 0 to 20 only; filed, and a damaged record is refused
// without change. INSUNITS keeps its range.
TEST(HostScaleData, InsertionUnitsOfBlocksAndDrawing) {
  AcDbDatabase db(true, true);
  AcDbBlockTableRecord record;
  EXPECT_EQ(record.blockInsertUnits(), 0);
  for (const Adesk::Int16 bad : {-1, 21}) EXPECT_EQ(record.setBlockInsertUnits(bad), Acad::eInvalidInput);
  ASSERT_EQ(record.setBlockInsertUnits(6), Acad::eOk);
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, &db);
  ASSERT_EQ(record.dwgOutFields(&filer), Acad::eOk);
  filer.rewind();
  AcDbBlockTableRecord copy;
  ASSERT_EQ(copy.dwgInFields(&filer), Acad::eOk);
  EXPECT_EQ(copy.blockInsertUnits(), 6);
  kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(db, record);

  EXPECT_EQ(db.insunits(), 4);
  EXPECT_EQ(db.setInsunits(21), Acad::eInvalidInput);
  EXPECT_EQ(db.setInsunits(6), Acad::eOk);
  EXPECT_EQ(db.insunits(), 6);
}

TEST(HostScaleData, ProportionalScaleFactorsWithinTheGlobalTolerance) {
  EXPECT_TRUE(AcGeScale3d(2.0).isProportional());
  EXPECT_TRUE(AcGeScale3d(2.0, 2.0 + 1e-12, 2.0).isProportional());
  EXPECT_FALSE(AcGeScale3d(2.0, 3.0, 2.0).isProportional());
  EXPECT_FALSE(AcGeScale3d(2.0, 2.0, 2.001).isProportional());
  AcGeTol loose;
  loose.setEqualPoint(0.01);
  EXPECT_TRUE(AcGeScale3d(2.0, 2.0, 2.001).isProportional(loose));
}

}  // namespace KVS_UNITY_ID
}  // namespace
