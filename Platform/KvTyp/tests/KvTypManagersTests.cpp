// The layer's recording managers: answers, journals, the object manager's creation paths, its map of
// loaded objects, the balance check and the per-test reset.
#include <IKvDocuments.h>
#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypPlotRequest.h>
#include <KvTyp/Testing/KvTypFramesTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsIds.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace fakes = kvs::testing::kvtyp;
using Lines = std::vector<std::string>;

// The journal prints this id as {00000002-7E57-AAAA-AAAA-050B00000000}, and the tests below spell
// that text out, so the value and the expected lines have to change together.
constexpr CLSID kPlainClass = {0x00000002, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
// Differs from kPlainClass only in Data1. It is never given a plain factory, only a sink factory
// through registerEntityClass.
constexpr CLSID kShapeClass = {0x00000001, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
// Printed in the journals as {7E570000-0000-4000-8000-00000000000A}, the string that several tests
// hold in a local named a.
constexpr GUID kIdA = {0x7E570000, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x0A}};

// The constructors and destructors of Probe, DbEntity and Sink keep this count. Tests compare it
// with absolute numbers, so each one has to release all it made, or a later test starts from the
// wrong value.
int g_live = 0;  // objects of the classes below alive

// A plain platform object with a settable work id.
class Probe : public virtual IKvObject {
 public:
  Probe() { ++g_live; }
  ~Probe() override { --g_live; }
  const kvsWorkID& getWorkID() override { return m_id; }
  // Null until a test sets it, and the object manager refuses to register an object with a null
  // id.
  kvsWorkID m_id;
};

// The new object has a reference count of zero here. The reference that the caller of CreateObject
// receives is added outside this factory.
HRESULT MakeProbe(IKvObject** object) {
  *object = new Probe;
  return S_OK;
}

// The database entity the entity factory makes: every own slot answers E_NOTIMPL.
class DbEntity : public virtual IKvDbObject {
 public:
  DbEntity() { ++g_live; }
  ~DbEntity() override { --g_live; }
  HRESULT writeEnabled(DWORD) override { return E_NOTIMPL; }
  HRESULT erase() override { return E_NOTIMPL; }
  HRESULT write(IKvsStream*) override { return E_NOTIMPL; }
  HRESULT read(IKvsStream*) override { return E_NOTIMPL; }
  HRESULT update() override { return E_NOTIMPL; }
  HRESULT getCopy(MComQIPtr<IKvDbObject, &IID_IKvDbObject>&) override { return E_NOTIMPL; }
  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override { return {}; }
  kvsWorkID getOwnerId() override { return {}; }
  HRESULT AddDependentId(const kvsWorkID&, bool) override { return E_NOTIMPL; }
  HRESULT RemoveDependentId(const kvsWorkID&, bool) override { return E_NOTIMPL; }
  HRESULT GetDependentIds(KvsArray<kvsWorkID>&) override { return E_NOTIMPL; }
  HRESULT removeFromDocument() override { return E_NOTIMPL; }
  HRESULT syncEntity(const kvsWorkID*) override { return E_NOTIMPL; }
  HRESULT setGUID(const GUID&) override { return E_NOTIMPL; }
  HRESULT getObjectGuid(kvsWorkID&) override { return E_NOTIMPL; }
  HRESULT getGUID(GUID&) override { return E_NOTIMPL; }
  HRESULT getHandle(KvsStringW&) override { return E_NOTIMPL; }
};

// The conversion to IKvObject has to happen while the concrete type is known, because with virtual
// inheritance the base part may sit at another address than the DbEntity itself.
HRESULT MakeDbEntity(IKvObject** object) {
  *object = static_cast<IKvObject*>(new DbEntity);
  return S_OK;
}

// The sink keeps its owner without a reference (the owner holds the sink).
class Sink : public IKvEntity {
 public:
  Sink() { ++g_live; }
  ~Sink() override { --g_live; }
  IKvDbObject* m_owner = nullptr;
};

// The manager calls this with the entity it has already made. Storing the owner lets CreatePaths
// check that the sink was given the same entity that the caller ends up with.
HRESULT MakeSink(IKvDbObject* owner, IKvObject** sink) {
  auto* made = new Sink;
  made->m_owner = owner;
  made->attachTo(owner);
  *sink = made;
  return S_OK;
}

// By the time this fails the entity already exists, since it is the owner passed in. CreateObject
// then has to destroy that entity, and it answers E_FAIL rather than the E_OUTOFMEMORY returned
// here.
HRESULT FailSink(IKvDbObject*, IKvObject** sink) {
  *sink = nullptr;
  return E_OUTOFMEMORY;
}

TEST(KvTypManagers, AnswersAndJournal) {
  // The parameters are keyed by id. 0x100 is read back below in three ways: as a true flag, as the
  // integer 0x100 and as the real 256.0.
  fakes::defParams().setParam(1032, 0x100);
  fakes::defParams().setRealParam(2009, 2.5);
  fakes::defParams().setValueParam(1078, KVSVariant(u"1:100"));
  fakes::context().setName(7, KvsStringW(u"C:\\Kv\\"));
  fakes::context().setProductCode(8);
  fakes::context().setFlags(KVS_CONTEXT_FLAG_24 | KVS_CONTEXT_FLAG_30);
  fakes::context().setMainWnd(reinterpret_cast<HWND>(0x10010));

  EXPECT_EQ(gpKvObjManager->SetMode(32), 0u);
  EXPECT_EQ(gpKvObjManager->SetMode(4096), 32u) << "a set answers the mode it replaced";
  EXPECT_EQ(gpKvObjManager->GetMode(), 4096u);
  EXPECT_EQ(gpKvObjManager->GetMode(1, 0, 0), 4096u) << "the arguments are journaled, the word is one";

  // The caller's default is 0, so the true answer comes from the stored nonzero 0x100. Id 1048 was
  // not set, and the next two calls simply get their own default back.
  EXPECT_TRUE(gpKvDefParamManager->GetDefParam(1032, 0x8000, 0));
  EXPECT_FALSE(gpKvDefParamManager->GetDefParam(1048, 0x8000, 0));
  EXPECT_TRUE(gpKvDefParamManager->GetDefParam(1048, 0x8000, 1))
      << "an unknown id gives the caller's default";
  EXPECT_EQ(gpKvDefParamManager->getDefParam(1032, 0x8000, nullptr), 0x100);
  EXPECT_EQ(gpKvDefParamManager->getDefParam(5, 0x8000, nullptr), 0);
  EXPECT_EQ(gpKvDefParamManager->GetDefParamReal(2009, 0x8000, 1.0), 2.5);
  EXPECT_EQ(gpKvDefParamManager->GetDefParamReal(1032, 0x8000, 1.0), 256.0) << "an integer reads as a real";
  EXPECT_EQ(gpKvDefParamManager->GetDefParamReal(7, 0x8000, 1.5), 1.5);
  // Wrapping both sides in KvsStringW compares the texts instead of the pointers.
  EXPECT_EQ(KvsStringW(static_cast<const WCHAR*>(gpKvDefParamManager->GetDefParamValue(1078, 0x8000, 0))),
            KvsStringW(u"1:100"));
  EXPECT_EQ(gpKvDefParamManager->GetDefParamValue(7, 0x8000, 0).GetType(), KVSVariant::kKvsEmpty);
  EXPECT_EQ(gpKvDefParamManager->SetDocument(nullptr), S_OK);

  // Names 55 and 56 have built-in answers although this test set only name 7. A kind with neither,
  // such as 99, gives an empty string.
  EXPECT_TRUE(gpKvContext->GetName(55) == u"KV");
  EXPECT_TRUE(gpKvContext->GetName(56) == u"KVL");
  EXPECT_TRUE(gpKvContext->GetName(7) == u"C:\\Kv\\");
  EXPECT_TRUE(gpKvContext->GetName(99).IsEmpty());
  EXPECT_EQ(gpKvContext->GetProductCode(), 8);
  // Bits 24 and 30 together: 0x01000000 | 0x40000000 = 0x41000000.
  EXPECT_EQ(gpKvContext->GetFlags(), 0x41000000u);
  EXPECT_EQ(gpKvContext->GetMainWnd(), reinterpret_cast<HWND>(0x10010));
  EXPECT_EQ(gpKvContext->ReportUnreadableRecord(u"kvsDbObject", 4), S_OK);

  EXPECT_EQ(kvs::testing::journal("kvtyp.objmgr").lines(), (Lines{"SetMode 32", "SetMode 4096", "GetMode", "GetMode 1 0 0"}));
  // The context and the default parameter manager write to one journal, so their lines appear in
  // overall call order. Arguments are printed in decimal, 0x8000 as 32768. The product code, flags
  // and main window queries leave no line.
  EXPECT_EQ(
      kvs::testing::journal("kvtyp.context").lines(),
      (Lines{"GetDefParam 1032 32768 0", "GetDefParam 1048 32768 0", "GetDefParam 1048 32768 1",
             "getDefParam 1032 32768 null", "getDefParam 5 32768 null", "GetDefParamReal 2009 32768 1",
             "GetDefParamReal 1032 32768 1", "GetDefParamReal 7 32768 1.5", "GetDefParamValue 1078 32768 0",
             "GetDefParamValue 7 32768 0", "SetDocument null", "GetName 55", "GetName 56", "GetName 7",
             "GetName 99", "ReportUnreadableRecord kvsDbObject 4"}));
}

TEST(KvTypManagers, ContextNamesByKind) {
  const KvsStringW folder = gpKvContext->GetName(7);
  // This must stop the test on failure: with an empty folder the next line would ask for the
  // character at index -1.
  ASSERT_GT(folder.GetLength(), 0);
  EXPECT_EQ(folder.GetAt(folder.GetLength() - 1), u'/') << "the folder ends with a separator";
  for (int kind : {0, 5, 54}) EXPECT_FALSE(gpKvContext->GetName(kind).IsEmpty()) << kind;
}

// Each creation path: the answer, whether an object came back, and what lives afterwards.
TEST(KvTypObjManager, CreatePaths) {
  struct Case {
    const char* name;
    CLSID classId;
    bool entityFactory;         // the entity factory {00000003-0001-...} is registered
    fakes::KvSinkFactory sink;  // the shape class is a platform entity with this sink factory (null: plain)
    bool fault;                 // kvtyp.create armed
    HRESULT expected;
  };
  // The third row registers nothing for kShapeClass, because a null sink factory skips
  // registerEntityClass. The fourth registers the class but not the entity factory it depends on.
  // Both have to end in E_FAIL.
  const Case cases[] = {
      {"plain class", kPlainClass, true, nullptr, false, S_OK},
      {"entity class", kShapeClass, true, MakeSink, false, S_OK},
      {"unknown class", kShapeClass, true, nullptr, false, E_FAIL},
      {"entity without entity factory", kShapeClass, false, MakeSink, false, E_FAIL},
      {"sink factory fails", kShapeClass, true, FailSink, false, E_FAIL},
      {"fault", kPlainClass, true, nullptr, true, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from an empty manager with no fault armed. Otherwise the kShapeClass
    // registration of the second row would still be there for the third, and its unknown class
    // would be created.
    fakes::objManager().reset();
    kvs::testing::faults().clear();
    gpKvObjManager->RegisterFactory(kPlainClass, MakeProbe, u"Probe", -1, 0, 0);
    if (c.entityFactory)
      gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, MakeDbEntity, nullptr, -1, 0, 0);
    if (c.sink) fakes::objManager().registerEntityClass(kShapeClass, c.sink);
    if (c.fault) kvs::testing::faults().failAlways("kvtyp.create");

    // Starting from a non-null value shows that a failed creation writes null to the output. The
    // value must never be dereferenced.
    IKvObject* object = reinterpret_cast<IKvObject*>(1);
    EXPECT_EQ(gpKvObjManager->CreateObject(c.classId, &object, 1), c.expected);
    EXPECT_EQ(object != nullptr, SUCCEEDED(c.expected));
    // An entity class makes two objects, the entity and its sink, while a plain class makes one.
    // After a failure the count must be back at 0, including the entity made before FailSink was
    // called.
    EXPECT_EQ(g_live, SUCCEEDED(c.expected) ? (c.sink ? 2 : 1) : 0) << "a failed creation leaves nothing";
    if (!object) continue;
    EXPECT_EQ(object->GetKtRefCount(), 1) << "one reference for the caller";
    if (c.sink) {
      void* part = nullptr;
      // QueryInterface adds a reference, which owner->Release() below gives back. Without that
      // release the entity would outlive object->Release() and the count would not return to 0.
      ASSERT_EQ(object->QueryInterface(IID_IKvDbObject, &part), S_OK);
      auto* owner = static_cast<IKvDbObject*>(part);
      // The cast gives null if m_pSink holds anything but this test's Sink, which the next line
      // turns into a clear failure.
      auto* sink = dynamic_cast<Sink*>(owner->m_pSink.p);
      ASSERT_NE(sink, nullptr) << "the entity's m_pSink is the sink";
      EXPECT_EQ(sink->m_owner, owner) << "the sink's owner is the entity";
      owner->Release();
    }
    // This is the last reference. It destroys the entity, and with it the sink that the entity
    // holds.
    object->Release();
    EXPECT_EQ(g_live, 0);
  }
  const Lines lines = kvs::testing::journal("kvtyp.objmgr").lines();
  // This reads the line of the last row, the armed fault on the plain class, so a row added after
  // it changes the expectation. 0x80004005 is E_FAIL, and the 1 before it is the third argument of
  // CreateObject.
  EXPECT_EQ(lines.back(), "CreateObject {00000002-7E57-AAAA-AAAA-050B00000000} 1 0x80004005");
}

TEST(KvTypObjManager, FactoriesAndLoadedObjects) {
  auto& manager = fakes::objManager();
  EXPECT_EQ(gpKvObjManager->RegisterFactory(kPlainClass, MakeProbe, u"Probe", -1, 0, 0), S_OK);
  EXPECT_EQ(manager.factoryName(kPlainClass), u"Probe");
  EXPECT_EQ(gpKvObjManager->UnregisterFactory(kPlainClass), S_OK);
  // S_FALSE is still a success code: removing what is not registered is reported but is not an
  // error.
  EXPECT_EQ(gpKvObjManager->UnregisterFactory(kPlainClass), S_FALSE);
  EXPECT_FALSE(manager.hasFactory(kPlainClass));

  auto* first = new Probe;
  auto* second = new Probe;
  first->m_id = kvsWorkID(kIdA);
  second->m_id = kvsWorkID(kIdA);
  // A new object starts at zero references, so the test takes one of its own. Without it,
  // replacing or unregistering the object would destroy it, and the count checks below would read
  // freed memory.
  first->AddRef();
  second->AddRef();
  EXPECT_EQ(gpKvObjManager->RegisterObject(first), S_OK);
  EXPECT_EQ(first->GetKtRefCount(), 2) << "the manager holds a reference";
  // Both probes carry kIdA, so the map keeps one entry: the manager drops its reference to first,
  // taking it from 2 to 1, and holds second instead.
  EXPECT_EQ(gpKvObjManager->RegisterObject(second), S_OK);
  EXPECT_EQ(first->GetKtRefCount(), 1) << "registering the id again replaces the object";
  EXPECT_EQ(manager.objectCount(), 1u);

  IKvObject* found = nullptr;
  EXPECT_EQ(gpKvObjManager->GetObjectByID(kvsWorkID(kIdA), &found), S_OK);
  EXPECT_EQ(found, static_cast<IKvObject*>(second));
  // GetObjectByID gave the caller a reference of its own, which has to be returned.
  found->Release();
  // found still holds the old address at this point, so the null checked next shows that a miss
  // clears the output.
  EXPECT_EQ(gpKvObjManager->GetObjectByID(kvsWorkID(), &found), S_FALSE);
  EXPECT_EQ(found, nullptr);
  first->Release();
  auto* unnamed = new Probe;
  unnamed->AddRef();
  EXPECT_EQ(gpKvObjManager->RegisterObject(unnamed), E_INVALIDARG) << "a null work id";
  EXPECT_EQ(unnamed->GetKtRefCount(), 1) << "a refused object is not held";
  unnamed->Release();
  // Only second is left: first and unnamed were destroyed when the test gave up their last
  // references.
  EXPECT_EQ(g_live, 1);

  EXPECT_EQ(gpKvObjManager->UnregisterObject(kvsWorkID(kIdA)), S_OK);
  EXPECT_EQ(gpKvObjManager->UnregisterObject(kvsWorkID(kIdA)), S_FALSE);
  EXPECT_EQ(second->GetKtRefCount(), 1);
  second->Release();
  EXPECT_EQ(g_live, 0);

  // No object is registered under this id any more. The notifications accept that and are checked
  // only through the journal.
  gpKvObjManager->OnIdChanged(kvsWorkID(kIdA));
  gpKvObjManager->OnObjectChanged(kvsWorkID(kIdA), 0x10);
  gpKvObjManager->OnDependency(kvsWorkID(kIdA), kvsWorkID(), 1);
  gpKvObjManager->Flush();
  gpKvObjManager->OnGripTrigger();
  EXPECT_EQ(gpKvObjManager->OnObjectWriting(nullptr), S_OK);
  const std::string a = "{7E570000-0000-4000-8000-00000000000A}";
  const std::string null = "{00000000-0000-0000-0000-000000000000}";
  // A refused or fruitless call is journaled too: the null id registration and the second
  // unregistering both have lines. The change value 0x10 appears as 16, and the test-side queries
  // such as factoryName and objectCount leave none.
  EXPECT_EQ(kvs::testing::journal("kvtyp.objmgr").lines(),
            (Lines{"RegisterFactory {00000002-7E57-AAAA-AAAA-050B00000000} Probe -1",
                   "UnregisterFactory {00000002-7E57-AAAA-AAAA-050B00000000}",
                   "UnregisterFactory {00000002-7E57-AAAA-AAAA-050B00000000}", "RegisterObject " + a,
                   "RegisterObject " + a, "GetObjectByID " + a, "GetObjectByID " + null,
                   "RegisterObject " + null, "UnregisterObject " + a, "UnregisterObject " + a,
                   "OnIdChanged " + a, "OnObjectChanged " + a + " 16",
                   "OnDependency " + a + " " + null + " 1", "Flush", "OnGripTrigger",
                   "OnObjectWriting null"}));
}

// Adding holds the object and runs the test's handler; removing drops it; the selection comes from the
// script, a cancelled one appending nothing.
TEST(KvTypObjManager, CurrentDocumentAndSelection) {
  auto& manager = fakes::objManager();
  auto* probe = new Probe;
  probe->m_id = kvsWorkID(kIdA);
  probe->AddRef();
  IKvObject* handled = nullptr;
  manager.setAddObjectHandler([&](IKvObject* object) {
    handled = object;
    // S_FALSE differs from S_OK, so the check on AddObject can tell that the handler's answer was
    // passed through.
    return S_FALSE;
  });
  EXPECT_EQ(gpKvObjManager->AddObject(probe), S_FALSE) << "the handler's answer";
  EXPECT_EQ(handled, static_cast<IKvObject*>(probe));
  // One reference belongs to the test and one to the manager. The object is held even though the
  // handler answered S_FALSE.
  EXPECT_EQ(probe->GetKtRefCount(), 2);
  EXPECT_EQ(gpKvObjManager->AddObject(nullptr), E_INVALIDARG);
  EXPECT_EQ(gpKvObjManager->RemoveObject(kvsWorkID(kIdA)), S_OK);
  EXPECT_EQ(gpKvObjManager->RemoveObject(kvsWorkID(kIdA)), S_FALSE);
  EXPECT_EQ(probe->GetKtRefCount(), 1);
  probe->Release();

  const kvsWorkID picked(kIdA);
  // The same id is given twice on purpose: the selection is not reduced to distinct ids, so the
  // array ends with 2 entries.
  kvs::testing::script().add(kvs::testing::ObjectSelection({picked, picked}));
  // The cancelled answer carries an id as well. If it were appended, the size would become 3
  // instead of staying at 2.
  kvs::testing::script().add(kvs::testing::ObjectSelection({picked}, E_ABORT));
  KvsArray<kvsWorkID> ids;
  EXPECT_EQ(gpKvObjManager->SelectObjects(ids, 0, u"Select objects"), S_OK);
  EXPECT_EQ(ids.GetSize(), 2);
  EXPECT_EQ(gpKvObjManager->SelectObjects(ids, 1, nullptr), E_ABORT);
  EXPECT_EQ(ids.GetSize(), 2) << "a cancelled selection appends nothing";

  const std::string a = "{7E570000-0000-4000-8000-00000000000A}";
  EXPECT_EQ(kvs::testing::journal("kvtyp.objmgr").lines(),
            (Lines{"AddObject " + a, "AddObject null", "RemoveObject " + a, "RemoveObject " + a,
                   "SelectObjects 0 Select objects", "SelectObjects 1 null"}));
}

TEST(KvTypObjManager, WordsAndBalanceCheck) {
  auto& manager = fakes::objManager();
  EXPECT_EQ(gpKvObjManager->GetRefreshStamp(), 0);
  manager.bumpStamp();
  EXPECT_EQ(gpKvObjManager->GetRefreshStamp(), 1);
  EXPECT_FALSE(gpKvObjManager->_slot43());
  manager.setSlot43(true);
  EXPECT_TRUE(gpKvObjManager->_slot43());
  EXPECT_FALSE(gpKvObjManager->IsRefreshSuspended());
  manager.setRefreshSuspended(true);
  EXPECT_TRUE(gpKvObjManager->IsRefreshSuspended());

  // Only the address of this variable matters, as a recognisable pointer for the manager to hand
  // back.
  int database = 0;
  gpKvObjManager->BeginBatch(&database);
  EXPECT_EQ(manager.batchDatabase(), &database);
  gpKvObjManager->BeginLoad();
  gpKvObjManager->EndLoad();
  // The load was closed by its EndLoad while the batch is still open, so the batch is the only
  // imbalance reported.
  EXPECT_EQ(manager.checkBalanced(), (Lines{"batches unbalanced: depth 1"}));
  gpKvObjManager->BeginLoad();
  // The end checks put the journal's name in front of the manager's message. The batch is open
  // here too, so the load line is searched for instead of being expected alone.
  const Lines failures = kvs::testing::runEndChecks();
  EXPECT_NE(std::find(failures.begin(), failures.end(), "kvtyp.objmgr: loads unbalanced: depth 1"),
            failures.end());
  // Both depths go back to zero before the test finishes, so its own end check has nothing left to
  // report.
  gpKvObjManager->EndLoad();
  gpKvObjManager->EndBatch();
  EXPECT_TRUE(manager.checkBalanced().empty());
}

TEST(KvTypManagers, ResetRestoresDefaultsAndReinstalls) {
  // Every value set from here on differs from its default, so a field that the reset missed would
  // show up below.
  fakes::objManager().setModeWord(7);
  fakes::objManager().bumpStamp();
  fakes::objManager().BeginLoad();
  fakes::context().setName(55, KvsStringW(u"other"));
  fakes::context().setProductCode(32);
  fakes::context().setMainWnd(reinterpret_cast<HWND>(0x10010));
  fakes::defParams().setParam(5, 3);
  gpKvObjManager->RegisterFactory(kPlainClass, MakeProbe, nullptr, -1, 0, 0);
  // The test takes no reference of its own, so the manager's is the only one. The reset destroys
  // the object, and held must not be used after it.
  auto* held = new Probe;
  held->m_id = kvsWorkID(kIdA);
  gpKvObjManager->RegisterObject(held);
  // Clearing the globals shows that the reset installs the managers again instead of merely
  // resetting those that are still in place.
  gpKvObjManager = nullptr;
  gpKvContext = nullptr;
  gpKvDefParamManager = nullptr;

  kvs::testing::resetAll();

  // These three stop the test on failure, because the checks after them call through the pointers.
  ASSERT_EQ(gpKvObjManager, &fakes::objManager());
  ASSERT_EQ(gpKvContext, &fakes::context());
  ASSERT_EQ(gpKvDefParamManager, &fakes::defParams());
  EXPECT_EQ(fakes::objManager().mode(), 0u);
  EXPECT_EQ(gpKvObjManager->GetRefreshStamp(), 0);
  EXPECT_EQ(fakes::objManager().loadDepth(), 0);
  EXPECT_FALSE(fakes::objManager().hasFactory(kPlainClass));
  EXPECT_EQ(g_live, 0) << "the reset releases the loaded objects";
  EXPECT_TRUE(gpKvContext->GetName(55) == u"KV");
  EXPECT_EQ(gpKvContext->GetProductCode(), 1);
  EXPECT_EQ(gpKvContext->GetMainWnd(), nullptr);
  EXPECT_EQ(gpKvDefParamManager->getDefParam(5, 0x8000, nullptr), 0);
}

// Query 15 of the frame manager answers what the test set, false by default and after a reset, and
// journals nothing.
TEST(KvTypManagers, FrameManagerQuery15IsSettable) {
  fakes::RecordingFrmManager& frames = fakes::frmManager();
  ASSERT_EQ(gpKvFrmManager, &frames);
  EXPECT_FALSE(gpKvFrmManager->_slot15());
  frames.setSlot15(true);
  EXPECT_TRUE(gpKvFrmManager->_slot15());
  frames.reset();
  EXPECT_FALSE(gpKvFrmManager->_slot15());
  // Covers the whole test: neither the setter, the queries nor the reset wrote to the frames
  // journal.
  EXPECT_TRUE(kvs::testing::journal("kvtyp.frames").lines().empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace

namespace {
namespace KVS_UNITY_ID {

// The objects under edit: answered in order, replaced by a later list, emptied by the reset; the
// operation after the flush is journaled beside it.
TEST(KvTypObjManager, AnswersTheObjectsUnderEditAndJournalsTheEditEnd) {
  const kvsWorkID a{kIdA};
  kvsWorkID b;
  // One nonzero field is enough to make b different from both the null id and a.
  b.guid.Data1 = 0x7E570002;
  KvsArray<kvsWorkID> ids;
  ids.Add(a);  // emptied by the answer
  EXPECT_EQ(gpKvObjManager->GetEditIds(ids), S_OK);
  EXPECT_EQ(ids.GetSize(), 0);

  // b comes before a, so the checks on ids[0] and ids[1] show that the given order is kept.
  fakes::objManager().setEditIds({b, a});
  EXPECT_EQ(gpKvObjManager->GetEditIds(ids), S_OK);
  ASSERT_EQ(ids.GetSize(), 2);
  EXPECT_TRUE(ids[0] == b);
  EXPECT_TRUE(ids[1] == a);
  EXPECT_EQ(gpKvObjManager->Flush(), S_OK);
  EXPECT_EQ(gpKvObjManager->FinishEdit(), S_OK);
  // The number after GetEditIds is how many ids were answered, not how many the caller's array
  // held: the first call came in with one id and shows 0.
  EXPECT_EQ(kvs::testing::journal("kvtyp.objmgr").lines(), (Lines{"GetEditIds 0", "GetEditIds 2", "Flush", "FinishEdit"}));

  fakes::objManager().reset();
  EXPECT_TRUE(fakes::objManager().editIds().empty());
}

// The listing answers the placed objects of the asked classes whose boxes meet the bounds; the reset
// removes them.
TEST(KvTypObjManager, ListingAnswersPlacedObjectsByClassAndBox) {
  auto& manager = kvs::testing::kvtyp::objManager();
  const GUID lineClass = KvsPlatformGuid(0x00000005, KVS_GUID_GROUP_OBJECT_MODEL);
  const GUID otherClass = KvsPlatformGuid(0x00000006, KVS_GUID_GROUP_OBJECT_MODEL);
  kvsWorkID near, far, other;
  near.Generate();
  far.Generate();
  other.Generate();
  // The bounds used below run from (1,-1) to (5,1). This box, (0,0) to (2,2), overlaps them for x
  // from 1 to 2 and y from 0 to 1. The box of far starts at 50 and lies outside. The box of other
  // is the single point (1,1), a corner of the bounds, and touching counts as meeting.
  manager.placeObject(near, lineClass, KvGePoint3d(0, 0, 0), KvGePoint3d(2, 2, 0));
  manager.placeObject(far, lineClass, KvGePoint3d(50, 50, 0), KvGePoint3d(60, 60, 0));
  manager.placeObject(other, otherClass, KvGePoint3d(1, 1, 0), KvGePoint3d(1, 1, 0));
  // An empty class list asks for every class, and bounds that were never extended set no limit, so
  // list({}, false) returns all placed objects in the order they were placed.
  auto list = [&](std::vector<GUID> classes, bool bounded) {
    PlotRequest request;
    request.mode = 42;
    for (const GUID& id : classes) request.classIds.Add(id);
    if (bounded) {
      request.bounds.extend(KvGePoint3d(1, -1, 0));
      request.bounds.extend(KvGePoint3d(5, 1, 0));
    }
    KvsArray<kvsWorkID> ids;
    ids.Add(far);  // emptied first
    EXPECT_EQ(gpKvObjManager->ListObjects(ids, request), S_OK);
    std::vector<kvsWorkID> found;
    for (int i = 0; i < ids.GetSize(); ++i) found.push_back(ids[i]);
    return found;
  };
  // Starts the journal afresh, so that the comparison below sees only the three listings.
  kvs::testing::journal("kvtyp.objmgr").clear();
  EXPECT_EQ(list({lineClass}, true), std::vector<kvsWorkID>{near});
  EXPECT_EQ(list({lineClass, otherClass}, true), (std::vector<kvsWorkID>{near, other}));
  EXPECT_EQ(list({}, false), (std::vector<kvsWorkID>{near, far, other}));
  // The numbers are the mode, the count of asked classes, 1 or 0 for bounded or not, and the count
  // of ids found. The second line therefore reads mode 42, two classes, bounded, two found.
  EXPECT_EQ(kvs::testing::journal("kvtyp.objmgr").lines(),
            (std::vector<std::string>{"ListObjects 42 1 1 1", "ListObjects 42 2 1 2", "ListObjects 42 0 0 3"}));
  manager.reset();
  EXPECT_TRUE(list({}, false).empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
