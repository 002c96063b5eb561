// Bound-object test fixture: a drawing with lines in model space, CKvDbObjects made with new and bound
// to them (their work ids linked in the id map), the named values' xdata application registered, and a
// check that no test leaves one of its host objects open.
#pragma once

#include <CKvDbObject.h>

#include "DocumentTestFixture.h"
#include "Managers/IdLinkMap.h"

#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kvs::testing::gate {

class BoundObjectTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_TRUE(kvsAddRegApp(m_db, KVS_XDATA_APP));
    m_line = AppendLine(m_db->modelSpaceId());
    m_object = Bind(m_line);
  }
  void TearDown() override {
    kvs::testing::faults().clear();
    for (const AcDbObjectId& id : m_made) EXPECT_TRUE(Closed(id)) << kvs::testing::host::idName(id) << " left open";
    m_object = nullptr;
    DocumentTest::TearDown();
  }

  // A new entity (a line by default) appended to a block record, closed.
  AcDbObjectId AppendLine(const AcDbObjectId& recordId, AcDbEntity* entity = nullptr) {
    if (!entity) entity = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, recordId, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(AcDbBlockTableRecord::cast(object)->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    object->close();
    m_made.push_back(id);
    return id;
  }
  // A new CKvDbObject bound to the host object, its work id linked to the host id.
  static MObjPtr<CKvDbObject> Bind(const AcDbObjectId& id) {
    MObjPtr<CKvDbObject> object(new CKvDbObject);
    object->m_acadId = id;
    EXPECT_TRUE(gIdsManager.Link(object->m_ID, id));
    return object;
  }
  // The work id linked to a host id (made when it has none).
  static kvsWorkID WorkId(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, true); }

  // True when the object can be opened for write, so nobody holds it open.
  static bool Closed(const AcDbObjectId& id) { return IsClosed(id); }
  static std::vector<AcDbObjectId> Reactors(const AcDbObjectId& id) { return PersistentReactors(id); }
  // How many host.undo lines mark the host object modified with the undo flag given.
  static int Marks(const AcDbObjectId& id, bool undo) {
    const std::string line = "modify " + kvs::testing::host::idName(id) + (undo ? " undo=1" : " undo=0") + " modified=1";
    const std::vector<std::string> lines = kvs::testing::journal("host.undo").lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  AcDbObjectId m_line;
  MObjPtr<CKvDbObject> m_object;
  std::vector<AcDbObjectId> m_made;
};

}  // namespace kvs::testing::gate
