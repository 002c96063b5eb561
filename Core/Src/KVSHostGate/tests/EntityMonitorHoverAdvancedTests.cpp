// The advanced hover: when it runs, and how the candidates of the picked paths are offered to the sink
// (in turn, a throwing sink counting as a rejection), with the highlight drawn only for an accepted one.
#include "CarrierTesting.h"
#include "EntityMonitor/ActiveMonitors.h"
#include "EntityMonitor/CUniEntityMonitor.h"
#include "EntityMonitorHoverTesting.h"
#include "GateHostFixture.h"
#include "KVSHostGate/CParamsManager.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <CKvDbEntity.h>

#include <Host/AcAp.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::RecordingContainers;
using kvs::testing::gate::RecordingSink;
using Access = CUniEntityMonitorTestAccess;

bool SamePoint(const KvGePoint3d& a, const KvGePoint3d& b) { return a.distanceTo(b) < 1e-9; }

// An entity with a compound-object transform of its own: a shift by (0, 50, 0).
class ShiftingEntity : public AcDbEntity {
 public:
  Acad::ErrorStatus getCompoundObjectTransform(AcGeMatrix3d& xform) const override {
    xform = AcGeMatrix3d::translation(AcGeVector3d(0, 50, 0));
    return Acad::eOk;
  }
};

class AdvancedHoverTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    m_document = host::openDocument();
    ASSERT_NE(m_document, nullptr);
    m_first = AddLine({0, 0, 0}, {10, 0, 0});
    m_second = AddLine({0, 1, 0}, {10, 1, 0});
    m_monitor = new CUniEntityMonitor;
    Access::SetState(*m_monitor, 1);
    Options(&m_sink);
  }
  void TearDown() override {
    m_monitor->Release();
    gActiveMonitors.clear();
    gIdsManager.PurgeDatabase(m_db);
    host::closeDocument(m_document);
    GateHostTest::TearDown();
  }

  // A line in the fixture's drawing (a document's drawing would need its lock for the append), in
  // model space or the block given.
  AcDbObjectId AddLine(const AcGePoint3d& from, const AcGePoint3d& to, AcDbObjectId block = AcDbObjectId()) {
    auto* line = new AcDbLine(from, to);
    line->setDatabaseDefaults(m_db);
    return Append(line, block);
  }
  void Options(IUniEntMonitorSink* sink, bool keepGeometry = true) {
    EM_Options options;
    options.mode = EM_MODE_3D | EM_MODE_CANDIDATES;
    options.highlight = true;
    options.keepGeometry = keepGeometry;
    ASSERT_EQ(m_monitor->SetOptions(sink, &options), S_OK);
  }
  // One hover object-snapped at (5, 0.5) with both lines picked.
  void Hover() { HoverPaths({Path({m_first}), Path({m_second})}, AcGePoint3d(5, 0.5, 0)); }
  // One hover with the cursor at raw, object-snapped to snapped under the mask, the paths picked.
  void HoverPaths(const std::vector<AcDbObjectIdArray>& paths, const AcGePoint3d& snapped, int mask = 0,
                  const AcGePoint3d* raw = nullptr) {
    AcEdInputPoint::Fields fields;
    fields.drawContext = &host::giRecorder().viewportDraw();
    fields.document = m_document;
    fields.history = Acad::eOsnapped;
    fields.osnapMask = mask;
    fields.rawPoint = raw ? *raw : snapped;
    fields.osnappedPoint = snapped;
    for (const AcDbObjectIdArray& path : paths) {
      fields.pickedEntities.append(path[0]);
      fields.nestedPickedEntities.append(path);
      fields.gsSelectionMark.append(0);
    }
    AcEdInputPointMonitorResult output;
    m_monitor->monitorInputPoint(AcEdInputPoint(fields), output);
  }
  static AcDbObjectIdArray Path(std::initializer_list<AcDbObjectId> ids) {
    AcDbObjectIdArray path;
    for (const AcDbObjectId& id : ids) path.append(id);
    return path;
  }
  // The platform id of a host entity, linked on first use.
  static kvsWorkID WorkId(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, true); }
  // Whether the last highlight list holds an item in the highlight colour.
  bool HighlightDrawn() const {
    if (m_containers.lists.empty()) return false;
    const kvsGeomEntArray& list = m_containers.lists.back();
    for (int i = 0; i < list.GetSize(); ++i)
      if (list[i].color() == gnHighlightColour) return true;
    return false;
  }

  RecordingContainers m_containers;
  AcApDocument* m_document = nullptr;
  AcDbObjectId m_first, m_second;
  CUniEntityMonitor* m_monitor = nullptr;
  RecordingSink m_sink;
};

TEST_F(AdvancedHoverTest, RunsOnlyForItsOwnRunningAcquisition) {
  struct Case {
    const char* name;
    std::int32_t state;
    std::int32_t depthAtStart;
    bool otherOnTop;
    bool selfOnTop;
    bool runs;
  };
  const Case cases[] = {
      {"acquiring, empty stack", 1, 0, false, false, true},
      {"on top of the stack", 1, 0, false, true, true},
      {"not acquiring", 0, 0, false, false, false},
      {"a keyword notification", 2, 0, false, false, false},
      {"a command started since", 1, -1, false, false, false},
      {"another monitor on top", 1, 0, true, false, false},
  };
  CUniEntityMonitor* other = new CUniEntityMonitor;
  for (const Case& c : cases) {
    m_sink.records.clear();
    Access::SetState(*m_monitor, c.state);
    Access::SetCommandDepthAtStart(*m_monitor, c.depthAtStart);
    gActiveMonitors.clear();
    if (c.selfOnTop) gActiveMonitors.push_back({m_monitor});
    if (c.otherOnTop) gActiveMonitors.push_back({other});
    Hover();
    EXPECT_EQ(!m_sink.records.empty(), c.runs) << c.name;
  }
  gActiveMonitors.clear();
  other->Release();
}

TEST_F(AdvancedHoverTest, CandidatesAreOfferedInTurnUntilOneIsAccepted) {
  struct Case {
    const char* name;
    int rejectFirst;  // 0 accept, 1 reject, 2 throw
    bool rejectSecond;
    std::size_t offers;
    bool acceptedSecond;
    bool highlight;
  };
  const Case cases[] = {
      {"the first accepted", 0, false, 1, false, true},
      {"a rejected one passes to the next", 1, false, 2, true, true},
      {"a throwing sink counts as a rejection", 2, false, 2, true, true},
      // Both rejected: the sub-entity search finds no mesh and offers the point alone, also rejected.
      {"all rejected: no highlight", 1, true, 3, false, false},
  };
  const kvsWorkID first = WorkId(m_first);
  const kvsWorkID second = WorkId(m_second);
  for (const Case& c : cases) {
    m_sink.records.clear();
    m_containers.lists.clear();
    m_sink.answer = [&](const EM_Entity& entity) {
      if (entity.id == first) {
        if (c.rejectFirst == 2) throw 1;
        return c.rejectFirst == 0;
      }
      return entity.id == second && !c.rejectSecond;  // the point alone has no id
    };
    Hover();
    EXPECT_EQ(m_sink.records.size(), c.offers) << c.name;
    ASSERT_FALSE(m_sink.records.empty());
    EXPECT_EQ(m_sink.records[0].id, first) << c.name << ": the first path first";
    if (c.highlight) {
      EXPECT_EQ(m_monitor->Current().id, c.acceptedSecond ? second : first) << c.name;
    }
    EXPECT_EQ(HighlightDrawn(), c.highlight) << c.name;
  }
}

TEST_F(AdvancedHoverTest, WithoutASinkTheFirstCandidateIsTaken) {
  Options(nullptr);
  Hover();
  EXPECT_EQ(m_monitor->Current().id, WorkId(m_first));
  EXPECT_EQ(m_monitor->Current().kind, KvsEntityGeometry::kLine);
  EXPECT_TRUE(HighlightDrawn());
}

// Without keep-geometry the first candidate alone stays, and it stands for the snapped point.
// The first candidate without an excluded id is the one kept.
TEST_F(AdvancedHoverTest, WithoutKeepGeometryOneCandidateGivesThePoint) {
  Options(&m_sink, false);
  for (const bool excludeFirst : {false, true}) {
    SCOPED_TRACE(excludeFirst ? "the first excluded" : "none excluded");
    KvsArray<kvsWorkID> excluded;
    if (excludeFirst) excluded.Add(WorkId(m_first));
    ASSERT_EQ(m_monitor->SetExcludedObjects(excluded), S_OK);
    m_sink.records.clear();
    Hover();
    ASSERT_EQ(m_sink.records.size(), 1u);
    EXPECT_EQ(m_sink.records[0].kind, KvsEntityGeometry::kPoint);
    EXPECT_EQ(m_sink.records[0].id, WorkId(excludeFirst ? m_second : m_first));
  }
}

// The path's matrix multiplies the compound-object transforms of all its elements; a candidate that
// reaches into an external reference's drawing loses its reference.
TEST_F(AdvancedHoverTest, PathMatrixAndReferenceOfNestedCandidates) {
  const AcDbObjectId block = AddBlock(u"B");
  const AcDbObjectId inBlock = AddLine({0, 0, 0}, {10, 0, 0}, block);
  auto* turned = new AcDbBlockReference(AcGePoint3d(100, 0, 0), block);
  turned->setScaleFactors(AcGeScale3d(2, 2, 2));
  turned->setRotation(std::numbers::pi / 2);
  const AcDbObjectId reference = Append(turned);
  const AcDbObjectId shifting = Append(new ShiftingEntity);
  const AcDbObjectId xrefBlock = AddBlock(u"X", true);
  const AcDbObjectId inXref = AddLine({0, 0, 0}, {10, 0, 0}, xrefBlock);
  const AcDbObjectId xref = Append(new AcDbBlockReference(AcGePoint3d(0, -20, 0), xrefBlock));
  struct Case {
    const char* name;
    AcDbObjectIdArray path;
    AcGePoint3d snapped;
    KvGePoint3d start, end;
    bool keepsReference;
  };
  const Case cases[] = {
      {"a scaled and turned block reference", Path({reference, inBlock}), {100, 10, 0}, {100, 0, 0}, {100, 20, 0}, true},
      {"an element with a transform of its own", Path({shifting, m_first}), {5, 50, 0}, {0, 50, 0}, {10, 50, 0}, true},
      {"into an external reference", Path({xref, inXref}), {5, -20, 0}, {0, -20, 0}, {10, -20, 0}, false},
  };
  for (const Case& c : cases) {
    const kvsWorkID leaf = WorkId(c.path.last());  // inside blocks only an existing platform id is kept
    m_sink.records.clear();
    HoverPaths({c.path}, c.snapped);
    ASSERT_EQ(m_sink.records.size(), 1u) << c.name;
    const EM_Entity& seen = m_sink.records[0];
    ASSERT_EQ(seen.kind, KvsEntityGeometry::kLine) << c.name;
    EXPECT_TRUE(SamePoint(seen.geometry.line().startPoint(), c.start)) << c.name;
    EXPECT_TRUE(SamePoint(seen.geometry.line().endPoint(), c.end)) << c.name;
    EXPECT_EQ(seen.id, leaf) << c.name;
    EXPECT_EQ(seen.topId, WorkId(c.path[0])) << c.name;
    EXPECT_EQ(seen.reference.m_targetId, c.keepsReference ? leaf : kvsWorkID()) << c.name;
  }
}

// A dimension at the end of a path gives the element before it as id (the complex id cut to it) and its
// platform object's nearest element as geometry; with dimensions excluded it is not offered.
TEST_F(AdvancedHoverTest, DimensionAtTheEndOfThePath) {
  const AcDbObjectId block = AddBlock(u"D");
  const AcDbObjectId dimension = Append(new AcDbRotatedDimension, block);
  const AcDbObjectId reference = Append(new AcDbBlockReference(AcGePoint3d(0, 30, 0), block));
  MObjPtr<CKvDbEntity> object(new CKvDbEntity);
  IKvObject* part = nullptr;
  ASSERT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(object.p), &part), S_OK);
  kvs::testing::testShapeOf(static_cast<IKvDbObject*>(object.p))
      ->covering()
      .Add(KvsEntityGeometry(KvGeLineSeg3d({0, 0, 0}, {10, 0, 0})));
  object->m_ID = gIdsManager.getKvsIdByAcadId(dimension, true);  // the dimension's platform object
  ASSERT_EQ(gpKvObjManager->RegisterObject(static_cast<IKvDbObject*>(object.p)), S_OK);
  const kvsWorkID parent = WorkId(reference);
  for (const bool exclude : {false, true}) {
    SCOPED_TRACE(exclude ? "dimensions excluded" : "dimensions offered");
    EM_Options options;
    options.mode = EM_MODE_3D | EM_MODE_CANDIDATES;
    options.keepGeometry = true;
    options.excludeDimensions = exclude;
    ASSERT_EQ(m_monitor->SetOptions(&m_sink, &options), S_OK);
    m_sink.records.clear();
    HoverPaths({Path({reference, dimension})}, AcGePoint3d(5, 30, 0));
    ASSERT_EQ(m_sink.records.size(), 1u);
    const EM_Entity& seen = m_sink.records[0];
    if (exclude) {
      EXPECT_EQ(seen.kind, KvsEntityGeometry::kPoint) << "only the point";
      EXPECT_TRUE(seen.id.isNull());
      continue;
    }
    ASSERT_EQ(seen.kind, KvsEntityGeometry::kLine);
    EXPECT_TRUE(SamePoint(seen.geometry.line().startPoint(), KvGePoint3d(0, 30, 0)));
    EXPECT_EQ(seen.id, parent);
    EXPECT_EQ(seen.topId, parent);
    EXPECT_EQ(seen.reference.m_complexId.length(), 1);
    EXPECT_EQ(seen.reference.m_targetId, parent);
  }
  gpKvObjManager->UnregisterObject(object->m_ID);
}

// A polyline gives one segment: under snap mask 4 the one whose centre is the snapped point, otherwise
// the one nearest the view line through the cursor.
TEST_F(AdvancedHoverTest, PolylineGivesOneSegment) {
  auto* polyline = new AcDbPolyline;
  polyline->setDatabaseDefaults(m_db);
  polyline->addVertexAt(0, AcGePoint2d(0, 0));
  polyline->addVertexAt(1, AcGePoint2d(10, 0));
  polyline->addVertexAt(2, AcGePoint2d(10, 10), 1.0);  // a half circle to (0, 10)
  polyline->addVertexAt(3, AcGePoint2d(0, 10));
  const AcDbObjectId id = Append(polyline);
  struct Case {
    const char* name;
    int mask;
    AcGePoint3d snapped;
    std::int32_t kind;
    KvGePoint3d start;
  };
  const AcGePoint3d cursor(5, 0.2, 0);
  const Case cases[] = {
      {"a line by its centre under mask 4", 4, {10, 5, 0}, KvsEntityGeometry::kLine, {10, 0, 0}},
      {"an arc by its centre under mask 4", 4, {5, 15, 0}, KvsEntityGeometry::kCircArc, {10, 10, 0}},
      {"the one nearest the view line otherwise", 0, {10, 5, 0}, KvsEntityGeometry::kLine, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    m_sink.records.clear();
    HoverPaths({Path({id})}, c.snapped, c.mask, &cursor);
    ASSERT_EQ(m_sink.records.size(), 1u) << c.name;
    const EM_Entity& seen = m_sink.records[0];
    ASSERT_EQ(seen.kind, c.kind) << c.name;
    const KvGeCurve3d* curve = seen.geometry.asCurve();
    ASSERT_NE(curve, nullptr) << c.name;
    KvGeInterval interval;
    curve->getInterval(interval);
    const KvGePoint3d a = curve->evalPoint(interval.lowerBound()), b = curve->evalPoint(interval.upperBound());
    EXPECT_TRUE(SamePoint(a, c.start) || SamePoint(b, c.start)) << c.name;
  }
}

// Solid and surface kinds (bits 0x7F0000) are drawn with property 259 set to 30; other kinds without.
TEST_F(AdvancedHoverTest, SolidKindsAreMarkedInTheHighlight) {
  kvsDbObject::rxInit();
  MObjPtr<CKvDbEntity> object(new CKvDbEntity);
  IKvObject* part = nullptr;
  ASSERT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(object.p), &part), S_OK);
  kvs::testing::TestShape* shape = kvs::testing::testShapeOf(static_cast<IKvDbObject*>(object.p));
  const AcDbObjectId carrier = kvs::testing::gate::AppendCarrier(m_db, static_cast<IKvDbObject*>(object.p));
  kvsTriangle triangle;
  triangle.points[0] = KvGePoint3d(0, 0, 0);
  triangle.points[1] = KvGePoint3d(10, 0, 0);
  triangle.points[2] = KvGePoint3d(0, 10, 0);
  struct Case {
    const char* name;
    KvsEntityGeometry item;
    bool marked;
  };
  const Case cases[] = {
      {"a line", KvsEntityGeometry(KvGeLineSeg3d({0, 0, 0}, {10, 0, 0})), false},
      {"a triangle", KvsEntityGeometry(triangle), true},
  };
  for (const Case& c : cases) {
    shape->covering().RemoveAll();
    shape->covering().Add(c.item);
    m_containers.lists.clear();
    HoverPaths({Path({carrier})}, AcGePoint3d(1, 1, 0));
    ASSERT_FALSE(m_containers.lists.empty()) << c.name;
    const kvsGeomEntArray& list = m_containers.lists.back();
    ASSERT_GT(list.GetSize(), 0) << c.name;
    const KvsEntityGeometry& drawn = list[list.GetSize() - 1];
    ASSERT_EQ(drawn.geometryType(), c.item.geometryType()) << c.name;
    std::int32_t value = 0;
    EXPECT_EQ(drawn.getIProperty(259, value) && value == 30, c.marked) << c.name;
  }
}

// An active 3D site asks the document's parameter 1051 (the document set first); an idle one does not.
TEST_F(AdvancedHoverTest, ActiveThreeDimensionalSiteAsksParameter1051) {
  kvs::testing::kvtyp::Recording3dSite& site = kvs::testing::kvtyp::site3d();
  for (const bool active : {false, true}) {
    site.setActive(active);
    kvs::testing::journal("kvtyp.context").clear();
    Hover();
    const std::vector<std::string> lines = kvs::testing::journal("kvtyp.context").lines();
    const auto asked = std::find(lines.begin(), lines.end(), "GetDefParam 1051 0 0");
    EXPECT_EQ(asked != lines.end(), active);
    if (active) {
      ASSERT_NE(asked, lines.begin());
      EXPECT_EQ((asked - 1)->rfind("SetDocument ", 0), 0u) << "the document set before the question";
    }
    EXPECT_TRUE(m_monitor->ThreeDimensional());
  }
  site.setActive(false);
}

}  // namespace KVS_UNITY_ID
}  // namespace
