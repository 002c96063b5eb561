// The object interfaces: their default bodies, the queries they answer, the interface entries their
// constructors register and how their objects are freed.
#include <IKvDocuments.h>
#include <IKvObjects.h>
#include <KT/Testing/KtTesting.h>
#include <KvsPtr.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SlotTable.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::CountBlocksAt;
using kvs::testing::core::CountObjectBlocks;
using kvs::testing::core::Flag;
using kvs::testing::core::Hr;
using kvs::testing::core::Ptr;
using kvs::testing::core::Real;
using kvs::testing::core::RunSlotTable;

// Destructors of the test classes run, counted.
int g_destroyed = 0;

// ---- Test classes: the pure slots overridden trivially, every default kept ----

class TestProgress final : public IKvsProgress {
 public:
  // Every test class counts its destructor in g_destroyed, so the allocation tests can check that
  // a last Release ran it exactly once.
  ~TestProgress() override { ++g_destroyed; }
  bool SetPos(double) override { return true; }
  bool Step(double) override { return true; }
  void SetRange(double, double) override {}
  HRESULT SetCaption(const WCHAR*) override { return S_OK; }
};

// The overrides report S_OK and leave their out parameters untouched. They exist to make the class
// concrete; the tests use it for queries, interface entries and allocation.
class TestPlotter final : public IKvDocPlotter {
 public:
  ~TestPlotter() override { ++g_destroyed; }
  HRESULT GetDeviceList(KvsArray<KvsStringW>&) override { return S_OK; }
  HRESULT SetDevice(KvsStringW) override { return S_OK; }
  HRESULT MustPlotToFile() override { return S_OK; }
  HRESULT GetFileExtension(KvsStringW&) override { return S_OK; }
  HRESULT SetOutputFile(KvsStringW) override { return S_OK; }
  HRESULT GetMediaList(KvsArray<KvsStringW>&, KvsArray<KvsStringW>*) override { return S_OK; }
  HRESULT SetMedia(KvsStringW) override { return S_OK; }
  HRESULT GetStyleSheetList(KvsArray<KvsStringW>&) override { return S_OK; }
  HRESULT SetStyleSheet(KvsStringW) override { return S_OK; }
  HRESULT SplitIntoSheets(KvsArray<kvsBoundBlock>&, const kvsBoundBlock*, IKvDocument*, int,
                          double) override {
    return S_OK;
  }
  HRESULT SetPreview(int) override { return S_OK; }
  HRESULT PlotSheet(IKvDocument*, const kvsBoundBlock*, double, bool) override { return S_OK; }
  HRESULT EndPlot() override { return S_OK; }
  HRESULT GetPaperMargins(double&, double&, double&, double&) override { return S_OK; }
  HRESULT GetPaperSize(double&, double&) override { return S_OK; }
  HRESULT GetMediaSizes(KvsArray<KvsStringW>&, KvsArray<KvGeVector2d>&) override { return S_OK; }
  HRESULT SetupSheetLayout(IKvDocument*, const WCHAR*, const KvsArray<KvsStringW>&,
                           const KvsArray<KvGeVector2d>&, const kvsBoundBlock&) override {
    return S_OK;
  }
  HRESULT CreateSheet(IKvDocument*, const kvsBoundBlock&, double, KvsStringW) override { return S_OK; }
};

// Overrides no slot, so the property calls made on it reach the interface's default bodies.
class TestPropertySource final : public IKvPropertySource {
 public:
  ~TestPropertySource() override { ++g_destroyed; }
};

class TestAutoFree final : public IKvAutoFree {
 public:
  ~TestAutoFree() override { ++g_destroyed; }
};

// Its interface joins two branches, the property source and the auto-free one. A cast to
// IKvAutoFree* or IKvPropertySource* therefore selects a particular base part, which the query
// tests rely on.
class TestCarrier final : public IKvPropertyCarrier {
 public:
  ~TestCarrier() override { ++g_destroyed; }
  HRESULT bind(const kvsWorkID&, const GUID&) override { return S_OK; }
  HRESULT AddProperty(const KvsStringW&, DWORD, const KvPropertyInfo&, const KVSVariant&) override {
    return S_OK;
  }
  void clear() override {}
  bool isEmpty() override { return true; }
};

class TestRedefinition final : public IKvParameterRedefinition {
 public:
  ~TestRedefinition() override { ++g_destroyed; }
  // Returns a default-constructed variant; the tests never ask for a parameter value.
  KVSVariant GetParamValue(std::int32_t) override { return {}; }
  HRESULT GetIntParam(std::int32_t, std::int32_t&) override { return S_OK; }
  HRESULT GetBoolParam(std::int32_t, bool&) override { return S_OK; }
  HRESULT GetRealParam(std::int32_t, double&) override { return S_OK; }
  HRESULT GetStringParam(std::int32_t, KvsStringW&) override { return S_OK; }
  HRESULT SetParam(std::int32_t, const KVSVariant&) override { return S_OK; }
  HRESULT SetIntParam(std::int32_t, std::int32_t) override { return S_OK; }
  HRESULT SetBoolParam(std::int32_t, bool) override { return S_OK; }
  HRESULT SetRealParam(std::int32_t, double) override { return S_OK; }
  HRESULT SetStringParam(std::int32_t, const WCHAR*) override { return S_OK; }
  HRESULT RemoveRedefinition(std::int32_t) override { return S_OK; }
  HRESULT GetRedefined(KvsArray<std::int32_t>&) override { return S_OK; }
  HRESULT MatchProperties(IKvParameterRedefinition*) override { return S_OK; }
};

// IKvDbObject's pure slots, over any interface built on it.
template <class Base>
class DbObjectPures : public Base {
 public:
  // The destructor sits in the template, so each class built on it counts once for each object and
  // needs no destructor of its own.
  ~DbObjectPures() override { ++g_destroyed; }
  HRESULT writeEnabled(DWORD) override { return S_OK; }
  HRESULT erase() override { return S_OK; }
  HRESULT write(IKvsStream*) override { return S_OK; }
  HRESULT read(IKvsStream*) override { return S_OK; }
  HRESULT update() override { return S_OK; }
  HRESULT getCopy(MComQIPtr<IKvDbObject, &IID_IKvDbObject>&) override { return S_OK; }
  // An empty smart pointer: the object belongs to no document.
  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override { return {}; }
  kvsWorkID getOwnerId() override { return {}; }
  HRESULT AddDependentId(const kvsWorkID&, bool) override { return S_OK; }
  HRESULT RemoveDependentId(const kvsWorkID&, bool) override { return S_OK; }
  HRESULT GetDependentIds(KvsArray<kvsWorkID>&) override { return S_OK; }
  HRESULT removeFromDocument() override { return S_OK; }
  HRESULT syncEntity(const kvsWorkID*) override { return S_OK; }
  HRESULT setGUID(const GUID&) override { return S_OK; }
  HRESULT getObjectGuid(kvsWorkID&) override { return S_OK; }
  HRESULT getGUID(GUID&) override { return S_OK; }
  HRESULT getHandle(KvsStringW&) override { return S_OK; }
};

// Adds nothing to the template, so every slot that is not pure in IKvDbObject keeps its default
// body.
class TestDbObject final : public DbObjectPures<IKvDbObject> {};

class TestConstraint final : public DbObjectPures<IKvDb3dConstraint> {
 public:
  HRESULT _cnsSlot0() override { return S_OK; }
  HRESULT _cnsSlot1() override { return S_OK; }
  kvsWorkID _cnsSlot2() override { return {}; }
  kvsWorkID _cnsSlot3() override { return {}; }
  kvsWorkID _cnsSlot4() override { return {}; }
  kvsWorkID _cnsSlot5() override { return {}; }
  bool _cnsSlot6() override { return false; }
  bool _cnsSlot7() override { return false; }
  // Empties the array it is given, unlike most stubs here, which leave their out parameters alone.
  void _cnsSlot8(KvsArray<kvsWorkID>& ids) override { ids.RemoveAll(); }
  bool _cnsSlot9() override { return false; }
  bool _cnsSlot10() override { return false; }
  bool _cnsSlot11() override { return false; }
  bool _cnsSlot12() override { return false; }
  std::int32_t _cnsSlot13() override { return 2; }
};

// getVisibility answers m_visibility and keeps the arguments it was given.
class TestEntity final : public DbObjectPures<IKvDbEntity> {
 public:
  HRESULT setLayer(const WCHAR*) override { return S_OK; }
  KvsStringW getLayer() override { return {}; }
  HRESULT setColor(DWORD) override { return S_OK; }
  DWORD getColor() override { return 0; }
  HRESULT setLinetype(std::int32_t) override { return S_OK; }
  std::int32_t getLinetype() override { return 0; }
  HRESULT setLinetypeName(const WCHAR*) override { return S_OK; }
  KvsStringW getLinetypeName() override { return {}; }
  HRESULT setLinetypeScale(double) override { return S_OK; }
  double getLinetypeScale() override { return 1.0; }
  HRESULT setLineWeight(std::int32_t) override { return S_OK; }
  std::int32_t getLineWeight() override { return 0; }
  HRESULT getHyperlinks(KvsArray<KvHyperlink>&) override { return S_OK; }
  HRESULT setHyperlinks(const KvsArray<KvHyperlink>&) override { return S_OK; }
  HRESULT setScale(double) override { return S_OK; }
  double getScale() override { return 1.0; }
  HRESULT setDimScale(double) override { return S_OK; }
  double getDimScale() override { return 1.0; }
  HRESULT getMatrix(KvGeMatrix3d&) override { return S_OK; }
  HRESULT transform(const KvGeMatrix3d&) override { return S_OK; }
  HRESULT getBoundingBox(kvsBoundBlock&) override { return S_OK; }
  HRESULT getOsnapPoints(std::int32_t, const KvGePoint3d&, const KvGePoint3d&,
                         KvsArray<KvGePoint3d>&) override {
    return S_OK;
  }
  HRESULT getContextMenu(KvsArray<ContextCommandEntry>&) override { return S_OK; }
  HRESULT explode(kvsGeomEntArray&) override { return S_OK; }
  HRESULT setVisibility(std::int32_t) override { return S_OK; }
  // Stores the arguments before answering, so the test of slot 40 can see what was forwarded. The
  // pointers are kept as they came and are compared, never followed.
  double getVisibility(const kvsWorkID* view, std::int32_t mode, void* context) override {
    m_view = view;
    m_mode = mode;
    m_context = context;
    return m_visibility;
  }
  HRESULT highlight(bool, DWORD) override { return S_OK; }

  // A new entity answers 1.0, well above the 0.01 at which slot 40 begins to call an entity
  // invisible.
  double m_visibility = 1.0;
  const kvsWorkID* m_view = nullptr;
  std::int32_t m_mode = 0;
  void* m_context = nullptr;
};

// The answer, then the out values as the call left them ("0x80004001 names=0").
template <class Describe>
std::string After(HRESULT hr, Describe describe) {
  // The call is complete by the time this body runs, because its result is a parameter. Describing
  // the out values through a callable makes sure they are read afterwards; in a single expression
  // with +, the order of the two operands would be open.
  return Hr(hr) + " " + describe();
}

// ---- Default bodies ----

TEST(IKvObjects, ProgressStopDoesNothing) {
  // A progress object starts with one reference, so it is used and released without an AddRef,
  // unlike the objects built on IKvObject.
  TestProgress* progress = new TestProgress;
  ASSERT_NE(progress, nullptr);
  RunSlotTable({
      {7,
       [&] {
         // The count is read after the call: "1" shows that Stop neither takes nor drops a
         // reference.
         progress->Stop();
         return std::to_string(progress->GetRefCount());
       },
       "1"},
  });
  progress->Release();
}

// Both getters fail with E_NOTIMPL but still clear what they were given, so a caller never sees
// the values of an earlier call.
TEST(IKvObjects, PropertySourceDefaultsEmptyTheirOutValues) {
  MObjPtr<TestPropertySource> source(new TestPropertySource);
  KvsArray<KvsStringW> names;
  // Two names and, below, a variant holding 3.5 make the clearing visible: the rows expect
  // "names=0" and "type=0" afterwards.
  names.Add(KvsStringW(u"Colour"));
  names.Add(KvsStringW(u"Layer"));
  KVSVariant value(3.5);
  // The information record is KvTyp's; the default never touches it.
  alignas(16) unsigned char infoBytes[256] = {};
  // Supplies a reference without constructing a record. That holds as long as the default of slot
  // 3 does not read or write through it.
  KvPropertyInfo& info = *reinterpret_cast<KvPropertyInfo*>(infoBytes);
  RunSlotTable({
      {0,
       [&] {
         return After(source->getProperties(names, 0x2000),
                      [&] { return "names=" + std::to_string(names.GetSize()); });
       },
       "0x80004001 names=0"},
      {1,
       [&] {
         return After(source->getProperty(KvsStringW(u"Colour"), 0x2000, value),
                      [&] { return "type=" + std::to_string(value.GetType()); });
       },
       "0x80004001 type=0"},
      {2, [&] { return Hr(source->setProperty(KvsStringW(u"Colour"), 0x2000, KVSVariant(1))); },
       "0x80004001"},
      {3, [&] { return Hr(source->getPropertyInfo(KvsStringW(u"Colour"), 0x2000, info)); }, "0x80004001"},
  });
}

TEST(IKvObjects, AutoFreeAnswersZero) {
  MObjPtr<TestAutoFree> autoFree(new TestAutoFree);
  // The second row repeats the check on an object that reaches the slot through its auto-free
  // base, hence the cast there.
  MObjPtr<TestCarrier> carrier(new TestCarrier);
  RunSlotTable({
      {0, [&] { return std::to_string(autoFree->_afSlot0()); }, "0"},
      {0, [&] { return std::to_string(static_cast<IKvAutoFree*>(carrier.p)->_afSlot0()); }, "0"},
  });
}

// The numbers count the slots within IKvDbObject. Most setters and event handlers answer E_NOTIMPL
// and the node getters null, while slots 3 and 5 answer S_FALSE, which is still a success code.
TEST(IKvObjects, DbObjectHeaderDefaults) {
  MObjPtr<TestDbObject> object(new TestDbObject);
  RunSlotTable({
      {3, [&] { return Hr(object->_dbSlot3()); }, "0x00000001"},
      {5, [&] { return Hr(object->_dbSlot5()); }, "0x00000001"},
      {15, [&] { return Ptr(object->PR()); }, "null"},
      {16, [&] { return std::to_string(object->_dbSlot16()); }, "1"},
      {18, [&] { return Flag(object->_dbSlot18()); }, "false"},
      {19, [&] { return Hr(object->onHostObjectAppended()); }, "0x80004001"},
      {21, [&] { return Hr(object->_dbSlot21()); }, "0x80004001"},
      {22, [&] { return Hr(object->_dbSlot22()); }, "0x80004001"},
      {23, [&] { return Hr(object->onSystemEvent(1, 2, 3)); }, "0x80004001"},
      {24, [&] { KvsStringW name; return Hr(object->insertField(nullptr, name)); }, "0x80004001"},
      {25, [&] { return Hr(object->editField(u"Field", nullptr)); }, "0x80004001"},
      {26, [&] { return Hr(object->removeField(u"Field")); }, "0x80004001"},
      {27, [&] { return std::to_string(object->_dbSlot27()); }, "0"},
      {32, [&] { return Ptr(object->getAlbumsNode().p); }, "null"},
      {33, [&] { return Hr(object->setAlbumsNode(object.p)); }, "0x80004001"},
      {34, [&] { return Ptr(object->getPrjNode(u"Project").p); }, "null"},
      {35, [&] { return Hr(object->setPrjNode(u"Project", object.p)); }, "0x80004001"},
      {36,
       [&] {
         // Slot 36 returns nothing, so the row looks at m_lStatus instead and expects it to be 0
         // after the call.
         object->_dbSlot36();
         return std::to_string(object->m_lStatus);
       },
       "0"},
      {37, [&] { return Hr(object->updateProjectData()); }, "0x80004001"},
      {40, [&] { return Hr(object->setParent(nullptr)); }, "0x80004001"},
      {41, [&] { return Flag(&object->_dbSlot41() == &object->m_lChangeCount); }, "true"},
      {42, [&] { return Flag(&object->_dbSlot42() == &object->m_dwFlags2); }, "true"},
  });
}

// The control library's slots: a new object's state, then the same slots after changes.
TEST(IKvObjects, DbObjectControlLibrarySlots) {
  // All the rows below work on this one object and build on each other, so their order matters:
  // the parent is read as null, then set through slot 39, then read again.
  MObjPtr<TestDbObject> object(new TestDbObject);
  // Just a non-null address to start from, never followed. The row of slot 31 expects it to be
  // null afterwards although the slot answers S_FALSE.
  IKvAlbums* albums = reinterpret_cast<IKvAlbums*>(&object);
  KvsArray<kvsWorkID> children;
  // One stale child, so the first row of slot 43 can show that an object without children empties
  // the array and answers S_FALSE.
  children.Add(kvsWorkID(KvsPlatformGuid(9, 9)));
  // Starts as a real id for the same reason: with no parent set, slot 44 answers S_FALSE and must
  // null it.
  kvsWorkID parent(KvsPlatformGuid(8, 8));
  const kvsWorkID parentId(KvsPlatformGuid(0x77, 1));
  const kvsWorkID childA(KvsPlatformGuid(0xA, 1));
  const kvsWorkID childB(KvsPlatformGuid(0xB, 1));
  RunSlotTable({
      {10, [&] { return std::to_string(object->getObjChangesFlags()); }, "0"},
      {11,
       [&] {
         // The flags are kept in m_lStatus: 0x201 is 513, and the row reads it both through the
         // getter and straight from the field.
         object->setObjChangesFlags(0x201);
         return std::to_string(object->getObjChangesFlags()) + " " + std::to_string(object->m_lStatus);
       },
       "513 513"},
      {31, [&] { return After(object->getAlbums(&albums), [&] { return Ptr(albums); }); }, "0x00000001 null"},
      {31, [&] { return Hr(object->getAlbums(nullptr)); }, "0x00000001"},
      {43,
       [&] {
         return After(object->getChildrenIDsEx(children, 0),
                      [&] { return std::to_string(children.GetSize()); });
       },
       "0x00000001 0"},
      {43,
       [&] {
         // With two children the same slot changes its answer from S_FALSE to S_OK and copies them
         // in the order they were added.
         object->m_childrenIDs.Add(childA);
         object->m_childrenIDs.Add(childB);
         const HRESULT hr = object->getChildrenIDsEx(children, 0);
         return Hr(hr) + " " + std::to_string(children.GetSize()) + " " +
                Flag(children[0] == childA && children[1] == childB);
       },
       "0x00000000 2 true"},
      {44, [&] { return After(object->getParent(parent), [&] { return Flag(parent.isNull()); }); },
       "0x00000001 true"},
      {39, [&] { return Hr(object->setParentID(parentId)); }, "0x00000000"},
      {44, [&] { return After(object->getParent(parent), [&] { return Flag(parent == parentId); }); },
       "0x00000000 true"},
      {45, [&] { return Flag(object->canBeErased()); }, "false"},
      {45,
       [&] {
         // The flags set earlier, 0x201, were not enough for slot 45, which answered false.
         // Setting KVS_DB_CHANGED turns the answer to true.
         object->setObjChangesFlags(KVS_DB_CHANGED);
         return Flag(object->canBeErased());
       },
       "true"},
  });
}

// These numbers count within the object base, not within IKvDbObject, so slot 5 here is a
// different method from slot 5 in the header test.
TEST(IKvObjects, DbObjectObjectBaseSlots) {
  MObjPtr<TestDbObject> object(new TestDbObject);
  object->m_ID = kvsWorkID(KvsPlatformGuid(0x42, 1));
  RunSlotTable({
      {4, [&] { return Hr(object->_onResetGrpPtrs()); }, "0x00000000"},
      {5, [&] { return Hr(object->_onAppendGrpObjPtrs(nullptr, true)); }, "0x00000000"},
      {12, [&] { return Flag(&object->getWorkID() == &object->m_ID); }, "true"},
      {13,
       [&] {
         // True for the object's own interface and both bases, false for the entity interface
         // derived from it. Its own id is known here although InterfaceIdsAndEntries finds just
         // the property source among its entries.
         return Flag(object->isKindOf(IID_IKvDbObject)) + " " +
                Flag(object->isKindOf(IID_IKvPropertySource)) + " " + Flag(object->isKindOf(IID_IKvObject)) +
                " " + Flag(object->isKindOf(IID_IKvDbEntity));
       },
       "true true true false"},
      {15,
       [&] {
         // The default must leave the object's id as it was, so the id is compared after the call.
         object->invalidate();
         return Flag(object->getWorkID() == kvsWorkID(KvsPlatformGuid(0x42, 1)));
       },
       "true"},
  });
}

// Pins the starting values that other code may depend on. The "unset" values differ: the status is
// 0, while the stamp and the index of the null id are -1.
TEST(IKvObjects, NewDbObjectState) {
  MObjPtr<TestDbObject> object(new TestDbObject);
  EXPECT_EQ(object->m_pSink.p, nullptr);
  EXPECT_TRUE(object->m_ID.isNull());
  EXPECT_EQ(object->m_ID.index, -1);
  EXPECT_EQ(object->m_lStatus, 0);
  EXPECT_EQ(object->m_lStamp, -1);
  EXPECT_TRUE(object->m_parentID.isNull());
  EXPECT_EQ(object->m_childrenIDs.GetSize(), 0);
}

// Most of these defaults answer E_NOTIMPL, but slots 32 and 38 answer E_FAIL, 0x80004005, so a
// caller that tests for one particular code must know which slot it called.
TEST(IKvObjects, DbEntityDefaults) {
  MObjPtr<TestEntity> entity(new TestEntity);
  // A non-null address that is never followed; slot 34 has to replace it with null even though it
  // fails.
  IKv3dFEVIDInfo* info = reinterpret_cast<IKv3dFEVIDInfo*>(&entity);
  KvsArray<KvGePoint3d> points;
  KvsArray<KvGripData*> grips;
  KvsArray<IKvObject*> items;
  KvGeometryParam param;
  KvGePoint3d point;
  // Starts non-null and is expected to stay so: the default of slot 30 leaves the piece alone,
  // unlike the slots that clear their out values.
  KvsEntityGeometry piece(KvGePoint3d(1, 1, 1));
  KvsStringW text;
  // A translation by (1, 2, 3) is not the identity, so the row of slot 37 can show that the
  // failing slot resets the matrix.
  KvGeMatrix3d matrix = KvGeMatrix3d::translation(KvGeVector3d(1.0, 2.0, 3.0));
  RunSlotTable({
      {14, [&] { return Hr(entity->matchProperties(entity.p, 0)); }, "0x80004001"},
      {23, [&] { return Hr(entity->getGripPoints(points, false, true)); }, "0x80004001"},
      {29, [&] { return Hr(entity->getParamAtPoint(point, param)); }, "0x80004001"},
      {30, [&] { return Hr(entity->getPointAtParam(param, point)); }, "0x80004001"},
      {30,
       [&] {
         return After(entity->getPointAtParam(param, point, &piece), [&] { return Flag(!piece.isNull()); });
       },
       "0x80004001 true"},
      {31, [&] { return Hr(entity->getNearestPoint(point, point)); }, "0x80004001"},
      {32, [&] { return Hr(entity->checkRefObject(kvsWorkID())); }, "0x80004005"},
      {33, [&] { return Hr(entity->FormatProperty(u"Scale", KVSVariant(2.0), text)); }, "0x80004001"},
      {34, [&] { return After(entity->get3dIDInfo(&info), [&] { return Ptr(info); }); }, "0x80004001 null"},
      {34, [&] { return Hr(entity->get3dIDInfo(nullptr)); }, "0x80004001"},
      {35, [&] { return Hr(entity->onGetGripPoints(grips, 1.0, 5, KvGeVector3d(0, 0, 1), 0)); },
       "0x80004001"},
      {36, [&] { return Hr(entity->onMoveGripPointsAt(grips, KvGeVector3d(1, 0, 0), 0)); }, "0x80004001"},
      {37,
       [&] { return After(entity->getBlockTransform(matrix), [&] { return Flag(matrix.isIdentity()); }); },
       "0x80004001 true"},
      {38, [&] { return Hr(entity->GetReferenceItems(items)); }, "0x80004005"},
      {39, [&] { return Hr(entity->_entSlot39(true)); }, "0x80004001"},
  });
}

// Slot 40 asks slot 27 with the caller's arguments and answers true strictly below 0.01.
TEST(IKvObjects, DbEntityInvisibleBelowOneHundredth) {
  // The same entity serves all the cases, with m_visibility changed between them. The limit itself
  // still counts as visible: 0.01 gives false, 0.0099 gives true, and a negative value is
  // invisible too.
  MObjPtr<TestEntity> entity(new TestEntity);
  const kvsWorkID view(KvsPlatformGuid(5, 5));
  // Its address is what matters; it gives slot 40 a distinct pointer to hand on.
  int context = 0;
  const struct {
    double visibility;
    const char* expected;
  } cases[] = {{1.0, "false"}, {0.01, "false"}, {0.0099, "true"}, {0.0, "true"}, {-1.0, "true"}};
  for (const auto& c : cases) {
    entity->m_visibility = c.visibility;
    RunSlotTable({{40, [&] { return Flag(entity->isInvisible(&view, 7, &context)); }, c.expected}});
    // The three arguments have to arrive at getVisibility unchanged. An override may answer
    // differently for each view, so a dropped argument would give wrong results there.
    EXPECT_EQ(entity->m_view, &view);
    EXPECT_EQ(entity->m_mode, 7);
    EXPECT_EQ(entity->m_context, &context);
  }
}

// ---- Queries, interface ids and interface entries ----

struct QueryCase {
  const char* name;
  IKvObject* object;
  // A reference, so a case must name an id that outlives it; the cases here use the IID constants.
  const IID& iid;
  // Give the address already cast to the interface asked for. With several bases, the parts of one
  // object may lie at different addresses, and a void* no longer carries the type needed to adjust
  // them.
  void* part;  // the expected answer, null when refused
};

// Each answer adds exactly one reference through the shared IKvObject part; a refused query nulls the
// out pointer and adds none.
void CheckQueries(const std::vector<QueryCase>& cases) {
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken afresh for each case, so the check holds whatever references the object already has.
    const LONG refs = c.object->GetKtRefCount();
    // The pointer starts at its own address, which is not null and cannot be a part of the object.
    // A refused query therefore has to write the null that is expected.
    void* answer = &answer;
    EXPECT_EQ(c.object->QueryInterface(c.iid, &answer), c.part ? S_OK : E_NOINTERFACE);
    EXPECT_EQ(answer, c.part);
    EXPECT_EQ(c.object->GetKtRefCount(), refs + (c.part ? 1 : 0));
    // Gives back the reference the query added, so the count is the same for the next case and the
    // object is still freed at the end.
    if (c.part) c.object->Release();
  }
}

// One object of each test class, for the tests that go over them all.
struct OneOfEach {
  // The smart pointer holds the one reference to a new object. The tests borrow the raw pointer
  // through .p, so the whole struct must live as long as they use it.
  MObjPtr<TestPropertySource> source{new TestPropertySource};
  MObjPtr<TestAutoFree> autoFree{new TestAutoFree};
  MObjPtr<TestCarrier> carrier{new TestCarrier};
  MObjPtr<TestRedefinition> redefinition{new TestRedefinition};
  MObjPtr<TestPlotter> plotter{new TestPlotter};
  MObjPtr<TestDbObject> object{new TestDbObject};
  MObjPtr<TestConstraint> constraint{new TestConstraint};
  MObjPtr<TestEntity> entity{new TestEntity};
};

TEST(IKvObjects, QueryChains) {
  // Binding the temporary to auto&& keeps it alive until the test ends. The names are matched to
  // the members by position, so their order has to follow the declaration order in OneOfEach.
  auto&& [source, autoFree, carrier, redefinition, plotter, object, constraint, entity] = OneOfEach{};

  // The cases cover three ways to an answer: an interface's own id, the id of a base, and an id
  // found through the table of registered entries. A derived interface does not answer for its
  // sibling, as the entity and the constraint show.
  std::vector<QueryCase> cases = {
      {"source: own id", source.p, IID_IKvPropertySource, static_cast<IKvPropertySource*>(source.p)},
      {"auto-free: own id", autoFree.p, IID_IKvAutoFree, static_cast<IKvAutoFree*>(autoFree.p)},
      {"carrier: own id", carrier.p, IID_IKvPropertyCarrier, static_cast<IKvPropertyCarrier*>(carrier.p)},
      {"carrier: first branch", carrier.p, IID_IKvPropertySource, static_cast<IKvPropertySource*>(carrier.p)},
      {"carrier: auto-free through the table", carrier.p, IID_IKvAutoFree,
       static_cast<IKvAutoFree*>(carrier.p)},
      {"redefinition: own id", redefinition.p, IID_IKvParameterRedefinition,
       static_cast<IKvParameterRedefinition*>(redefinition.p)},
      {"db object: own id", object.p, IID_IKvDbObject, static_cast<IKvDbObject*>(object.p)},
      {"db object: property source", object.p, IID_IKvPropertySource,
       static_cast<IKvPropertySource*>(object.p)},
      {"constraint: own id", constraint.p, IID_IKvDb3dConstraint,
       static_cast<IKvDb3dConstraint*>(constraint.p)},
      {"constraint: db object", constraint.p, IID_IKvDbObject, static_cast<IKvDbObject*>(constraint.p)},
      {"constraint: property source", constraint.p, IID_IKvPropertySource,
       static_cast<IKvPropertySource*>(constraint.p)},
      {"entity: own id", entity.p, IID_IKvDbEntity, static_cast<IKvDbEntity*>(entity.p)},
      {"entity: db object", entity.p, IID_IKvDbObject, static_cast<IKvDbObject*>(entity.p)},
      {"entity: property source", entity.p, IID_IKvPropertySource, static_cast<IKvPropertySource*>(entity.p)},
      {"entity: not a constraint", entity.p, IID_IKvDb3dConstraint, nullptr},
      {"db object: not an entity", object.p, IID_IKvDbEntity, nullptr},
      {"plotter: no own answer", plotter.p, IID_IKvPropertySource, nullptr},
  };
  // Every object answers IKvObject and IUnknown with its shared parts and refuses an unknown id.
  IKvObject* const all[] = {source.p,  autoFree.p, carrier.p,    redefinition.p,
                            plotter.p, object.p,   constraint.p, entity.p};
  for (IKvObject* o : all) {
    // The conversion to void* starts from the IKvObject pointer, so a query for IKvObject has to
    // return exactly the shared part.
    cases.push_back({"IKvObject", o, IID_IKvObject, o});
    cases.push_back({"IUnknown", o, IID_IUnknown, static_cast<IUnknown*>(o)});
    // None of the test classes implements IKvLayer, so its id serves as the unknown one.
    cases.push_back({"unknown id", o, IID_IKvLayer, nullptr});
  }
  CheckQueries(cases);

  // The carrier's auto-free branch, reached only when the table does not answer the id.
  MObjPtr<TestCarrier> tableless(new TestCarrier);
  // A separate carrier is used because this changes the object: without the entry, the answer has
  // to come from the query code of the second base. The expected part is the same as with the
  // entry.
  kvs::testing::kt::forgetInterface(*tableless, IID_IKvAutoFree);
  CheckQueries({{"carrier: second branch, not in the table", tableless.p, IID_IKvAutoFree,
                 static_cast<IKvAutoFree*>(tableless.p)}});

  // A null out pointer is refused with E_POINTER even for an id the object supports, and the check
  // below shows that no reference was added that nobody could release.
  EXPECT_EQ(carrier->QueryInterface(IID_IKvAutoFree, nullptr), E_POINTER);
  EXPECT_EQ(carrier->GetKtRefCount(), 1);
}

// The type id and the entries are separate matters: the auto-free object registers its own
// interface but reports IKvObject as its type, and the carrier registers all three interfaces of
// its branches.
TEST(IKvObjects, InterfaceIdsAndEntries) {
  auto&& [source, autoFree, carrier, redefinition, plotter, object, constraint, entity] = OneOfEach{};
  const struct {
    const char* name;
    IKvObject* object;
    const IID& typeId;
    // Stated apart from the list of ids, so that the exact number is checked too: the loop over
    // the ids would not notice an additional entry.
    int entries;
    std::vector<IID> registered;
  } cases[] = {
      {"property source", source.p, IID_IKvPropertySource, 1, {IID_IKvPropertySource}},
      {"auto-free", autoFree.p, IID_IKvObject, 1, {IID_IKvAutoFree}},
      {"carrier",
       carrier.p,
       IID_IKvPropertyCarrier,
       3,
       {IID_IKvPropertySource, IID_IKvAutoFree, IID_IKvPropertyCarrier}},
      {"redefinition", redefinition.p, IID_IKvObject, 0, {}},
      {"plotter", plotter.p, IID_IKvObject, 0, {}},
      // IKvDbObject keeps the interface id of its property-source base.
      {"db object", object.p, IID_IKvPropertySource, 1, {IID_IKvPropertySource}},
      {"constraint", constraint.p, IID_IKvDb3dConstraint, 2, {IID_IKvPropertySource, IID_IKvDb3dConstraint}},
      {"entity", entity.p, IID_IKvDbEntity, 2, {IID_IKvPropertySource, IID_IKvDbEntity}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // getTypeID returns a pointer, so the ids are compared by value and not by address.
    EXPECT_EQ(*c.object->getTypeID(), c.typeId);
    EXPECT_EQ(c.object->GetInterfaceCount(), c.entries);
    for (const IID& id : c.registered) EXPECT_TRUE(c.object->isKindOf(id));
  }
  // QueryInterface still answers this id, as QueryChains checks. Having no entry affects isKindOf,
  // not the query.
  EXPECT_FALSE(redefinition->isKindOf(IID_IKvParameterRedefinition)) << "the redefinition registers nothing";
}

// ---- Allocation ----

// An object of an IKvObject-based interface is a KvsNew block, freed through KvsDelete on the last
// release.
template <class T>
void CheckKvsAllocation() {
  // Blocks are counted by size, and other live objects may have the same size, so the test
  // compares with the number before and not with zero.
  const auto before = CountObjectBlocks(sizeof(T));
  const int destroyed = g_destroyed;
  T* object = new T;
  ASSERT_NE(object, nullptr);
  // An IKvObject-based object starts without a reference. This makes the count 1, so the single
  // Release below is the last one and frees the block.
  object->AddRef();
  EXPECT_EQ(CountObjectBlocks(sizeof(T)), before + 1);
  object->Release();
  EXPECT_EQ(CountObjectBlocks(sizeof(T)), before);
  // Checked besides the block count, because a block could be returned without the destructor of
  // the derived class having run.
  EXPECT_EQ(g_destroyed, destroyed + 1);
}

// IKvsProgress is checked on its own since its blocks come from IMObject and its count starts at
// 1. The other classes go through CheckKvsAllocation.
TEST(IKvObjects, ObjectsAreFreedThroughTheirAllocator) {
  kvs::testing::kt::checkLiveBlocksAtEnd();
  {
    SCOPED_TRACE("IKvsProgress: IMObject's blocks");
    // The file and line constants pick out the blocks allocated by IMObject, so a block of the
    // same size from elsewhere does not disturb the count.
    const auto before = CountBlocksAt(KT_IMOBJECT_ALLOC_FILE, KT_IMOBJECT_ALLOC_LINE, sizeof(TestProgress));
    const int destroyed = g_destroyed;
    TestProgress* progress = new TestProgress;
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetRefCount(), 1);
    EXPECT_EQ(CountBlocksAt(KT_IMOBJECT_ALLOC_FILE, KT_IMOBJECT_ALLOC_LINE, sizeof(TestProgress)),
              before + 1);
    progress->Release();
    EXPECT_EQ(CountBlocksAt(KT_IMOBJECT_ALLOC_FILE, KT_IMOBJECT_ALLOC_LINE, sizeof(TestProgress)), before);
    EXPECT_EQ(g_destroyed, destroyed + 1);
  }
  // A new test class built on IKvObject belongs in this list too; its destructor must count in
  // g_destroyed, or the check in CheckKvsAllocation fails.
  CheckKvsAllocation<TestPlotter>();
  CheckKvsAllocation<TestPropertySource>();
  CheckKvsAllocation<TestAutoFree>();
  CheckKvsAllocation<TestCarrier>();
  CheckKvsAllocation<TestRedefinition>();
  CheckKvsAllocation<TestDbObject>();
  CheckKvsAllocation<TestConstraint>();
  CheckKvsAllocation<TestEntity>();
}

}  // namespace KVS_UNITY_ID
}  // namespace
