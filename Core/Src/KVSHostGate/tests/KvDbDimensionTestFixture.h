// Dimension adapter test fixture: a drawing set as the working drawing, a host dimension appended to its
// model space (rotated by default), and a KvDbDimension made by its factory that holds a TestDimension
// as its platform dimension (linked both ways, the adapter its owner) and is bound to the host
// dimension by m_acadId and by the id link map (its work id maps to the host id).
#pragma once

#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvDbDimension.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"
#include "GateHostFixture.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDbDimensions.h>
#include <KvxCtl/Testing/DimensionDouble.h>

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

namespace kvs::testing::gate {

class DbDimensionTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    KvHugeRadius::rxInit();
    KvOffsetDimension::rxInit();
    KvArcDimension::rxInit();
    MakeAdapter();
    if (HasFatalFailure()) return;
    m_dimId = AppendDimension();
    Bind(m_dimId);
  }
  void TearDown() override {
    m_sink = nullptr;
    m_adapter = nullptr;
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  // A new adapter from the factory with a TestDimension as its platform dimension, in place of the
  // previous one (released with its platform dimension); unbound, with a fresh work id.
  void MakeAdapter() {
    m_sink = nullptr;
    m_adapter = nullptr;
    IKvObject* object = nullptr;
    ASSERT_EQ(KvDbDimension::CreateInstance(&object), S_OK);
    m_adapter = dynamic_cast<KvDbDimension*>(object);
    ASSERT_TRUE(m_adapter);
    m_adapter->m_ID = NewWorkId();
    IKvObject* sink = nullptr;
    ASSERT_EQ(kvs::testing::createTestDimensionSink(static_cast<IKvDbObject*>(m_adapter.p), &sink), S_OK);
    m_sink = dynamic_cast<kvs::testing::TestDimension*>(sink);
    ASSERT_TRUE(m_sink);
  }

  // Appends a host dimension of class T, filled by fill (a rotated one with the extension points
  // (0,0,0) and (10,0,0) and its line through (5,4,0) when no fill is given), to model space; closed.
  template <class T = AcDbRotatedDimension>
  AcDbObjectId AppendDimension(const std::function<void(T&)>& fill = {}) {
    auto* dimension = new T;
    if (fill) {
      fill(*dimension);
    } else if constexpr (std::is_same_v<T, AcDbRotatedDimension>) {
      dimension->setXLine1Point(AcGePoint3d(0, 0, 0));
      dimension->setXLine2Point(AcGePoint3d(10, 0, 0));
      dimension->setDimLinePoint(AcGePoint3d(5, 4, 0));
    }
    return Append(dimension);
  }

  // Binds the adapter to a host object: m_acadId, and its work id linked to the host id (a fresh work
  // id when it was linked to another host object already).
  void Bind(const AcDbObjectId& id) {
    if (!gIdsManager.getIdByKvsId(m_adapter->m_ID).isNull()) m_adapter->m_ID = NewWorkId();
    m_adapter->m_acadId = id;
    EXPECT_TRUE(gIdsManager.Link(m_adapter->m_ID, id));
  }

  // The adapter as the platform's object interfaces see it.
  IKvObject* Object() const { return static_cast<IKvObject*>(static_cast<CDbEntity*>(m_adapter.p)); }
  IKvObject* Sink() const { return static_cast<IKvEntity*>(m_sink); }

  // The host dimension opened in the mode and handed to use, then closed.
  template <class Use>
  void WithHostDimension(AcDb::OpenMode mode, Use use) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, m_dimId, mode), Acad::eOk);
    use(AcDbDimension::cast(object));
    object->close();
  }

  MObjPtr<KvDbDimension> m_adapter;
  kvs::testing::TestDimension* m_sink = nullptr;  // held by the adapter (m_pSink)
  AcDbObjectId m_dimId;                           // the host dimension SetUp appended and bound
};

}  // namespace kvs::testing::gate
