// The jogged radius dimension's defaults, its filing through a saved and reopened drawing (older
// formats, refused markers, DXF), its transformation and its transformed copy, and its grip-data forms.
#include "GateHostFixture.h"
#include "GripDataRefusal.h"
#include "ReopenedDrawings.h"

#include "Dimensions/KvHugeRadius.h"
#include "Documents/CKvDocumentManager.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDbFiler.h>
#include <Host/AcDbProxy.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/DxfTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::StartsWith;

struct Deleter {
  void operator()(AcDbObject* object) const { delete object; }
};
using HugeRadiusPtr = std::unique_ptr<KvHugeRadius, Deleter>;

class HugeRadiusFilingTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    KvHugeRadius::rxInit();
  }
  void TearDown() override {
    m_reopened.DeleteAll();
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  // A jogged radius on the arc of radius 50 about (0,-40,0), its chord point at (0,10,0); its own points
  // and axis put in place as a read record does, so the setters' limits do not move them.
  HugeRadiusPtr Made() const {
    HugeRadiusPtr dim(new KvHugeRadius);
    dim->setCenter(AcGePoint3d(0, -40, 0));
    dim->setChordPoint(AcGePoint3d(0, 10, 0));
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    static_cast<const AcDbEntity&>(*dim).AcDbEntity::dwgOutFields(&filer);
    filer.writeBool(true);
    filer.writePoint3d(AcGePoint3d(2, -5, 0));
    filer.writePoint3d(AcGePoint3d(2, 1, 0));
    filer.writeInt32(2);
    filer.writeVector3d(AcGeVector3d(0, 1, 0));
    filer.rewind();
    EXPECT_EQ(dim->dwgInFields(&filer), Acad::eOk);
    return dim;
  }

  // The drawing saved and read into a new database, which the fixture deletes.
  AcDbDatabase* SaveAndReopen(const char* name) { return m_reopened.SaveAndReopen(m_db, name); }
  static AcDbObjectId Same(AcDbDatabase* database, const AcDbObjectId& id) {
    return kvs::testing::gate::ReopenedDrawings::Same(database, id);
  }

  kvs::testing::gate::ReopenedDrawings m_reopened;
};

// A record after the entity's part of the dimension: the marker, the two points, the format and,
// under format 2, the axis.
void WriteRecord(AcDbMemoryDwgFiler& filer, const KvHugeRadius& dim, std::optional<bool> marker, Adesk::Int32 format) {
  static_cast<const AcDbEntity&>(dim).AcDbEntity::dwgOutFields(&filer);
  if (marker)
    filer.writeBool(*marker);
  else
    filer.writeInt32(1);  // not a Bool
  filer.writePoint3d(AcGePoint3d(3, 4, 0));
  filer.writePoint3d(AcGePoint3d(3, 5, 0));
  filer.writeInt32(format);
  if (format == 2) filer.writeVector3d(AcGeVector3d(0, 0, 1));
  filer.rewind();
}

TEST_F(HugeRadiusFilingTest, ANewObjectHasThePartsDefaults) {
  HugeRadiusPtr dim(new KvHugeRadius);
  EXPECT_TRUE(dim->overrideCenter().isEqualTo(AcGePoint3d(1, 1, 0)));
  EXPECT_TRUE(dim->jogPoint().isEqualTo(AcGePoint3d(0.5, 0.5, 0)));
  EXPECT_TRUE(dim->referenceAxis().isEqualTo(AcGeVector3d::kXAxis));
}

// Saved and reopened: the own points, the axis and the radial data come back.
TEST_F(HugeRadiusFilingTest, ADrawingKeepsTheOwnPointsAndTheAxis) {
  const AcDbObjectId id = Append(Made().release());
  AcDbDatabase* reopened = SaveAndReopen("huge-radius.dwg");
  KvHugeRadius* dim = nullptr;
  ASSERT_EQ(acdbOpenObject(dim, Same(reopened, id), AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(dim->overrideCenter().isEqualTo(AcGePoint3d(2, -5, 0)));
  EXPECT_TRUE(dim->jogPoint().isEqualTo(AcGePoint3d(2, 1, 0)));
  EXPECT_TRUE(dim->referenceAxis().isEqualTo(AcGeVector3d(0, 1, 0)));
  EXPECT_TRUE(dim->chordPoint().isEqualTo(AcGePoint3d(0, 10, 0)));
  dim->close();
  EXPECT_TRUE(kvs::testing::gate::IsClosed(id));
}

// The format decides whether the axis is filed; a marker that is not true is reported and refused with
// the object unchanged, and in a drawing the object is kept as a proxy.
TEST_F(HugeRadiusFilingTest, FormatsAndRefusedMarkers) {
  struct Row {
    const char* what;
    std::optional<bool> marker;
    Adesk::Int32 format;
    Acad::ErrorStatus status;
    AcGeVector3d axis;
  } rows[] = {
      {"format 2", true, 2, Acad::eOk, AcGeVector3d(0, 0, 1)},
      {"format 1", true, 1, Acad::eOk, AcGeVector3d::kXAxis},
      {"marker false", false, 2, Acad::eRecordNotReadable, AcGeVector3d(0, 1, 0)},
      {"marker not a Bool", std::nullopt, 2, Acad::eRecordNotReadable, AcGeVector3d(0, 1, 0)},
  };
  HugeRadiusPtr source = Made();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    kvs::testing::journal("kvtyp.context").clear();
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    WriteRecord(filer, *source, row.marker, row.format);
    HugeRadiusPtr target = Made();
    EXPECT_EQ(target->dwgInFields(&filer), row.status);
    EXPECT_TRUE(target->referenceAxis().isEqualTo(row.axis));
    if (row.status == Acad::eOk) {
      EXPECT_TRUE(target->overrideCenter().isEqualTo(AcGePoint3d(3, 4, 0)));
      EXPECT_TRUE(target->jogPoint().isEqualTo(AcGePoint3d(3, 5, 0)));
    } else {
      EXPECT_TRUE(target->overrideCenter().isEqualTo(AcGePoint3d(2, -5, 0)));
      EXPECT_THAT(kvs::testing::journal("kvtyp.context").lines(), ElementsAre("ReportUnreadableRecord AcDbHRad 0"));
    }
  }
  AcDbMemoryDxfFiler dxf(AcDb::kFileFiler, m_db);
  EXPECT_EQ(source->dxfInFields(&dxf), Acad::eRecordNotReadable);

  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  WriteRecord(filer, *source, false, 2);
  AcDbObject* proxy = kvs::testing::host::makeProxyWithRecord(u"KvHugeRadius", filer, m_db);
  ASSERT_NE(proxy, nullptr);
  AcDbObjectId proxyId;
  ASSERT_EQ(m_db->addAcDbObject(proxyId, proxy), Acad::eOk);
  proxy->close();
  AcDbDatabase* reopened = SaveAndReopen("refused-huge-radius.dwg");
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, Same(reopened, proxyId), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(KvHugeRadius::cast(object), nullptr);
  object->close();
}

// Every truncation of the record after the entity's part, and each item written as another type: a
// refusal leaves the object as it was; only whole records read.
TEST_F(HugeRadiusFilingTest, DamagedRecordsAreRefusedUnchanged) {
  HugeRadiusPtr source = Made();
  constexpr int kItems = 5;  // marker, two points, format, axis
  int read = 0;
  for (int keep = 0; keep <= kItems; ++keep) {
    for (int wrong = -1; wrong < keep; ++wrong) {
      SCOPED_TRACE("keep " + std::to_string(keep) + " wrong " + std::to_string(wrong));
      AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
      static_cast<const AcDbEntity&>(*source).AcDbEntity::dwgOutFields(&filer);
      for (int i = 0; i < keep; ++i) {
        if (i == wrong) {
          filer.writeDouble(1.0);  // no item of the record is a real
          continue;
        }
        if (i == 0) filer.writeBool(true);
        if (i == 1 || i == 2) filer.writePoint3d(AcGePoint3d(3, 4 + i, 0));
        if (i == 3) filer.writeInt32(2);
        if (i == 4) filer.writeVector3d(AcGeVector3d(0, 0, 1));
      }
      filer.rewind();
      HugeRadiusPtr target = Made();
      if (target->dwgInFields(&filer) == Acad::eOk) {
        ++read;
        EXPECT_EQ(keep, kItems);
        EXPECT_EQ(wrong, -1);
        EXPECT_TRUE(target->jogPoint().isEqualTo(AcGePoint3d(3, 6, 0)));
      } else {
        EXPECT_TRUE(target->overrideCenter().isEqualTo(AcGePoint3d(2, -5, 0)));
        EXPECT_TRUE(target->jogPoint().isEqualTo(AcGePoint3d(2, 1, 0)));
        EXPECT_TRUE(target->referenceAxis().isEqualTo(AcGeVector3d(0, 1, 0)));
      }
    }
  }
  EXPECT_EQ(read, 1);
}

TEST_F(HugeRadiusFilingTest, ADrawingWithAJoggedRadiusPassesTheDxfCheck) {
  Append(Made().release());
  const std::filesystem::path file = kvs::testing::scratch() / "huge-radius.dxf";
  ASSERT_EQ(m_db->dxfOut(file.u16string().c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  ASSERT_TRUE(check.passed) << check.report;
  bool hasClass = false;
  for (const std::string& line : check.lines) hasClass = hasClass || line.find(" KvHugeRadius ") != std::string::npos;
  EXPECT_TRUE(hasClass) << check.report;
}

// The transform moves the radial data, then the axis, the override centre and the jog point through
// their setters; a rigid move keeps the override centre where the move takes it. The transformed copy
// is a clone of the whole entity (centre, chord point, user text, style override, layer) transformed,
// equal to the source transformed.
TEST_F(HugeRadiusFilingTest, TransformAndTransformedCopy) {
  const AcDbObjectId layer = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"RADII");
  HugeRadiusPtr source = Made();
  source->setDatabaseDefaults(m_db);
  ASSERT_EQ(source->setLayer(layer), Acad::eOk);
  source->setDimensionText(u"R<> far");
  source->setDimscale(3.0);
  source->setDimasz(0.5);
  source->setDimgap(0.1);
  source->setDimtxt(0.5);
  // A state the setters keep: the override centre (inside its pull limits) and the jog through them.
  ASSERT_EQ(source->placeOverrideCenter(AcGePoint3d(4, -25, 0)), Acad::eOk);
  const AcGePoint3d overrideCenter = source->overrideCenter();
  const AcGeMatrix3d move = AcGeMatrix3d::rotation(std::numbers::pi / 2, AcGeVector3d::kZAxis) *
                            AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0));

  AcDbEntity* copy = nullptr;
  ASSERT_EQ(source->getTransformedCopy(move, copy), Acad::eOk);
  std::unique_ptr<AcDbEntity, Deleter> held(copy);
  auto* moved = KvHugeRadius::cast(copy);
  ASSERT_NE(moved, nullptr);

  ASSERT_EQ(source->transformBy(move), Acad::eOk);
  EXPECT_TRUE(source->overrideCenter().isEqualTo(AcGePoint3d(overrideCenter).transformBy(move)));
  EXPECT_TRUE(source->referenceAxis().isEqualTo(AcGeVector3d(-1, 0, 0)));
  EXPECT_TRUE(source->center().isEqualTo(AcGePoint3d(40, 1, 0)));
  EXPECT_TRUE(moved->overrideCenter().isEqualTo(source->overrideCenter()));
  EXPECT_TRUE(moved->jogPoint().isEqualTo(source->jogPoint()));
  EXPECT_TRUE(moved->referenceAxis().isEqualTo(source->referenceAxis()));
  EXPECT_TRUE(moved->center().isEqualTo(source->center()));
  EXPECT_TRUE(moved->chordPoint().isEqualTo(source->chordPoint()));
  EXPECT_EQ(moved->layerId(), layer);
  EXPECT_EQ(moved->dimscale(), 3.0);
  ACHAR* text = moved->dimensionText();
  EXPECT_EQ(std::u16string(text), u"R<> far");
  acutDelString(text);
}

// The grip-data forms answer eNotImplementedYet and move nothing, so the host takes the point and
// index forms.
TEST_F(HugeRadiusFilingTest, GripDataFormsLeaveTheHostToThePointForms) {
  HugeRadiusPtr dim = Made();
  kvs::testing::gate::ExpectGripDataFormsRefused(*dim, dim.get());
  EXPECT_TRUE(dim->overrideCenter().isEqualTo(AcGePoint3d(2, -5, 0)));
  EXPECT_TRUE(dim->jogPoint().isEqualTo(AcGePoint3d(2, 1, 0)));
  EXPECT_TRUE(dim->chordPoint().isEqualTo(AcGePoint3d(0, 10, 0)));
}

}  // namespace KVS_UNITY_ID
}  // namespace
