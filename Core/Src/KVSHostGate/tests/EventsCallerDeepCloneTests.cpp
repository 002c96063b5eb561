// The event bridge's deep-clone handlers: the pairs recorded, objects a cloned platform object refers
// to cloned on the fly, the clones told their new references, and the deep-clone state through it all.
#include <CKvDbEntity.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbIdMapping.h>
#include <Host/AcEdReactor.h>
#include <Host/Testing/CloneTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "EventsCaller/CKvXlateIdsWatcher.h"
#include "EventsCaller/DeepCloneState.h"
#include "EventsCaller/EventBridgeRows.h"
#include "GateObjects/EntityFactoryRows.h"
#include "Managers/IdLinkMap.h"
#include "NativeGateFixture.h"
#include "kvsBaseObject/kvsDbObject.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::IdText;
using testing::Contains;
using testing::ElementsAre;
using WorkIdMap = KvsMapEx<kvsWorkID, const kvsWorkID&, kvsWorkID, const kvsWorkID&>;

struct Ref {
  kvsWorkID id;
  DWORD flags;
};

// Set by a test: the next translation event a reference shape gets throws.
bool gThrowOnTranslation = false;

// A platform entity that refers to other objects: its references (id and flag word) follow the base's
// data in its stream, and the translation event rewrites them through the map it is given.
class RefShape : public CKvDbEntity {
 public:
  std::vector<Ref> refs;
  // What the translation event brought: the map's pairs, the source id, whether a deep clone counted
  // as running then.
  std::vector<std::pair<kvsWorkID, kvsWorkID>> gotMap;
  kvsWorkID gotSource;
  int translations = 0;
  bool runningWhenTold = true;

  HRESULT write(IKvsStream* stream) override {
    const HRESULT hr = CKvDbEntity::write(stream);
    if (FAILED(hr)) return hr;
    stream->writeInt(static_cast<std::int32_t>(refs.size()));
    // Each reference as its GUID (the data read back) and as a work id, which the stream's watcher
    // meets with its flags.
    for (const Ref& ref : refs) {
      stream->writeInt(static_cast<std::int32_t>(ref.flags));
      stream->writeGuid(ref.id.guid);
      stream->writeWorkID(ref.id, ref.flags);
    }
    return hr;
  }
  HRESULT read(IKvsStream* stream) override {
    const HRESULT hr = CKvDbEntity::read(stream);
    if (FAILED(hr)) return hr;
    std::int32_t count = 0;
    if (stream->readInt(count) != S_OK) return hr;
    refs.clear();
    for (std::int32_t i = 0; i < count; ++i) {
      std::int32_t flags = 0;
      GUID guid{};
      kvsWorkID met;
      if (stream->readInt(flags) != S_OK || stream->readGuid(guid) != S_OK ||
          stream->readWorkID(met, 0) != S_OK)
        return E_FAIL;
      Ref ref{kvsWorkID(guid), static_cast<DWORD>(flags)};
      refs.push_back(ref);
    }
    return hr;
  }
  HRESULT onSystemEvent(std::int32_t event, WPARAM wParam, LPARAM lParam) override {
    if (event == 1) {
      ++translations;
      runningWhenTold = gDeepCloneState.IsRunning();
      if (gThrowOnTranslation) {
        gThrowOnTranslation = false;
        throw std::runtime_error("translation refused");
      }
      auto* map = reinterpret_cast<WorkIdMap*>(wParam);
      gotSource = *reinterpret_cast<const kvsWorkID*>(lParam);
      gotMap.clear();
      for (int i = 0; i < map->GetKeyArray().GetSize(); ++i)
        if (const kvsWorkID* key = map->GetKeyArray()[i]) gotMap.emplace_back(*key, *map->PLookup(*key));
      for (Ref& ref : refs)
        if (const kvsWorkID* mapped = map->PLookup(ref.id)) ref.id = *mapped;
    }
    return CKvDbEntity::onSystemEvent(event, wParam, lParam);
  }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

HRESULT NewRefShape(IKvObject** object) {
  if (!object) return E_INVALIDARG;
  auto* made = new RefShape;
  *object = made ? static_cast<IKvObject*>(made) : nullptr;
  return made ? S_OK : E_OUTOFMEMORY;
}

// An editor reactor whose deep-clone events run what a test sets.
struct Probe : AcEditorReactor {
  std::function<void(AcDbIdMapping&)> xlation, end;
  void beginDeepCloneXlation(AcDbIdMapping& map, Acad::ErrorStatus*) override {
    if (xlation) xlation(map);
  }
  void endDeepClone(AcDbIdMapping& map) override {
    if (end) end(map);
  }
};

class DeepCloneXlationTest : public kvs::testing::gate::NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    kvsDbObject::rxInit();
    kvs::testing::registerSamples();
    ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewRefShape, nullptr, -1, 0, 0),
              S_OK);
    gThrowOnTranslation = false;
    // The probe before the bridge sees each event first, the one after it sees the bridge's work done.
    acedEditor->addReactor(&m_before);
    AddEditorReactor();
    acedEditor->addReactor(&m_after);
    gEventsCaller.AttachToDatabase(m_db);
    m_dest = AddBlock(u"DEST");
    for (const char* channel : {"kvxctl.dispatcher", "kvtyp.objmgr", "kvxctl.object"})
      kvs::testing::journal(channel).clear();
  }
  void TearDown() override {
    gEventsCaller.DetachFromDatabase(m_db);
    acedEditor->removeReactor(&m_after);
    RemoveEditorReactor();
    acedEditor->removeReactor(&m_before);
    kvs::testing::faults().clear();
    EXPECT_FALSE(gDeepCloneState.IsRunning()) << "no test leaves a deep clone running";
    gDeepCloneState.End();
    gThrowOnTranslation = false;
    kvs::testing::kvtyp::objManager().reset();
    NativeGateTest::TearDown();
  }

  static void SetMode(DWORD mode) { kvs::testing::kvtyp::objManager().setModeWord(mode); }
  static kvsWorkID WorkId(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, true); }

  // A custom entity carrying a reference shape with the references, in model space; its id.
  AcDbObjectId AddShape(std::vector<Ref> refs = {}) {
    IKvObject* made = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &made, 1), S_OK);
    MObjPtr<IKvDbObject> platform(MComQIPtr<IKvDbObject, &IID_IKvDbObject>(made).p);
    if (made) made->Release();
    auto* shape = dynamic_cast<RefShape*>(platform.p);
    EXPECT_NE(shape, nullptr);
    if (shape) shape->refs = std::move(refs);
    auto* carrier = new kvsDbObject;
    carrier->setDbObject(platform.p);
    return Append(carrier);
  }
  // Runs work on the reference shape a custom entity carries (nothing when it has none).
  template <class F>
  static void WithShape(const AcDbObjectId& id, F&& work) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
    const kvsDbObject* carrier = kvsDbObject::cast(object);
    RefShape* shape = carrier ? dynamic_cast<RefShape*>(carrier->dbObject()) : nullptr;
    EXPECT_NE(shape, nullptr);
    if (shape) work(*shape);
    object->close();
  }
  // The clone of id the mapping holds (null when none).
  static AcDbObjectId CloneOf(const AcDbIdMapping& map, const AcDbObjectId& id) {
    AcDbIdPair pair(id, AcDbObjectId(), false);
    return map.compute(pair) ? pair.value() : AcDbObjectId();
  }
  static AcDbObjectIdArray Ids(std::initializer_list<AcDbObjectId> ids) {
    AcDbObjectIdArray array;
    for (const AcDbObjectId& id : ids) array.append(id);
    return array;
  }
  Acad::ErrorStatus Copy(std::initializer_list<AcDbObjectId> ids, AcDbIdMapping& map) {
    return m_db->deepCloneObjects(Ids(ids), m_dest, map);
  }
  std::size_t ModelSpaceCount() const {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, m_db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    const std::size_t count = AcDbBlockTableRecord::cast(object)->kvsEntityIds().size();
    object->close();
    return count;
  }
  static std::vector<std::string> Lines(const char* channel, const std::string& kind) {
    std::vector<std::string> lines;
    for (const std::string& line : kvs::testing::journal(channel).lines())
      if (line.rfind(kind, 0) == 0) lines.push_back(line);
    return lines;
  }

  Probe m_before, m_after;
  AcDbObjectId m_dest;
};

// A copy whose shape refers to a custom entity outside the copied set: that entity is cloned into its
// own owner, once however often it is referred to, and the copy refers to its clone afterwards.
TEST_F(DeepCloneXlationTest, ReferencedObjectOutsideTheCopyIsClonedAndTheCopyRefersToItsClone) {
  const AcDbObjectId target = AddShape();
  const kvsWorkID targetId = WorkId(target);
  const AcDbObjectId copied = AddShape({{targetId, 0x14}, {targetId, 0x14}});
  const std::size_t before = ModelSpaceCount();
  SetMode(0x100);  // the state stays for the rest of the command
  AcDbIdMapping map;
  ASSERT_EQ(Copy({copied}, map), Acad::eOk);

  const AcDbObjectId targetClone = CloneOf(map, target);
  ASSERT_FALSE(targetClone.isNull());
  EXPECT_EQ(ModelSpaceCount(), before + 1) << "one clone for both references, in the source's owner";
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, targetClone, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(object->ownerId(), m_db->modelSpaceId());
  object->close();
  EXPECT_TRUE(gDeepCloneState.IsRunning());
  const AcDbObjectId* recorded = gDeepCloneState.SrcToClone().PLookup(target);
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(*recorded, targetClone);
  EXPECT_TRUE(gDeepCloneState.IsClone(targetClone));
  EXPECT_TRUE(gDeepCloneState.IsSource(copied));

  const kvsWorkID targetCloneId = gIdsManager.getKvsIdByAcadId(targetClone, false);
  ASSERT_FALSE(targetCloneId.isNull());
  WithShape(CloneOf(map, copied), [&](RefShape& shape) {
    EXPECT_EQ(shape.translations, 1);
    EXPECT_EQ(shape.gotSource, WorkId(copied));
    EXPECT_THAT(shape.gotMap, Contains(std::make_pair(targetId, targetCloneId)));
    ASSERT_EQ(shape.refs.size(), 2u);
    EXPECT_EQ(shape.refs[0].id, targetCloneId);
    EXPECT_EQ(shape.refs[1].id, targetCloneId);
  });
  WithShape(copied,
            [&](RefShape& shape) { EXPECT_EQ(shape.refs[0].id, targetId) << "the source is left alone"; });

  // The command's end resets the state.
  gEventsCaller.commandEnded(u"COPY");
  EXPECT_FALSE(gDeepCloneState.IsRunning());
  EXPECT_TRUE(gDeepCloneState.SrcToClone().IsEmpty() && gDeepCloneState.CloneToSrc().IsEmpty());
  EXPECT_FALSE(gDeepCloneState.HasFiled());
}

// An object cloned on the fly is streamed in a further pass, so what it refers to is cloned too.
TEST_F(DeepCloneXlationTest, ObjectsClonedOnTheFlyAreStreamedInAnotherPass) {
  const AcDbObjectId last = AddShape();
  const AcDbObjectId middle = AddShape({{WorkId(last), 0x14}});
  const AcDbObjectId first = AddShape({{WorkId(middle), 0x14}});
  AcDbIdMapping map;
  ASSERT_EQ(Copy({first}, map), Acad::eOk);
  EXPECT_FALSE(CloneOf(map, middle).isNull());
  EXPECT_FALSE(CloneOf(map, last).isNull());
  EXPECT_FALSE(gDeepCloneState.IsRunning());
}

// The reference flags decide: both bits 4 and 16 clone; every id goes to the base first.
TEST_F(DeepCloneXlationTest, OnlyHardReferencesClone) {
  struct Row {
    DWORD flags;
    bool cloned;
  };
  for (const Row& row : {Row{KVS_REF_NONE, false}, Row{4, false}, Row{16, false}, Row{0x14, true},
                         Row{0x14 | 0x100 | 1, true}}) {
    SCOPED_TRACE(row.flags);
    const AcDbObjectId target = AddShape();
    const kvsWorkID targetId = WorkId(target);
    kvs::testing::kvtyp::subentIdent().setSubent(targetId, KvSubentId{targetId, 14, 3});
    const AcDbObjectId copied = AddShape();
    int unresolved = -1;
    m_after.xlation = [&](AcDbIdMapping& map) {
      CKvXlateIdsWatcher watcher(map);
      KvsStreamPtr stream;
      ASSERT_EQ(kvsCreateStream(stream), S_OK);
      watcher.Start();
      watcher.SetDone();
      EXPECT_EQ(stream->writeWorkID(targetId, row.flags), S_OK);
      unresolved = watcher.Unresolved().GetSize();
      EXPECT_EQ(!watcher.IsDone(), row.cloned) << "a clone clears the done flag";
    };
    AcDbIdMapping map;
    ASSERT_EQ(Copy({copied}, map), Acad::eOk);
    EXPECT_EQ(unresolved, 1);
    EXPECT_EQ(!CloneOf(map, target).isNull(), row.cloned);
  }
  m_after.xlation = nullptr;
}

// What each deep-clone context gets: pairs always; streaming and cloning on the fly for copy and
// objects; remapping for copy, explode, objects and insert-copy; the dispatcher's begin and end always.
TEST_F(DeepCloneXlationTest, ContextTable) {
  struct Row {
    AcDb::DeepCloneType context;
    bool streams, remaps;
  };
  const Row rows[] = {{AcDb::kDcCopy, true, true},
                      {AcDb::kDcExplode, false, true},
                      {AcDb::kDcBlock, false, false},
                      {AcDb::kDcXrefBind, false, false},
                      {AcDb::kDcSymTableMerge, false, false},
                      {AcDb::kDcInsert, false, false},
                      {AcDb::kDcWblock, false, false},
                      {AcDb::kDcObjects, true, true},
                      {AcDb::kDcXrefInsert, false, false},
                      {AcDb::kDcInsertCopy, false, true},
                      {AcDb::kDcWblkObjects, false, false}};
  SetMode(0x100);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.context);
    const AcDbObjectId target = AddShape();
    const AcDbObjectId copied = AddShape({{WorkId(target), 0x14}});
    kvs::testing::journal("kvxctl.dispatcher").clear();
    AcDbIdMapping map;
    ASSERT_EQ(kvs::testing::host::runDeepClone(Ids({copied}), m_dest, row.context, map), Acad::eOk);
    EXPECT_TRUE(gDeepCloneState.IsSource(copied));
    EXPECT_EQ(!CloneOf(map, target).isNull(), row.streams);
    WithShape(CloneOf(map, copied),
              [&](RefShape& shape) { EXPECT_EQ(shape.translations, row.remaps ? 1 : 0); });
    EXPECT_THAT(Lines("kvxctl.dispatcher", "OnEvent"),
                ElementsAre("OnEvent 10 null null", "OnEvent 11 null null"));
    gDeepCloneState.End();
  }
}

// The state's life: set for the translation, clear while the clones are told, reset at the end unless
// mode bit 0x100 keeps it for the command's end; the first map turns round when objects were filed out
// and not read back.
TEST_F(DeepCloneXlationTest, StateThroughTheLifecycle) {
  const AcDbObjectId copied = AddShape();
  bool runningInXlation = false;
  m_after.xlation = [&](AcDbIdMapping&) { runningInXlation = gDeepCloneState.IsRunning(); };
  AcDbIdMapping plain;
  ASSERT_EQ(Copy({copied}, plain), Acad::eOk);
  EXPECT_TRUE(runningInXlation);
  WithShape(CloneOf(plain, copied), [](RefShape& shape) { EXPECT_FALSE(shape.runningWhenTold); });
  EXPECT_FALSE(gDeepCloneState.IsRunning()) << "reset without mode bit 0x100";
  EXPECT_TRUE(gDeepCloneState.SrcToClone().IsEmpty());

  struct Row {
    const char* name;
    bool fileOut;
  };
  for (const Row& row : {Row{"nothing filed", false}, Row{"an object filed out", true}}) {
    SCOPED_TRACE(row.name);
    SetMode(0x100);  // the command's end of the row before set another
    const AcDbObjectId filed = AddShape();
    m_after.xlation = [&](AcDbIdMapping&) {
      if (!row.fileOut) return;
      AcDbMemoryDwgFiler filer(AcDb::kIdXlateFiler, m_db);
      AcDbObject* object = nullptr;
      ASSERT_EQ(acdbOpenObject(object, filed, AcDb::kForRead), Acad::eOk);
      EXPECT_EQ(object->dwgOutFields(&filer), Acad::eOk);
      object->close();
    };
    AcDbIdMapping map;
    ASSERT_EQ(Copy({copied}, map), Acad::eOk);
    const AcDbObjectId clone = CloneOf(map, copied);
    EXPECT_TRUE(gDeepCloneState.IsRunning()) << "kept for the command's end";
    EXPECT_EQ(gDeepCloneState.HasFiled(), row.fileOut);
    const AcDbObjectId* mapped = gDeepCloneState.SrcToClone().PLookup(row.fileOut ? clone : copied);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(*mapped, row.fileOut ? copied : clone);
    EXPECT_EQ(gDeepCloneState.IsSource(copied), !row.fileOut);
    EXPECT_EQ(gDeepCloneState.IsSource(clone), row.fileOut);
    EXPECT_TRUE(gDeepCloneState.IsClone(clone));
    gEventsCaller.commandEnded(u"COPY");
    EXPECT_FALSE(gDeepCloneState.IsRunning());
    EXPECT_TRUE(gDeepCloneState.SrcToClone().IsEmpty() && gDeepCloneState.CloneToSrc().IsEmpty());
    EXPECT_FALSE(gDeepCloneState.HasFiled());
  }

  // An aborted clone resets the state and still tells the dispatcher.
  m_after.xlation = nullptr;
  kvs::testing::faults().failAlways("host.clone", Acad::eInvalidInput);
  kvs::testing::journal("kvxctl.dispatcher").clear();
  AcDbIdMapping aborted;
  EXPECT_EQ(kvs::testing::host::runDeepClone(Ids({copied}), m_dest, AcDb::kDcCopy, aborted),
            Acad::eInvalidInput);
  EXPECT_FALSE(gDeepCloneState.IsRunning());
  EXPECT_TRUE(gDeepCloneState.SrcToClone().IsEmpty());
  EXPECT_THAT(Lines("kvxctl.dispatcher", "OnEvent"),
              ElementsAre("OnEvent 10 null null", "OnEvent 11 null null"));
}

// Mode bits 0x10080 hand the clones' platform ids to the object manager; the remapping runs inside two
// nested batches.
TEST_F(DeepCloneXlationTest, HandOverAndBatches) {
  const AcDbObjectId target = AddShape();
  const AcDbObjectId copied = AddShape({{WorkId(target), 0x14}});
  for (const DWORD mode : {0x80u, 0x10000u, 0u}) {
    SCOPED_TRACE(mode);
    SetMode(mode);
    std::vector<std::string> batches;
    m_before.end = [](AcDbIdMapping&) { kvs::testing::journal("kvtyp.objmgr").clear(); };
    m_after.end = [&](AcDbIdMapping&) {
      for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
        if (line.find("Batch") != std::string::npos) batches.push_back(line);
    };
    std::vector<std::string> handed;
    m_after.xlation = [&](AcDbIdMapping&) { handed = Lines("kvtyp.objmgr", "OnIdsHandedOver"); };
    kvs::testing::journal("kvtyp.objmgr").clear();
    AcDbIdMapping map;
    ASSERT_EQ(Copy({copied}, map), Acad::eOk);
    EXPECT_THAT(batches, ElementsAre("BeginBatch null", "BeginBatch null", "EndBatch", "EndBatch"));
    if (mode == 0) {
      EXPECT_TRUE(handed.empty());
      continue;
    }
    ASSERT_EQ(handed.size(), 1u);
    const std::string expected = "OnIdsHandedOver 2 " +
                                 IdText(gIdsManager.getKvsIdByAcadId(CloneOf(map, copied), false)) + " " +
                                 IdText(gIdsManager.getKvsIdByAcadId(CloneOf(map, target), false));
    EXPECT_EQ(handed[0], expected);
  }
  m_before.end = m_after.end = nullptr;
  m_after.xlation = nullptr;
}

// Clones without a platform id are left out of the remapping map, and none is made for them: without
// the bridge as database reactor no clone gets one when it is appended, so no clone is told.
TEST_F(DeepCloneXlationTest, ClonesWithoutAPlatformIdAreLeftOut) {
  const AcDbObjectId copied = AddShape();
  const AcDbObjectId line = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  AcDbIdMapping map;
  gEventsCaller.DetachFromDatabase(m_db);
  const Acad::ErrorStatus status = Copy({copied, line}, map);
  gEventsCaller.AttachToDatabase(m_db);
  ASSERT_EQ(status, Acad::eOk);
  for (const AcDbObjectId& source : {copied, line}) {
    kvsWorkID none;
    EXPECT_FALSE(gIdsManager.LookupByAcadId(CloneOf(map, source), none, false)) << "none made";
  }
  WithShape(CloneOf(map, copied), [](RefShape& shape) { EXPECT_EQ(shape.translations, 0); });
}

// Sources that do not open, streams that cannot be made and owners that do not open for write are
// skipped; the copy completes.
TEST_F(DeepCloneXlationTest, FailuresAreSkippedSilently) {
  struct Row {
    const char* name;
    std::function<void(const AcDbObjectId& copied, const AcDbObjectId& target)> arm;
  };
  const Row rows[] = {
      {"source does not open",
       [](const AcDbObjectId& copied, const AcDbObjectId&) {
         kvs::testing::host::failOpen(copied, Acad::eWasOpenForWrite);
       }},
      {"no stream",
       [](const AcDbObjectId&, const AcDbObjectId&) { kvs::testing::faults().failAlways("kvtyp.stream"); }},
      {"owner does not open for write",
       [this](const AcDbObjectId&, const AcDbObjectId&) {
         kvs::testing::host::failOpen(m_db->modelSpaceId(), Acad::eWasOpenForWrite);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AcDbObjectId target = AddShape();
    const AcDbObjectId copied = AddShape({{WorkId(target), 0x14}});
    // Armed for the bridge's translation only: the host's own translation follows.
    m_before.xlation = [&](AcDbIdMapping&) { row.arm(copied, target); };
    m_after.xlation = [](AcDbIdMapping&) { kvs::testing::faults().clear(); };
    AcDbIdMapping map;
    ASSERT_EQ(Copy({copied}, map), Acad::eOk);
    EXPECT_TRUE(CloneOf(map, target).isNull());
    EXPECT_FALSE(CloneOf(map, copied).isNull());
    EXPECT_FALSE(Logged("ERROR"));
  }
  m_before.xlation = m_after.xlation = nullptr;
}

// A platform object that throws while it is told: logged, both batches ended, the end still told.
TEST_F(DeepCloneXlationTest, AnExceptionWhileRemappingIsLoggedAndTheBatchesEnd) {
  const AcDbObjectId copied = AddShape();
  gThrowOnTranslation = true;
  AcDbIdMapping map;
  ASSERT_EQ(Copy({copied}, map), Acad::eOk);
  EXPECT_TRUE(Logged("LOGERR marco"));
  EXPECT_TRUE(Logged("8000FFFF"));
  EXPECT_EQ(kvs::testing::kvtyp::objManager().batchDepth(), 0);
  EXPECT_THAT(Lines("kvxctl.dispatcher", "OnEvent"),
              ElementsAre("OnEvent 10 null null", "OnEvent 11 null null"));
  EXPECT_FALSE(gDeepCloneState.IsRunning());
}

// The trace lines while Verbose is on.
TEST_F(DeepCloneXlationTest, TracesEachEventWithItsContext) {
  const AcDbObjectId copied = AddShape();
  gbVerbose = true;
  AcDbIdMapping map;
  ASSERT_EQ(kvs::testing::host::runDeepClone(Ids({copied}), m_dest, AcDb::kDcObjects, map), Acad::eOk);
  kvs::testing::faults().failAlways("host.clone", Acad::eInvalidInput);
  AcDbIdMapping aborted;
  EXPECT_NE(kvs::testing::host::runDeepClone(Ids({copied}), m_dest, AcDb::kDcExplode, aborted), Acad::eOk);
  gbVerbose = false;
  for (const char* text :
       {"beginDeepClone\"8\"", "beginDeepCloneXlation\"8\"", "endDeepClone\"8\"", "abortDeepClone\"1\""})
    EXPECT_TRUE(Logged(text)) << text;
}

}  // namespace KVS_UNITY_ID
}  // namespace
