// Matching properties onto a kvsDbObject: the host properties each flag names, and the platform
// entities' own match when both entities carry one.
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/CBaseMatchProperties.h"

#include "GateHostFixture.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbMatchProperties.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using M = AcDbMatchProperties;

// A platform entity that notes its updates.
class NotingEntity final : public kvs::testing::SampleDbEntity {
 public:
  HRESULT update() override {
    calls.emplace_back("update");
    return S_OK;
  }
};

class MatchPropertiesTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    m_layer = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Walls");
    m_linetype = AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"Dashed");
    auto* source = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    source->setColorIndex(3);
    source->setLineWeight(AcDb::kLnWt050);
    source->setLayer(m_layer);
    source->setLinetype(m_linetype);
    source->setLinetypeScale(2.5);
    source->setPlotStyleName(u"Thick");
    source->setMaterial(m_layer);
    source->setTransparency(AcCmTransparency(Adesk::UInt8{40}));
    m_source = AddEntity(source);
  }
  void TearDown() override {
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  AcDbObjectId AddEntity(AcDbEntity* entity) {
    AcDbObjectId id;
    EXPECT_EQ(m_db->addAcDbObject(id, entity), Acad::eOk);
    entity->close();
    return id;
  }
  // Copies from the source to the target with the flags, the source open for read and the target for write.
  void Copy(const AcDbObjectId& target, unsigned int flags) {
    AcDbEntity* from = nullptr;
    AcDbEntity* to = nullptr;
    ASSERT_EQ(acdbOpenObject(from, m_source, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(to, target, AcDb::kForWrite), Acad::eOk);
    BaseMatchPropertiesObject().copyProperties(from, to, flags);
    to->close();
    from->close();
  }
  // A platform entity with a TestShape as its entity part, registered with the object manager and
  // linked to the host entity.
  MObjPtr<NotingEntity> Bind(const AcDbObjectId& id) {
    MObjPtr<NotingEntity> entity(new NotingEntity);
    IKvObject* sink = nullptr;
    EXPECT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(entity.p), &sink), S_OK);
    EXPECT_TRUE(gIdsManager.Link(entity->m_ID, id));
    // Through references: the entity is there, so the conversions need no null check.
    IKvObject& object = static_cast<IKvDbObject&>(*entity.p);
    EXPECT_EQ(gpKvObjManager->RegisterObject(&object), S_OK);
    return entity;
  }

  AcDbObjectId m_layer, m_linetype, m_source;
};

// Each flag copies its property and no other.
TEST_F(MatchPropertiesTest, EachFlagCopiesItsProperty) {
  struct Row {
    const char* name;
    unsigned int flag;
    std::function<bool(const AcDbEntity&)> copied;
  };
  const AcDbObjectId layer = m_layer, linetype = m_linetype;
  const std::vector<Row> rows{
      {"colour", M::kColorFlag, [](const AcDbEntity& e) { return e.colorIndex() == 3; }},
      {"lineweight", M::kLweightFlag, [](const AcDbEntity& e) { return e.lineWeight() == AcDb::kLnWt050; }},
      {"layer", M::kLayerFlag, [=](const AcDbEntity& e) { return e.layerId() == layer; }},
      {"linetype", M::kLtypeFlag, [=](const AcDbEntity& e) { return e.linetypeId() == linetype; }},
      {"linetype scale", M::kLtscaleFlag, [](const AcDbEntity& e) { return e.linetypeScale() == 2.5; }},
      {"plot style", M::kPlotstylenameFlag,
       [](const AcDbEntity& e) {
         ACHAR* name = e.plotStyleName();
         const bool thick = std::u16string(name) == u"Thick";
         acutDelString(name);
         return thick;
       }},
      {"material", M::kMaterialFlag, [=](const AcDbEntity& e) { return e.materialId() == layer; }},
      {"transparency", M::kTransparencyFlag, [](const AcDbEntity& e) { return e.transparency().alpha() == 40; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AcDbObjectId target = AddEntity(new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(1, 1, 0)));
    Copy(target, row.flag);
    AcDbEntity* copied = nullptr;
    ASSERT_EQ(acdbOpenObject(copied, target, AcDb::kForRead), Acad::eOk);
    for (const Row& other : rows) EXPECT_EQ(other.copied(*copied), &other == &row) << other.name;
    copied->close();
  }
}

// With only one side a platform entity, the host properties are copied and nothing else happens.
TEST_F(MatchPropertiesTest, OnePlatformEntityMissingCopiesHostPropertiesOnly) {
  const AcDbObjectId target = AddEntity(new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(1, 1, 0)));
  MObjPtr<NotingEntity> platform = Bind(target);
  Copy(target, M::kColorFlag);
  EXPECT_TRUE(platform->calls.empty());
  gpKvObjManager->UnregisterObject(platform->m_ID);
  AcDbEntity* copied = nullptr;
  ASSERT_EQ(acdbOpenObject(copied, target, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(copied->colorIndex(), 3);
  copied->close();
}

// Both entities carry a platform entity with an entity part: the target's part matches the source's
// with the same flags and the target platform object is updated.
TEST_F(MatchPropertiesTest, BothPlatformEntitiesMatchTheirPartsAndTheTargetIsUpdated) {
  const AcDbObjectId target = AddEntity(new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(1, 1, 0)));
  MObjPtr<NotingEntity> from = Bind(m_source);
  MObjPtr<NotingEntity> to = Bind(target);
  kvs::testing::journal("kvxctl.samples").clear();
  Copy(target, M::kColorFlag | M::kLayerFlag);
  EXPECT_EQ(kvs::testing::journal("kvxctl.samples").lines(),
            (std::vector<std::string>{"TestShape.matchProperties 0x3"}));
  EXPECT_EQ(to->calls, (std::vector<std::string>{"update"}));
  EXPECT_TRUE(from->calls.empty());
  gpKvObjManager->UnregisterObject(from->m_ID);
  gpKvObjManager->UnregisterObject(to->m_ID);
}

}  // namespace KVS_UNITY_ID
}  // namespace
