// The 2D constraints manager's deletion of constraints, the slots that answer without work, the end of
// the manager's life, and the order of the interface's slots.
#include "C2dCreateFixture.h"

#include <gmock/gmock.h>

#include <cstring>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate::create;
using kvs::testing::TestPlanarSketch;
using testing::ElementsAre;

// Deletion: hidden first, then deleted; unknown ids fail; a group read elsewhere is refused untouched.
TEST_F(C2dCreateTest, DeleteConstraint) {
  gEffect = [](Man& man, Out& out, AcDbObjectId*) { FixFirstOperand(man, out); };
  C2dConstrMan* manager = BoundManager();
  kvsWorkID idNew;
  ASSERT_EQ(manager->createConstraint(Info(8, {0}), idNew, false, true), S_OK);
  const AcDbObjectId group = manager->groupHostId();
  ASSERT_EQ(ConstraintCount(group), 1);

  EXPECT_EQ(manager->deleteConstraint(kvs::testing::gate::NewWorkId()), E_FAIL);
  kvsWorkID otherGroup;
  kvs::testing::kvtyp::subentIdent().makeSubentID(kvs::testing::gate::NewWorkId(), KVS_SUBENT_CONSTRAINT, 1,
                                                  otherGroup);
  EXPECT_EQ(manager->deleteConstraint(otherGroup), E_FAIL);

  AcDbObject* reader = nullptr;
  ASSERT_EQ(acdbOpenObject(reader, group, AcDb::kForRead), Acad::eOk);
  kvs::testing::journal("kvtyp.site").clear();
  EXPECT_EQ(manager->deleteConstraint(idNew), E_ACCESSDENIED);
  reader->close();
  EXPECT_EQ(ConstraintCount(group), 1);
  EXPECT_TRUE(kvs::testing::journal("kvtyp.site").empty());

  EXPECT_EQ(manager->deleteConstraint(idNew), S_OK);
  EXPECT_EQ(ConstraintCount(group), 0);
  EXPECT_THAT(kvs::testing::journal("kvtyp.site").lines(),
              ElementsAre("SetConstraintVisibility " + GuidText(idNew) + " 0"));
}

// The slots that answer without work, the evaluation, and the block work set.
TEST_F(C2dCreateTest, OtherSlots) {
  C2dConstrMan* manager = NewManager();
  IKvs2dConstraintsManager* api = manager;
  EXPECT_FALSE(api->getBlockWorkSet(nullptr)) << "no document id";
  EXPECT_TRUE(api->getGroupId().isNull());
  for (HRESULT hr : {api->_slot20(), api->_slot21(), api->_slot24(), api->_slot25(), api->_slot26(), api->_slot27()})
    EXPECT_EQ(hr, E_NOTIMPL);
  const std::size_t lines = MonitorLines().size();
  EXPECT_TRUE(api->_slot31().isNull());
  EXPECT_THAT(LinesSince(lines), testing::ElementsAre(testing::HasSubstr("WARNING 'not implemented'")));
  EXPECT_EQ(api->_slot32(), 1);
  kvsWorkIDArray ids, partial;
  ids.Add(kvs::testing::gate::NewWorkId());
  EXPECT_EQ(api->getConstraints(ids, ids, &partial, true), E_NOTIMPL);
  EXPECT_EQ(ids.GetSize(), 0);

  ASSERT_EQ(manager->init(kvsWorkID(), true), S_OK);
  EXPECT_EQ(api->evaluate(true), S_FALSE);
  EXPECT_EQ(api->evaluateDocument(false), S_FALSE);
  EXPECT_EQ(api->getDocumentId(), m_space->getWorkID());
  EXPECT_EQ(api->getGroupId(), WorkId(manager->groupHostId()));
  EXPECT_TRUE(api->getSketchId().isNull());

  KvsHashsetEx<kvsWorkID> set;
  set.Add(kvs::testing::gate::NewWorkId());
  EXPECT_FALSE(api->getBlockWorkSet(&set)) << "no block edit";
  EXPECT_TRUE(set.IsEmpty());
  Erase(m_lines[2]);
  BeginBlockEdit({m_lines[0], m_lines[2]});
  EXPECT_TRUE(api->getBlockWorkSet(&set));
  EndBlockEdit();
  EXPECT_EQ(set.GetCount(), 1);
  EXPECT_TRUE(set.Contains(WorkId(m_lines[0])));
}

// The end of life: an empty document group goes, one with a constraint stays, a sketch's group stays;
// a holder alive at that moment is reported.
TEST_F(C2dCreateTest, EndOfLife) {
  const auto groupExists = [](const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return false;
    object->close();
    return true;
  };
  // Empty, document-scoped.
  C2dConstrMan* empty = BoundManager();
  const AcDbObjectId emptyGroup = empty->groupHostId();
  Forget(empty);
  EXPECT_EQ(empty->Release(), 0u);
  EXPECT_FALSE(groupExists(emptyGroup));

  // With a constraint.
  gEffect = [](Man& man, Out& out, AcDbObjectId*) { FixFirstOperand(man, out); };
  C2dConstrMan* kept = BoundManager();
  kvsWorkID idNew;
  ASSERT_EQ(kept->createConstraint(Info(8, {0}), idNew, false, true), S_OK);
  const AcDbObjectId keptGroup = kept->groupHostId();
  Forget(kept);
  kept->Release();
  EXPECT_TRUE(groupExists(keptGroup));

  // A sketch's empty group, and a holder still alive.
  TestPlanarSketch* sketch = AddSketch();
  C2dConstrMan* sketchManager = NewManager();
  ASSERT_EQ(sketchManager->init(sketch->m_ID, false), S_OK);
  const AcDbObjectId sketchGroup = sketchManager->groupHostId();
  Forget(sketchManager);
  const std::size_t lines = MonitorLines().size();
  {
    OpenedObjPtr<AcDbObject> holder = openObject(m_lines[0]);
    sketchManager->Release();
  }
  EXPECT_THAT(LinesSince(lines), ElementsAre(testing::HasSubstr("WARNING 'failed ~C2dConstrMan'")));
  EXPECT_TRUE(groupExists(sketchGroup));
}

}  // namespace KVS_UNITY_ID
}  // namespace

namespace {
namespace KVS_UNITY_ID {

// The entry of a virtual member in its class's table (the C++ ABI of this build: 1 + byte offset).
template <class Member>
std::ptrdiff_t Entry(Member member) {
  std::ptrdiff_t word = 0;
  std::memcpy(&word, &member, sizeof word);
  return (word & 1) ? (word - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)) : -1;
}

// The interface's slots follow the platform's order (the destructor takes two entries before AddRef).
TEST(C2dConstrManSlots, InterfaceOrder) {
  using I = IKvs2dConstraintsManager;
  const std::vector<std::pair<std::ptrdiff_t, int>> slots = {
      {Entry(&I::AddRef), 1},
      {Entry(&I::Release), 2},
      {Entry(&I::createConstraint), 3},
      {Entry(&I::deleteConstraint), 4},
      {Entry(&I::getConstraintInfo), 5},
      {Entry(&I::listConstraints), 6},
      {Entry(&I::getConstraints), 7},
      {Entry(&I::getObjectsConstraints), 8},
      {Entry(&I::setConstraintValue), 9},
      {Entry(&I::getConstraintValue), 10},
      {Entry(&I::getConstraintVariableId), 11},
      {Entry(&I::evaluate), 12},
      {Entry(&I::getPlane), 13},
      {Entry(&I::setPlane), 14},
      {Entry(&I::transformBy), 15},
      {Entry(&I::getDocumentId), 16},
      {Entry(&I::getGroupId), 17},
      {Entry(&I::getSketchId), 18},
      {Entry(&I::setConstraintsVisibility), 19},
      {Entry(&I::_slot20), 20},
      {Entry(&I::_slot21), 21},
      {Entry(&I::transferConstraints), 22},
      {Entry(&I::evaluateDocument), 23},
      {Entry(&I::_slot24), 24},
      {Entry(&I::_slot25), 25},
      {Entry(&I::_slot26), 26},
      {Entry(&I::_slot27), 27},
      {Entry(&I::purgeEmptyGroups), 28},
      {Entry(&I::eraseGroup), 29},
      {Entry(&I::getBlockWorkSet), 30},
      {Entry(&I::_slot31), 31},
      {Entry(&I::_slot32), 32},
  };
  for (const auto& [entry, slot] : slots) EXPECT_EQ(entry, slot + 1) << "slot " << slot;
}

}  // namespace KVS_UNITY_ID
}  // namespace
