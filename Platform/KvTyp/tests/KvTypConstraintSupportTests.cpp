// What the 2D constraints code needs of this layer: the operand rules of complex ids, sub-entity ids
// made and decoded by the sub-entity service, the constraint record, and the 3D site's sketch and
// constraint display.
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypValues.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Checks the pieces that constraint code relies on: how two complex ids relate, how sub-entity ids
// are made and decoded, the defaults of a constraint record, and the site's display call. Ids are
// built from small numbers, and chains from lists of those numbers, so that the tables stay
// readable. The sub-entity service is reached both through its global interface and through its
// test object, which share one state: what is set on one is answered by the other, and decoding
// requests are recorded.
kvsWorkID Id(unsigned char n) {
  GUID guid{};
  guid.Data1 = 0x7E570000u + n;
  return kvsWorkID(guid);
}

// Ids are appended in order, outermost reference first and the target last, so {5, 1} is object 1
// inside reference 5. An empty list gives a null chain.
kvsComplexWorkID Chain(std::vector<unsigned char> ids) {
  kvsComplexWorkID chain;
  for (unsigned char n : ids) chain.append(Id(n));
  return chain;
}

TEST(KvTypConstraintSupport, ComplexIdRules) {
  struct Row {
    const char* name;
    std::vector<unsigned char> a, b;
    bool involve, sameBlock;
  };
  // In these rows one id involves the other when the shorter chain begins the longer one: {5}
  // begins {5, 1}, but {5, 1} and {5, 2} part at the second link. The same block needs a member on
  // both sides under the same reference, so {5, 1} with {5} does not count. A null operand matches
  // nothing.
  const Row rows[] = {
      {"two plain objects", {1}, {2}, false, false},
      {"the same object", {1}, {1}, true, false},
      {"a reference and a member of it", {5}, {5, 1}, true, false},
      {"a member and its reference", {5, 1}, {5}, true, false},
      {"two members of one reference", {5, 1}, {5, 2}, false, true},
      {"the same member", {5, 1}, {5, 1}, true, true},
      {"members of two references", {5, 1}, {6, 2}, false, false},
      {"a plain object and a member", {1}, {5, 2}, false, false},
      {"a null operand", {}, {1}, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const kvsComplexWorkID a = Chain(row.a), b = Chain(row.b);
    EXPECT_EQ(a.doesOneInvolveSomeOfOther(b), row.involve);
    // Both questions are asked in each direction because the answer must not depend on the operand
    // order.
    EXPECT_EQ(b.doesOneInvolveSomeOfOther(a), row.involve);
    EXPECT_EQ(a.doesReferToTheSameBlock(b), row.sameBlock);
    EXPECT_EQ(b.doesReferToTheSameBlock(a), row.sameBlock);
    EXPECT_EQ(a.isSimple(), row.a.size() <= 1);
  }
}

TEST(KvTypConstraintSupport, SubentityIdsAreMadeOnceAndDecode) {
  auto& service = kvs::testing::kvtyp::subentIdent();
  kvsWorkID first, again, other;
  ASSERT_EQ(gpKvSubentIdent->makeSubentID(Id(1), 14, 3, first), S_OK);
  // The same owner, type and index give the same id again; changing just the index from 3 to 4
  // gives another.
  ASSERT_EQ(gpKvSubentIdent->makeSubentID(Id(1), 14, 3, again), S_OK);
  ASSERT_EQ(gpKvSubentIdent->makeSubentID(Id(1), 14, 4, other), S_OK);
  EXPECT_FALSE(first.isNull());
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  KvSubentId data;
  ASSERT_EQ(gpKvSubentIdent->getSubentDataByID(first, data), S_OK);
  EXPECT_EQ(data.owner, Id(1));
  EXPECT_EQ(data.type, 14);
  EXPECT_EQ(data.index, 3);
  // An id that was never made as a sub-entity is not an error, just S_FALSE.
  EXPECT_EQ(gpKvSubentIdent->getSubentDataByID(Id(1), data), S_FALSE);
  kvsWorkID untouched = Id(9);
  // A null owner is refused and the output id keeps its earlier value.
  EXPECT_EQ(gpKvSubentIdent->makeSubentID(kvsWorkID(), 14, 1, untouched), E_INVALIDARG);
  EXPECT_EQ(untouched, Id(9));
  // The two decodes count, including the one that found nothing; the four makeSubentID calls do
  // not.
  EXPECT_EQ(service.asked().size(), 2u) << "only decoding is recorded";
}

TEST(KvTypConstraintSupport, SubentityMarkerAndParentAreSetAndAsked) {
  auto& service = kvs::testing::kvtyp::subentIdent();
  IKvSubentIdent* places = gpKvSubentIdent;
  ASSERT_EQ(places, static_cast<IKvSubentIdent*>(&service));
  // This marker needs more than 32 bits, so the check below would catch it being cut to a 32-bit
  // value. A sub-entity created by makeSubentID has marker 0.
  service.setSubent(Id(20), KvSubentId{Id(2), 10, 1, 0x1234567890LL});
  kvsWorkID made;
  ASSERT_EQ(gpKvSubentIdent->makeSubentID(Id(4), 11, 2, made), S_OK);
  KvFEVRefKeyData key;
  key.kind = 3;
  key.key.Add(7);
  service.setSubentParent(Id(21), Id(3), &key);
  service.setSubentParent(Id(22), kvsWorkID());

  KvSubentId data;
  EXPECT_EQ(places->getSubentDataByID(Id(20), data), S_OK);
  EXPECT_EQ(data.marker, 0x1234567890LL);
  EXPECT_EQ(places->getSubentDataByID(made, data), S_OK);
  EXPECT_EQ(data.marker, 0);

  struct Row {
    const char* name;
    kvsWorkID id;
    HRESULT answer;
    kvsWorkID parent;
    bool keyed;
  };
  const Row rows[] = {
      {"a told sub-entity: its owner, no key", Id(20), S_OK, Id(2), false},
      {"a made sub-entity: its owner", made, S_OK, Id(4), false},
      {"a set parent with a key", Id(21), S_OK, Id(3), true},
      {"a set null parent", Id(22), S_FALSE, kvsWorkID(), false},
      {"an unknown id", Id(23), S_FALSE, kvsWorkID(), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both outputs start with a value, so the rows that expect a null parent or no key prove that
    // the call clears them, even when it answers S_FALSE.
    kvsWorkID parent = Id(99);
    const KvFEVRefKeyData* refKey = &key;
    EXPECT_EQ(places->getSubentParent(row.id, parent, refKey), row.answer);
    EXPECT_EQ(parent, row.parent);
    ASSERT_EQ(refKey != nullptr, row.keyed);
    if (refKey) {
      // The returned pointer refers to the service's storage, not to the key given to
      // setSubentParent, so the contents are compared separately.
      EXPECT_NE(refKey, &key) << "the service keeps its own copy";
      EXPECT_EQ(*refKey, key);
    }
  }
  // The two decodes above come first, then one parent request per row in table order, whether or
  // not a parent was found.
  const std::vector<kvsWorkID> asked = {Id(20), made, Id(20), made, Id(21), Id(22), Id(23)};
  EXPECT_EQ(service.asked(), asked);
  // Reset drops both the parents and the sub-entities that were set, so the same ids are now
  // unknown.
  service.reset();
  kvsWorkID parent;
  const KvFEVRefKeyData* refKey = nullptr;
  EXPECT_EQ(places->getSubentParent(Id(21), parent, refKey), S_FALSE);
  EXPECT_EQ(places->getSubentDataByID(Id(20), data), S_FALSE);
}

TEST(KvTypConstraintSupport, ConstraintRecord) {
  Kvs2dConstraintInfo info;
  EXPECT_EQ(info.type, 0);
  EXPECT_EQ(info.param, -0.12345);
  EXPECT_TRUE(info.idObject[0].isNull());
  EXPECT_EQ(info.idxPolylineSegment[2], -1);
  info.type = 64;
  info.idObject[1] = Chain({1});
  info.strVarExpr = u"d1";
  info.param = 2.0;
  info.bImplied = true;
  // setNull has to bring each field changed above back to its default; the parameter returns to
  // kParamUnset, not to 0.
  info.setNull();
  EXPECT_EQ(info.type, 0);
  EXPECT_TRUE(info.idObject[1].isNull());
  EXPECT_TRUE(info.strVarExpr.IsEmpty());
  EXPECT_EQ(info.param, Kvs2dConstraintInfo::kParamUnset);
  EXPECT_FALSE(info.bImplied);

  // The sub-type enters the service's index as its high bits; negative indices count as 0.
  struct Row {
    Kvs2dConstraintInfo::SubentSubType subType;
    std::int32_t index, expected;
  };
  // The sub-type sits above the low 24 bits: the edge row gives 0x1000000 + 2 = 0x1000002. In the
  // end point row the index -1 becomes 0, leaving 0x5000000.
  const Row rows[] = {
      {Kvs2dConstraintInfo::kSubEdge, 2, 0x1000002},
      {Kvs2dConstraintInfo::kSubEndPoint, -1, 0x5000000},
      {Kvs2dConstraintInfo::kSubCenterPoint, 0, 0x6000000},
  };
  for (const Row& row : rows) {
    const kvsWorkID id = Kvs2dConstraintInfo::makeSubentId(Id(2), kKvSubentPoint, row.subType, row.index);
    KvSubentId data;
    ASSERT_EQ(gpKvSubentIdent->getSubentDataByID(id, data), S_OK);
    EXPECT_EQ(data.owner, Id(2));
    EXPECT_EQ(data.type, 12);
    EXPECT_EQ(data.index, row.expected);
  }
  // There is no result code here, so a null owner shows as a null id.
  EXPECT_TRUE(Kvs2dConstraintInfo::makeSubentId(kvsWorkID(), kKvSubentEdge, Kvs2dConstraintInfo::kSubEdge, 0).isNull());
}

TEST(KvTypConstraintSupport, SiteSketchAndConstraintDisplay) {
  auto& site = kvs::testing::kvtyp::site3d();
  EXPECT_EQ(gp3dSite->GetCurrentSketch(), nullptr);
  site.setConstraintVisibilityAnswer(E_FAIL);
  EXPECT_EQ(gp3dSite->SetConstraintVisibility(Id(3), false), E_FAIL);
  // The call is journaled although its scripted answer is a failure. The id's first field is
  // 0x7E570000 + 3, and the final 0 is the false argument.
  EXPECT_EQ(kvs::testing::journal("kvtyp.site").lines(),
            std::vector<std::string>{"SetConstraintVisibility {7E570003-0000-0000-0000-000000000000} 0"});
}

}  // namespace KVS_UNITY_ID
}  // namespace
