// CDbObject's dependents mirrored as persistent reactors, on a small drawing: the dependent list and its
// link step, syncPersistentReactors against a host object's reactors (dimension associativity
// containers both ways), a block reference's attributes, proxies, and loadDependentIds.
#include "CKvDbObjectFixture.h"

#include "Dimensions/DimAssocIdMaps.h"
#include "Managers/CHeldOpenObject.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbText.h>

#include <functional>
#include <memory>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::BoundObjectTest;

class CDbObjectReactorsTest : public BoundObjectTest {
 protected:
  // Adds the ids as persistent reactors of the host object, as another writer would.
  static void AddReactors(const AcDbObjectId& id, const std::vector<AcDbObjectId>& reactors) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    for (const AcDbObjectId& reactor : reactors) EXPECT_EQ(object->addPersistentReactor(reactor), Acad::eOk);
    object->close();
  }
  // Runs one of the object's own operations on its host object open for write and held, as a host
  // callback holds it.
  static HRESULT WithHostOpen(CDbObject* object, const std::function<HRESULT(AcDbObject*)>& operation) {
    AcDbObject* host = nullptr;
    const AcDbObjectId id = object->m_acadId;
    EXPECT_EQ(acdbOpenObject(host, id, AcDb::kForWrite), Acad::eOk);
    HRESULT hr = E_FAIL;
    {
      CHeldOpenObject held(host);
      hr = operation(host);
    }
    host->close();
    return hr;
  }
  static KvsArray<KvsHostObjectId> HostIds(const std::vector<AcDbObjectId>& ids) {
    KvsArray<KvsHostObjectId> out;
    for (const AcDbObjectId& id : ids) out.Add(KvsHostObjectId(id));
    return out;
  }
  // A bound object registered with the object manager, as a loaded dependent is.
  static MObjPtr<CKvDbObject> Loaded(const AcDbObjectId& id) {
    MObjPtr<CKvDbObject> object = Bind(id);
    EXPECT_EQ(kvs::testing::kvtyp::objManager().RegisterObject(object.p), S_OK);
    return object;
  }
};

TEST_F(CDbObjectReactorsTest, DependentListRules) {
  const kvsWorkID a = kvs::testing::gate::NewWorkId();
  EXPECT_EQ(m_object->AddDependentId(a, false), S_OK);
  const LONG status = m_object->m_lStatus;
  EXPECT_EQ(status, KVS_DB_CHANGED | KVS_DB_DEPENDENTS_CHANGED);
  EXPECT_EQ(m_object->AddDependentId(a, true), S_FALSE);
  EXPECT_EQ(m_object->m_lStatus, status);
  EXPECT_EQ(m_object->m_dependentIDs.GetSize(), 1);
  EXPECT_TRUE(Reactors(m_line).empty()) << "a second add links nothing";
  m_object->m_lStatus |= KVS_DB_UPDATE_REFUSED;
  EXPECT_EQ(m_object->AddDependentId(kvs::testing::gate::NewWorkId(), true), KVS_E_CHANGE_REFUSED);
  EXPECT_EQ(m_object->RemoveDependentId(a, true), KVS_E_CHANGE_REFUSED);
  EXPECT_EQ(m_object->m_dependentIDs.GetSize(), 1);
}

// With link the reactors follow the list at once, when the dependent is loaded and has an owner; a host
// object that does not open is reported and the change stands.
TEST_F(CDbObjectReactorsTest, LinkMirrorsAtOnce) {
  const AcDbObjectId dependentLine = AppendLine(m_db->modelSpaceId());
  MObjPtr<CKvDbObject> dependent = Loaded(dependentLine);
  MObjPtr<CKvDbObject> notLoaded = Bind(AppendLine(m_db->modelSpaceId()));

  EXPECT_EQ(m_object->AddDependentId(notLoaded->m_ID, true), S_OK);
  EXPECT_TRUE(Reactors(m_line).empty());
  EXPECT_EQ(m_object->m_lStatus & KVS_DB_DEPENDENTS_CHANGED, KVS_DB_DEPENDENTS_CHANGED);
  EXPECT_EQ(m_object->RemoveDependentId(notLoaded->m_ID, false), S_OK);

  EXPECT_EQ(m_object->AddDependentId(dependent->m_ID, true), S_OK);
  EXPECT_EQ(Reactors(m_line), std::vector<AcDbObjectId>{dependentLine});
  EXPECT_EQ(m_object->m_lStatus & (KVS_DB_DEPENDENTS_CHANGED | KVS_DB_DEPENDENTS_MIRRORED),
            KVS_DB_DEPENDENTS_MIRRORED);
  EXPECT_EQ(m_object->RemoveDependentId(dependent->m_ID, true), S_OK);
  EXPECT_TRUE(Reactors(m_line).empty());
  EXPECT_EQ(kvs::testing::journal("host.reactors").lines().back(),
            "removePersistent " + kvs::testing::host::idName(m_line) + " " + kvs::testing::host::idName(dependentLine));

  kvs::testing::host::failOpen(m_line, Acad::eInvalidInput);
  EXPECT_EQ(m_object->AddDependentId(dependent->m_ID, true), S_OK);
  kvs::testing::faults().clear();
  EXPECT_TRUE(Logged("LOGERR2 marco, expr:OpenObject(pObj, m_acadId, AcDb::kForWrite) "));
  EXPECT_EQ(m_object->m_dependentIDs.GetSize(), 1);
  EXPECT_TRUE(Reactors(m_line).empty());
}

// The host object starts with: its own associativity container, a dependent already mirrored, and a
// platform dependent that the list no longer names. The list adds a dependent, one whose host object
// has a container, and one without a host object.
TEST_F(CDbObjectReactorsTest, SyncPersistentReactors) {
  const AcDbObjectId ownContainer = AppendLine(m_db->modelSpaceId());
  const AcDbObjectId mirrored = AppendLine(m_db->modelSpaceId());
  const AcDbObjectId stale = AppendLine(m_db->modelSpaceId());
  const AcDbObjectId added = AppendLine(m_db->modelSpaceId());
  const AcDbObjectId dimension = AppendLine(m_db->modelSpaceId());
  const AcDbObjectId container = AppendLine(m_db->modelSpaceId());
  gContainerToDimIds.SetAt(ownContainer, m_line);
  gDimToContainerIds.SetAt(m_line, ownContainer);
  gDimToContainerIds.SetAt(dimension, container);
  gContainerToDimIds.SetAt(container, dimension);
  MObjPtr<CKvDbObject> staleDependent = Bind(stale);
  AddReactors(m_line, {ownContainer, mirrored, stale});
  for (const AcDbObjectId& id : {mirrored, added, dimension}) m_object->m_dependentIDs.Add(WorkId(id));
  m_object->m_dependentIDs.Add(kvs::testing::gate::NewWorkId());  // no host object
  m_object->m_lStatus = KVS_DB_DEPENDENTS_CHANGED;

  EXPECT_EQ(WithHostOpen(m_object.p, [&](AcDbObject* host) { return m_object->syncPersistentReactors(host); }), S_OK);
  EXPECT_EQ(Reactors(m_line), (std::vector<AcDbObjectId>{ownContainer, mirrored, added, container}));
  EXPECT_EQ(m_object->m_lStatus, KVS_DB_DEPENDENTS_MIRRORED);
  EXPECT_EQ(m_object->m_dependentIDs.GetSize(), 4) << "the list itself is not changed";

  // Dependents without host objects mirror nothing, yet the object has dependents.
  const AcDbObjectId lone = AppendLine(m_db->modelSpaceId());
  MObjPtr<CKvDbObject> object = Bind(lone);
  object->m_dependentIDs.Add(kvs::testing::gate::NewWorkId());
  const AcDbObjectId erased = AppendLine(m_db->modelSpaceId());
  object->m_dependentIDs.Add(WorkId(erased));
  Erase(erased);
  EXPECT_EQ(WithHostOpen(object.p, [&](AcDbObject* host) { return object->syncPersistentReactors(host); }), S_OK);
  EXPECT_TRUE(Reactors(lone).empty());
  EXPECT_EQ(object->m_lStatus, KVS_DB_DEPENDENTS_MIRRORED);

  // No dependents, no reactors: the bit is not set (nor cleared).
  MObjPtr<CKvDbObject> plain = Bind(AppendLine(m_db->modelSpaceId()));
  EXPECT_EQ(WithHostOpen(plain.p, [&](AcDbObject* host) { return plain->syncPersistentReactors(host); }), S_OK);
  EXPECT_EQ(plain->m_lStatus, 0);
  EXPECT_EQ(plain->syncPersistentReactors(nullptr), E_INVALIDARG);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pObj "));
}

// A block reference's attributes get and lose the same reactors as the reference.
TEST_F(CDbObjectReactorsTest, BlockReferenceAttributesFollow) {
  const AcDbObjectId block = AddRecord(&AcDbDatabase::getBlockTable, new AcDbBlockTableRecord, u"B");
  auto* reference = new AcDbBlockReference(AcGePoint3d(1, 2, 0), block);
  const AcDbObjectId referenceId = AppendLine(m_db->modelSpaceId(), reference);
  std::vector<AcDbObjectId> attributes(2);
  {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, referenceId, AcDb::kForWrite), Acad::eOk);
    for (AcDbObjectId& id : attributes) {
      auto* attribute = new AcDbAttribute;
      ASSERT_EQ(AcDbBlockReference::cast(object)->appendAttribute(id, attribute), Acad::eOk);
      attribute->close();
      m_made.push_back(id);
    }
    object->close();
  }
  MObjPtr<CKvDbObject> object = Bind(referenceId);
  const std::vector<AcDbObjectId> ids{m_line, AppendLine(m_db->modelSpaceId())};
  EXPECT_EQ(WithHostOpen(object.p, [&](AcDbObject* host) { return object->addPersistentReactors(host, HostIds(ids)); }),
            S_OK);
  for (const AcDbObjectId& id : {referenceId, attributes[0], attributes[1]}) EXPECT_EQ(Reactors(id), ids);
  EXPECT_EQ(WithHostOpen(object.p,
                         [&](AcDbObject* host) { return object->removePersistentReactors(host, HostIds({m_line})); }),
            S_OK);
  for (const AcDbObjectId& id : {referenceId, attributes[0], attributes[1]})
    EXPECT_EQ(Reactors(id), std::vector<AcDbObjectId>{ids[1]});
}

// The refusals of adding and removing reactors, in order: no object, no owner id, no ids, a proxy.
TEST_F(CDbObjectReactorsTest, AddAndRemoveRefusals) {
  const KvsArray<KvsHostObjectId> ids = HostIds({AppendLine(m_db->modelSpaceId())});
  EXPECT_EQ(m_object->addPersistentReactors(nullptr, ids), E_INVALIDARG);
  EXPECT_EQ(m_object->removePersistentReactors(nullptr, ids), E_INVALIDARG);
  std::unique_ptr<AcDbObject> proxy(kvs::testing::host::makeProxy(true));
  ASSERT_NE(proxy, nullptr);
  MObjPtr<CKvDbObject> ownerless(new CKvDbObject);
  EXPECT_EQ(ownerless->addPersistentReactors(proxy.get(), ids), S_FALSE);
  EXPECT_EQ(m_object->addPersistentReactors(proxy.get(), KvsArray<KvsHostObjectId>()), S_OK);
  EXPECT_EQ(m_object->addPersistentReactors(proxy.get(), ids), E_ACCESSDENIED);
  EXPECT_EQ(m_object->removePersistentReactors(proxy.get(), ids), E_ACCESSDENIED);
  EXPECT_TRUE(kvs::testing::host::persistentReactors(proxy.get()).empty());

  // Mirroring onto a proxy: the refusal is reported and answered; the list counts as mirrored.
  const AcDbObjectId proxyId =
      AppendLine(m_db->modelSpaceId(), AcDbEntity::cast(kvs::testing::host::makeProxy(true)));
  MObjPtr<CKvDbObject> onProxy = Bind(proxyId);
  onProxy->m_dependentIDs.Add(m_object->m_ID);
  onProxy->m_lStatus = KVS_DB_DEPENDENTS_CHANGED;
  EXPECT_EQ(WithHostOpen(onProxy.p, [&](AcDbObject* host) { return onProxy->syncPersistentReactors(host); }),
            E_ACCESSDENIED);
  EXPECT_EQ(onProxy->m_lStatus, KVS_DB_DEPENDENTS_MIRRORED);
  EXPECT_TRUE(Logged("LOGERR2 marco, expr:added"));
  EXPECT_TRUE(Reactors(proxyId).empty());
}

// loadDependentIds keeps the list while changes are pending, and otherwise rebuilds it from the
// reactors, a container by the host object it stands for.
TEST_F(CDbObjectReactorsTest, LoadDependentIds) {
  const AcDbObjectId plain = AppendLine(m_db->modelSpaceId());
  const AcDbObjectId dimension = AppendLine(m_db->modelSpaceId());
  const AcDbObjectId container = AppendLine(m_db->modelSpaceId());
  gContainerToDimIds.SetAt(container, dimension);
  AddReactors(m_line, {plain, container});
  const kvsWorkID pending = kvs::testing::gate::NewWorkId();
  ASSERT_EQ(m_object->AddDependentId(pending, false), S_OK);
  auto load = [&] { return WithHostOpen(m_object.p, [&](AcDbObject* host) { return m_object->loadDependentIds(host); }); };

  EXPECT_EQ(load(), S_FALSE);
  ASSERT_EQ(m_object->m_dependentIDs.GetSize(), 1);
  EXPECT_EQ(m_object->m_dependentIDs[0], pending);

  m_object->m_lStatus = 0;
  EXPECT_EQ(load(), S_OK);
  ASSERT_EQ(m_object->m_dependentIDs.GetSize(), 2);
  EXPECT_EQ(m_object->m_dependentIDs[0], WorkId(plain));
  EXPECT_EQ(m_object->m_dependentIDs[1], WorkId(dimension));
  EXPECT_EQ(m_object->m_lStatus, KVS_DB_DEPENDENTS_MIRRORED);

  MObjPtr<CKvDbObject> bare = Bind(AppendLine(m_db->modelSpaceId()));
  bare->m_dependentIDs.Add(pending);
  bare->m_lStatus = KVS_DB_DEPENDENTS_MIRRORED;
  EXPECT_EQ(WithHostOpen(bare.p, [&](AcDbObject* host) { return bare->loadDependentIds(host); }), S_OK);
  EXPECT_EQ(bare->m_dependentIDs.GetSize(), 0);
  EXPECT_EQ(bare->m_lStatus, 0);
  EXPECT_EQ(bare->loadDependentIds(nullptr), E_FAIL);

  MObjPtr<CKvDbObject> ownerless(new CKvDbObject);
  ownerless->m_dependentIDs.Add(pending);
  EXPECT_EQ(WithHostOpen(m_object.p, [&](AcDbObject* host) { return ownerless->loadDependentIds(host); }), S_FALSE);
  EXPECT_EQ(ownerless->m_dependentIDs.GetSize(), 1);
}

}  // namespace KVS_UNITY_ID
}  // namespace
