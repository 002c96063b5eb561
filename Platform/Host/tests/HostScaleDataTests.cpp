// The drawing-scale data of the host: the leader's DIMSCALE, a block's insertion units and INSUNITS,
// their ranges and filing, and the proportional test of scale factors; and the style data the property
// queries read (the leader's arrowhead, the multiline's style, the viewport's standard scale and plot
// shading).
#include "EntityRecordDamage.h"

#include <Host/AcDb.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/AcGe.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>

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

// A block record of the database; its id.
AcDbObjectId AddArrowBlock(AcDbDatabase& db, const ACHAR* name) {
  AcDbBlockTable* table = nullptr;
  EXPECT_EQ(db.getBlockTable(table, AcDb::kForWrite), Acad::eOk);
  auto* record = new AcDbBlockTableRecord;
  record->setName(name);
  AcDbObjectId id;
  EXPECT_EQ(table->add(id, record), Acad::eOk);
  record->close();
  table->close();
  return id;
}

// The object filed out and read into a fresh one of its class.
template <class T>
void RoundTrip(AcDbDatabase& db, const T& source, T& copy) {
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, &db);
  ASSERT_EQ(source.dwgOutFields(&filer), Acad::eOk);
  filer.rewind();
  ASSERT_EQ(copy.dwgInFields(&filer), Acad::eOk);
}

TEST(HostScaleData, LeaderArrowheadIsFiled) {
  AcDbDatabase db(true, true);
  const AcDbObjectId dot = AddArrowBlock(db, u"_DOT");
  AcDbLeader leader;
  EXPECT_TRUE(leader.dimldrblk().isNull());
  EXPECT_TRUE(leader.hasArrowHead());
  ASSERT_EQ(leader.setDimldrblk(dot), Acad::eOk);
  ASSERT_EQ(leader.disableArrowHead(), Acad::eOk);
  ASSERT_EQ(leader.setDimscale(2.0), Acad::eOk);

  AcDbLeader copy;
  RoundTrip(db, leader, copy);
  EXPECT_EQ(copy.dimldrblk(), dot);
  EXPECT_FALSE(copy.hasArrowHead());
  EXPECT_EQ(copy.dimscale(), 2.0);
  kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(db, leader);
}

TEST(HostScaleData, MultilineStyleAndItsNameAreFiled) {
  AcDbDatabase db(true, true);
  AcDbObjectId styleId;
  {
    auto* style = new AcDbMlineStyle;
    ASSERT_EQ(style->setName(u"DOUBLE"), Acad::eOk);
    ASSERT_EQ(db.addAcDbObject(styleId, style), Acad::eOk);
    style->close();
  }
  AcDbMlineStyle* style = nullptr;
  ASSERT_EQ(acdbOpenObject(style, styleId, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(style->setName(u"OTHER"), Acad::eNotOpenForWrite);
  AcDbMlineStyle styleCopy;
  RoundTrip(db, *style, styleCopy);
  EXPECT_EQ(std::u16string(styleCopy.name()), u"DOUBLE");
  kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(db, *style);
  style->close();

  AcDbMline mline;
  ASSERT_EQ(mline.setStyle(styleId), Acad::eOk);
  AcDbMline mlineCopy;
  RoundTrip(db, mline, mlineCopy);
  EXPECT_EQ(mlineCopy.style(), styleId);
  kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(db, mline);

  EXPECT_EQ(acdbOpenObject(style, db.blockTableId(), AcDb::kForRead), Acad::eNotThatKindOfClass);
  EXPECT_EQ(style, nullptr);
}

// Standard scales 0 to 127 are kept and filed (the host's are 0 to 34); plot shading 0 to 15 is kept.
TEST(HostScaleData, ViewportStandardScaleAndShadePlot) {
  AcDbDatabase db(true, true);
  AcDbViewport viewport;
  for (const int bad : {-1, 128})
    EXPECT_EQ(viewport.setStandardScale(static_cast<AcDbViewport::StandardScaleType>(bad)), Acad::eInvalidInput);
  ASSERT_EQ(viewport.setStandardScale(static_cast<AcDbViewport::StandardScaleType>(26)), Acad::eOk);
  AcDbViewport copy;
  RoundTrip(db, viewport, copy);
  EXPECT_EQ(copy.standardScale(), 26);

  EXPECT_EQ(viewport.shadePlot(), AcDbViewport::kAsDisplayed);
  for (const int bad : {-1, 16})
    EXPECT_EQ(viewport.setShadePlot(static_cast<AcDbViewport::ShadePlotType>(bad)), Acad::eInvalidInput);
  ASSERT_EQ(viewport.setShadePlot(AcDbViewport::kHidden), Acad::eOk);
  EXPECT_EQ(viewport.shadePlot(), AcDbViewport::kHidden);
}

// The feature control frame's DIMSCALE and location: checked, filed, its extents the location; a damaged
// record is refused without change.
TEST(HostScaleData, FeatureControlFrameDimscaleAndLocation) {
  AcDbDatabase db(true, true);
  AcDbFcf frame;
  EXPECT_TRUE(frame.isKindOf(AcDbEntity::desc()));
  EXPECT_EQ(frame.dimscale(), 1.0);
  for (const double bad : {-1.0, kInf, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(frame.setDimscale(bad), Acad::eInvalidInput);
  EXPECT_EQ(frame.setLocation(AcGePoint3d(kInf, 0, 0)), Acad::eInvalidInput);
  ASSERT_EQ(frame.setDimscale(40.0), Acad::eOk);
  ASSERT_EQ(frame.setLocation(AcGePoint3d(3, 4, 0)), Acad::eOk);
  AcDbExtents extents;
  ASSERT_EQ(frame.getGeomExtents(extents), Acad::eOk);
  EXPECT_EQ(extents.minPoint(), AcGePoint3d(3, 4, 0));
  EXPECT_EQ(extents.maxPoint(), AcGePoint3d(3, 4, 0));

  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, &db);
  ASSERT_EQ(frame.dwgOutFields(&filer), Acad::eOk);
  filer.rewind();
  AcDbFcf copy;
  ASSERT_EQ(copy.dwgInFields(&filer), Acad::eOk);
  EXPECT_EQ(copy.dimscale(), 40.0);
  EXPECT_EQ(copy.location(), AcGePoint3d(3, 4, 0));
  kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(db, frame);
}

// Layers frozen in one viewport: frozen and thawed by id, each once.
TEST(HostScaleData, LayersFrozenInAViewport) {
  AcDbDatabase db(true, true);
  AcDbViewport viewport;
  const AcDbObjectId layer = db.clayer();
  ASSERT_FALSE(layer.isNull());
  EXPECT_FALSE(viewport.isLayerFrozenInViewport(layer));
  AcDbObjectIdArray ids;
  ids.append(layer);
  ids.append(layer);
  ASSERT_EQ(viewport.freezeLayersInViewport(ids), Acad::eOk);
  EXPECT_TRUE(viewport.isLayerFrozenInViewport(layer));
  AcDbObjectIdArray one;
  one.append(layer);
  ASSERT_EQ(viewport.thawLayersInViewport(one), Acad::eOk);
  EXPECT_FALSE(viewport.isLayerFrozenInViewport(layer)) << "frozen once, thawed once";
}

}  // namespace KVS_UNITY_ID
}  // namespace
