// What the hover takes from this layer: the hint of the held modifier keys, and the mesh body sample
// made through the object manager, reached by work id through KvTyp's mesh functions.
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypHits.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/KvEntityMonitorPrototype.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/User.h>
#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::kModAlt;
using kvs::testing::kModControl;
using kvs::testing::kModShift;

KvModificatorHint Hint(const char16_t* text, DWORD keys) {
  KvModificatorHint hint;
  hint.text = text;
  hint.modifiers = keys;
  return hint;
}

// Entries are tried in the order they were added, and one matches when all its keys are held,
// whatever else is held too. So shift+ctrl has to stand before shift. With Alt and Shift held, the
// first entry fails for want of Control and shift wins before alt is reached.
TEST(HoverSamples, HintOfTheFirstEntryWhoseKeysAreHeld) {
  KvModificatorHintArray hints;
  KvsStringW text = u"stale";
  EXPECT_EQ(hints.GetHint(text), E_FAIL) << "no hints";
  EXPECT_TRUE(text.IsEmpty());
  hints.Add(Hint(u"shift+ctrl", KVS_HINT_SHIFT | KVS_HINT_CONTROL));
  hints.Add(Hint(u"shift", KVS_HINT_SHIFT));
  hints.Add(Hint(u"alt", KVS_HINT_ALT));
  struct Case {
    unsigned held;
    HRESULT answer;
    const char16_t* text;
  };
  const Case cases[] = {{0, E_FAIL, u""},
                        {kModShift, S_OK, u"shift"},
                        {kModShift | kModControl, S_OK, u"shift+ctrl"},
                        {kModControl, E_FAIL, u""},
                        {kModAlt | kModShift, S_OK, u"shift"}};
  for (const Case& c : cases) {
    // The key itself does not matter; delivering it sets which modifiers count as held when
    // GetHint is called.
    kvs::testing::deliverKeyboard('A', true, c.held);
    kvs::testing::deliverKeyboard('A', false, c.held);
    EXPECT_EQ(hints.GetHint(text), c.answer) << c.held;
    EXPECT_EQ(std::u16string(text.GetString()), std::u16string(c.text)) << c.held;
  }
  // An entry with no keys matches any state, so it must be added last or it would hide the entries
  // after it.
  hints.Add(Hint(u"plain", 0));
  // The last case left Alt and Shift held; this delivery clears them, so only the fallback can
  // match.
  kvs::testing::deliverKeyboard('A', false, 0);
  EXPECT_EQ(hints.GetHint(text), S_OK) << "a hint naming no key is the fallback";
  EXPECT_EQ(std::u16string(text.GetString()), u"plain");
}

// Factory callback for the object manager. The cast goes through IKvDbEntity to fix which base
// path leads to IKvObject.
HRESULT CreateEntity(IKvObject** object) {
  *object = static_cast<IKvDbEntity*>(new kvs::testing::SampleDbEntity);
  return S_OK;
}

TEST(HoverSamples, MeshBodyCarriesItsClassFlagMeshAndSubentityGeometry) {
  kvs::testing::registerSamples();
  ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &CreateEntity, nullptr, -1, 0, 0), S_OK);
  EXPECT_EQ(gpKvObjManager->GetClassFlags(kvs::testing::CLSID_TestMeshBody), KVS_CLASS_FLAG_MESH_BASED);
  EXPECT_EQ(gpKvObjManager->GetClassFlags(kvs::testing::CLSID_TestShape), 0u);

  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestMeshBody, &object), S_OK);
  MObjPtr<IKvObject> held;
  // Attach takes over the reference that came from CreateObject without adding one, so the object
  // is released once, when held goes out of scope.
  held.Attach(object);
  kvs::testing::TestMeshBody* body = kvs::testing::testMeshBodyOf(object);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(*body->getTypeID(), kvs::testing::CLSID_TestMeshBody);
  EXPECT_EQ(kvs::testing::testMeshBodyOf(nullptr), nullptr);

  // A unit square at z 1, one face; marker 4*0+2 its first edge.
  for (const KvGePoint3d& p : {KvGePoint3d(0, 0, 1), KvGePoint3d(1, 0, 1), KvGePoint3d(1, 1, 1), KvGePoint3d(0, 1, 1)})
    body->mesh.vertices.Add(p);
  // A face is its vertex count followed by that many indexes into vertices: 4, then 0 1 2 3.
  for (std::int32_t v : {4, 0, 1, 2, 3}) body->mesh.faces.Add(v);
  body->subentGeometry[2] = KvsEntityGeometry(KvGeLineSeg3d({0, 0, 1}, {1, 0, 1}));
  // The mesh functions below find the body by work id, so it must be registered before they are
  // called.
  ASSERT_EQ(gpKvObjManager->RegisterObject(object), S_OK);
  const kvsWorkID id = object->getWorkID();

  KvGePoint3d point;
  KvGeVector3d normal;
  // The line runs straight down from z 9 through the middle of the square and must hit it at z 1.
  ASSERT_TRUE(kvsIntersectLineAnd3dMeshEnt(id, KvGeLine3d({0.5, 0.5, 9}, {0, 0, -1}), point, normal))
      << "the database object hands the query to its mesh body";
  EXPECT_NEAR(point.z, 1.0, 1e-12);
  KvsEntityGeometry geometry;
  EXPECT_EQ(kvsGetGeomFor3dMeshBasedObj_ocs(id, 2, geometry), S_OK);
  EXPECT_EQ(geometry.geometryType(), KvsEntityGeometry::kLine);
  // Marker 6 has no entry in subentGeometry. The call fails and also clears geometry, which still
  // held the line from marker 2.
  EXPECT_EQ(kvsGetGeomFor3dMeshBasedObj_ocs(id, 6, geometry), E_FAIL);
  EXPECT_TRUE(geometry.isNull());
  // The manager is global, so the registration is undone here and does not stay behind for later
  // tests.
  EXPECT_EQ(gpKvObjManager->UnregisterObject(id), S_OK);
}

}  // namespace KVS_UNITY_ID
}  // namespace
