// The constraint group lookup: groups found by plane in an owner's network or added to it, groups of a
// planar sketch left alone, and the planar sketch behind a group's persistent reactors.
#include "ConstraintTestFixture.h"
#include "Constraints2d/ConstraintGroupLookup.h"

#include <Host/AcDbAssoc.h>
#include <Host/Testing/EditorTesting.h>
#include <KT/Testing/KtTesting.h>
#include <KvsHostBridge.h>
#include <KvxCtl/Testing/SketchSamples.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::TestPlanarSketch;

// Builds constraint groups and sketches with known planes and reactors, then checks which group or
// sketch the lookups answer. AddGroup fills a network, AddSketch and AddReactor tie a group to a
// sketch through a line, and Actions and WorkPlane read the result back. Each helper closes what
// it opens, because the plane test requires that no object is counted as open after a lookup.
// Reactors and groups are searched in order, so the order of the helper calls is part of each
// test's setup.
class ConstraintGroupLookupTest : public kvs::testing::gate::ConstraintTest {
 protected:
  // A new group on the plane, resident and listed by the network.
  AcDbObjectId AddGroup(const AcDbObjectId& networkId, const AcGePlane& plane) {
    auto* group = new AcDbAssoc2dConstraintGroup(plane);
    AcDbObjectId id;
    // From here the database owns the group, but it stays open until its close() below, so it must
    // be closed and not deleted.
    EXPECT_EQ(m_db->addAcDbObject(id, group), Acad::eOk);
    AcDbAssocNetwork* network = nullptr;
    EXPECT_EQ(acdbOpenObject(network, networkId, AcDb::kForWrite), Acad::eOk);
    // The group was added without an owner; passing true also makes the network its owner in the
    // database.
    EXPECT_EQ(network->addAction(id, true), Acad::eOk);
    network->close();
    group->close();
    return id;
  }
  // A sketch double linked to a new line of model space, which becomes a persistent reactor of the
  // object (when given).
  TestPlanarSketch* AddSketch(const AcDbObjectId& objectId, AcDbObjectId* lineId = nullptr) {
    TestPlanarSketch* sketch = TestPlanarSketch::registerNew();
    const AcDbObjectId line = AddLine();
    // The link is what leads from a reactor's id, which is only the line, back to the sketch.
    EXPECT_TRUE(gIdsManager.Link(sketch->m_ID, line));
    if (!objectId.isNull()) AddReactor(objectId, line);
    if (lineId) *lineId = line;
    return sketch;
  }
  // Returns void because ASSERT_EQ can be used only in such functions. The helpers that return a
  // value use EXPECT_EQ, which does not stop, and so Actions and WorkPlane test their pointer
  // before using it.
  static void AddReactor(const AcDbObjectId& objectId, const AcDbObjectId& reactorId) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, objectId, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(object->addPersistentReactor(reactorId), Acad::eOk);
    object->close();
  }
  static AcDbObjectIdArray Actions(const AcDbObjectId& networkId) {
    AcDbAssocNetwork* network = nullptr;
    EXPECT_EQ(acdbOpenObject(network, networkId, AcDb::kForRead), Acad::eOk);
    AcDbObjectIdArray actions = network ? network->getActions() : AcDbObjectIdArray();
    if (network) network->close();
    return actions;
  }
  static AcGePlane WorkPlane(const AcDbObjectId& groupId) {
    AcDbAssoc2dConstraintGroup* group = nullptr;
    EXPECT_EQ(acdbOpenObject(group, groupId, AcDb::kForRead), Acad::eOk);
    const AcGePlane plane = group ? group->getWorkPlane() : AcGePlane();
    if (group) group->close();
    return plane;
  }
  // The axes are fixed to world X and Y, so z alone tells the planes apart; x and y merely move
  // the origin within the plane.
  static KvGePlane Plane(double x, double y, double z) {
    return KvGePlane(KvGePoint3d(x, y, z), KvGeVector3d::kXAxis, KvGeVector3d::kYAxis);
  }
};

TEST_F(ConstraintGroupLookupTest, FindsOrCreatesByPlane) {
  IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(m_db, true);
  ASSERT_TRUE(document);
  gKvDocManager.SetCurrentDocument(nullptr);  // documents come only as arguments
  const AcDbObjectId space = m_db->modelSpaceId(), block = AddBlock(u"B");
  // A group of a planar sketch on z = 10, first in the network.
  const AcDbObjectId networkId = AcDbAssocNetwork::getInstanceFromObject(space, true);
  const AcDbObjectId sketchGroup =
      AddGroup(networkId, AcGePlane(AcGePoint3d(0, 0, 10), AcGeVector3d::kZAxis));
  // The sketch's line becomes a reactor of the group, so the lookup must pass over it on z = 10,
  // even when that means answering null or making a second group on the same plane.
  AddSketch(sketchGroup);
  // The user coordinate system: the world's XZ plane (rotated about x), through (0, 3, 0).
  AcGeMatrix3d ucs;
  // X cross Z is -Y, so the third axis has to be negative for the system to be right-handed.
  ucs.setCoordSystem(AcGePoint3d(0, 3, 0), AcGeVector3d::kXAxis, AcGeVector3d::kZAxis, -AcGeVector3d::kYAxis);
  kvs::testing::host::setCurrentUCS(ucs);

  enum Expect { kNull, kNew, kSame };
  struct Row {
    const char* name;
    AcDbObjectId owner;
    // When empty, the lookup gets a null plane and has to take the one of the document's
    // coordinate system.
    std::optional<KvGePlane> plane;
    bool create;
    bool withDocument;
    Expect expect;
    int sameAs = -1;  // the row whose group comes back
    const char* logged = nullptr;
  };
  // The rows run in order on one network and build on the groups made before them. The sameAs
  // values 1, 3 and 7 are zero-based positions in this table, so inserting a row means renumbering
  // them. The plane of the "no document" row already has a group from row 1, so its null answer
  // can come only from the missing document.
  const std::vector<Row> rows = {
      {"no network, no creation", block, Plane(0, 0, 0), false, true, kNull},
      {"creation", space, Plane(0, 0, 0), true, true, kNew},
      {"coplanar through another origin", space, Plane(5, 5, 0), true, true, kSame, 1},
      {"parallel plane", space, Plane(0, 0, 5), true, true, kNew},
      {"parallel plane again, no creation", space, Plane(1, 2, 5), false, true, kSame, 3},
      {"the sketch's plane, no creation", space, Plane(0, 0, 10), false, true, kNull},
      {"the sketch's plane with creation", space, Plane(3, 0, 10), true, true, kNew},
      {"the document's coordinate system", space, std::nullopt, true, true, kNew},
      {"its plane given", space, KvGePlane(KvGePoint3d(7, 3, 1), KvGeVector3d::kXAxis, KvGeVector3d::kZAxis),
       false, true, kSame, 7},
      {"no document", space, Plane(0, 0, 0), false, false, kNull, -1,
       "ERROR(80004005) 'RETERRIF3 marco, expr: !pDoc '"},
      {"null owner with creation", AcDbObjectId(), Plane(0, 0, 0), true, true, kNull, -1,
       "ERROR(80004005) 'RETERRIF3 marco, expr: networkId.isNull() && createIfDoesNotExist '"},
  };
  std::vector<AcDbObjectId> found;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AcDbObjectIdArray before = Actions(networkId);
    const std::size_t lines = MonitorLines().size();
    AcDbObjectId network;
    // Without a document given, no current one either: no working drawing.
    if (!row.withDocument) acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    const AcDbObjectId id =
        _s_util_findOrCreateConstraintGroup(row.owner, row.create, row.withDocument ? document.p : nullptr,
                                            &network, row.plane ? &*row.plane : nullptr);
    // Put back at once, since the next rows need the drawing and the branches below leave the
    // iteration early.
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
    // Null answers are stored too, which keeps the positions in found equal to the row numbers.
    found.push_back(id);
    EXPECT_TRUE(gOpenedObjCounts.IsEmpty());
    const std::vector<std::string> all = MonitorLines();
    const std::vector<std::string> logged(all.begin() + static_cast<std::ptrdiff_t>(lines), all.end());
    // An exact comparison, so a row that expects no message also fails if the lookup logs
    // anything.
    EXPECT_EQ(logged, row.logged ? std::vector<std::string>{row.logged} : std::vector<std::string>{});
    const AcDbObjectIdArray after = Actions(networkId);
    if (row.expect == kNull) {
      EXPECT_TRUE(id.isNull());
      EXPECT_EQ(after.length(), before.length()) << "nothing made";
      continue;
    }
    // The network is handed back both for a group that was found and for one just made.
    EXPECT_EQ(network, networkId);
    if (row.expect == kSame) {
      EXPECT_EQ(id, found[row.sameAs]);
      EXPECT_EQ(after.length(), before.length());
      continue;
    }
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(id.database(), m_db);
    ASSERT_EQ(after.length(), before.length() + 1);
    EXPECT_EQ(after[after.length() - 1], id) << "the network's last action";
    // Row 7 gives no plane, so y = 3 is expected from the coordinate system. Its z axis is -Y and
    // the normal here is +Y, which does not matter because only coplanarity is compared.
    const AcGePlane expected = row.plane
                                   ? AcGePlane(kv2ac(row.plane->pointOnPlane()), kv2ac(row.plane->normal()))
                                   : AcGePlane(AcGePoint3d(0, 3, 0), AcGeVector3d::kYAxis);
    EXPECT_TRUE(WorkPlane(id).isCoplanarTo(expected));
  }
  // The first row asked about this block without creation, so the lookup must not have left a
  // network behind.
  EXPECT_TRUE(AcDbAssocNetwork::getInstanceFromObject(block, false).isNull());
}

TEST_F(ConstraintGroupLookupTest, GroupScopeObject) {
  const AcDbObjectId networkId = AcDbAssocNetwork::getInstanceFromObject(m_db->modelSpaceId(), true);
  // Both groups share the default plane, because this lookup goes by reactors and not by planes.
  const AcDbObjectId group = AddGroup(networkId, AcGePlane()), otherGroup = AddGroup(networkId, AcGePlane());
  // group: a reactor without a link, one linked to a work id no object is loaded under, then two sketches.
  AddReactor(group, AddLine());
  const AcDbObjectId unloaded = AddLine();
  gIdsManager.getKvsIdByAcadId(unloaded, true);
  AddReactor(group, unloaded);
  TestPlanarSketch* first = AddSketch(group);
  // A second sketch on the same group shows that the first one in reactor order wins.
  AddSketch(group);
  // otherGroup: first a platform object without the sketch interface, then a sketch.
  TestPlanarSketch* plain = AddSketch(otherGroup);
  kvs::testing::kt::forgetInterface(*plain, IID_IKvPlanarSketch);
  // This sketch would be a valid answer; the null expected for otherGroup proves that the search
  // stops at the first platform object and does not go on to the next reactor.
  AddSketch(otherGroup);

  EXPECT_FALSE(_s_util_getGroupScopeObject(nullptr));
  const struct {
    const char* name;
    AcDbObjectId object;
    IKvPlanarSketch* sketch;
  } rows[] = {
      {"the sketch behind the first reactor with a platform object", group, first},
      {"a first platform object without the interface decides", otherGroup, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, row.object, AcDb::kForRead), Acad::eOk);
    // The answer is compared after the object is closed, so it must not depend on the object
    // staying open.
    IKvPlanarSketchPtr answer = _s_util_getGroupScopeObject(object);
    object->close();
    EXPECT_EQ(answer.p, row.sketch);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
