// The dimension adapter: its factory, its interfaces and lifetime, reading its host dimension and the
// re-read once per refresh stamp.
#include "GateObjects/XdataStream.h"
#include "KvDbDimensionTestFixture.h"

#include <CKvDbObject.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsHostBridge.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate;

// The reference count after one more reference, that reference taken back.
ULONG References(IKvObject* object) {
  object->AddRef();
  return object->Release();
}

// ---- Creation, interfaces, lifetime ----------------------------------------------------------------

// The factory refuses a null output, answers the new adapter's object part, and on a failed allocation
// answers E_OUTOFMEMORY with no object.
TEST_F(DbDimensionTest, FactoryAnswersTheObjectPartAndRefusesAFailedAllocation) {
  EXPECT_EQ(KvDbDimension::CreateInstance(nullptr), E_POINTER);

  IKvObject* made = nullptr;
  ASSERT_EQ(KvDbDimension::CreateInstance(&made), S_OK);
  MObjPtr<IKvObject> held(made);
  auto* adapter = dynamic_cast<KvDbDimension*>(made);
  ASSERT_NE(adapter, nullptr);
  EXPECT_EQ(made, static_cast<IKvObject*>(static_cast<CDbEntity*>(adapter)));
  EXPECT_EQ(References(made), 1u) << "the caller's reference only";

  made = reinterpret_cast<IKvObject*>(&made);  // any value: the factory clears it
  kvs::testing::faults().failNth("kt.alloc", 1);
  EXPECT_EQ(KvDbDimension::CreateInstance(&made), E_OUTOFMEMORY);
  EXPECT_EQ(made, nullptr);
  kvs::testing::faults().clear();
}

// The constructor enters the class id, IKvDbEntity and IKvCtrDriver, and takes the dimension scale from
// the style manager's current drawing scale when there is one.
TEST_F(DbDimensionTest, ConstructorEntersItsInterfacesAndTakesTheCurrentScale) {
  EXPECT_EQ(m_adapter->m_dimScale, 1.0) << "no style manager";
  for (const IID& id :
       {CLSID_KvDbDimensionFactory, IID_IKvDbEntity, IID_IKvCtrDriver, CLSID_CDbEntityPrototype})
    EXPECT_TRUE(Object()->isKindOf(id));

  IKvStyleManager* previous = gpKvStyleManager;
  auto& styles = kvs::testing::kvtyp::styleManager();
  gpKvStyleManager = &styles;
  styles.SetCurrentScale(0.5, false);
  styles.SetCurrentScale(40.0, true);
  MakeAdapter();
  gpKvStyleManager = previous;
  styles.reset();
  EXPECT_EQ(m_adapter->m_dimScale, 40.0);
}

// One table of ids: each answer is the expected part with a reference added; an id nobody answers
// gives E_NOINTERFACE and a null pointer.
TEST_F(DbDimensionTest, QueryAnswersEachPartWithAReference) {
  KvDbDimension* adapter = m_adapter.p;
  struct Case {
    const char* name;
    IID id;
    void* part;
  } cases[] = {
      {"class id: the adapter", CLSID_KvDbDimensionFactory, adapter},
      {"IKvDbEntity", IID_IKvDbEntity, static_cast<IKvDbEntity*>(adapter)},
      {"entity prototype: the measurement factor's part", CLSID_CDbEntityPrototype,
       static_cast<IKvDimensionScale*>(adapter)},
      {"IKvCtrDriver", IID_IKvCtrDriver, static_cast<IKvCtrDriver*>(adapter)},
      {"IKvDbObject", IID_IKvDbObject, static_cast<IKvDbObject*>(adapter)},
      {"unknown", KvsPlatformGuid(0x00000099, KVS_GUID_GROUP_OBJECT_MODEL), nullptr},
  };
  const ULONG before = References(Object());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* answer = reinterpret_cast<void*>(0x1);
    const HRESULT hr = Object()->QueryInterface(c.id, &answer);
    EXPECT_EQ(answer, c.part);
    if (!c.part) {
      EXPECT_EQ(hr, E_NOINTERFACE);
      EXPECT_EQ(References(Object()), before);
      continue;
    }
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(References(Object()), before + 1);
    Object()->Release();
  }
  EXPECT_EQ(Object()->QueryInterface(IID_IKvDbEntity, nullptr), E_POINTER);
}

// The last release frees every KT block the adapter and its platform dimension took.
TEST_F(DbDimensionTest, DestructorLeavesTheAllocatorBalanced) {
  m_sink = nullptr;
  m_adapter = nullptr;
  const std::size_t before = kvs::testing::kt::liveBlocks().size();
  MakeAdapter();
  m_adapter->m_propCache.setSProperty(769, KvsStringW(u"Walls"));
  m_adapter->m_xdataNames.Add(KvsStringW(u"Key"));
  EXPECT_GT(kvs::testing::kt::liveBlocks().size(), before);
  m_sink = nullptr;
  m_adapter = nullptr;
  EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), before);
}

// ---- readFromHost -----------------------------------------------------------------------------------

class DbDimensionReadTest : public DbDimensionTest {
 protected:
  void SetUp() override {
    DbDimensionTest::SetUp();
    ASSERT_TRUE(kvsAddRegApp(m_db, KVS_XDATA_APP));
  }
  // Opens the host object for read, reads it and closes it.
  HRESULT Read(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
    if (!object) return E_UNEXPECTED;
    const HRESULT hr = m_adapter->readFromHost(object);
    object->close();
    return hr;
  }
  // Changes the host dimension (open for write).
  void EditDimension(const std::function<void(AcDbRotatedDimension&)>& change) {
    WithHostDimension(AcDb::kForWrite, [&](AcDbDimension* d) { change(*AcDbRotatedDimension::cast(d)); });
  }
};

// The refusals: no platform dimension, an object not open for read (or none), an object that is no
// entity; an entity that is no dimension gets get's refusal.
TEST_F(DbDimensionReadTest, RefusesWhatItCannotRead) {
  AcDbObject* closed = nullptr;
  ASSERT_EQ(acdbOpenObject(closed, m_dimId, AcDb::kForRead), Acad::eOk);
  closed->close();  // resident, so still there, but no longer open
  EXPECT_EQ(m_adapter->readFromHost(closed), E_ACCESSDENIED);
  EXPECT_EQ(m_adapter->readFromHost(nullptr), E_ACCESSDENIED);
  EXPECT_EQ(Read(m_db->layerTableId()), E_INVALIDARG);
  EXPECT_EQ(Read(Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)))), E_INVALIDARG);

  m_sink = nullptr;
  m_adapter->m_pSink = nullptr;
  EXPECT_EQ(Read(m_dimId), E_POINTER);
  EXPECT_TRUE(IsClosed(m_dimId));
}

// A read takes the owner's platform id (made for a model space that had none), the host DIMSCALE, the
// extents as the bounding block, the common properties afresh, the named values of the object's xdata,
// and get's answer with the measurement factor in the adapter's own part.
TEST_F(DbDimensionReadTest, TakesTheWholeHostDimension) {
  kvsWorkID owner;
  ASSERT_FALSE(gIdsManager.LookupByAcadId(m_db->modelSpaceId(), owner, false));
  EditDimension([](AcDbRotatedDimension& d) {
    d.setDimscale(2.5);
    d.setDimlfac(4.0);
    KvsArray<KvsStringW> names;
    KvsArray<KVSVariant> values;
    names.Add(KvsStringW(u"Part"));
    values.Add(KVSVariant(KvsStringW(u"A-12")));
    EXPECT_EQ(WriteStreamToXdata(&d, KVS_XDATA_APP, names, values), S_OK);
  });
  m_adapter->m_propCache.setIProperty(260, 5);

  ASSERT_EQ(Read(m_dimId), S_OK);
  EXPECT_EQ(m_adapter->m_ownerId, gIdsManager.getKvsIdByAcadId(m_db->modelSpaceId(), false));
  EXPECT_FALSE(m_adapter->m_ownerId.isNull());
  EXPECT_EQ(m_adapter->m_dimScale, 2.5);
  EXPECT_EQ(m_adapter->m_measurementFactor, 4.0);
  EXPECT_TRUE(m_sink->factors.empty()) << "the factor is the adapter's";
  EXPECT_TRUE(m_sink->record.xLine2Point.isEqualTo(KvGePoint3d(10, 0, 0)));
  EXPECT_FALSE(m_adapter->m_propCache.hasProperty(260));
  ASSERT_EQ(m_adapter->m_xdataNames.GetSize(), 1);
  EXPECT_EQ(m_adapter->m_xdataNames[0], KvsStringW(u"Part"));

  AcDbExtents extents;
  WithHostDimension(AcDb::kForRead,
                    [&](AcDbDimension* d) { ASSERT_EQ(d->getGeomExtents(extents), Acad::eOk); });
  ASSERT_TRUE(m_adapter->m_bound.isValid());
  KvGePoint3d low, high;
  m_adapter->m_bound.getMinMaxPoints(low, high);
  EXPECT_TRUE(low.isEqualTo(ac2kv(extents.minPoint())));
  EXPECT_TRUE(high.isEqualTo(ac2kv(extents.maxPoint())));
  EXPECT_TRUE(IsClosed(m_dimId));
}

// A dimension of a drawing other than the working one leaves the bounding block invalid; the rest is
// read all the same.
TEST_F(DbDimensionReadTest, KeepsNoBoundingBlockForAnotherDrawing) {
  AcDbDatabase other(true, true);
  auto* dimension = new AcDbRotatedDimension;
  dimension->setXLine2Point(AcGePoint3d(3, 0, 0));
  dimension->setDimLinePoint(AcGePoint3d(1, 2, 0));
  const AcDbObjectId id = Append(dimension, other.modelSpaceId());
  m_adapter->m_bound.set(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 1));

  EXPECT_EQ(Read(id), S_OK);
  EXPECT_FALSE(m_adapter->m_bound.isValid());
  EXPECT_TRUE(m_sink->record.xLine2Point.isEqualTo(KvGePoint3d(3, 0, 0)));
  gIdsManager.PurgeDatabase(&other);
}

// ---- refreshFromHost --------------------------------------------------------------------------------

// Nothing is read for the stamp already read, in the object manager's bulk mode, unbound, or when the
// host object does not open (S_OK); otherwise the host dimension is read once per stamp.
TEST_F(DbDimensionReadTest, RefreshReadsOncePerStamp) {
  auto& manager = kvs::testing::kvtyp::objManager();
  EditDimension([](AcDbRotatedDimension& d) { d.setDimscale(3.0); });
  const double unread = m_adapter->m_dimScale;
  m_adapter->m_lStamp = gpKvObjManager->GetRefreshStamp();
  EXPECT_EQ(m_adapter->refreshFromHost(), S_FALSE) << "same stamp";

  manager.bumpStamp();
  manager.setRefreshSuspended(true);
  EXPECT_EQ(m_adapter->refreshFromHost(), S_FALSE) << "bulk mode";
  manager.setRefreshSuspended(false);

  const AcDbObjectId bound = m_adapter->m_acadId;
  m_adapter->m_acadId = AcDbObjectId();
  EXPECT_EQ(m_adapter->refreshFromHost(), S_FALSE) << "unbound";
  m_adapter->m_acadId = bound;
  EXPECT_EQ(m_adapter->m_dimScale, unread);

  kvs::testing::host::failOpen(m_dimId, Acad::eWasOpenForWrite);
  EXPECT_EQ(m_adapter->refreshFromHost(), S_OK) << "host dimension does not open";
  EXPECT_EQ(m_adapter->m_dimScale, unread);
  EXPECT_FALSE(m_sink->record.xLine2Point.isEqualTo(KvGePoint3d(10, 0, 0)));
  kvs::testing::faults().clear();

  manager.bumpStamp();
  EXPECT_EQ(m_adapter->refreshFromHost(), S_OK);
  EXPECT_EQ(m_adapter->m_dimScale, 3.0);
  EXPECT_EQ(m_adapter->m_lStamp, gpKvObjManager->GetRefreshStamp());
  EXPECT_TRUE(m_sink->record.xLine2Point.isEqualTo(KvGePoint3d(10, 0, 0)));
  EXPECT_TRUE(IsClosed(m_dimId));
}

// A host object that reads but fails the read answers the failure rather than a success.
TEST_F(DbDimensionReadTest, RefreshAnswersAFailedRead) {
  Bind(Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0))));
  kvs::testing::kvtyp::objManager().bumpStamp();
  EXPECT_EQ(m_adapter->refreshFromHost(), E_INVALIDARG);
  EXPECT_TRUE(Logged("LOGERR2 marco, expr:hr "));
}

}  // namespace KVS_UNITY_ID
}  // namespace
