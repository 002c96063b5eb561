// The platform entity's bounding box: the entity part's own box and lists, placed and cached; the
// fallbacks to the 3D server, multiline text fragments and the host extents; non-orthogonal requests.
#include <IKvNativeGate.h>
#include <KvTyp/Testing/KvTypGeometryTesting.h>
#include <Windows/Testing/Faults.h>

#include <Host/AcDbText.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CDbEntityFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DbEntityTest;
using kvs::testing::gate::TestEntityPart;

std::string Box(const kvsBoundBlock& box) {
  if (!box.isValid()) return "invalid";
  KvGePoint3d low, high;
  box.getMinMaxPoints(low, high);
  char text[128];
  std::snprintf(text, sizeof text, "(%g,%g,%g)-(%g,%g,%g)", low.x + 0.0, low.y + 0.0, low.z + 0.0, high.x + 0.0,
                high.y + 0.0, high.z + 0.0);
  return text;
}

KvsEntityGeometry Segment(double x1, double y1, double x2, double y2) {
  return KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(x1, y1, 0), KvGePoint3d(x2, y2, 0)));
}

// A native gate whose slot 75 answers a box per part id.
class PartBoundsGate : public IKvNativeGate {
 public:
  HRESULT _slot75(const kvsWorkID& id, kvsBoundBlock& block) override {
    for (const auto& [part, box] : boxes)
      if (part == id) {
        block = box;
        return S_OK;
      }
    return IKvNativeGate::_slot75(id, block);
  }
  std::vector<std::pair<kvsWorkID, kvsBoundBlock>> boxes;
};

// The part's own box, placed by the placement matrix, is kept: a second request does not ask again.
TEST_F(DbEntityTest, OwnBoxPlacedAndCached) {
  TestEntityPart* part = AttachPart();
  part->boxAnswer = S_OK;
  part->ownBox = kvsBoundBlock(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 0));
  part->placement = KvGeMatrix3d::translation(KvGeVector3d(10, 0, 0));
  kvsBoundBlock box;
  ASSERT_EQ(m_entity->getBoundingBox(box), S_OK);
  EXPECT_EQ(Box(box), "(10,0,0)-(11,2,0)");
  EXPECT_FALSE(m_entity->m_boundsDirty);

  part->ownBox = kvsBoundBlock(KvGePoint3d(0, 0, 0), KvGePoint3d(5, 5, 5));
  kvsBoundBlock again;
  ASSERT_EQ(m_entity->getBoundingBox(again), S_OK);
  EXPECT_EQ(Box(again), "(10,0,0)-(11,2,0)");
  EXPECT_EQ(part->boxCalls, 1);
}

// Without an own box: the current and second lists for a part whose kind word has 0x2 or 0x4, then the
// cached list; nothing at all is a failure that is not kept.
TEST_F(DbEntityTest, ListsStandInForTheOwnBox) {
  struct Row {
    const char* name;
    DWORD kind;
    std::string expected;
  };
  const Row rows[] = {
      {"curves", KVS_ENTITY_CURVES, "(0,0,0)-(5,3,0)"},
      {"standard geometry", KVS_ENTITY_STD_GEOMETRY, "(0,0,0)-(5,3,0)"},
      {"other kind: the cached list", 0, "(7,7,0)-(7,8,0)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_entity = new CKvDbEntity;
    TestEntityPart* part = AttachPart(row.kind);
    part->covering().Add(Segment(0, 0, 5, 0));
    part->m_coveringItems.Add(KvsEntityGeometry(KvGePoint3d(0, 3, 0)));
    part->m_2dOriginalCache.Add(Segment(7, 7, 7, 8));
    kvsBoundBlock box;
    ASSERT_EQ(m_entity->getBoundingBox(box), S_OK);
    EXPECT_EQ(Box(box), row.expected);
    EXPECT_EQ(part->boxCalls, 1);
  }

  m_entity = new CKvDbEntity;
  AttachPart(KVS_ENTITY_CURVES);
  kvsBoundBlock box;
  EXPECT_EQ(m_entity->getBoundingBox(box), E_FAIL) << "no box anywhere";
  EXPECT_TRUE(Logged("!box.isValid()"));
  EXPECT_FALSE(box.isValid());
  EXPECT_TRUE(m_entity->m_boundsDirty);
}

// Entity parts whose box the host gives, and no part at all: the host extents, kept in the base's bound
// block through the inverse placement with 0x100 cleared, so that the next request opens nothing.
TEST_F(DbEntityTest, HostExtentsForPartsThatHaveNoBoxOfTheirOwn) {
  struct Row {
    const char* name;
    bool part;
    DWORD kind;
    IID kindOf;
  };
  const Row rows[] = {
      {"no entity part", false, 0, GUID_NULL},
      {"3D with host bounds", true, KVS_ENTITY_3D | KVS_ENTITY_3D_BOUNDS, GUID_NULL},
      {"foreign entity", true, KVS_ENTITY_CURVES, IID_IKvAlienEntity},
      {"block reference", true, KVS_ENTITY_CURVES, IID_IKvBlockRef},
      {"image", true, KVS_ENTITY_CURVES, CLSID_CKvImageRef},
  };
  const AcDbObjectId line = BindLine();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_entity = new CKvDbEntity;
    m_entity->m_acadId = line;
    TestEntityPart* part = row.part ? AttachPart(row.kind) : nullptr;
    if (part) {
      part->boxAnswer = S_OK;
      part->ownBox = kvsBoundBlock(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 1));
      part->placement = KvGeMatrix3d::translation(KvGeVector3d(2, 0, 0));
      part->kinds.push_back(row.kindOf);
    }
    kvsBoundBlock box;
    ASSERT_EQ(m_entity->getBoundingBox(box), S_OK);
    EXPECT_EQ(Box(box), "(0,0,0)-(10,0,0)");
    EXPECT_EQ(Box(m_entity->m_bound), part ? "(-2,0,0)-(8,0,0)" : "(0,0,0)-(10,0,0)");
    EXPECT_FALSE(m_entity->m_lStatus & KVS_DB_BOUND_DIRTY);
    if (part) {
      EXPECT_EQ(part->boxCalls, 0);
    }

    kvs::testing::host::failOpen(line, Acad::eWasErased);
    kvsBoundBlock again;
    EXPECT_EQ(m_entity->getBoundingBox(again), S_OK);
    EXPECT_EQ(Box(again), Box(m_entity->m_bound)) << "the base's bound block, host not opened";
    kvs::testing::faults().clear();
  }
}

// A multiline text's box is taken in the text's own axes: a non-orthogonal request gets the tight box
// along the text direction, an orthogonal one the axis-aligned box around it.
TEST_F(DbEntityTest, MTextBoxInTheTextsOwnAxes) {
  auto* text = new AcDbMText;
  text->setLocation(AcGePoint3d(1, 2, 0));
  text->setDirection(AcGeVector3d(4, 3, 0) / 5.0);
  text->setTextHeight(1.0);
  text->setContents(u"ABCD");
  const AcDbObjectId id = Append(text);

  m_entity->m_acadId = id;
  kvsBoundBlock tight(false);
  ASSERT_EQ(m_entity->getBoundingBox(tight), S_OK);
  ASSERT_TRUE(tight.isValid());
  EXPECT_FALSE(tight.isOrthogonal());
  const KvGeVector3d along = tight.direction(0);
  EXPECT_NEAR(along.length(), 4 * 0.6, 1e-9) << "four characters of height 1";
  EXPECT_NEAR(along.normal().dotProduct(KvGeVector3d(0.8, 0.6, 0)), 1.0, 1e-9) << "along the text direction";
  EXPECT_NEAR(tight.direction(1).length(), 1.0, 1e-9);

  MObjPtr<CKvDbEntity> other(new CKvDbEntity);
  other->m_acadId = id;
  kvsBoundBlock box;
  ASSERT_EQ(other->getBoundingBox(box), S_OK);
  EXPECT_TRUE(box.isOrthogonal());
  kvsBoundBlock expected = tight;
  expected.setToBox(true);
  EXPECT_EQ(Box(box), Box(expected));
}

// A 3D body part asks the 3D server for its part ids (faces and edges, then vertices) and merges the
// boxes the native gate gives for them.
TEST_F(DbEntityTest, BodyPartsThroughThe3dServer) {
  BindLine();
  TestEntityPart* part = AttachPart(KVS_ENTITY_3D | KVS_ENTITY_3D_BOUNDS);
  part->kinds.push_back(KVS_IID_3D_BODY_ENTITY);
  kvsWorkID face, edge;
  face.Generate();
  edge.Generate();
  kvs::testing::kvtyp::PartIdServer server;
  server.setPartIds(m_entity->m_ID, 0xFF00, {face, edge});
  PartBoundsGate gate;
  gate.boxes = {{face, kvsBoundBlock(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 1))},
                {edge, kvsBoundBlock(KvGePoint3d(-1, 0, 0), KvGePoint3d(0, 2, 0))}};
  IKvNativeGate* const previous = gpKvNativeGate;
  gpKvNativeGate = &gate;
  kvsBoundBlock box;
  const HRESULT hr = m_entity->getBoundingBox(box);
  gpKvNativeGate = previous;
  ASSERT_EQ(hr, S_OK);
  EXPECT_EQ(Box(box), "(-1,0,0)-(1,2,1)");
  ASSERT_EQ(server.calls().size(), 2u);
  EXPECT_EQ(server.calls()[0].second, 0x7F0000u);
  EXPECT_EQ(server.calls()[1].second, 0xFF00u);
  EXPECT_EQ(server.calls()[1].first, m_entity->m_ID);
}

// A non-orthogonal request takes the base's box and keeps nothing in the cache; with host-only bounds
// (0x200 and 0x400) or when the base fails it falls back to the host, and without a host entity the
// base's failure is answered.
TEST_F(DbEntityTest, NonOrthogonalRequests) {
  TestEntityPart* part = AttachPart();
  part->covering().Add(Segment(0, 0, 3, 4));
  kvsBoundBlock box(false);
  ASSERT_EQ(m_entity->getBoundingBox(box), S_OK);
  EXPECT_EQ(Box(box), "(0,0,0)-(3,4,0)");
  EXPECT_TRUE(m_entity->m_boundsDirty);

  BindLine();
  part->entityFlags() = KVS_ENTITY_3D | KVS_ENTITY_3D_BOUNDS;
  kvsBoundBlock host(false);
  ASSERT_EQ(m_entity->getBoundingBox(host), S_OK);
  EXPECT_EQ(Box(host), "(0,0,0)-(10,0,0)");

  MObjPtr<CKvDbEntity> unbound(new CKvDbEntity);
  kvsBoundBlock none(false);
  EXPECT_EQ(unbound->getBoundingBox(none), E_FAIL);
  EXPECT_FALSE(none.isValid());
}

}  // namespace KVS_UNITY_ID
}  // namespace
