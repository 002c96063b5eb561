// Showing and hiding constraints, taking constraints over from another scope, and the housekeeping of
// constraint groups (empty groups of a space, the bound group).
#include "ConstraintGeomFixture.h"

#include "IGate/CKvNativeGate.h"

#include <Host/AcDbAssoc.h>
#include <Host/AcDbCurves.h>
#include <Host/Testing/StubTesting.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using testing::HasSubstr;

class C2dMaintenanceTest : public kvs::testing::gate::ConstraintGeomTest {
 protected:
  void SetUp() override {
    ConstraintGeomTest::SetUp();
    SetC2dCreationSteps(DefaultC2dCreationSteps());
    m_manager = NewManager();
    ASSERT_EQ(m_manager->init(kvsWorkID(), true), S_OK);
  }

  Kvs2dConstraintInfo Info(std::int32_t type, std::vector<std::pair<AcDbObjectId, KvGePoint3d>> operands) const {
    Kvs2dConstraintInfo info;
    info.type = type;
    for (std::size_t i = 0; i < operands.size(); ++i) {
      info.idObject[i] = Simple(operands[i].first);
      info.ptRefOnObj[i] = operands[i].second;
      info.idxPolylineSegment[i] = -1;
    }
    return info;
  }
  kvsWorkID Make(std::int32_t type, std::vector<std::pair<AcDbObjectId, KvGePoint3d>> operands) {
    kvsWorkID idNew;
    EXPECT_EQ(m_manager->createConstraint(Info(type, std::move(operands)), idNew, false, true), S_OK);
    return idNew;
  }
  std::pair<AcDbObjectId, KvGePoint3d> Whole(const AcDbObjectId& id) const { return {id, Unknown()}; }
  static std::pair<AcDbObjectId, KvGePoint3d> At(const AcDbObjectId& id, double x, double y) {
    return {id, KvGePoint3d(x, y, 0)};
  }
  // The dimension a dimensional constraint shows.
  AcDbObjectId DimensionOf(const kvsWorkID& idConstraint) {
    OpenedObjPtr<AcGeomConstraint> constraint;
    m_manager->findConstraint(idConstraint, constraint);
    const auto* dimensional = AcExplicitConstraint::cast(constraint.get());
    if (!dimensional) return AcDbObjectId();
    AcDbObject* dependency = nullptr;
    if (acdbOpenObject(dependency, dimensional->dimDependencyId(), AcDb::kForRead) != Acad::eOk) return AcDbObjectId();
    const AcDbObjectId id = AcDbAssocDependency::cast(dependency)->dependentOnObject();
    dependency->close();
    return id;
  }
  static AcDb::Visibility VisibilityOf(const AcDbObjectId& id) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) return AcDb::kInvisible;
    const AcDb::Visibility visibility = entity->visibility();
    entity->close();
    return visibility;
  }
  static std::size_t SiteCalls(const char* visible) {
    std::size_t count = 0;
    for (const std::string& line : kvs::testing::journal("kvtyp.site").lines())
      if (line.find("SetConstraintVisibility") != std::string::npos && line.size() >= 2 &&
          line.compare(line.size() - 1, 1, visible) == 0)
        ++count;
    return count;
  }

  C2dConstrMan* m_manager = nullptr;
};

// Geometric kinds by mask through the 3D site, dimensional ones through their dimensions.
TEST_F(C2dMaintenanceTest, ConstraintsVisibility) {
  EXPECT_EQ(m_manager->setConstraintsVisibility(false, KVS_2DC_ALL_MASK), S_FALSE) << "no constraints";

  Make(KVS_2DC_HORIZONTAL, {Whole(m_line2)});
  Make(KVS_2DC_PARALLEL, {Whole(m_line), Whole(m_line2)});
  const kvsWorkID radius = Make(KVS_2DC_RADIUS, {Whole(m_arc)});
  const AcDbObjectId dimension = DimensionOf(radius);
  ASSERT_FALSE(dimension.isNull());

  struct Row {
    const char* name;
    bool visible;
    std::int32_t mask;
    HRESULT hr;
    std::size_t siteCalls;
    AcDb::Visibility dimension;
  };
  const Row rows[] = {
      {"a mask of no kind", false, 0x1000, S_FALSE, 0, AcDb::kVisible},
      {"hide horizontal ones", false, KVS_2DC_HORIZONTAL, S_OK, 1, AcDb::kVisible},
      {"hide every geometric one", false, KVS_2DC_GEOMETRIC_MASK, S_OK, 2, AcDb::kVisible},
      {"hide dimensional ones", false, KVS_2DC_DIMENSIONAL_MASK, S_OK, 0, AcDb::kInvisible},
      {"show everything", true, KVS_2DC_ALL_MASK, S_OK, 2, AcDb::kVisible},
      {"show distances only", true, KVS_2DC_ALIGNED_DISTANCE, S_OK, 0, AcDb::kVisible},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::journal("kvtyp.site").clear();
    kvs::testing::journal("host.assoc").clear();
    EXPECT_EQ(m_manager->setConstraintsVisibility(row.visible, row.mask), row.hr);
    EXPECT_EQ(SiteCalls(row.visible ? "1" : "0"), row.siteCalls);
    EXPECT_EQ(VisibilityOf(dimension), row.dimension);
    // Shown dimensions are brought up to date first.
    const bool dimensional = (row.mask & KVS_2DC_DIMENSIONAL_MASK) != 0;
    EXPECT_EQ(kvs::testing::journal("host.assoc").size(), row.visible && dimensional ? 1u : 0u);
    EXPECT_TRUE(gOpenedObjCounts.IsEmpty());
  }

  // A dimension that does not open is skipped; a site that refuses leaves nothing done.
  kvs::testing::kvtyp::site3d().setConstraintVisibilityAnswer(E_FAIL);
  kvs::testing::host::poison(dimension);
  EXPECT_EQ(m_manager->setConstraintsVisibility(false, KVS_2DC_ALL_MASK), S_FALSE);
  kvs::testing::host::clearPoison();
  kvs::testing::kvtyp::site3d().setConstraintVisibilityAnswer(S_OK);
  EXPECT_EQ(VisibilityOf(dimension), AcDb::kVisible);
}

// Constraints wholly on the objects cannot move (E_FAIL, "not implemented"); those partly on them leave
// the source group all the same; the source manager is released.
TEST_F(C2dMaintenanceTest, TransferConstraints) {
  CKvNativeGate gate;
  C2dConstrMan* target = NewManager();
  kvs::testing::TestPlanarSketch* sketch = AddSketch();
  ASSERT_EQ(target->init(sketch->m_ID, true), S_OK);
  const kvsWorkID source = m_space->getWorkID();
  kvsWorkIDArray objects;
  EXPECT_EQ(target->transferConstraints(source, objects, nullptr), S_FALSE);
  objects.Add(WorkId(m_line));
  EXPECT_EQ(target->transferConstraints(kvsWorkID(), objects, nullptr), E_INVALIDARG);
  EXPECT_EQ(target->transferConstraints(sketch->m_ID, objects, nullptr), S_FALSE) << "its own scope";

  const kvsWorkID whole = Make(KVS_2DC_ALIGNED_DISTANCE, {Whole(m_line)});
  Make(KVS_2DC_PARALLEL, {Whole(m_line), Whole(m_line2)});
  const std::size_t lines = MonitorLines().size();
  EXPECT_EQ(target->transferConstraints(source, objects, nullptr), E_FAIL);
  EXPECT_THAT(LinesSince(lines), testing::Contains(HasSubstr("not implemented")));
  EXPECT_THAT(LinesSince(lines), testing::Contains(HasSubstr("LOGERRIF marco, expr:!fCtrTransferred ")));
  kvsWorkIDArray left;
  ASSERT_EQ(m_manager->listConstraints(&left, nullptr, true), S_OK);
  ASSERT_EQ(left.GetSize(), 1);
  EXPECT_EQ(left[0], whole) << "the partly contained constraint went";

  Make(KVS_2DC_PARALLEL, {Whole(m_line), Whole(m_line2)});
  objects.RemoveAll();
  objects.Add(WorkId(m_line2));
  const std::size_t liveBefore = kvs::testing::kt::liveBlocks().size();
  EXPECT_EQ(target->transferConstraints(source, objects, nullptr), S_OK);
  EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), liveBefore) << "the source manager was released";
  ASSERT_EQ(m_manager->listConstraints(&left, nullptr, true), S_OK);
  EXPECT_EQ(left.GetSize(), 1);
  EXPECT_EQ(ConstraintCount(target->groupHostId()), 0);
  EXPECT_TRUE(gOpenedObjCounts.IsEmpty());
}

// Empty groups of the space without a platform scope object go; the others stay. Managers without a
// sub-document fail; a space without a network has nothing to purge.
TEST_F(C2dMaintenanceTest, PurgeAndEraseGroups) {
  Make(KVS_2DC_RADIUS, {Whole(m_arc)});
  const AcDbObjectId empty = AddGroup();
  C2dConstrMan* sketchManager = NewManager();
  ASSERT_EQ(sketchManager->init(AddSketch()->m_ID, true), S_OK);
  EXPECT_EQ(m_manager->purgeEmptyGroups(), S_OK);
  EXPECT_TRUE(empty.isErased());
  EXPECT_FALSE(m_manager->groupHostId().isErased());
  EXPECT_FALSE(sketchManager->groupHostId().isErased());

  EXPECT_EQ(NewManager()->purgeEmptyGroups(), E_FAIL) << "no document";
  kvs::testing::TestPlanarSketch* onTop = AddSketch();
  onTop->document = m_top;
  C2dConstrMan* topManager = NewManager();
  topManager->init(onTop->m_ID, false);
  EXPECT_EQ(topManager->purgeEmptyGroups(), E_FAIL) << "a top document";

  // A block without a network: a manager bound to it without creating stays unbound; there is nothing
  // to show, hide or purge.
  const IKvDocumentPtr bare = gKvDocManager.GetSpaceDocument(AddBlock(u"Bare"), false);
  ASSERT_TRUE(bare);
  C2dConstrMan* unbound = NewManager();
  EXPECT_EQ(unbound->init(bare->getWorkID(), false), S_FALSE);
  EXPECT_EQ(unbound->purgeEmptyGroups(), S_FALSE) << "no network";
  EXPECT_EQ(unbound->setConstraintsVisibility(false, KVS_2DC_ALL_MASK), S_FALSE) << "an unbound manager";

  const AcDbObjectId group = m_manager->groupHostId();
  EXPECT_EQ(m_manager->eraseGroup(), S_OK);
  EXPECT_TRUE(group.isErased());
  EXPECT_EQ(m_manager->eraseGroup(), S_FALSE);
  EXPECT_TRUE(gOpenedObjCounts.IsEmpty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
