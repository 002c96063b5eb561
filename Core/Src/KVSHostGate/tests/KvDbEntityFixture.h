// Fixture of the registered platform entity's tests: a CKvDbEntity made with new and bound to host
// entities of the working drawing by setting m_acadId, an entity part (TestShape) on demand, and host
// entities of two test classes: a plain one whose erase can be refused and that notes the platform
// object's bit 0x4 while it is erased, and one that counts as the module's own entity.
#pragma once

#include <CKvDbEntity.h>

#include "GateHostFixture.h"
#include "HostObjectRead.h"

#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <KvxCtl/Testing/Samples.h>

#include <gtest/gtest.h>

#include <vector>

namespace kvs::testing::gate {

inline KvGeMatrix3d ToPlatform(const AcGeMatrix3d& matrix) {
  KvGeMatrix3d platform;
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) platform(r, c) = matrix(r, c);
  return platform;
}

// A plain host entity of the test class "KvTestCurve". Its erase notes whether the watched platform
// object had bit 0x4 set, and is refused while refuseErase is set.
class TestCurve : public AcDbEntity {
 public:
  AcRxClass* isA() const override { return acrxFindAcRxClass(u"KvTestCurve"); }
  bool refuseErase = false;
  static inline CKvDbEntity* watched = nullptr;
  static inline std::vector<bool> statuses;

 protected:
  Acad::ErrorStatus subErase(bool erasing) override {
    if (watched) statuses.push_back((watched->m_lStatus & 0x4) != 0);
    if (refuseErase) return Acad::eNotApplicable;
    return AcDbEntity::subErase(erasing);
  }
};

// A host entity whose class name makes it one of the module's own entities.
class TestModuleEntity : public AcDbEntity {
 public:
  AcRxClass* isA() const override { return acrxFindAcRxClass(u"kvsDbObjectTest"); }
};

class KvDbEntityTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    newAcRxClass(u"KvTestCurve", u"AcDbEntity");
    newAcRxClass(u"kvsDbObjectTest", u"AcDbEntity");
    acrxBuildClassHierarchy();
    TestCurve::statuses.clear();
    NewEntity();
  }
  void TearDown() override {
    TestCurve::watched = nullptr;
    m_entity = nullptr;
    GateHostTest::TearDown();
  }

  // A fresh unbound object in m_entity (the previous one released).
  void NewEntity() { m_entity = new CKvDbEntity; }
  void Bind(const AcDbObjectId& id) { m_entity->m_acadId = id; }
  // A TestShape as the object's entity part.
  void AttachSink() {
    IKvObject* sink = nullptr;
    ASSERT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(m_entity.p), &sink), S_OK);
  }

  // The entity added to the working drawing, closed.
  AcDbObjectId AddEntity(AcDbEntity* entity) {
    AcDbObjectId id;
    EXPECT_EQ(m_db->addAcDbObject(id, entity), Acad::eOk);
    entity->close();
    return id;
  }
  // A TestCurve whose erase watches m_entity.
  AcDbObjectId AddWatched() {
    TestCurve::watched = m_entity.p;
    return AddEntity(new TestCurve);
  }
  static void RefuseErase(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    static_cast<TestCurve*>(object)->refuseErase = true;
    object->close();
  }
  static const std::vector<bool>& WatchedStatuses() { return TestCurve::statuses; }

  // What read gives of the host object of the id, opened for read as T (a default T when it does not).
  template <class T, class F>
  static auto Read(const AcDbObjectId& id, F read) -> decltype(read(static_cast<T*>(nullptr))) {
    return ReadHostObject<T>(id, read);
  }
  static bool IsErased(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead, true) != Acad::eOk) return false;
    const bool erased = object->isErased();
    object->close();
    return erased;
  }

  MObjPtr<CKvDbEntity> m_entity;
};

}  // namespace kvs::testing::gate
