// Tests of texts, multiline texts, points, rays, meshes and triangles between the platform and the
// host: the text mode tables both ways, style fall-backs, the multiline attachment table, the point in
// the user coordinate system, and the multiline text fragment collector.
#include "EntCvt/CEntCvt.h"

#include "EntCvt/CEntCvtFillers.h"
#include "EntCvtTestSupport.h"
#include "GateHostFixture.h"
#include "Dimensions/KvDbMarker.h"

#include <KvsHostBridge.h>

#include <Host/AcDbPoint.h>
#include <Host/AcDbSubDMesh.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXline.h>
#include <Host/AcGeCurves.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
constexpr double kPi = std::numbers::pi;
constexpr double kTol = 1e-9;

using kvs::testing::gate::Owned;

class EntCvtTextsTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    CEntCvt::ResetCaches();
    auto* record = new AcDbTextStyleTableRecord;
    record->setObliquingAngle(0.2);
    record->setXScale(0.8);
    record->setTextSize(0.0);
    record->setPriorSize(3.5);
    m_style = AddRecord(&AcDbDatabase::getTextStyleTable, record, u"Notes");
  }
  void TearDown() override {
    CEntCvt::ResetCaches();
    GateHostTest::TearDown();
  }
  static kvsText Text(const char16_t* string, std::int32_t horz, std::int32_t vert, double oblique = -10.0,
                      double widthFactor = 0.0) {
    kvsText text(KvsStringW(string), {1, 2, 0}, {0, 1, 0}, KvsStringW(u"Notes"), 2.5, oblique, widthFactor);
    text.setHorzMode(horz);
    text.setVertMode(vert);
    return text;
  }

  AcDbObjectId m_style;
};

TEST_F(EntCvtTextsTest, PlatformTextModesToHost) {
  struct Row {
    std::int32_t horz, vert;
    AcDb::TextHorzMode hostHorz;
    AcDb::TextVertMode hostVert;
  } rows[] = {
      {0, 0, AcDb::kTextLeft, AcDb::kTextTop},     {1, 1, AcDb::kTextCenter, AcDb::kTextVertMid},
      {2, 2, AcDb::kTextRight, AcDb::kTextBase},   {0, 2, AcDb::kTextLeft, AcDb::kTextBase},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.horz << "/" << row.vert);
    AcDbEntity* made = nullptr;
    ASSERT_EQ(CEntCvt::ConvertGeom(made, KvsEntityGeometry(Text(u"Hi", row.horz, row.vert)), 0, nullptr, m_db,
                                   nullptr),
              S_OK);
    Owned owned(made);
    const AcDbText* text = AcDbText::cast(made);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->horizontalMode(), row.hostHorz);
    EXPECT_EQ(text->verticalMode(), row.hostVert);
    EXPECT_TRUE(text->position().isEqualTo({1, 2, 0}));
    EXPECT_TRUE(text->alignmentPoint().isEqualTo({1, 2, 0}));
    EXPECT_NEAR(text->rotation(), kPi / 2, kTol);
    EXPECT_DOUBLE_EQ(text->height(), 2.5);
    EXPECT_EQ(text->textStyle(), m_style);
    EXPECT_DOUBLE_EQ(text->oblique(), 0.2) << "-10: the style's";
    EXPECT_DOUBLE_EQ(text->widthFactor(), 0.8) << "0: the style's";
    EXPECT_STREQ(kvs::standin::ToUtf8(text->textStringConst()).c_str(), "Hi");
  }
  // Own values are kept; an existing multiline text takes only the string.
  AcDbEntity* made = nullptr;
  ASSERT_EQ(CEntCvt::CreateEntity(made, KvsEntityGeometry(Text(u"Own", 0, 2, 0.1, 1.5)), 0, nullptr, nullptr), S_OK);
  Owned owned(made);
  EXPECT_DOUBLE_EQ(AcDbText::cast(made)->oblique(), 0.1);
  EXPECT_DOUBLE_EQ(AcDbText::cast(made)->widthFactor(), 1.5);
  AcDbMText mtext;
  mtext.setTextHeight(4.0);
  ASSERT_EQ(CEntCvt::ConvertGeom(&mtext, KvsEntityGeometry(Text(u"New", 1, 1)), nullptr, m_db), S_OK);
  EXPECT_STREQ(kvs::standin::ToUtf8(mtext.kvsContents()).c_str(), "New");
  EXPECT_DOUBLE_EQ(mtext.textHeight(), 4.0);
  // CreateEntity makes nothing of an empty text.
  EXPECT_EQ(CEntCvt::CreateEntity(made, KvsEntityGeometry(Text(u"", 0, 0)), 0, nullptr, nullptr), E_FAIL);
}

TEST_F(EntCvtTextsTest, HostTextModesToPlatform) {
  const AcGePoint3d start(0, 0, 0), alignment(10, 0, 0);
  struct Row {
    AcDb::TextHorzMode horz;
    AcDb::TextVertMode vert;
    std::int32_t platformHorz, platformVert;
    KvGePoint3d position;
    double width;
  } rows[] = {
      {AcDb::kTextLeft, AcDb::kTextBase, 0, 2, {0, 0, 0}, 0},
      {AcDb::kTextCenter, AcDb::kTextBase, 1, 2, {10, 0, 0}, 0},
      {AcDb::kTextRight, AcDb::kTextTop, 2, 0, {10, 0, 0}, 0},
      {AcDb::kTextAlign, AcDb::kTextBase, 0, 2, {0, 0, 0}, 0},
      {AcDb::kTextMid, AcDb::kTextBase, 1, 1, {10, 0, 0}, 0},
      {AcDb::kTextFit, AcDb::kTextBase, 0, 2, {0, 0, 0}, 10},
      {AcDb::kTextLeft, AcDb::kTextVertMid, 0, 1, {10, 0, 0}, 0},
      {AcDb::kTextLeft, AcDb::kTextTop, 0, 0, {10, 0, 0}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.horz << "/" << row.vert);
    AcDbText text(start, u"Abc", m_style, 2.0, 0.0);
    text.setHorizontalMode(row.horz);
    text.setVerticalMode(row.vert);
    text.setAlignmentPoint(alignment);
    KvsEntityGeometry geometry;
    ASSERT_EQ(CEntCvt::GetEntityGeometry(geometry, &text), S_OK);
    const kvsText& out = geometry.text();
    EXPECT_EQ(out.horzMode(), row.platformHorz);
    EXPECT_EQ(out.vertMode(), row.platformVert);
    EXPECT_LT(out.position().distanceTo(row.position), kTol);
    EXPECT_DOUBLE_EQ(out.width(), row.width);
  }
  // Bottom: the foot of the perpendicular from the alignment point onto the text's line; the style's
  // oblique and width factor read as "the style's".
  AcDbText bottom(start, u"Abc", m_style, 2.0, kPi / 4);
  bottom.setVerticalMode(AcDb::kTextBottom);
  bottom.setAlignmentPoint({4, 0, 0});
  bottom.setOblique(0.2);
  bottom.setWidthFactor(0.8);
  KvsEntityGeometry geometry;
  ASSERT_EQ(CEntCvt::GetEntityGeometry(geometry, &bottom), S_OK);
  EXPECT_EQ(geometry.text().vertMode(), 2);
  EXPECT_LT(geometry.text().position().distanceTo({2, 2, 0}), kTol);
  EXPECT_DOUBLE_EQ(geometry.text().oblique(), -10.0);
  EXPECT_DOUBLE_EQ(geometry.text().widthFactor(), 0.0);
  EXPECT_TRUE(geometry.text().styleName() == KvsStringW(u"Notes"));
  bottom.setOblique(0.3);
  ASSERT_EQ(CEntCvt::GetEntityGeometry(geometry, &bottom), S_OK);
  EXPECT_DOUBLE_EQ(geometry.text().oblique(), 0.3);
}

TEST_F(EntCvtTextsTest, MultilineAttachmentAndHeights) {
  struct Row {
    AcDbMText::AttachmentPoint attachment;
    std::int32_t horz, vert;
  } rows[] = {
      {AcDbMText::kTopLeft, 0, 0},      {AcDbMText::kTopCenter, 1, 0},    {AcDbMText::kTopRight, 2, 0},
      {AcDbMText::kMiddleLeft, 0, 1},   {AcDbMText::kMiddleCenter, 1, 1}, {AcDbMText::kMiddleRight, 2, 1},
      {AcDbMText::kBottomLeft, 0, 2},   {AcDbMText::kBottomCenter, 1, 2}, {AcDbMText::kBottomRight, 2, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attachment);
    AcDbMText mtext;
    mtext.setAttachment(row.attachment);
    mtext.setContents(u"{\\LA}\\Pb");
    mtext.setTextHeight(1.5);
    mtext.setTextStyle(m_style);
    mtext.setWidth(12.0);
    mtext.setLocation({3, 4, 0});
    mtext.setRotation(kPi / 6);
    KvsEntityGeometry geometry;
    ASSERT_EQ(CEntCvt::GetEntityGeometry(geometry, &mtext), S_OK);
    const kvsText& out = geometry.text();
    EXPECT_EQ(out.horzMode(), row.horz);
    EXPECT_EQ(out.vertMode(), row.vert);
    EXPECT_TRUE(out.text() == KvsStringW(u"{\\LA}\\Pb")) << "raw contents";
    EXPECT_TRUE(out.isMultiLine());
    EXPECT_DOUBLE_EQ(out.oblique(), -10.0);
    EXPECT_DOUBLE_EQ(out.width(), 12.0);
    // The direction is the text's own, its rotation counted once.
    EXPECT_TRUE(out.direction().isEqualTo({std::cos(kPi / 6), std::sin(kPi / 6), 0}));
  }
  // Height 0 falls back to the style's fixed size, else to its last used size.
  KvDbMarker::rxInit();
  KvDbMarker marker;
  marker.setTextHeight(0.0);  // a new marker takes TEXTSIZE
  marker.setTextStyle(m_style);
  KvsEntityGeometry geometry;
  ASSERT_EQ(CEntCvt::GetEntityGeometry(geometry, &marker), S_OK);
  EXPECT_DOUBLE_EQ(geometry.text().height(), 3.5) << "prior size";
  AcDbTextStyleTableRecord* record = nullptr;
  ASSERT_EQ(acdbOpenObject(reinterpret_cast<AcDbObject*&>(record), m_style, AcDb::kForWrite), Acad::eOk);
  record->setTextSize(2.25);
  record->close();
  ASSERT_EQ(CEntCvt::GetEntityGeometry(geometry, &marker), S_OK);
  EXPECT_DOUBLE_EQ(geometry.text().height(), 2.25) << "fixed size";
}

TEST_F(EntCvtTextsTest, PointInTheUserCoordinateSystem) {
  // A UCS turned a quarter about X: its Z axis is world -Y.
  AcGeMatrix3d ucs;
  ucs.setToRotation(kPi / 2, AcGeVector3d::kXAxis);
  kvs::testing::host::setCurrentUCS(ucs);
  m_db->setUcsxdir(AcGeVector3d(1, 0, 1));
  AcDbEntity* made = nullptr;
  ASSERT_EQ(CEntCvt::ConvertGeom(made, KvsEntityGeometry(KvGePoint3d(1, 2, 3)), 0, nullptr, m_db, nullptr), S_OK);
  Owned owned(made);
  const AcDbPoint* point = AcDbPoint::cast(made);
  ASSERT_NE(point, nullptr);
  EXPECT_TRUE(point->position().isEqualTo({1, 2, 3}));
  EXPECT_TRUE(point->normal().isEqualTo({0, -1, 0}));
  // In the plane of -Y the x axis is Z × n = +X and the y axis n × x = +Z: UCSXDIR lies at 45 degrees.
  EXPECT_NEAR(point->ecsRotation(), -kPi / 4, kTol);

  // Without a database only the position is set.
  AcDbPoint plain;
  ASSERT_EQ(CEntCvt::ConvertGeom(&plain, KvsEntityGeometry(KvGePoint3d(5, 5, 5)), nullptr, nullptr), S_OK);
  EXPECT_TRUE(plain.normal().isEqualTo({0, 0, 1}));
}

// A ray whose start is not bounded.
class UnboundedRay : public KvGeRay3d {
 public:
  void getInterval(KvGeInterval& interval) const override { interval.setUnbounded(); }
};

TEST_F(EntCvtTextsTest, RaysConstructionLinesMeshesAndTriangles) {
  AcDbRay ray;
  EXPECT_EQ(kvs::gate::FillRay(&ray, UnboundedRay()), E_NOTIMPL);
  EXPECT_EQ(kvs::gate::FillRay(nullptr, KvGeRay3d()), E_INVALIDARG);

  AcDbEntity* made = nullptr;
  ASSERT_EQ(CEntCvt::ConvertGeom(made, KvsEntityGeometry(KvGeRay3d({1, 1, 1}, {0, 3, 0})), 0, nullptr, m_db, nullptr),
            S_OK);
  Owned rayMade(made);
  EXPECT_TRUE(AcDbRay::cast(made)->unitDir().isEqualTo({0, 1, 0})) << "a unit direction";
  ASSERT_EQ(CEntCvt::ConvertGeom(made, KvsEntityGeometry(KvGeLine3d({1, 1, 1}, {2, 0, 0})), 0, nullptr, m_db, nullptr),
            S_OK);
  Owned xline(made);
  EXPECT_EQ(made->isA(), AcDbXline::desc());
  EXPECT_TRUE(AcDbXline::cast(made)->basePoint().isEqualTo({1, 1, 1}));

  kvsMesh mesh;
  for (const KvGePoint3d& p : {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0), KvGePoint3d(0, 1, 0)}) mesh.vertices.Add(p);
  for (std::int32_t f : {3, 0, 1, 2}) mesh.faces.Add(f);
  for (int i = 0; i < 3; ++i) mesh.normals.Add(KvGeVector3d(0, 0, 2));
  ASSERT_EQ(CEntCvt::CreateEntity(made, KvsEntityGeometry(mesh), 0, nullptr, nullptr), S_OK);
  Owned meshMade(made);
  const AcDbSubDMesh* subd = AcDbSubDMesh::cast(made);
  ASSERT_NE(subd, nullptr);
  int count = 0, level = -1;
  subd->numOfFaces(count);
  subd->subDLevel(level);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(level, 0);
  AcGeVector3dArray normals;
  EXPECT_EQ(subd->getVertexNormalArray(normals), Acad::eOk);
  EXPECT_EQ(normals.length(), 3);
  mesh.faces[0] = 4;  // runs past the list
  EXPECT_EQ(CEntCvt::CreateEntity(made, KvsEntityGeometry(mesh), 0, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(made, nullptr);

  kvsMesh grid;  // the grid form: 2 x 3 vertices give two four-sided faces
  grid.rows = 2;
  grid.columns = 3;
  for (int i = 0; i < 6; ++i) grid.vertices.Add(KvGePoint3d(i % 3, i / 3, 0));
  ASSERT_EQ(CEntCvt::CreateEntity(made, KvsEntityGeometry(grid), 0, nullptr, nullptr), S_OK);
  Owned gridMade(made);
  AcDbSubDMesh::cast(made)->numOfFaces(count);
  EXPECT_EQ(count, 2);

  kvsTriangle triangle{{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}};
  ASSERT_EQ(CEntCvt::CreateEntity(made, KvsEntityGeometry(triangle), 0, nullptr, nullptr), S_OK);
  Owned face(made);
  for (Adesk::UInt16 i = 0; i < 4; ++i) {
    AcGePoint3d point;
    Adesk::Boolean visible = false;
    AcDbFace::cast(made)->getVertexAt(i, point);
    AcDbFace::cast(made)->isEdgeVisibleAt(i, visible);
    EXPECT_TRUE(point.isEqualTo(kv2ac(triangle.points[i < 3 ? i : 2]))) << i;
    EXPECT_TRUE(visible) << i;
  }

  std::unique_ptr<AcGeCurve3d> curve;
  const KvGeRay3d platformRay({1, 2, 3}, {0, 0, 1});
  ASSERT_EQ(CEntCvt::ConvertAcCurve(&platformRay, curve), S_OK);
  ASSERT_EQ(curve->type(), AcGe::kRay3d);
  EXPECT_TRUE(static_cast<AcGeRay3d*>(curve.get())->pointOnLine().isEqualTo({1, 2, 3}));
}

TEST_F(EntCvtTextsTest, FragmentCollector) {
  EXPECT_EQ(CEntCvt::CollectMTextFragment(nullptr, nullptr), 1);
  EXPECT_TRUE(Logged("!pMTF"));

  AcDbMTextFragment fragment;
  fragment.location = {2, 0, 0};
  fragment.normal = {0, 0, 1};
  fragment.direction = {1, 0, 0};
  fragment.text = u"Ab";
  fragment.extents = {4.0, 1.0};
  fragment.underlined = 1;
  fragment.stackBottom = 1;
  KvsArray<kvsMTextFragment> fragments;
  kvsBoundBlock bounds;
  kvsMTextFragmentCollector collector;
  collector.transform.setToTranslation(KvGeVector3d(0, 0, 5));
  collector.vertical = true;
  collector.pBounds = &bounds;
  collector.pFragments = &fragments;
  EXPECT_EQ(CEntCvt::CollectMTextFragment(&fragment, &collector), 1);
  ASSERT_EQ(fragments.GetSize(), 1);
  const kvsMTextFragment& record = fragments[0];
  EXPECT_TRUE(record.text == KvsStringW(u"Ab"));
  EXPECT_EQ(record.flags, kvsMTextFragment::kUnderline | kvsMTextFragment::kStackBottom);
  EXPECT_TRUE(record.vertical);
  // Vertical: moved back by half the first size, across turned from X × Z = -Y to +Y; lifted by the matrix.
  EXPECT_TRUE(record.box[0].isEqualTo({0, 0, 5}));
  EXPECT_TRUE(record.box[2].isEqualTo({4, 1, 5}));
  KvGePoint3d low, high;
  bounds.getMinMaxPoints(low, high);
  EXPECT_TRUE(low.isEqualTo({0, 0, 5}));
  EXPECT_TRUE(high.isEqualTo({4, 1, 5}));

  // Through the host's explosion: one record per line, each inside the bound block.
  AcDbMText mtext;
  mtext.setContents(u"one\\Ptwo");
  mtext.setTextHeight(1.0);
  mtext.setFlowDirection(AcDbMText::kTtoB);
  kvsMTextFragmentCollector all;
  all.vertical = MTextRunsVertically(&mtext);
  all.pFragments = &fragments;
  mtext.explodeFragments(&CEntCvt::CollectMTextFragment, &all);
  EXPECT_TRUE(all.vertical);
  EXPECT_EQ(fragments.GetSize(), 3);
}

}  // namespace KVS_UNITY_ID
}  // namespace
