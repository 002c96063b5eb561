// Platform entity test fixture: a drawing with layers and a linetype, host entities appended to its model
// space or to a block, and a CKvDbEntity bound to one of them by its host id.
#pragma once

#include <CKvDbEntity.h>

#include "EntCvt/CEntCvt.h"
#include "GateHostFixture.h"

#include <Host/AcDbCurves.h>
#include <Host/Testing/HostTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Journal.h>

#include <string>
#include <vector>

namespace kvs::testing::gate {

// An entity part with settable answers: its own box, its placement matrix and the 3D-body id.
class TestEntityPart : public IKvCdEntity {
 public:
  HRESULT getBoundingBox(kvsBoundBlock& box) override {
    ++boxCalls;
    if (SUCCEEDED(boxAnswer)) box = ownBox;
    return boxAnswer;
  }
  HRESULT getMatrix(KvGeMatrix3d& matrix) override {
    matrix = placement;
    return S_OK;
  }
  bool isKindOf(REFIID id) override {
    for (const IID& kind : kinds)
      if (id == kind) return true;
    return IKvCdEntity::isKindOf(id);
  }

  HRESULT boxAnswer = E_NOTIMPL;
  kvsBoundBlock ownBox;
  KvGeMatrix3d placement;
  std::vector<IID> kinds;  // further ids the part is kind of
  int boxCalls = 0;
};

class DbEntityTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    CEntCvt::ResetCaches();
    m_walls = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Walls");
    m_doors = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Doors");
    m_dashed = AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"DASHED");
    m_entity = new CKvDbEntity;
  }
  void TearDown() override {
    m_entity = nullptr;
    CEntCvt::ResetCaches();
    GateHostTest::TearDown();
  }

  // A line (0,0,0)-(10,0,0) on layer "Walls" in model space, bound to the test's entity.
  AcDbObjectId BindLine() {
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    line->setLayer(u"Walls");
    m_entity->m_acadId = Append(line);
    return m_entity->m_acadId;
  }
  // Opens a host entity for write, hands it to change and closes it.
  template <class Change>
  static void ChangeHost(const AcDbObjectId& id, Change change) {
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForWrite), Acad::eOk);
    change(entity);
    entity->close();
  }
  // A new part linked to the test's entity (the entity holds it).
  TestEntityPart* AttachPart(DWORD kind = 0) {
    auto* part = new TestEntityPart;
    part->attachTo(m_entity.p);
    part->entityFlags() = kind;
    return part;
  }

  AcDbObjectId m_walls, m_doors, m_dashed;
  MObjPtr<CKvDbEntity> m_entity;
};

}  // namespace kvs::testing::gate
