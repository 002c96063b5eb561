// Fixture of the platform entity's exchange with its host entity (update and syncEntity): the bound
// object fixture's drawing and checks, with CKvDbEntity objects bound to host entities and readers of
// the host entity's common properties.
#pragma once

#include <CKvDbEntity.h>

#include "CKvDbObjectFixture.h"
#include "HostObjectRead.h"
#include "Managers/IdLinkMap.h"

#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>

#include <Host/AcCm.h>
#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvs::testing::gate {

// The host entity's common properties as the tests compare them.
struct HostEntityState {
  std::u16string layer;
  AcCmColor colour;
  AcDb::LineWeight lineWeight = AcDb::kLnWtByLayer;
  std::u16string linetype;
  double linetypeScale = 0.0;
  bool visible = true;
};

class EntitySyncTest : public BoundObjectTest {
 protected:
  // A new CKvDbEntity bound to the host entity, its work id linked to the host id.
  static MObjPtr<CKvDbEntity> BindEntity(const AcDbObjectId& id) {
    MObjPtr<CKvDbEntity> entity(new CKvDbEntity);
    entity->m_acadId = id;
    EXPECT_TRUE(gIdsManager.Link(entity->m_ID, id));
    return entity;
  }

  // The host entity's common properties (defaults when it does not open).
  static HostEntityState StateOf(const AcDbObjectId& id) {
    HostEntityState state;
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) {
      ADD_FAILURE() << "the host entity does not open";
      return state;
    }
    state.layer = NameOf<AcDbLayerTableRecord>(entity->layerId());
    state.colour = entity->color();
    state.lineWeight = entity->lineWeight();
    state.linetype = NameOf<AcDbLinetypeTableRecord>(entity->linetypeId());
    state.linetypeScale = entity->linetypeScale();
    state.visible = entity->visibility() == AcDb::kVisible;
    entity->close();
    return state;
  }

  // What read gives of the host object of the id, opened for read as T (a default value when it does not).
  template <class T, class F>
  static auto Read(const AcDbObjectId& id, F read) -> decltype(read(static_cast<T*>(nullptr))) {
    return ReadHostObject<T>(id, read);
  }

  // How many "host.gfx" lines mark the graphics of the host object modified.
  static int GraphicsMarks(const AcDbObjectId& id) {
    const std::string line = "recordGraphicsModified " + kvs::testing::host::idName(id);
    int count = 0;
    for (const std::string& recorded : kvs::testing::journal("host.gfx").lines())
      if (recorded == line) ++count;
    return count;
  }

 private:
  template <class Record>
  static std::u16string NameOf(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return u"";
    std::u16string name;
    if (auto* record = Record::cast(object)) {
      const ACHAR* text = nullptr;
      record->getName(text);
      if (text) name = text;
    }
    object->close();
    return name;
  }
};

}  // namespace kvs::testing::gate
