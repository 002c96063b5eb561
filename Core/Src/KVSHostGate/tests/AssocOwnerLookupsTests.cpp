// The space's block record from a 2D constraint group: the owner chain of a group leads through its
// network to the space the network belongs to.
#include "Managers/OwnerLookups.h"

#include "DocumentTestFixture.h"

#include <Host/AcDbAssoc.h>

#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DocumentTest;

class AssocOwnerLookupsTest : public DocumentTest {
 protected:
  // A new group added to the network (which owns it); closed.
  AcDbObjectId AddGroup(const AcDbObjectId& network) {
    auto* group = new AcDbAssoc2dConstraintGroup(AcGePlane::kXYPlane);
    AcDbObjectId id;
    EXPECT_EQ(m_db->addAcDbObject(id, group), Acad::eOk);
    AcDbAssocNetwork* opened = nullptr;
    EXPECT_EQ(acdbOpenObject(opened, network, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(opened->addAction(id, true), Acad::eOk);
    opened->close();
    group->close();
    return id;
  }
};

TEST_F(AssocOwnerLookupsTest, GroupLeadsToTheSpaceOfItsNetwork) {
  for (const bool topLevel : {false, true}) {
    SCOPED_TRACE(topLevel ? "network listed by the top-level network" : "network on its own");
    const AcDbObjectId space = topLevel ? m_db->modelSpaceId() : m_db->paperSpaceId();
    const AcDbObjectId network = AcDbAssocNetwork::getInstanceFromObject(space, true, topLevel);
    ASSERT_FALSE(network.isNull());
    const AcDbObjectId group = AddGroup(network);
    for (const AcDbObjectId& start : {group, network}) {
      AcDbObject* object = nullptr;
      ASSERT_EQ(acdbOpenObject(object, start, AcDb::kForRead), Acad::eOk);
      AcDbObjectId record;
      bool erased = true;
      EXPECT_TRUE(getTableRecordFromObject(record, object, false, &erased));
      EXPECT_EQ(record, space);
      EXPECT_FALSE(erased);
      object->close();
    }
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
