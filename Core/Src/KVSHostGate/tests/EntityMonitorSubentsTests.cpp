// The sub-entity search of the advanced hover over the mesh body sample: faces, edges and vertices from
// their graphics markers, the sub-entity ids the platform gives, the skipped paths and the point alone.
#include "EntityMonitor/CUniEntityMonitor.h"
#include "EntityMonitorHoverTesting.h"
#include "GateHostFixture.h"
#include "GateUtils/WorldSizes.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <CKvDbEntity.h>
#include <Host/AcAp.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDb3dSolid.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/KvTypHits.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::RecordingContainers;
using kvs::testing::gate::RecordingSink;
using Access = CUniEntityMonitorTestAccess;

// The markers follow index * 4 + kind, with 1 for a face, 2 for an edge and 3 for a vertex. Index
// 0 is used throughout, so the values are 1, 2 and 3; the next index would start at 5 for its
// face.
constexpr Adesk::GsMarker kFace = 0 * 4 + 1;
constexpr Adesk::GsMarker kEdge = 0 * 4 + 2;
constexpr Adesk::GsMarker kVertex = 0 * 4 + 3;

// Each test hovers through one monitor and reads the outcome in two places: m_sink holds the
// records offered to the caller, and m_containers holds the geometry lists drawn as highlight. The
// hovered drawing entity is m_carrier, which only wraps m_object, the mesh body.
class SubentSearchTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvsDbObject::rxInit();
    m_document = host::openDocument();
    ASSERT_NE(m_document, nullptr);
    kvs::testing::kvtyp::objManager().setClassFlags(kvs::testing::CLSID_TestMeshBody, KVS_CLASS_FLAG_MESH_BASED);

    // A mesh body: the square (0,0)-(10,10) at z 0 as one face; its first edge and vertex by marker.
    m_object = new CKvDbEntity;
    IKvObject* sink = nullptr;
    // The body is reached through the object afterwards, so the sink must be created before
    // testMeshBodyOf can return anything to fill.
    ASSERT_EQ(kvs::testing::createTestMeshBodySink(static_cast<IKvDbObject*>(m_object.p), &sink), S_OK);
    kvs::testing::TestMeshBody* body = kvs::testing::testMeshBodyOf(static_cast<IKvDbObject*>(m_object.p));
    ASSERT_NE(body, nullptr);
    for (const KvGePoint3d& p : {KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0), KvGePoint3d(10, 10, 0), KvGePoint3d(0, 10, 0)})
      body->mesh.vertices.Add(p);
    // A face is stored as its corner count followed by indices into the vertices added above: 4,
    // then corners 0 to 3.
    for (std::int32_t v : {4, 0, 1, 2, 3}) body->mesh.faces.Add(v);
    // The face's geometry is a line as well, so a face hit and an edge hit both give kLine. The
    // two lines differ in direction: this one runs along y, the edge's along x.
    body->subentGeometry[kFace] = KvsEntityGeometry(KvGeLineSeg3d({0, 0, 0}, {0, 10, 0}));
    body->subentGeometry[kEdge] = KvsEntityGeometry(KvGeLineSeg3d({0, 0, 0}, {10, 0, 0}));
    body->subentGeometry[kVertex] = KvsEntityGeometry(KvGePoint3d(0, 0, 0));
    // TearDown unregisters the object by its work id, so the two calls must stay paired.
    ASSERT_EQ(gpKvObjManager->RegisterObject(static_cast<IKvDbObject*>(m_object.p)), S_OK);

    auto* carrier = new kvsDbObject;
    carrier->setDbObject(static_cast<IKvDbObject*>(m_object.p));
    m_carrier = Append(carrier);  // in the fixture's drawing: a document's would need its lock

    m_monitor = new CUniEntityMonitor;
    Access::SetState(*m_monitor, 1);
    EM_Options options;
    options.mode = EM_MODE_3D | EM_MODE_CANDIDATES;
    options.highlight = true;
    ASSERT_EQ(m_monitor->SetOptions(&m_sink, &options), S_OK);
  }
  // The monitor goes first, while the document and the sink it was given still exist. The object
  // is unregistered before m_object is cleared, because its work id is read from the object
  // itself.
  void TearDown() override {
    m_monitor->Release();
    gIdsManager.PurgeDatabase(m_db);
    host::closeDocument(m_document);
    gpKvObjManager->UnregisterObject(m_object->getWorkID());
    m_object = nullptr;
    GateHostTest::TearDown();
  }

  // One hover over (5, 5) with the body (or the entity given) picked at the marker.
  void Hover(Adesk::GsMarker marker, AcDbObjectId picked = AcDbObjectId::kNull) {
    AcDbObjectIdArray path;
    path.append(picked.isNull() ? m_carrier : picked);
    HoverPath(marker, path);
  }
  // The path runs from the outermost entity to the leaf and must not be empty: path[0] is passed
  // as the picked entity and the whole path as the nested pick. Exactly one marker goes with that
  // one pick.
  void HoverPath(Adesk::GsMarker marker, const AcDbObjectIdArray& path) {
    AcEdInputPoint::Fields fields;
    fields.drawContext = &host::giRecorder().viewportDraw();
    fields.document = m_document;
    // The point lies 3 above the square, inside its outline, so a record at z 0 can only come from
    // a hit on the mesh and not from the raw point.
    fields.rawPoint = AcGePoint3d(5, 5, 3);
    fields.pickedEntities.append(path[0]);
    fields.nestedPickedEntities.append(path);
    fields.gsSelectionMark.append(marker);
    AcEdInputPointMonitorResult output;
    // The output result is dropped; the tests look only at the sink and the containers.
    m_monitor->monitorInputPoint(AcEdInputPoint(fields), output);
  }

  RecordingContainers m_containers;
  AcApDocument* m_document = nullptr;
  MObjPtr<CKvDbEntity> m_object;
  AcDbObjectId m_carrier;
  CUniEntityMonitor* m_monitor = nullptr;
  RecordingSink m_sink;
};

TEST_F(SubentSearchTest, EdgesVerticesAndFacesFromTheirMarkers) {
  const kvsWorkID objectId = m_object->getWorkID();
  const kvsWorkID edgeId = kvs::testing::gate::NewWorkId();
  // An id is set for the edge marker alone, under code 11, so only the edge case can expect a
  // sub-entity id.
  kvs::testing::kvtyp::subentIdent().setSubentIdByMarker(objectId, kEdge, 11, edgeId);
  struct Case {
    const char* name;
    Adesk::GsMarker marker;
    bool known;
    std::int32_t kind;  // of the first record the sink sees
    bool subentId;
  };
  // The last two rows hover the same face marker and differ only in whether the object is known:
  // unknown gives the stored line, known falls back to the point. The known row comes last, so the
  // message it logs cannot reach the checks of the earlier rows.
  const Case cases[] = {
      {"an edge: its line and the edge id of code 11", kEdge, false, KvsEntityGeometry::kLine, true},
      {"a vertex: kind 2", kVertex, false, KvsEntityGeometry::kPoint2, false},
      {"a face of an unknown object: its geometry", kFace, false, KvsEntityGeometry::kLine, false},
      {"a face of a known object: only the point", kFace, true, KvsEntityGeometry::kPoint, false},
  };
  for (const Case& c : cases) {
    m_sink.records.clear();
    // The list is set anew on each pass, empty for an unknown object, so no row inherits the
    // previous row's state.
    kvs::testing::kvtyp::objManager().setKnownIds(c.known ? std::vector<kvsWorkID>{objectId} : std::vector<kvsWorkID>{});
    Hover(c.marker);
    ASSERT_EQ(m_sink.records.size(), 1u) << c.name;
    const EM_Entity& record = m_sink.records[0];
    EXPECT_EQ(record.kind, c.kind) << c.name;
    if (c.subentId) {
      EXPECT_EQ(record.id, edgeId) << c.name;
      EXPECT_EQ(record.topId, objectId) << c.name << ": the leaf id";
    }
    // A known object's face offers just the point, so there is no mesh hit whose height could be
    // checked.
    if (!c.known) {
      EXPECT_NEAR(record.point.z, 0.0, 1e-9) << c.name << ": the hit point on the mesh";
    }
    EXPECT_EQ(Logged("LOGERR marco"), c.known) << c.name << ": a known object's face is reported";
  }
  // The edge row runs first, so the first marker question asked in the whole test is the edge's,
  // with code 11.
  const auto& asked = kvs::testing::kvtyp::subentIdent().markerAsked();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front().code, 11);
}

TEST_F(SubentSearchTest, VertexIsHighlightedAsASquareFacingTheView) {
  Hover(kVertex);
  ASSERT_FALSE(m_containers.lists.empty());
  const kvsGeomEntArray& list = m_containers.lists.back();
  ASSERT_GT(list.GetSize(), 0);
  // The highlight is looked for at the end of the latest list; other entries may stand before it.
  const KvsEntityGeometry& square = list[list.GetSize() - 1];
  ASSERT_EQ(square.geometryType(), KvsEntityGeometry::kPolyline);
  // Closing is a flag on the polyline, so the square has four vertices and no repeated first
  // corner.
  EXPECT_EQ(square.polyline().numVerts(), 4);
  EXPECT_TRUE(square.polyline().isClosedLogically());
}

// Host solids, regions, surfaces and bodies give hit records (the hits are ranked with the aperture as
// tolerance) but never a geometry: the point alone is offered.
TEST_F(SubentSearchTest, HostBodyHitGivesNoGeometry) {
  struct Case {
    const char* name;
    AcDbEntity* (*make)();
  };
  // The casts give each lambda the return type AcDbEntity*. Without them a lambda would return its
  // own class pointer and would not convert to the function pointer in Case.
  const Case cases[] = {
      {"3D solid", [] { return static_cast<AcDbEntity*>(new AcDb3dSolid); }},
      {"region", [] { return static_cast<AcDbEntity*>(new AcDbRegion); }},
      {"surface", [] { return static_cast<AcDbEntity*>(new AcDbSurface); }},
      {"body", [] { return static_cast<AcDbEntity*>(new AcDbBody); }},
  };
  for (const Case& c : cases) {
    const AcDbObjectId body = Append(c.make());
    m_sink.records.clear();
    // Reset for each case to a value the hover would not compute, so the tolerance check below
    // cannot pass on a value left by the case before.
    kvHitBase::setHitTolerance(-1.0);
    Hover(0, body);
    ASSERT_EQ(m_sink.records.size(), 1u) << c.name;
    EXPECT_EQ(m_sink.records[0].kind, KvsEntityGeometry::kPoint) << c.name;
    EXPECT_TRUE(m_sink.records[0].id.isNull()) << c.name;
    // The expected tolerance is twice the aperture's world size divided by 0.707; a size of 0.5
    // would give about 1.414.
    EXPECT_DOUBLE_EQ(kvHitBase::s_hitTolerance, 2 * GetApertureWorldSize(AcGePoint3d(5, 5, 0)) / 0.707)
        << c.name << ": a hit was recorded and ranked";
  }
  // The tolerance is static and outlives the test, so it is put back to 0 for those that follow.
  kvHitBase::setHitTolerance(0.0);
}

// Paths with an excluded id, nested paths (not allowed by the 3D site) and paths whose entity cannot be
// opened (reported) give no hit: the point alone is offered.
TEST_F(SubentSearchTest, SkippedPathsLeaveThePointAlone) {
  const AcDbObjectId reference = Append(new AcDbBlockReference(AcGePoint3d(0, 0, 0), AddBlock(u"B")));
  // The line passes under the hover point, and its id is kept after the erase, so the path names
  // an entity that exists as an id but cannot be opened.
  const AcDbObjectId erased = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 10, 0)));
  Erase(erased);
  KvsArray<kvsWorkID> excluded;
  // Exclusion works on work ids, not on the drawing's object ids, so the carrier's id is
  // translated first.
  excluded.Add(gIdsManager.getKvsIdByAcadId(m_carrier, true));
  struct Case {
    const char* name;
    std::vector<AcDbObjectId> path;
    bool exclude;
    bool reported;
  };
  const Case cases[] = {
      {"an excluded id", {m_carrier}, true, false},
      {"a nested path", {reference, m_carrier}, false, false},
      {"an entity that cannot be opened", {erased}, false, true},
  };
  for (const Case& c : cases) {
    // An empty array lifts the exclusion of the case before; otherwise the carrier would stay
    // excluded in the nested case and hide the reason being tested.
    ASSERT_EQ(m_monitor->SetExcludedObjects(c.exclude ? excluded : KvsArray<kvsWorkID>()), S_OK);
    AcDbObjectIdArray path;
    for (const AcDbObjectId& id : c.path) path.append(id);
    m_sink.records.clear();
    // The edge marker gives a line when the path is accepted, so a record of kind kPoint shows
    // that the path was skipped.
    HoverPath(kEdge, path);
    ASSERT_EQ(m_sink.records.size(), 1u) << c.name;
    const EM_Entity& seen = m_sink.records[0];
    EXPECT_EQ(seen.kind, KvsEntityGeometry::kPoint) << c.name;
    EXPECT_TRUE(seen.id.isNull()) << c.name;
    // Its reference reaches nothing but keeps the point and the hover's kind.
    EXPECT_TRUE(seen.reference.m_targetId.isNull()) << c.name;
    EXPECT_EQ(seen.reference.m_kind, 2) << c.name;
    EXPECT_EQ(seen.reference.m_point, seen.point) << c.name;
    EXPECT_EQ(Logged("CONTINUEERRIF marco, expr: !pTgEnt "), c.reported) << c.name;
  }

  // Every hit rejected: the point alone is offered last, and nothing is highlighted.
  ASSERT_EQ(m_monitor->SetExcludedObjects(KvsArray<kvsWorkID>()), S_OK);
  m_sink.records.clear();
  // With the sink refusing, the edge hit is offered and turned down, then the point follows, which
  // makes two records instead of one.
  m_sink.accept = false;
  m_containers.lists.clear();
  Hover(kEdge);
  ASSERT_EQ(m_sink.records.size(), 2u);
  EXPECT_EQ(m_sink.records[1].kind, KvsEntityGeometry::kPoint);
  // A list is still handed over after the rejection, but it is empty.
  ASSERT_FALSE(m_containers.lists.empty());
  EXPECT_EQ(m_containers.lists.back().GetSize(), 0) << "no hovered geometry";
}

// A face's highlight is its 3D image taken by the object's placement, then by the path's transform; it
// is drawn with property 259 set to 30.
TEST_F(SubentSearchTest, FaceImageFollowsTheObjectsPlacement) {
  kvs::testing::TestMeshBody* body = kvs::testing::testMeshBodyOf(static_cast<IKvDbObject*>(m_object.p));
  // The square lies at z 0, so moving it by 7 puts both the low and the high corner of the flat
  // image at z 7. The carrier is hovered directly, with no block reference adding a transform.
  body->placement = KvGeMatrix3d::translation(KvGeVector3d(0, 0, 7));
  Hover(kFace);
  ASSERT_FALSE(m_containers.lists.empty());
  const kvsGeomEntArray& list = m_containers.lists.back();
  ASSERT_GT(list.GetSize(), 0);
  const KvsEntityGeometry& drawn = list[list.GetSize() - 1];
  ASSERT_EQ(drawn.geometryType(), KvsEntityGeometry::kImage3d);
  ASSERT_NE(drawn.image3d(), nullptr);
  KvGePoint3d low, high;
  drawn.image3d()->boundBlock().getMinMaxPoints(low, high);
  EXPECT_NEAR(low.z, 7.0, 1e-9);
  EXPECT_NEAR(high.z, 7.0, 1e-9);
  // Starting from 0 means the check passes only if the property is present and really holds 30.
  std::int32_t value = 0;
  EXPECT_TRUE(drawn.getIProperty(259, value) && value == 30);
}

// A nested hit (nested paths allowed) keeps its reference; one inside an external reference stands for
// the outermost reference and loses its reference.
TEST_F(SubentSearchTest, NestedHitInsideAnExternalReference) {
  // Without this the two-step paths below would be skipped and only the point offered.
  kvs::testing::kvtyp::site3d().setNestedAllowed(true);
  const AcDbObjectId plainBlock = AddBlock(u"B");
  const AcDbObjectId plain = Append(new AcDbBlockReference(AcGePoint3d(0, 0, 0), plainBlock));
  const AcDbObjectId xrefBlock = AddBlock(u"X", true);
  const AcDbObjectId xref = Append(new AcDbBlockReference(AcGePoint3d(0, 0, 0), xrefBlock));
  const kvsWorkID leaf = gIdsManager.getKvsIdByAcadId(m_carrier, true);
  struct Case {
    const char* name;
    AcDbObjectId outer;
    bool intoXref;
  };
  // Both paths end in the same carrier, so any difference in the records comes from the outer
  // reference.
  const Case cases[] = {{"a block reference", plain, false}, {"an external reference", xref, true}};
  for (const Case& c : cases) {
    const kvsWorkID outer = gIdsManager.getKvsIdByAcadId(c.outer, true);
    AcDbObjectIdArray path;
    path.append(c.outer);
    path.append(m_carrier);
    m_sink.records.clear();
    HoverPath(kEdge, path);
    ASSERT_EQ(m_sink.records.size(), 1u) << c.name;
    const EM_Entity& seen = m_sink.records[0];
    EXPECT_EQ(seen.kind, KvsEntityGeometry::kLine) << c.name;
    // For the plain block the top id stays empty and the reference targets the leaf; for the
    // external reference the top id is the outer entity's and the reference target is empty.
    EXPECT_EQ(seen.topId, c.intoXref ? outer : kvsWorkID()) << c.name;
    EXPECT_EQ(seen.reference.m_targetId, c.intoXref ? kvsWorkID() : leaf) << c.name;
  }
  // Switched off again because the skipped-path test counts on nested paths being refused.
  kvs::testing::kvtyp::site3d().setNestedAllowed(false);
}

}  // namespace KVS_UNITY_ID
}  // namespace
