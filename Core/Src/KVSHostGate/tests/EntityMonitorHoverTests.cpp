// The entity monitor's hover: the common start, the standard hover over small drawings, the sink and
// the highlight, the shared viewport and simple-geometry functions, and the status hints.
#include "CarrierTesting.h"
#include "EntityMonitorHoverTesting.h"
#include "EntityMonitorTesting.h"
#include "GateHostFixture.h"
#include "GraphicsTestFixture.h"

#include "EntCvt/CEntCvt.h"
#include "EntityMonitor/KvHoverFunctions.h"
#include "GateUtils/WorldSizes.h"
#include "GraphicsManager/KvDbGraphicsContainer3.h"
#include "GraphicsManager/KvGraphicsContainerManager.h"
#include "IGate/CKvNativeGate.h"
#include "KVSHostGate/CParamsManager.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <CKvDbEntity.h>
#include <Host/AcAp.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/AcDbXline.h>
#include <Host/AcEd.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputPointTesting.h>
#include <KvTyp/Testing/KvTypHitsTesting.h>
#include <KvTyp/Testing/KvTypPainterTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsHostBridge.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using Access = CUniEntityMonitorTestAccess;
using Fields = AcEdInputPoint::Fields;
using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::RecordingSink;

// A filter with every bit set, for tests in which no kind of geometry is to be filtered out.
constexpr DWORD kAllKinds = 0xFFFFFFFFu;

// Builds an entity path from the outermost element to the leaf, for example {top, nested, line}
// for a line inside two block references.
AcDbObjectIdArray Path(std::initializer_list<AcDbObjectId> ids) {
  AcDbObjectIdArray path;
  for (const AcDbObjectId& id : ids) path.append(id);
  return path;
}

// The tolerance absorbs rounding from matrices and projections. It is far too coarse for the Z
// values around 1e-11, which are compared exactly where they matter.
bool Near(const KvGePoint3d& a, const KvGePoint3d& b) { return a.distanceTo(b) < 1e-9; }
::testing::AssertionResult SamePoint(const KvGePoint3d& actual, const KvGePoint3d& expected) {
  // Returned as an AssertionResult instead of a bool so that a failing expectation prints both
  // points.
  if (Near(actual, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Fixture that calls monitorInputPoint directly with hand-made input records. A test draws
// entities, sets the options, builds a record with At, SnappedTo or PickedAt, passes it to Hover
// and then reads Current, the sink or HoverItem.
class EntityMonitorHoverTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    m_document = host::openDocument();
    ASSERT_NE(m_document, nullptr);
    // The document's own drawing, not the fixture's m_db, which is why Draw and Block must lock it
    // before writing.
    m_drawing = m_document->database();
    m_monitor = new CUniEntityMonitor;
    // The recorder is shared between tests, and some rows tilt its view, so each test starts again
    // from a view straight down Z.
    host::giRecorder().testViewport().direction = AcGeVector3d(0.0, 0.0, 1.0);
  }
  void TearDown() override {
    // Rows may end with Shift held, and that key state would outlive the test and change the
    // points of the next one.
    kvs::testing::deliverKeyboard(VK_SHIFT, false, 0);
    // Null when a test has already released the monitor itself, as the scripted acquisition does.
    if (m_monitor) m_monitor->Release();
    if (gpKvGraphicsContainerManager) gpKvGraphicsContainerManager->DropAllContainers();
    // The id links refer to entities of this drawing, so they are purged while the document is
    // still open.
    gIdsManager.PurgeDatabase(m_drawing);
    host::closeDocument(m_document);
    GateHostTest::TearDown();
  }

  // The entity appended to a block of the document's drawing (model space by default), closed.
  AcDbObjectId Draw(AcDbEntity* entity, AcDbObjectId block = AcDbObjectId()) {
    // Writing to a document's drawing needs its lock; without it the open for write would be
    // refused.
    AcAxDocLock lock(m_drawing);
    AcDbObject* record = nullptr;
    // A null block id stands for model space, which lets most callers leave the argument out.
    EXPECT_EQ(acdbOpenObject(record, block.isNull() ? m_drawing->modelSpaceId() : block, AcDb::kForWrite),
              Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(AcDbBlockTableRecord::cast(record)->appendAcDbEntity(id, entity), Acad::eOk);
    // The drawing owns the entity once it is appended. Callers keep the returned id and must not
    // use the pointer they passed in.
    entity->close();
    record->close();
    return id;
  }
  AcDbObjectId Block(const ACHAR* name) {
    AcAxDocLock lock(m_drawing);
    AcDbBlockTable* table = nullptr;
    // Opened for write because the new record is added to the table. The record and the table are
    // both closed before returning, so that Draw can open the block afterwards.
    EXPECT_EQ(m_drawing->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbBlockTableRecord;
    record->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, record), Acad::eOk);
    record->close();
    table->close();
    return id;
  }
  template <class T>
  static T* Styled(T* entity) {
    // Gives the entity a colour and a line weight of its own, so that a hover which loses the
    // style is noticed. It returns the same pointer and can wrap a new entity inside a Draw call.
    entity->setColorIndex(1);
    entity->setLineWeight(AcDb::kLnWt050);
    return entity;
  }

  // A record of the cursor at raw with the recorder's viewport draw and the document.
  Fields At(const AcGePoint3d& raw) const {
    Fields fields;
    fields.drawContext = &host::giRecorder().viewportDraw();
    fields.document = m_document;
    // The three points start out equal; a test changes the one it is about, so the resulting point
    // shows which of them the hover used.
    fields.rawPoint = fields.osnappedPoint = fields.computedPoint = raw;
    return fields;
  }
  // The same record snapped to point on the path.
  Fields SnappedTo(const AcGePoint3d& raw, const AcDbObjectIdArray& path, const AcGePoint3d& point) const {
    Fields fields = At(raw);
    fields.history = Acad::eOsnapped;
    // A snap mode other than Near. The choice matters when Shift is held, since the hover then
    // drops the snapped point unless the mask is Near.
    fields.osnapMask = 0x1;
    fields.osnappedPoint = fields.computedPoint = point;
    fields.pointComputed = true;
    // The three arrays run in parallel, one entry per entity: the outermost id, its full path and
    // its selection mark. They must grow together.
    fields.keyPointEntities.append(path.first());
    fields.nestedKeyPointEntities.append(path);
    fields.keyPointGsSelectionMark.append(0);
    return fields;
  }
  // The same record with the path under the pick box of a forced pick.
  Fields PickedAt(const AcGePoint3d& raw, const AcDbObjectIdArray& path) const {
    Fields fields = At(raw);
    // The path goes into the picked arrays and not into the key-point ones, and all points stay at
    // the cursor, because a forced pick is not a snap.
    fields.history = Acad::eForcedPick;
    fields.pickedEntities.append(path.first());
    fields.nestedPickedEntities.append(path);
    fields.gsSelectionMark.append(0);
    return fields;
  }
  void Hover(const Fields& fields) {
    // The input object is built from the record for this one call, so a test may change its Fields
    // afterwards and hover again.
    AcEdInputPoint input(fields);
    AcEdInputPointMonitorResult output;
    EXPECT_EQ(m_monitor->monitorInputPoint(input, output), Acad::eOk);
    EXPECT_EQ(output.additionalTooltipString(), nullptr) << "the hover sets no tooltip";
  }
  void Options(const EM_Options& options, IUniEntMonitorSink* sink = nullptr, DWORD filter = kAllKinds) {
    ASSERT_EQ(m_monitor->SetOptions(sink, &options), S_OK);
    // Written after SetOptions, so that the row's filter is the one in force during the hover
    // whatever SetOptions did before.
    Access::SetFilter(*m_monitor, filter);
  }
  const EM_Entity& Current() const { return m_monitor->Current(); }
  // Looks an id up without creating a link. Tests that need an entity linked before the hover pass
  // true to the manager themselves.
  kvsWorkID WorkId(const AcDbObjectId& id) const { return gIdsManager.getKvsIdByAcadId(id, false); }

  // The geometry of the hover's transient item; empty when it has none.
  kvsGeomEntArray HoverItem() const {
    KvDbGraphicsContainer3* container = gpKvGraphicsContainerManager->GetContainer(false);
    // With no container, or with an item id of 0, the index becomes -1, the same as an item not
    // found, and the result is an empty list.
    const int index = container && m_monitor->HoverItemId() ? container->FindLast(m_monitor->HoverItemId()) : -1;
    return index < 0 ? kvsGeomEntArray() : container->Items()[index].geometry;
  }

  AcApDocument* m_document = nullptr;
  AcDbDatabase* m_drawing = nullptr;
  CUniEntityMonitor* m_monitor = nullptr;
};

// ---- Common start ----

TEST_F(EntityMonitorHoverTest, CommonStartGivesThePlaneAndTheInputPoint) {
  // Three different coordinates, so that each choice of point shows. With V = (0, -1, 1) the 3D
  // row gives (1,2,3)·V / V·V = 1/2, and subtracting half of V leaves (1, 2.5, 2.5).
  const AcGePoint3d raw(1.0, 2.0, 3.0);
  const AcGeVector3d tilted(0.0, -1.0, 1.0);
  // The length of each non-zero component of the unit vector along (0, -1, 1). The plane's normal
  // points against the view, hence (0, h, -h) in 3D.
  const double h = std::sqrt(0.5);
  const struct Row {
    const char* name;
    std::uint32_t mode;
    AcGeVector3d view;
    // Applied to a record made by At, so a row states just what differs from a plain cursor at the
    // raw point.
    std::function<void(Fields&)> change;
    bool shift;
    KvGePoint3d point;
    KvGeVector3d normal;
  } rows[] = {
      {"2D under a tilted view: the raw point on Z 0", 0, tilted, [](Fields&) {}, false, {1, 2, 0}, {0, 0, -1}},
      {"3D under a tilted view: the raw point projected along V", EM_MODE_3D, tilted, [](Fields&) {}, false,
       {1, 2.5, 2.5}, {0, h, -h}},
      {"the filter's point",
       0, tilted,
       [this](Fields& fields) {
         // The filter is run by hand, since no editor calls it here. Along the X axis the raw
         // point (1, 2, 3) becomes (1, 0, 0), which is then handed on as the computed point of an
         // application-filtered record.
         const KvGePoint3d from(0, 0, 0), to(10, 0, 0);
         m_monitor->PointFilter().SetMode(CUniInputPointFilter::kAlong, &from, &to);
         fields.pointComputed = true;
         AcEdInputPointFilterResult result;
         m_monitor->PointFilter().processInputPoint(AcEdInputPoint(fields), result);
         fields.history |= Acad::eAppFiltered;
         fields.computedPoint = result.newPoint();
       },
       false, {1, 0, 0}, {0, 0, -1}},
      {"the computed point",
       0, tilted,
       [](Fields& fields) {
         fields.pointComputed = true;
         // In 2D the point falls on Z 0, so the 7 is dropped and (5, 6, 0) is expected.
         fields.computedPoint = AcGePoint3d(5, 6, 7);
       },
       false, {5, 6, 0}, {0, 0, -1}},
      {"the object-snapped point",
       0, tilted,
       [](Fields& fields) {
         fields.history = Acad::eOsnapped;
         // Snapped and computed points differ on purpose: this row expects (7, 8), while the
         // alignment row below, with the same two points, expects (9, 9).
         fields.osnappedPoint = AcGePoint3d(7, 8, 0);
         fields.computedPoint = AcGePoint3d(9, 9, 0);
       },
       false, {7, 8, 0}, {0, 0, -1}},
      {"the computed point along alignment paths",
       0, tilted,
       [](Fields& fields) {
         fields.history = Acad::eOsnapped | Acad::eAligned;
         fields.osnappedPoint = AcGePoint3d(7, 8, 0);
         fields.computedPoint = AcGePoint3d(9, 9, 0);
         // Together with the aligned bit in the history, one alignment path is enough to turn the
         // choice to the computed point; the path itself may be empty.
         fields.alignmentPaths.append(AcDbObjectIdArray());
       },
       false, {9, 9, 0}, {0, 0, -1}},
      {"Shift without Near: the raw point",
       0, tilted,
       [](Fields& fields) {
         fields.history = Acad::eOsnapped;
         fields.osnapMask = 0x1;
         fields.osnappedPoint = AcGePoint3d(7, 8, 0);
       },
       true, {1, 2, 0}, {0, 0, -1}},
      {"Shift with Near: the snapped point",
       0, tilted,
       [](Fields& fields) {
         fields.history = Acad::eOsnapped;
         // The same record as in the row above except for the mask: Near survives the Shift key,
         // so the snapped point stays.
         fields.osnapMask = AcDb::kOsMaskNear;
         fields.osnappedPoint = AcGePoint3d(7, 8, 0);
       },
       true, {7, 8, 0}, {0, 0, -1}},
      {"3D: a Z within 1e-11 is 0",
       EM_MODE_3D, AcGeVector3d(0, 0, 1),
       [](Fields& fields) {
         fields.pointComputed = true;
         // Just inside the limit of 1e-11 and therefore expected as exactly 0; the next row's
         // 2e-11 lies outside it and must come through unchanged.
         fields.computedPoint = AcGePoint3d(1, 2, 9e-12);
       },
       false, {1, 2, 0}, {0, 0, -1}},
      {"3D: a larger Z stays",
       EM_MODE_3D, AcGeVector3d(0, 0, 1),
       [](Fields& fields) {
         fields.pointComputed = true;
         fields.computedPoint = AcGePoint3d(1, 2, 2e-11);
       },
       false, {1, 2, 2e-11}, {0, 0, -1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EM_Options options;
    options.mode = row.mode;
    Options(options);
    // The view direction is read from the shared recorder during the hover, so it has to be set
    // before Hover is called.
    host::giRecorder().testViewport().direction = row.view;
    // Sent in each row, as key down or key up, because the key state carries over from the row
    // before.
    kvs::testing::deliverKeyboard(VK_SHIFT, row.shift, row.shift ? kvs::testing::kModShift : 0);
    Fields fields = At(raw);
    row.change(fields);
    Hover(fields);
    EXPECT_EQ(m_monitor->ThreeDimensional(), row.mode == EM_MODE_3D);
    EXPECT_TRUE(SamePoint(Current().point, row.point));
    // SamePoint would accept both 0 and 2e-11, so the Z rows depend on this exact comparison.
    EXPECT_EQ(Current().point.z, row.point.z) << "exactly";
    // Whatever point was chosen, the cursor's own position stays in the record, with its Z of 3.
    EXPECT_TRUE(SamePoint(Current().rawPoint, ac2kv(raw)));
    EXPECT_TRUE(Current().plane.normal().isEqualTo(row.normal)) << Current().plane.normal().y;
    EXPECT_EQ(Current().kind, 0) << "empty space";
  }
}

// Each row after the first sets a single history bit, so a wrong mask shows up as the one bit that
// fails. The trace prints it in hexadecimal.
TEST_F(EntityMonitorHoverTest, DraftingAidFlagFollowsTheHistory) {
  const struct {
    int history;
    bool aid;
  } rows[] = {{0, false},    {0x8, true},   {0x10, true},   {0x20, true},   {0x80, true},
              {0x100, true}, {0x400, true}, {0x800, false}, {0x1000, false}};
  for (const auto& row : rows) {
    Fields fields = At(AcGePoint3d(1, 1, 0));
    fields.history = row.history;
    Hover(fields);
    EXPECT_EQ(Current().draftingAid, row.aid) << std::hex << row.history;
  }
}

// Without a draw context or a document the record is reset and the picked entities kept, nothing else.
TEST_F(EntityMonitorHoverTest, WithoutDrawContextOrDocumentOnlyTheRecordIsReset) {
  const AcDbObjectId line = Draw(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  RecordingSink sink;
  Options(EM_Options(), &sink);
  // The first pass takes away the draw context and the second the document; each of them alone
  // must stop the hover.
  for (const bool withDrawContext : {false, true}) {
    SCOPED_TRACE(withDrawContext ? "no document" : "no draw context");
    // The Z of 5 matters: these options are 2D, so a hover that went on to the common start would
    // have moved the point to Z 0.
    Fields fields = PickedAt(AcGePoint3d(3, 1, 5), Path({line}));
    if (withDrawContext)
      fields.document = nullptr;
    else
      fields.drawContext = nullptr;
    Hover(fields);
    EXPECT_TRUE(SamePoint(Current().point, KvGePoint3d(3, 1, 5)));
    EXPECT_EQ(Current().kind, 0);
    EXPECT_TRUE(Current().id.isNull());
    ASSERT_EQ(m_monitor->ApertureIds().length(), 1);
    EXPECT_EQ(m_monitor->ApertureIds()[0], line);
    // Kept even when the hover stops early: null in the first pass and the recorder's draw in the
    // second.
    EXPECT_EQ(Access::DrawContext(*m_monitor), fields.drawContext);
  }
  EXPECT_TRUE(sink.records.empty());
  EXPECT_EQ(m_monitor->HoverItemId(), 0u) << "nothing drawn";
}

// ---- Standard hover ----

TEST_F(EntityMonitorHoverTest, SimpleEntitiesGiveTheirGeometryAndStyle) {
  RecordingSink sink;
  Options(EM_Options(), &sink);
  AcGePoint3dArray controlPoints;
  // Two control points of degree 1 need 2 + 1 + 1 = 4 knots, which the doubled ends 0, 0, 1, 1
  // supply. The weights stay empty for a non-rational spline.
  controlPoints.append(AcGePoint3d(0, 0, 0));
  controlPoints.append(AcGePoint3d(1, 1, 0));
  AcGeDoubleArray knots, weights;
  for (double knot : {0.0, 0.0, 1.0, 1.0}) knots.append(knot);
  auto* ray = new AcDbRay;
  ray->setUnitDir(AcGeVector3d(1, 0, 0));
  auto* xline = new AcDbXline;
  xline->setUnitDir(AcGeVector3d(0, 1, 0));
  const AcGeVector3d z(0, 0, 1);
  const struct Row {
    const char* name;
    // Allocated when the table is built; ownership passes to the drawing as each row calls Draw.
    AcDbEntity* entity;
    std::int32_t kind;
  } rows[] = {
      {"point", new AcDbPoint(AcGePoint3d(1, 1, 0)), KvsEntityGeometry::kPoint},
      {"line", new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)), KvsEntityGeometry::kLine},
      {"circle", new AcDbCircle(AcGePoint3d(0, 0, 0), z, 2.0), KvsEntityGeometry::kCircArc},
      {"arc", new AcDbArc(AcGePoint3d(0, 0, 0), z, 2.0, 0.0, 1.0), KvsEntityGeometry::kCircArc},
      {"ellipse", new AcDbEllipse(AcGePoint3d(0, 0, 0), z, AcGeVector3d(3, 0, 0), 0.5), KvsEntityGeometry::kEllipArc},
      {"spline", new AcDbSpline(1, false, false, false, controlPoints, knots, weights), KvsEntityGeometry::kSpline},
      {"ray", ray, KvsEntityGeometry::kRay},
      {"construction line", xline, KvsEntityGeometry::kXline},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AcDbObjectId id = Draw(Styled(row.entity));
    // The point lies off several of these entities, such as the line on the X axis. The entity
    // comes from the snapped path, not from a search around the cursor.
    Hover(SnappedTo(AcGePoint3d(0.5, 0.5, 0), Path({id}), AcGePoint3d(0.5, 0.5, 0)));
    ASSERT_FALSE(sink.records.empty());
    const EM_Entity& seen = sink.records.back();
    EXPECT_EQ(seen.kind, row.kind);
    EXPECT_EQ(seen.geometry.geometryType(), row.kind);
    // The record keeps the entity's own colour and weight; the highlight colour belongs to the
    // drawn copy alone.
    EXPECT_EQ(seen.geometry.color(), CEntCvt::ColorFromIndex(1));
    EXPECT_EQ(seen.geometry.lineWeight(), CEntCvt::LineWeightFromAc(AcDb::kLnWt050));
    EXPECT_EQ(seen.id, WorkId(id));
    EXPECT_EQ(seen.topId, WorkId(id));
    EXPECT_EQ(seen.reference.leafId(), WorkId(id));
    EXPECT_EQ(seen.reference.m_kind, 2);
    EXPECT_TRUE(SamePoint(seen.reference.m_point, KvGePoint3d(0.5, 0.5, 0)));
    const kvsGeomEntArray drawn = HoverItem();
    ASSERT_EQ(drawn.GetSize(), 1);
    EXPECT_EQ(drawn[0].color(), gnHighlightColour);
    // A point entity is left out here because its highlight is drawn as a circle, not as a point.
    if (row.kind != KvsEntityGeometry::kPoint) {
      EXPECT_EQ(drawn[0].geometryType(), row.kind);
    }
  }
  EXPECT_EQ(sink.records.size(), std::size(rows)) << "one record per hover";
}

// A lightweight polyline gives the segment under the cursor; filter 0x1000 highlights the whole one.
TEST_F(EntityMonitorHoverTest, LightweightPolylineGivesTheSegmentUnderTheCursor) {
  auto* polyline = new AcDbPolyline;
  polyline->addVertexAt(0, AcGePoint2d(0, 0));
  // A bulge of 1 makes the segment from this vertex a half circle. It runs from (10, 0) to (10,
  // 10) about (10, 5) with radius 5 and reaches out to x = 15.
  polyline->addVertexAt(1, AcGePoint2d(10, 0), 1.0);
  polyline->addVertexAt(2, AcGePoint2d(10, 10));
  const AcDbObjectId id = Draw(Styled(polyline));
  const struct Row {
    const char* name;
    AcGePoint3d cursor;
    // Bit 0x1000 widens the highlight to the whole polyline. It is part of kAllKinds, so the first
    // two rows take it out to see the single segment drawn.
    DWORD filter;
    std::int32_t kind;
    std::int32_t drawnKind;
  } rows[] = {
      {"on the straight segment", {4, 0.3, 0}, kAllKinds & ~0x1000u, KvsEntityGeometry::kLine, KvsEntityGeometry::kLine},
      {"beside the bulged segment", {15.2, 5, 0}, kAllKinds & ~0x1000u, KvsEntityGeometry::kCircArc,
       KvsEntityGeometry::kCircArc},
      {"filter for polylines", {4, 0.3, 0}, 0x1000, KvsEntityGeometry::kLine, KvsEntityGeometry::kPolyline},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Options(EM_Options(), nullptr, row.filter);
    // Cursor and snapped point coincide. At (15.2, 5) the arc is 0.2 away and the straight segment
    // more than 5, so the arc is chosen.
    Hover(SnappedTo(row.cursor, Path({id}), row.cursor));
    ASSERT_EQ(Current().kind, row.kind);
    EXPECT_EQ(Current().geometry.color(), CEntCvt::ColorFromIndex(1));
    // Also taken by the polyline-filter row: its record still holds the one segment, and only the
    // drawn geometry is the whole polyline.
    if (row.kind == KvsEntityGeometry::kLine) {
      EXPECT_TRUE(SamePoint(Current().geometry.line().startPoint(), KvGePoint3d(0, 0, 0)));
      EXPECT_TRUE(SamePoint(Current().geometry.line().endPoint(), KvGePoint3d(10, 0, 0)));
    } else {
      EXPECT_TRUE(SamePoint(Current().geometry.circarc().center(), KvGePoint3d(10, 5, 0)));
      EXPECT_NEAR(Current().geometry.circarc().radius(), 5.0, 1e-9);
    }
    const kvsGeomEntArray drawn = HoverItem();
    ASSERT_EQ(drawn.GetSize(), 1);
    EXPECT_EQ(drawn[0].geometryType(), row.drawnKind);
  }
}

// Paths: a 2D polyline's vertex stands for its polyline; block references give their transform, the
// parent as id and the outermost as topId; a path through a reference to a block that is no user
// entity keeps no complex id.
TEST_F(EntityMonitorHoverTest, PathsThroughVerticesAndBlockReferences) {
  RecordingSink sink;
  Options(EM_Options(), &sink);
  const AcDbObjectId polyline =
      Draw(new AcDb2dPolyline(AcDb::k2dSimplePoly, {AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)}));
  AcDbObjectId vertex;
  {
    AcAxDocLock lock(m_drawing);  // the first walk over the vertices adds them to the drawing
    KvReadEntity entity(polyline);
    AcDbObjectIterator* vertices = AcDb2dPolyline::cast(entity.get())->vertexIterator();
    // The iterator must be started before it gives an id. The caller owns it, hence the delete
    // once the first vertex's id has been read.
    vertices->start();
    vertex = vertices->objectId();
    delete vertices;
  }
  ASSERT_FALSE(vertex.isNull());
  // Built from the inside out, since a block must exist before a reference to it. The line moves
  // by (0, 5, 0) through the nested reference and by (100, 0, 0) through the top one, ending at
  // (100, 5) to (110, 5).
  const AcDbObjectId inner = Block(u"Inner");
  const AcDbObjectId line = Draw(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)), inner);
  const AcDbObjectId outer = Block(u"Outer");
  const AcDbObjectId nested = Draw(new AcDbBlockReference(AcGePoint3d(0, 5, 0), inner), outer);
  const AcDbObjectId top = Draw(new AcDbBlockReference(AcGePoint3d(100, 0, 0), outer));
  // The leading underscore is what sets this block apart: a path through a reference to it still
  // gives geometry and a topId, but no complex id.
  const AcDbObjectId anonymous = Block(u"_Hidden");
  const AcDbObjectId hidden = Draw(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), anonymous);
  const AcDbObjectId unnamed = Draw(new AcDbBlockReference(AcGePoint3d(0, 0, 0), anonymous));
  // Linked before the hover, so that the expected parent id exists independently of what the hover
  // does.
  const kvsWorkID nestedId = gIdsManager.getKvsIdByAcadId(nested, true);

  {
    SCOPED_TRACE("a vertex alone");
    // The path holds just the vertex, with no polyline in front of it; the hover has to go from
    // the vertex to its owner.
    Hover(SnappedTo(AcGePoint3d(1, 0, 0), Path({vertex}), AcGePoint3d(1, 0, 0)));
    EXPECT_EQ(sink.records.back().id, WorkId(polyline));
  }
  {
    SCOPED_TRACE("two block references");
    Hover(SnappedTo(AcGePoint3d(104, 5, 0), Path({top, nested, line}), AcGePoint3d(104, 5, 0)));
    const EM_Entity& seen = sink.records.back();
    ASSERT_EQ(seen.kind, KvsEntityGeometry::kLine);
    EXPECT_TRUE(SamePoint(seen.geometry.line().startPoint(), KvGePoint3d(100, 5, 0)));
    EXPECT_TRUE(SamePoint(seen.geometry.line().endPoint(), KvGePoint3d(110, 5, 0)));
    EXPECT_EQ(seen.id, nestedId) << "the parent";
    EXPECT_EQ(seen.topId, WorkId(top));
    // One entry for each element of the path: top, nested and line.
    EXPECT_EQ(seen.reference.m_complexId.length(), 3);
    EXPECT_EQ(seen.reference.leafId(), WorkId(line));
    EXPECT_EQ(seen.reference.m_complexId.subentId().type, 0);
  }
  {
    SCOPED_TRACE("a reference to a \"_\" block");
    Hover(SnappedTo(AcGePoint3d(0.5, 0, 0), Path({unnamed, hidden}), AcGePoint3d(0.5, 0, 0)));
    const EM_Entity& seen = sink.records.back();
    EXPECT_EQ(seen.kind, KvsEntityGeometry::kLine);
    // The record is not empty: the line's geometry and the reference as topId are still reported
    // beside the null complex id.
    EXPECT_TRUE(seen.reference.m_complexId.isNull());
    EXPECT_EQ(seen.topId, WorkId(unnamed));
  }
}

// Which geometry and point the record keeps: the keep-geometry byte, forced pick, Near forced by
// Shift, the filter and empty space.
TEST_F(EntityMonitorHoverTest, GeometryAndPointByOptionsFilterAndPick) {
  const AcDbObjectId line = Draw(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  // Three heights tell the results apart: y = 1 is the raw point, y = 0.5 the snapped one and y =
  // 0 the point moved onto the line.
  const AcGePoint3d cursor(3, 1, 0), snapped(3, 0.5, 0);
  const struct Row {
    const char* name;
    bool keepGeometry;
    DWORD filter;
    // A function, so that the record is built when the row runs, after the options and the Shift
    // key have been set.
    std::function<Fields()> fields;
    bool shift;
    std::int32_t kind;
    KvGePoint3d point;
    bool pointSnapped;
  } rows[] = {
      {"snapped, geometry kept", true, kAllKinds,
       [&] { return SnappedTo(cursor, Path({line}), snapped); }, false,
       KvsEntityGeometry::kLine, {3, 0.5, 0}, false},
      {"snapped, keep-geometry clear: the point", false, kAllKinds,
       [&] { return SnappedTo(cursor, Path({line}), snapped); }, false,
       KvsEntityGeometry::kPoint, {3, 0.5, 0}, false},
      {"Shift forces Near: the raw point keeps the geometry", false, kAllKinds,
       [&] { return SnappedTo(cursor, Path({line}), snapped); }, true,
       KvsEntityGeometry::kLine, {3, 1, 0}, false},
      {"forced pick moves the point onto the line", false, kAllKinds,
       [&] { return PickedAt(cursor, Path({line})); }, false,
       KvsEntityGeometry::kLine, {3, 0, 0}, true},
      {"forced pick while snapped leaves the point", true, kAllKinds,
       [&] {
         Fields fields = SnappedTo(cursor, Path({line}), snapped);
         // Adds the forced pick to an existing snap. The point stays at y = 0.5, so moving it onto
         // the line is left to a pick without a snap.
         fields.history |= Acad::eForcedPick;
         return fields;
       },
       false, KvsEntityGeometry::kLine, {3, 0.5, 0}, false},
      {"a kind outside the filter", true, KvsEntityGeometry::kCircArc,
       [&] { return SnappedTo(cursor, Path({line}), snapped); }, false,
       KvsEntityGeometry::kNull, {3, 0.5, 0}, false},
      {"filter 1 with keep-geometry clear: only the point", false, 1,
       [&] { return SnappedTo(cursor, Path({line}), snapped); }, false,
       KvsEntityGeometry::kPoint, {3, 0.5, 0}, false},
      {"empty space", true, kAllKinds, [&] { return At(cursor); }, false,
       KvsEntityGeometry::kNull, {3, 1, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EM_Options options;
    options.keepGeometry = row.keepGeometry;
    Options(options, nullptr, row.filter);
    kvs::testing::deliverKeyboard(VK_SHIFT, row.shift, row.shift ? kvs::testing::kModShift : 0);
    Hover(row.fields());
    EXPECT_EQ(Current().kind, row.kind);
    // The kind and the geometry must agree, also when both are null because the filter refused the
    // line or nothing was under the cursor.
    EXPECT_EQ(Current().geometry.geometryType(), row.kind);
    EXPECT_TRUE(SamePoint(Current().point, row.point));
    // True in the forced-pick row alone, where the hover itself moved the point from (3, 1) to (3,
    // 0).
    EXPECT_EQ(m_monitor->PointSnapped(), row.pointSnapped);
    if (row.kind == KvsEntityGeometry::kPoint) {
      EXPECT_TRUE(SamePoint(Current().geometry.point(), row.point));
    }
  }
}

// What the sink sees: excluded ids cleared, the area at the point as topId, distances and angles from
// LASTPOINT without ids or geometry.
TEST_F(EntityMonitorHoverTest, SinkSeesExclusionsAreasAndDistancesOrAngles) {
  const AcDbObjectId line = Draw(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  const kvsWorkID area = kvs::testing::gate::NewWorkId();
  // Covers 20 to 30 in both directions, so (25, 25) lies inside it and (35, 25) beside it.
  kvs::testing::kvtyp::areaManager().addArea(area, 20, 20, 30, 30);
  resbuf last{};
  last.restype = RT3DPOINT;
  // Chosen for round results from (4, 5, 0): the offsets are 3 and 4, so the 2D distance is 5 and
  // the angle atan2(4, 3). With the offset of 12 in Z the 3D distance is 13.
  last.resval.rpoint[0] = 1;
  last.resval.rpoint[1] = 1;
  last.resval.rpoint[2] = 12;
  ASSERT_EQ(acedSetVar(u"LASTPOINT", &last), RTNORM);
  RecordingSink sink;
  const struct Row {
    const char* name;
    bool exclude;
    bool area;
    std::uint32_t mode;
    DWORD inputFlags;
    AcGePoint3d point;
    bool onLine;
    bool hasId;
    // Compared in the rows off the line only; for the others the null id is a filler and states no
    // expectation about topId.
    kvsWorkID topId;
    double value;
  } rows[] = {
      {"the line", false, false, 0, 0, {4, 5, 0}, true, true, kvsWorkID(), 0.0},
      {"an excluded line", true, false, 0, 0, {4, 5, 0}, true, false, kvsWorkID(), 0.0},
      {"an area under empty space", false, true, 0, 0, {25, 25, 0}, false, false, area, 0.0},
      {"no area there", false, true, 0, 0, {35, 25, 0}, false, false, kvsWorkID(), 0.0},
      {"a distance in 2D", false, false, 0, 0x10000000, {4, 5, 0}, true, false, kvsWorkID(), 5.0},
      {"a distance in 3D", false, false, EM_MODE_3D, 0x10000000, {4, 5, 0}, true, false, kvsWorkID(), 13.0},
      {"an angle", false, false, 0, 0x20000000, {4, 5, 0}, true, false, kvsWorkID(), std::atan2(4.0, 3.0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EM_Options options;
    options.area = row.area;
    options.mode = row.mode;
    Options(options, &sink);
    KvsArray<kvsWorkID> excluded;
    // The link is created here because the exclusion list holds platform ids, and the line may not
    // have one yet.
    if (row.exclude) excluded.Add(gIdsManager.getKvsIdByAcadId(line, true));
    // Called in every row: an empty list takes back the exclusion that an earlier row made on the
    // same monitor.
    m_monitor->SetExcludedObjects(excluded);
    // Passing 0 in the plain rows likewise sets the flags explicitly, so no distance or angle
    // request is carried from row to row.
    m_monitor->SetCommands(row.inputFlags, nullptr);
    Hover(row.onLine ? SnappedTo(row.point, Path({line}), row.point) : At(row.point));
    const EM_Entity& seen = sink.records.back();
    EXPECT_EQ(seen.id.isNull(), !row.hasId);
    if (row.hasId) {
      EXPECT_EQ(seen.id, WorkId(line));
    }
    // An excluded entity loses its geometry along with its id, and a distance or an angle is
    // reported as a value without geometry.
    if (!row.onLine || row.inputFlags || row.exclude) {
      EXPECT_EQ(seen.kind, 0);
    }
    if (!row.onLine) {
      EXPECT_EQ(seen.topId, row.topId);
    }
    if (row.inputFlags) {
      EXPECT_TRUE(seen.topId.isNull());
      EXPECT_NEAR(seen.value, row.value, 1e-9);
      EXPECT_EQ(HoverItem().GetSize(), 0) << "no highlight for a distance or an angle";
    }
  }
}

// While a reference edit runs, an entity outside its work set is reported without ids or reference.
TEST_F(EntityMonitorHoverTest, OutsideTheWorkSetOfAReferenceEditNoIdsAreReported) {
  CKvNativeGate gate;
  const AcDbObjectId inside = Draw(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  const AcDbObjectId outside = Draw(new AcDbLine(AcGePoint3d(0, 5, 0), AcGePoint3d(10, 5, 0)));
  // Opens a reference edit whose work set holds the first line alone. The gate then has to take
  // the set over before a hover can tell the two lines apart.
  host::beginLongTransaction(m_document, {inside});
  gate.AddWorkSet(m_drawing);
  RecordingSink sink;
  Options(EM_Options(), &sink);
  const struct Row {
    const char* name;
    AcDbObjectId line;
    AcGePoint3d point;
    bool reported;
  } rows[] = {
      {"in the work set", inside, {4, 0, 0}, true},
      {"outside the work set", outside, {4, 5, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both lines are hovered in the same way, each snapped to a point on itself, so membership in
    // the work set is the one difference between the rows.
    Hover(SnappedTo(row.point, Path({row.line}), row.point));
    const EM_Entity& seen = sink.records.back();
    EXPECT_EQ(seen.id.isNull(), !row.reported);
    EXPECT_EQ(seen.topId.isNull(), !row.reported);
    EXPECT_EQ(seen.reference.m_targetId.isNull(), !row.reported);
  }
  // The gate's work set goes first, then the edit it came from, and both before TearDown closes
  // the document.
  gate.RemoveWorkSet(m_drawing);
  host::endLongTransaction(m_document);
}

// The sink's flag, the painter's entities, the point's circle and the hover object's item.
TEST_F(EntityMonitorHoverTest, HighlightFollowsTheSinkAndTheOptions) {
  const AcDbObjectId point = Draw(new AcDbPoint(AcGePoint3d(2, 3, 0)));
  kvsGeomEntArray painted;
  // Far from the hovered point at (2, 3), so the painter's entity cannot be mistaken for the
  // highlight.
  painted.Add(KvsEntityGeometry(KvGePoint3d(50, 50, 0)));
  kvs::testing::kvtyp::setEntitiesToDraw(GetHostDocWindow(), painted);
  RecordingSink sink;
  const struct Row {
    const char* name;
    bool highlight;
    bool accept;
    // Counts the items in the list drawn: 2 is the painter's entity plus the highlight circle, 1
    // the painter's entity without a highlight.
    int drawn;
  } rows[] = {
      {"highlighted", true, true, 2},
      {"the sink clears the flag", true, false, 1},
      {"the highlight byte clear", false, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EM_Options options;
    options.highlight = row.highlight;
    Options(options, &sink);
    sink.accept = row.accept;
    Hover(SnappedTo(AcGePoint3d(2, 3, 0), Path({point}), AcGePoint3d(2, 3, 0)));
    // Holds for the row with the highlight byte clear as well: the option does not change what the
    // sink is first shown.
    EXPECT_TRUE(sink.flagsSeen.back()) << "the flag starts true";
    const kvsGeomEntArray drawn = HoverItem();
    ASSERT_EQ(drawn.GetSize(), row.drawn);
    EXPECT_EQ(drawn[0], painted[0]) << "the painter's entities first";
    if (row.drawn == 2) {
      ASSERT_EQ(drawn[1].geometryType(), KvsEntityGeometry::kCircArc) << "a point is drawn as a circle";
      EXPECT_TRUE(SamePoint(drawn[1].circarc().center(), KvGePoint3d(2, 3, 0)));
      // 1.5 times 5 pixels, so the circle has a radius of 7.5 pixels on screen whatever the zoom.
      EXPECT_NEAR(drawn[1].circarc().radius(), 1.5 * 5 * GetPixelWorldSize(AcGePoint3d(2, 3, 0)), 1e-9);
      EXPECT_EQ(drawn[1].color(), gnHighlightColour);
    }
  }
  const std::uint32_t item = m_monitor->HoverItemId();
  // Three hovers have run by now, yet the container holds one item, so each hover reuses the id of
  // the previous one.
  EXPECT_EQ(gpKvGraphicsContainerManager->GetContainer(false)->Items().size(), 1u) << "the item is replaced";

  MObjPtr<IKvDisplayedObject> shown(new kvs::testing::gate::ShownObject({}));
  // The sink does not own the object; the pointer above it does.
  sink.hoverObject = shown.p;
  // Over empty space, so the object shown comes from the sink and not from anything under the
  // cursor.
  Hover(At(AcGePoint3d(7, 7, 0)));
  EXPECT_EQ(Access::HoveredObject(*m_monitor), shown.p);
  KvDbGraphicsContainer3* container = gpKvGraphicsContainerManager->GetContainer(false);
  ASSERT_NE(m_monitor->ObjectItemId(), 0u);
  const int index = container->FindLast(m_monitor->ObjectItemId());
  ASSERT_GE(index, 0);
  EXPECT_EQ(container->Items()[index].object.p, shown.p);
  // The hovered object has an item of its own, and showing it leaves the id of the highlight item
  // unchanged.
  EXPECT_EQ(m_monitor->HoverItemId(), item);
  // The shown object is destroyed before the sink, having been declared after it, so the bare
  // pointer is cleared first.
  sink.hoverObject = nullptr;
}

TEST_F(EntityMonitorHoverTest, CursorAndStatusHints) {
  const AcDbObjectId line = Draw(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
  Options(EM_Options());
  Hover(At(AcGePoint3d(1, 1, 0)));
  EXPECT_EQ(Access::Cursor(*m_monitor), AcEdJig::kCrosshair);
  // This input flag asks for the rubber-band cursor and stays set for the next hover too, where
  // the forced pick over a path takes precedence.
  m_monitor->SetCommands(0x20, nullptr);
  Hover(At(AcGePoint3d(1, 1, 0)));
  EXPECT_EQ(Access::Cursor(*m_monitor), AcEdJig::kRubberBand);
  Hover(PickedAt(AcGePoint3d(1, 1, 0), Path({line})));
  EXPECT_EQ(Access::Cursor(*m_monitor), AcEdJig::kEntitySelect) << "forced pick over a path";

  // The Shift hint comes first in the list, so the plain text shown without Shift proves that
  // hints are chosen by modifier and not by position.
  const KvModificatorHint hints[] = {{u"with Shift", KVS_HINT_SHIFT}, {u"plain", 0}};
  EXPECT_EQ(m_monitor->SetHints(hints, 2), S_OK);
  ASSERT_EQ(m_monitor->Hints().GetSize(), 2);
  // Another hover is needed after SetHints and after each key change, as the status line is
  // expected to follow at the hover.
  Hover(At(AcGePoint3d(1, 1, 0)));
  EXPECT_EQ(host::statusLineText(), u"plain");
  kvs::testing::deliverKeyboard(VK_SHIFT, true, kvs::testing::kModShift);
  Hover(At(AcGePoint3d(1, 1, 0)));
  EXPECT_EQ(host::statusLineText(), u"with Shift");
  // Clearing differs from choosing: the status line is expected to be empty at once, with no hover
  // in between.
  EXPECT_EQ(m_monitor->SetHints(nullptr, 0), S_OK);
  EXPECT_EQ(m_monitor->Hints().GetSize(), 0);
  EXPECT_EQ(host::statusLineText(), u"") << "cleared";
}

// ---- Paper space and the shared functions ----

class EntityMonitorPaperSpaceTest : public EntityMonitorHoverTest {
 protected:
  void SetUp() override {
    // The base opens the document and sets m_drawing, which everything below works on.
    EntityMonitorHoverTest::SetUp();
    {
      AcAxDocLock lock(m_drawing);
      // Switches the drawing to its layout. The lock is confined to this block, since the calls to
      // Viewport below take their own through Draw.
      ASSERT_EQ(m_drawing->setTilemode(false), Acad::eOk);
    }
    // Viewport number 1 stands for paper space itself, so the layout viewports count as seen from
    // the sheet.
    SetCvport(1);
    // Each viewport is 20 wide: the left one covers x from 40 to 60 and the right one from 55 to
    // 75. They overlap between 55 and 60.
    m_left = Viewport(2, AcGePoint3d(50, 50, 0));
    m_right = Viewport(3, AcGePoint3d(65, 50, 0));
    // Added last, so that a collector which dropped the first viewport found, instead of the one
    // numbered 1, would fail.
    m_sheet = Viewport(1, AcGePoint3d(0, 0, 0));
  }
  void TearDown() override {
    // Leaves paper space before the base closes the document, whatever the test itself had set.
    SetCvport(2);
    EntityMonitorHoverTest::TearDown();
  }
  static void SetCvport(int number) {
    resbuf value{};
    value.restype = RTSHORT;
    value.resval.rint = static_cast<Adesk::Int16>(number);
    ASSERT_EQ(acedSetVar(u"CVPORT", &value), RTNORM);
  }
  // A 20 x 20 viewport of paper space around centre showing view height 20 around the origin.
  AcDbObjectId Viewport(int number, const AcGePoint3d& centre) {
    auto* viewport = new AcDbViewport;
    viewport->setWidth(20);
    viewport->setHeight(20);
    viewport->setCenterPoint(centre);
    viewport->setViewCenter(AcGePoint2d(0, 0));
    // View height equals paper height, so the scale is 1. With the view centred on the origin, a
    // model point p appears at centre + p.
    viewport->setViewHeight(20);
    viewport->kvsSetNumber(number);
    return Draw(viewport, m_drawing->paperSpaceId());
  }

  AcDbObjectId m_left, m_right, m_sheet;
};

TEST_F(EntityMonitorPaperSpaceTest, LayoutViewportsAndTheViewportAtAPoint) {
  AcDbObjectIdArray collected;
  KvCollectLayoutViewports(collected);
  // Three viewports exist, and the order of the result is the order in which they were drawn.
  ASSERT_EQ(collected.length(), 2) << "viewport 1 left out";
  EXPECT_EQ(collected[0], m_left);
  EXPECT_EQ(collected[1], m_right);
  const struct Row {
    const char* name;
    AcGePoint3d point;
    AcDbObjectId found;
  } rows[] = {
      {"inside the left one", {45, 45, 0}, m_left},
      {"on its left border", {40, 60, 0}, m_left},
      {"where both overlap: the last in the list", {58, 50, 0}, m_right},
      {"outside both", {100, 50, 0}, AcDbObjectId::kNull},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(KvFindViewportAtPoint(row.point, &collected), row.found);
    // A null list makes the function collect the viewports itself, and the answer must be the same
    // as with the list.
    EXPECT_EQ(KvFindViewportAtPoint(row.point, nullptr), row.found) << "collected when no list is given";
  }
  // Empty is not the same as null: an empty list is taken at its word and nothing is collected, so
  // the point inside the left viewport finds nothing.
  const AcDbObjectIdArray none;
  EXPECT_TRUE(KvFindViewportAtPoint(AcGePoint3d(45, 45, 0), &none).isNull()) << "an empty list is scanned";

  SetCvport(2);
  // The array still holds the two ids from above, so an empty result also shows that the function
  // clears it first.
  KvCollectLayoutViewports(collected);
  EXPECT_TRUE(collected.isEmpty()) << "a floating viewport is current: paper space is not active";
  m_monitor->CollectLayoutViewports();
  EXPECT_TRUE(m_monitor->LayoutViewports().isEmpty());
}

// An entity of model space hovered through a floating viewport: the viewport's matrix applied, its id in
// the reference, and the viewport's entity as topId.
TEST_F(EntityMonitorPaperSpaceTest, EntityInsideAFloatingViewport) {
  const AcDbObjectId line = Draw(new AcDbLine(AcGePoint3d(-5, 0, 0), AcGePoint3d(5, 0, 0)));
  // The hover looks through the monitor's own list, which has to be collected before the hover
  // runs.
  m_monitor->CollectLayoutViewports();
  ASSERT_EQ(m_monitor->LayoutViewports().length(), 2);
  RecordingSink sink;
  Options(EM_Options(), &sink);
  // x = 44 lies in the left viewport alone, since the right one begins at 55. The line from -5 to
  // 5 is therefore expected at 45 to 55 on the sheet.
  Hover(SnappedTo(AcGePoint3d(44, 50, 0), Path({line}), AcGePoint3d(44, 50, 0)));
  const EM_Entity& seen = sink.records.back();
  ASSERT_EQ(seen.kind, KvsEntityGeometry::kLine);
  EXPECT_TRUE(SamePoint(seen.geometry.line().startPoint(), KvGePoint3d(45, 50, 0)));
  EXPECT_TRUE(SamePoint(seen.geometry.line().endPoint(), KvGePoint3d(55, 50, 0)));
  EXPECT_EQ(seen.reference.m_viewportId, WorkId(m_left));
  // The path holds the line alone, so topId is the line; the viewport appears in the reference's
  // m_viewportId.
  EXPECT_EQ(seen.topId, WorkId(line));
}

TEST_F(EntityMonitorHoverTest, SimpleEntityGeometryOnlyForSimpleKinds) {
  AcGeMatrix3d moved;
  // The shift along Z is easy to spot in the result: the end point (10, 0, 0) must come back as
  // (10, 0, 4).
  moved.setToTranslation(AcGeVector3d(0, 0, 4));
  const AcDbObjectId line = Draw(Styled(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0))));
  const AcDbObjectId polyline = Draw(new AcDb2dPolyline(AcDb::k2dSimplePoly, {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)}));
  const AcDbObjectId reference = Draw(new AcDbBlockReference(AcGePoint3d(0, 0, 0), Block(u"B")));
  {
    KvReadEntity entity(line);
    KvsEntityGeometry geometry;
    ASSERT_TRUE(KvGetSimpleEntityGeometry(geometry, entity.get(), moved));
    ASSERT_EQ(geometry.geometryType(), KvsEntityGeometry::kLine);
    EXPECT_TRUE(SamePoint(geometry.line().endPoint(), KvGePoint3d(10, 0, 4)));
    EXPECT_EQ(geometry.color(), CEntCvt::ColorFromIndex(1));
  }
  for (const AcDbObjectId& other : {polyline, reference}) {
    KvReadEntity entity(other);
    // Filled beforehand, so the null geometry afterwards shows that a refusal clears the output
    // and does not leave old contents in it.
    KvsEntityGeometry geometry(KvGePoint3d(1, 1, 1));
    EXPECT_FALSE(KvGetSimpleEntityGeometry(geometry, entity.get(), moved));
    EXPECT_TRUE(geometry.isNull());
  }
  KvsEntityGeometry geometry;
  // A null entity is a permitted input and gives false, so callers may pass on an entity that
  // could not be opened.
  EXPECT_FALSE(KvGetSimpleEntityGeometry(geometry, nullptr, moved));
}

// ---- Through the scripted editor ----

// A jig acquisition whose hovers pass the monitor's filter (along a line) reaches the standard hover
// with the filtered point, once per hover; nothing is left behind afterwards.
TEST_F(EntityMonitorHoverTest, ScriptedAcquisitionReachesTheStandardHover) {
  host::noteInputStart();
  RecordingSink sink;
  MObjPtr<IKvDisplayedObject> shown(new kvs::testing::gate::ShownObject({}));
  sink.hoverObject = shown.p;
  Options(EM_Options(), &sink);
  const KvGePoint3d from(0, 0, 0), to(10, 10, 0);
  // The line runs along the diagonal, so a point is replaced by its foot there: (4, 0) becomes (2,
  // 2) and (0, 6) becomes (3, 3).
  m_monitor->PointFilter().SetMode(CUniInputPointFilter::kAlong, &from, &to);
  AcEdInputPointManager* manager = m_document->inputPointManager();
  ASSERT_EQ(manager->addPointMonitor(m_monitor), Acad::eOk);
  // The monitor and its filter are registered separately. With the monitor alone, the hovers would
  // arrive with unfiltered points.
  ASSERT_EQ(manager->registerPointFilter(&m_monitor->PointFilter()), Acad::eOk);
  // Marks the monitor as acquiring, which the hover takes into account when the editor calls it.
  Access::SetState(*m_monitor, 1);

  kvs::testing::script().add(host::Hover(AcGePoint3d(4, 0, 0)));
  kvs::testing::script().add(host::Hover(AcGePoint3d(0, 6, 0)));
  // The whole script is queued before acquirePoint, which plays it and returns at the click. The
  // click adds no record of its own.
  kvs::testing::script().add(host::Click());
  AcEdJig jig;
  AcGePoint3d picked;
  EXPECT_EQ(jig.acquirePoint(picked), AcEdJig::kNormal);
  ASSERT_EQ(sink.records.size(), 2u) << "one record per hover";
  EXPECT_TRUE(SamePoint(sink.records[0].point, KvGePoint3d(2, 2, 0)));
  EXPECT_TRUE(SamePoint(sink.records[1].point, KvGePoint3d(3, 3, 0)));
  // The filter changes the point but not the record of where the cursor was.
  EXPECT_TRUE(SamePoint(sink.records[1].rawPoint, KvGePoint3d(0, 6, 0)));

  // Both registrations are withdrawn before the monitor is released, as the manager would
  // otherwise keep pointers to a destroyed object.
  EXPECT_EQ(manager->revokePointFilter(), Acad::eOk);
  EXPECT_EQ(manager->removePointMonitor(m_monitor), Acad::eOk);
  Access::SetState(*m_monitor, 0);
  // The pass removes the hover item; the monitor's destruction removes the object item.
  ASSERT_NE(m_monitor->ObjectItemId(), 0u);
  gpKvGraphicsContainerManager->RemoveItem(m_monitor->HoverItemId());
  m_monitor->Release();
  // Tells TearDown that the monitor is gone, which keeps it from being released twice.
  m_monitor = nullptr;
  // The container itself disappears with its last item, so a null result proves that the highlight
  // and the object item were both removed.
  EXPECT_EQ(gpKvGraphicsContainerManager->GetContainer(false), nullptr) << "no transient item left";
  EXPECT_EQ(kvs::testing::gate::MonitorInputLeftovers(), std::vector<std::string>());
}

// A platform object gives the element of its list nearest to the point; unset style words resolve
// through the element's own line code in the object's style, else to the entity's.
TEST_F(EntityMonitorHoverTest, PlatformObjectGivesItsNearestElementWithResolvedStyle) {
  // Registers the carrier's class with the host before a carrier is created and appended.
  kvsDbObject::rxInit();
  kvs::testing::kvtyp::RecordingStyleManager& styles = kvs::testing::kvtyp::styleManager();
  IKvStyleManager* previousStyles = gpKvStyleManager;
  // The style manager is a global pointer; it is replaced for this test and put back at the end
  // for the tests that follow.
  gpKvStyleManager = &styles;
  styles.setLineTypeColor(3, 0x00123456);
  styles.setLineTypeWeight(3, 35);
  MObjPtr<CKvDbEntity> object(new CKvDbEntity);
  IKvObject* part = nullptr;
  ASSERT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(object.p), &part), S_OK);
  kvs::testing::TestShape* shape = kvs::testing::testShapeOf(static_cast<IKvDbObject*>(object.p));
  // The object's own style. It turns up again as the second number of the journal line
  // "GetLineTypeColor 3 7" expected at the end.
  shape->styleCode = 7;
  AcDbObjectId id;
  {
    AcAxDocLock lock(m_drawing);
    auto* carrier = new kvsDbObject;
    // Colour and weight differ from those the style gives for code 3, so each row shows which of
    // the two sources was used.
    carrier->setColorIndex(1);
    carrier->setLineWeight(AcDb::kLnWt050);
    carrier->setLinetype(m_drawing->byLayerLinetype());
    id = kvs::testing::gate::AppendCarrier(m_drawing, static_cast<IKvDbObject*>(object.p), carrier);
  }
  const DWORD entityColor = CEntCvt::ColorFromIndex(1);
  const std::int32_t entityWeight = CEntCvt::LineWeightFromAc(AcDb::kLnWt050);
  const struct Row {
    const char* name;
    std::int32_t code;
    // The element's own style words. 0xFF000000 with weight -3 means unset, and 0xFC000000 with
    // weight -4 means by entity, which ignores the style even though the code is 3.
    DWORD color;
    std::int32_t weight;
    DWORD seenColor;
    std::int32_t seenWeight;
  } rows[] = {
      {"unset with code 0: the entity's", 0, 0xFF000000u, -3, entityColor, entityWeight},
      {"unset with code 3: the style's for that code", 3, 0xFF000000u, -3, 0x00123456, 35},
      {"by entity", 3, 0xFC000000u, -4, entityColor, entityWeight},
      {"own values stay", 3, 0x00ABCDEF, 18, 0x00ABCDEF, 18},
  };
  RecordingSink sink;
  Options(EM_Options(), &sink);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    shape->covering().RemoveAll();
    // Added before the near one, so a hover that took the first element would fail. From (4, 1)
    // the far line is 9 away and the near one 1.
    KvsEntityGeometry far(KvGeLineSeg3d(KvGePoint3d(0, 10, 0), KvGePoint3d(10, 10, 0)));
    KvsEntityGeometry near(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0)));
    near.setLinetypeCode(row.code);
    near.setColor(row.color);
    near.setLineWeight(row.weight);
    // The style words are set on the near element alone; the far one keeps its defaults, since it
    // must not be chosen.
    shape->covering().Add(far);
    shape->covering().Add(near);
    Hover(SnappedTo(AcGePoint3d(4, 1, 0), Path({id}), AcGePoint3d(4, 1, 0)));
    const EM_Entity& seen = sink.records.back();
    ASSERT_EQ(seen.kind, KvsEntityGeometry::kLine);
    EXPECT_TRUE(SamePoint(seen.geometry.line().startPoint(), KvGePoint3d(0, 0, 0))) << "the nearer element";
    EXPECT_EQ(seen.geometry.color(), row.seenColor);
    EXPECT_EQ(seen.geometry.lineWeight(), row.seenWeight);
    // A code of 0 is unset as well and gives way to the carrier's linetype, which was set to
    // by-layer above. A code of 3 stays.
    EXPECT_EQ(seen.geometry.linetypeCode(), row.code != 0 ? row.code : KVS_LT_BYLAYER) << "code 0: the entity's";
  }
  // The right colour alone would not show which style was asked, so the journal is searched for a
  // question with line code 3 and the object's style 7.
  const bool styleAsked = [] {
    for (const std::string& line : kvs::testing::journal("kvtyp.style").lines())
      if (line == "GetLineTypeColor 3 7") return true;
    return false;
  }();
  EXPECT_TRUE(styleAsked) << "the object's style";
  gpKvStyleManager = previousStyles;
}

}  // namespace KVS_UNITY_ID
}  // namespace
