// Tests of the platform-object block a custom entity files in its DWG record: the round trip, the
// refused and damaged blocks, the class choices, the registration rule, the read's guards and the style
// references.
#include "DocumentTestFixture.h"
#include "GateObjects/CAcGateStreamIdsWatcher.h"
#include "GateObjects/EntityFactoryRows.h"
#include "KVSEntity/CKVSEntity2.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "StartupTestSupport.h"

#include "CarrierTesting.h"

#include <CDbObject.h>
#include <CKvDbEntity.h>
#include <KVSGeometry.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/CDbEntityPrototype.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Com.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <Host/AcDbFiler.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GuidText;

using Filer = AcDbMemoryDwgFiler;
using kvs::testing::gate::DocumentTest;

constexpr CLSID kProbeClass = {0x00000009, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
constexpr CLSID kGroup4Class = KvsPlatformGuid(0x0000001B, KVS_GUID_GROUP_0004);
constexpr CLSID kGroup16Class = KvsPlatformGuid(0x0000001B, KVS_GUID_GROUP_0016);
constexpr CLSID kLinetypeScaleClass = {0xEB98CA4F, 0x8D76, 0x4D9C, {0xB7, 0x92, 0xC7, 0xA5, 0x89, 0xD9, 0x3E, 0xC5}};

// The probe's scripted behaviour, for the current test.
struct ProbeScript {
  HRESULT write = S_OK;
  HRESULT read = S_OK;
  bool readThrows = false;
  bool clearsWorkId = false;  // the read leaves the platform object without a work id
  std::optional<double> scaleSeen;  // property 514 of the owner while it read
  std::vector<std::string> parameters;  // "<flags> <name>=<text>" per parameter list
};
ProbeScript gProbe;

// A sink with its own data (one integer) whose write and read answer what the script says.
class Probe : public IKvCdEntity {
 public:
  std::int32_t value = 7;

  HRESULT write(IKvsStream* stream) override {
    if (FAILED(gProbe.write)) return gProbe.write;
    return stream->writeInt(value);
  }
  HRESULT read(IKvsStream* stream) override {
    if (auto* entity = dynamic_cast<CDbEntityPrototype*>(owner())) {
      double scale = 0.0;
      if (entity->m_propCache.getRProperty(kGEP_LinetypeScale, scale)) gProbe.scaleSeen = scale;
    }
    if (gProbe.readThrows) throw std::runtime_error("probe read failed");
    if (FAILED(gProbe.read)) return gProbe.read;
    return stream->readInt(value);
  }
  HRESULT setParameters(KvsParamList& params, DWORD flags) override {
    for (int i = 0; i < params.m_params.GetSize(); ++i) {
      const KvsParam& param = params.m_params[i];
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(flags));
      gProbe.parameters.push_back(std::string(hex) + " " + kvs::testing::text(param.m_name.GetString()) + "=" +
                                  kvs::testing::text(param.m_string.GetString()) + " " + std::to_string(param.m_type));
    }
    return S_OK;
  }
  const IID* getTypeID() override { return &kProbeClass; }

  static HRESULT Create(IKvDbObject* owner, IKvObject** sink) {
    auto* probe = new Probe;
    probe->attachTo(owner);
    *sink = static_cast<IKvCdEntity*>(probe);
    return S_OK;
  }
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// The gate's entity whose read, when the script says so, leaves it without a work id once its whole
// stream block has read.
class IdClearingEntity : public CKvDbEntity {
 public:
  HRESULT read(IKvsStream* stream) override {
    const HRESULT hr = CKvDbEntity::read(stream);
    if (gProbe.clearsWorkId) m_ID = kvsWorkID();
    return hr;
  }
  static HRESULT Create(IKvObject** object) {
    *object = new IdClearingEntity;
    return S_OK;
  }
};

// One item of a memory filer, so that a block can be copied with one item changed.
struct Item {
  Filer::ItemType type;
  Adesk::Int32 number = 0;
  std::vector<unsigned char> bytes;
  AcDbObjectId id;
  Filer::IdKind kind = Filer::IdKind::kHardPointer;
};

std::vector<Item> Items(Filer& filer) {
  std::vector<Item> items;
  filer.rewind();
  for (std::size_t i = 0; i < filer.itemCount(); ++i) {
    Item item;
    item.type = filer.typeAt(i);
    switch (item.type) {
      case Filer::ItemType::kInt32:
        filer.readInt32(&item.number);
        break;
      case Filer::ItemType::kBytes:
        item.bytes.resize(filer.bytesLengthAt(i));
        filer.readBytes(item.bytes.data(), item.bytes.size());
        break;
      case Filer::ItemType::kId:
        item.kind = filer.idKindAt(i);
        filer.readSoftPointerId(&item.id);
        break;
      default:
        ADD_FAILURE() << "unexpected item type in a block";
    }
    items.push_back(item);
  }
  filer.rewind();
  return items;
}

void Fill(Filer& filer, const std::vector<Item>& items) {
  filer.reset();
  for (const Item& item : items) {
    switch (item.type) {
      case Filer::ItemType::kInt32: filer.writeInt32(item.number); break;
      case Filer::ItemType::kBytes: filer.writeBytes(item.bytes.data(), item.bytes.size()); break;
      default:
        if (item.kind == Filer::IdKind::kHardPointer)
          filer.writeHardPointerId(item.id);
        else
          filer.writeSoftPointerId(item.id);
    }
  }
  filer.rewind();
}

std::vector<unsigned char> GuidBytes(const GUID& guid) {
  std::vector<unsigned char> bytes(sizeof guid);
  std::memcpy(bytes.data(), &guid, sizeof guid);
  return bytes;
}

// Whether the load brackets of the object manager's journal open and close in pairs, inside out.
bool BracketsBalanced() {
  int batches = 0, loads = 0;
  for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines()) {
    if (line.rfind("BeginBatch", 0) == 0) ++batches;
    if (line == "EndBatch" && --batches < 0) return false;
    if (line == "BeginLoad" && (++loads, batches == 0)) return false;
    if (line == "EndLoad" && --loads < 0) return false;
  }
  return batches == 0 && loads == 0;
}

std::size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

class BlockFilingTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    kvsDbObject::rxInit();
    gProbe = ProbeScript{};
    kvs::testing::registerSamples();
    ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0), S_OK);
    for (const CLSID& id : {kProbeClass, kGroup16Class, kLinetypeScaleClass})
      kvs::testing::kvtyp::objManager().registerEntityClass(id, &Probe::Create);
  }
  void TearDown() override {
    kvs::testing::faults().clear();
    DocumentTest::TearDown();
  }

  // A new platform object of the probe class (one reference held by the caller's pointer).
  static MObjPtr<IKvDbObject> NewPlatformObject(const CLSID& classId = kProbeClass) {
    IKvObject* made = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(classId, &made), S_OK);
    MObjPtr<IKvObject> holder;
    holder.Attach(made);
    MComQIPtr<IKvDbObject, &IID_IKvDbObject> object;
    KvsQueryInterface(made, IID_IKvDbObject, object);
    return MObjPtr<IKvDbObject>(object.p);
  }
  static CDbObject* Bound(IKvDbObject* object) { return dynamic_cast<CDbObject*>(object); }

  // A kvsDbObject carrying the object (none for null) in model space, or only in the database without
  // an owner; closed.
  AcDbObjectId AddCarrier(IKvDbObject* object, bool inSpace = true) {
    if (inSpace) return kvs::testing::gate::AppendCarrier(m_db, object);
    auto* carrier = new kvsDbObject;
    carrier->setDbObject(object);
    AcDbObjectId id;
    EXPECT_EQ(m_db->addAcDbObject(id, carrier), Acad::eOk);
    carrier->close();
    return id;
  }
  template <class F>
  static void With(const AcDbObjectId& id, AcDb::OpenMode mode, F&& use) {
    kvs::testing::gate::WithObject<AcDbObject>(id, mode, [&](AcDbObject* object) {
      auto* carrier = kvsDbObject::cast(object);
      EXPECT_NE(carrier, nullptr);
      if (carrier) use(carrier);
    }, true);
  }
  void Write(const AcDbObjectId& id, Filer& filer) {
    With(id, AcDb::kForRead, [&](kvsDbObject* carrier) { EXPECT_EQ(carrier->CKVSEntity2::dwgOutFields(&filer, carrier), S_OK); });
    filer.rewind();
  }
  HRESULT Read(const AcDbObjectId& id, Filer& filer) {
    HRESULT hr = E_NOTIMPL;
    With(id, AcDb::kForWrite, [&](kvsDbObject* carrier) { hr = carrier->CKVSEntity2::dwgInFields(&filer); });
    return hr;
  }
  static IKvDbObject* Carried(const AcDbObjectId& id) {
    IKvDbObject* object = nullptr;
    With(id, AcDb::kForRead, [&](kvsDbObject* carrier) { object = carrier->dbObject(); });
    return object;
  }

  // A valid block of a probe carrier: the object's named value "Width" 2.5, its sink's value 42.
  std::vector<Item> GoodBlock() {
    MObjPtr<IKvDbObject> object = NewPlatformObject();
    object->setProperty(u"Width", 0x2000, KVSVariant(2.5));
    dynamic_cast<Probe*>(object->m_pSink.p)->value = 42;
    m_sourceId = object->m_ID;
    const AcDbObjectId id = AddCarrier(object.p);
    Filer filer(AcDb::kFileFiler, m_db);
    Write(id, filer);
    return Items(filer);
  }

  kvsWorkID m_sourceId;
};

// A block read into a fresh carrier of the same drawing gives back the object: its class, data, work id
// and referenced ids, bound and registered once, with the guards undone.
TEST_F(BlockFilingTest, RoundTripThroughFileFiler) {
  const AcDbObjectId referenced = Add();
  const kvsWorkID referencedWork = gIdsManager.getKvsIdByAcadId(referenced, true);
  MObjPtr<IKvDbObject> source = NewPlatformObject();
  source->setProperty(u"Width", 0x2000, KVSVariant(2.5));
  KVSVariant reference;
  reference = referencedWork;
  source->setProperty(u"Ref", 0x2000, reference);
  dynamic_cast<Probe*>(source->m_pSink.p)->value = 42;
  const AcDbObjectId sourceId = AddCarrier(source.p);

  Filer filer(AcDb::kFileFiler, m_db);
  Write(sourceId, filer);
  const std::vector<Item> items = Items(filer);
  ASSERT_GE(items.size(), 6u);
  EXPECT_EQ(items[0].number, 2);
  EXPECT_EQ(items[1].bytes, GuidBytes(kProbeClass));
  EXPECT_EQ(static_cast<std::size_t>(items[2].number), items[3].bytes.size());
  EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const Item& item) { return item.id == referenced; }))
      << "the referenced host object is filed after the data";

  const AcDbObjectId targetId = AddCarrier(nullptr);
  kvs::testing::kvtyp::objManager().setModeWord(5);
  kvs::testing::journal("kvtyp.objmgr").clear();
  ASSERT_EQ(Read(targetId, filer), S_OK);
  EXPECT_EQ(filer.tell(), static_cast<Adesk::Int64>(filer.itemCount())) << "the whole block is read";

  IKvDbObject* read = Carried(targetId);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(*read->m_pSink->getTypeID(), kProbeClass);
  EXPECT_EQ(dynamic_cast<Probe*>(read->m_pSink.p)->value, 42);
  // Beside its source, which keeps its work id, the copy answers to its own host object's work id.
  EXPECT_EQ(read->m_ID, gIdsManager.getKvsIdByAcadId(targetId, false));
  EXPECT_NE(read->m_ID, source->m_ID);
  KVSVariant width, ref;
  EXPECT_EQ(read->getProperty(u"Width", 0x2000, width), S_OK);
  EXPECT_DOUBLE_EQ(static_cast<double>(width), 2.5);
  EXPECT_EQ(read->getProperty(u"Ref", 0x2000, ref), S_OK);
  EXPECT_EQ(AcDbObjectId(Bound(read)->m_acadId), targetId);
  EXPECT_EQ(read->m_lStatus & 0x3, 0);
  EXPECT_FALSE(Bound(read)->m_ownerId.isNull());

  const std::vector<std::string> lines = kvs::testing::journal("kvtyp.objmgr").lines();
  EXPECT_EQ(Count(lines, "RegisterObject " + GuidText(read->m_ID.guid)), 1u);
  EXPECT_EQ(Count(lines, "SetMode 32"), 1u) << "a file is read in mode 32";
  EXPECT_TRUE(BracketsBalanced());
  EXPECT_EQ(gpKvObjManager->GetMode(), 5u);
}

// The blocks the read refuses or stops in, and where it stops.
TEST_F(BlockFilingTest, VersionsAndEmptyBlocks) {
  // Without a platform object: the version and a null class id only; reading that fails.
  const AcDbObjectId empty = AddCarrier(nullptr);
  Filer none(AcDb::kFileFiler, m_db);
  Write(empty, none);
  const std::vector<Item> noneItems = Items(none);
  ASSERT_EQ(noneItems.size(), 2u);
  EXPECT_EQ(noneItems[0].number, 2);
  EXPECT_EQ(noneItems[1].bytes, std::vector<unsigned char>(16, 0));
  EXPECT_EQ(Read(AddCarrier(nullptr), none), E_FAIL);

  const std::vector<Item> good = GoodBlock();
  // Version 1 has no style references: the read ends after the referenced ids.
  std::vector<Item> version1(good.begin(), good.end());
  version1[0].number = 1;
  const int ids = version1[4].number;
  version1.resize(5 + static_cast<std::size_t>(ids));
  Filer old(AcDb::kFileFiler, m_db);
  Fill(old, version1);
  EXPECT_EQ(Read(AddCarrier(nullptr), old), S_OK);
  EXPECT_EQ(old.tell(), static_cast<Adesk::Int64>(version1.size()));

  // Version 3 is refused after its four bytes.
  std::vector<Item> version3 = good;
  version3[0].number = 3;
  Filer newer(AcDb::kFileFiler, m_db);
  Fill(newer, version3);
  const AcDbObjectId target = AddCarrier(nullptr);
  EXPECT_EQ(Read(target, newer), KVS_E_STREAM_FORMAT);
  EXPECT_EQ(newer.tell(), 1);
  EXPECT_EQ(Carried(target), nullptr);
}

// The class read decides the object made: product code 8 reads the old group-4 class as its group-16
// successor; a class nobody makes fails the read.
TEST_F(BlockFilingTest, ClassChoices) {
  std::vector<Item> block = GoodBlock();
  block[1].bytes = GuidBytes(kGroup4Class);
  struct Case {
    std::int32_t product;
    HRESULT answer;
    CLSID created;
  };
  for (const Case& c : {Case{8, S_OK, kGroup16Class}, Case{1, E_FAIL, kGroup4Class}}) {
    SCOPED_TRACE(c.product);
    kvs::testing::kvtyp::context().setProductCode(c.product);
    kvs::testing::journal("kvtyp.objmgr").clear();
    Filer filer(AcDb::kFileFiler, m_db);
    Fill(filer, block);
    const AcDbObjectId target = AddCarrier(nullptr);
    EXPECT_EQ(Read(target, filer), c.answer);
    const std::vector<std::string> lines = kvs::testing::journal("kvtyp.objmgr").lines();
    EXPECT_EQ(Count(lines, "CreateObject " + GuidText(c.created) + " 1 " + (c.answer == S_OK ? "0x00000000" : "0x80004005")),
              1u);
    EXPECT_EQ(Carried(target) != nullptr, c.answer == S_OK);
  }
}

// A stream handed in needs the gate's watcher in force; a stream that cannot be made stops the read.
TEST_F(BlockFilingTest, HandedInStreamAndStreamFailure) {
  const std::vector<Item> good = GoodBlock();
  KvsStreamPtr stream;
  ASSERT_EQ(kvsCreateStream(stream), S_OK);
  {
    // The data of the good block, as the legacy path hands it in.
    ASSERT_EQ(stream->setStreamRawData(good[3].bytes.data(), static_cast<DWORD>(good[3].bytes.size())), S_OK);
  }
  Filer empty(AcDb::kFileFiler, m_db);
  const AcDbObjectId target = AddCarrier(nullptr);
  HRESULT hr = S_OK;
  With(target, AcDb::kForWrite, [&](kvsDbObject* carrier) {
    hr = carrier->CKVSEntity2::dwgInFields(&empty, stream.p, &kProbeClass, nullptr);
  });
  EXPECT_EQ(hr, E_UNEXPECTED);

  {
    // The legacy path's watcher: the host object's own id first, then the ids the data refers to.
    CAcGateStreamIdsWatcher watcher;
    for (Adesk::Int32 i = 0; i < good[4].number; ++i)
      watcher.Ids().append(i == 0 ? target : good[5 + static_cast<std::size_t>(i)].id);
    watcher.Start();
    With(target, AcDb::kForWrite, [&](kvsDbObject* carrier) {
      hr = carrier->CKVSEntity2::dwgInFields(&empty, stream.p, &kProbeClass, nullptr);
    });
    watcher.Stop();
  }
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(empty.tell(), 0) << "nothing is read from the filer";
  EXPECT_EQ(Carried(target)->m_ID, gIdsManager.getKvsIdByAcadId(target, false));

  kvs::testing::faults().failAlways("kvtyp.stream");
  Filer filer(AcDb::kFileFiler, m_db);
  Fill(filer, good);
  EXPECT_EQ(Read(AddCarrier(nullptr), filer), KVS_E_STREAM_FORMAT);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pStream "));
  EXPECT_EQ(filer.tell(), 2) << "the version and the class id";
  EXPECT_TRUE(BracketsBalanced());
}

// The read registers the object unless its ids or its host object rule it out, or an id filer reads it
// without a change of host id; a moved object tells the object manager both ids.
TEST_F(BlockFilingTest, RegistrationRule) {
  ASSERT_EQ(
      gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &IdClearingEntity::Create, nullptr, -1, 0, 0),
      S_OK);
  struct Case {
    const char* name;
    bool nullId, nullOwner, erased, moved;
    AcDb::FilerType type;
    bool registered;
  };
  const Case cases[] = {
      {"file", false, false, false, false, AcDb::kFileFiler, true},
      {"id translation", false, false, false, false, AcDb::kIdXlateFiler, false},
      {"id filer", false, false, false, false, AcDb::kIdFiler, false},
      {"purge", false, false, false, false, AcDb::kPurgeFiler, false},
      {"copy moved, file", false, false, false, true, AcDb::kFileFiler, true},
      {"copy moved, id translation", false, false, false, true, AcDb::kIdXlateFiler, true},
      {"copy moved, id filer", false, false, false, true, AcDb::kIdFiler, true},
      {"copy moved, purge", false, false, false, true, AcDb::kPurgeFiler, true},
      {"null work id", true, false, false, true, AcDb::kFileFiler, false},
      {"no owner", false, true, false, true, AcDb::kFileFiler, false},
      {"erased", false, false, true, true, AcDb::kFileFiler, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MObjPtr<IKvDbObject> object = NewPlatformObject();
    gProbe.clearsWorkId = c.nullId;
    const AcDbObjectId sourceId = AddCarrier(object.p);
    Filer filer(c.type, m_db);
    Write(sourceId, filer);

    const AcDbObjectId targetId = AddCarrier(object.p, !c.nullOwner);
    if (c.erased) Erase(targetId);  // its close binds the object to the target: the cases set it after
    Bound(object.p)->m_acadId = c.moved ? sourceId : targetId;
    Bound(object.p)->m_ownerId = kvsWorkID();
    const kvsWorkID oldWork = gIdsManager.getKvsIdByAcadId(sourceId, true);
    const kvsWorkID newWork = gIdsManager.getKvsIdByAcadId(targetId, true);
    kvs::testing::journal("kvtyp.objmgr").clear();
    EXPECT_EQ(Read(targetId, filer), S_OK);

    const std::vector<std::string> lines = kvs::testing::journal("kvtyp.objmgr").lines();
    EXPECT_EQ(Count(lines, "RegisterObject " + GuidText(object->m_ID.guid)), c.registered ? 1u : 0u);
    EXPECT_EQ(object->m_ID.isNull(), c.nullId);
    const std::vector<std::string> notices = {"OnIdChanged " + GuidText(oldWork.guid),
                                              "OnIdChanged " + GuidText(newWork.guid)};
    EXPECT_EQ(Count(lines, notices[0]) + Count(lines, notices[1]), c.moved ? 2u : 0u);
    EXPECT_EQ(AcDbObjectId(Bound(object.p)->m_acadId), targetId);
    EXPECT_TRUE(BracketsBalanced());
  }
}

// The platform object's read: a failure answers E_FAIL, an exception 0x8004BA10, the object stays and the
// load is closed; the group's old class takes the linetype scale while it reads; an old class name
// reaches the sink.
TEST_F(BlockFilingTest, PlatformReadOutcomes) {
  const std::vector<Item> good = GoodBlock();
  struct Case {
    const char* name;
    HRESULT read;
    bool throws;
    HRESULT answer;
  };
  for (const Case& c : {Case{"fails", E_ACCESSDENIED, false, E_FAIL}, Case{"throws", S_OK, true, KVS_E_STREAM_FORMAT}}) {
    SCOPED_TRACE(c.name);
    gProbe.read = c.read;
    gProbe.readThrows = c.throws;
    Filer filer(AcDb::kFileFiler, m_db);
    Fill(filer, good);
    kvs::testing::kvtyp::objManager().setModeWord(3);
    const AcDbObjectId target = AddCarrier(nullptr);
    kvs::testing::journal("kvtyp.objmgr").clear();
    const std::size_t logged = m_monitor.texts().size();
    EXPECT_EQ(Read(target, filer), c.answer);
    EXPECT_NE(Carried(target), nullptr) << "the object made stays attached";
    EXPECT_TRUE(BracketsBalanced());
    if (c.throws) {
      // The load ends, then the batch; the registration notice is skipped and nothing is logged.
      const std::vector<std::string> calls = kvs::testing::journal("kvtyp.objmgr").lines();
      const auto end = std::find(calls.begin(), calls.end(), "EndLoad");
      ASSERT_TRUE(end != calls.end() && end + 1 != calls.end());
      EXPECT_EQ(*(end + 1), "EndBatch");
      EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                              [](const std::string& line) { return line.rfind("RegisterObject", 0) == 0; }),
                0);
      EXPECT_EQ(m_monitor.texts().size(), logged);
    }
    EXPECT_EQ(gpKvObjManager->GetMode(), 3u);
    EXPECT_EQ(KtStreamIdsWatcher::Current(), nullptr);
  }
  gProbe = ProbeScript{};

  // The linetype scale of the host entity, for the old group's class only, and only while it reads.
  for (const CLSID& classId : {kLinetypeScaleClass, kProbeClass}) {
    gProbe.scaleSeen.reset();
    std::vector<Item> block = good;
    block[1].bytes = GuidBytes(classId);
    Filer filer(AcDb::kFileFiler, m_db);
    Fill(filer, block);
    const AcDbObjectId target = AddCarrier(nullptr);
    With(target, AcDb::kForWrite, [](kvsDbObject* carrier) { carrier->setLinetypeScale(2.5); });
    EXPECT_EQ(Read(target, filer), S_OK);
    EXPECT_EQ(gProbe.scaleSeen, classId == kLinetypeScaleClass ? std::optional<double>(2.5) : std::nullopt);
    auto* entity = dynamic_cast<CDbEntityPrototype*>(Carried(target));
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->m_propCache.isEmpty()) << "emptied again after the read";
  }

  Filer filer(AcDb::kFileFiler, m_db);
  Fill(filer, good);
  const AcDbObjectId target = AddCarrier(nullptr);
  HRESULT hr = E_NOTIMPL;
  With(target, AcDb::kForWrite, [&](kvsDbObject* carrier) {
    hr = carrier->CKVSEntity2::dwgInFields(&filer, nullptr, nullptr, u"KvIfcEntity");
  });
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(gProbe.parameters, (std::vector<std::string>{"0x4000 OldClass=KvIfcEntity 16"}));
}

// The sample shape through the block: its data comes back; the object base's scripted write failure is
// logged with the block still written, and its scripted read failure and exception are answered.
TEST_F(BlockFilingTest, SampleShapeThroughTheBlock) {
  MObjPtr<IKvDbObject> source = NewPlatformObject(kvs::testing::CLSID_TestShape);
  kvs::testing::TestShape* shape = kvs::testing::testShapeOf(source.p);
  ASSERT_NE(shape, nullptr);
  shape->width = 3.5;
  shape->tag = u"\u0428\u0438\u0440\u0438\u043d\u0430";
  shape->origin = KvGePoint3d(1, 2, 3);
  shape->covering().Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0))));
  const AcDbObjectId sourceId = AddCarrier(source.p);
  Filer filer(AcDb::kFileFiler, m_db);
  Write(sourceId, filer);
  const std::vector<Item> good = Items(filer);

  const AcDbObjectId targetId = AddCarrier(nullptr);
  ASSERT_EQ(Read(targetId, filer), S_OK);
  kvs::testing::TestShape* read = kvs::testing::testShapeOf(Carried(targetId));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->width, 3.5);
  EXPECT_TRUE(read->tag == shape->tag);
  EXPECT_TRUE(read->origin.isEqualTo(shape->origin));
  ASSERT_EQ(read->covering().GetSize(), 1);
  EXPECT_TRUE(read->covering()[0] == shape->covering()[0]);

  struct Case {
    const char* name;
    std::optional<HRESULT> read;
    bool throws;
    HRESULT answer;
  };
  for (const Case& c : {Case{"read fails", E_FAIL, false, E_FAIL}, Case{"read throws", std::nullopt, true, KVS_E_STREAM_FORMAT}}) {
    SCOPED_TRACE(c.name);
    kvs::testing::kvxctl::prototypeAnswers().read = c.read;
    kvs::testing::kvxctl::prototypeAnswers().readThrows = c.throws;
    Filer damaged(AcDb::kFileFiler, m_db);
    Fill(damaged, good);
    const AcDbObjectId target = AddCarrier(nullptr);
    EXPECT_EQ(Read(target, damaged), c.answer);
    EXPECT_NE(Carried(target), nullptr);
    EXPECT_TRUE(BracketsBalanced());
  }
  kvs::testing::kvxctl::prototypeAnswers().read.reset();
  kvs::testing::kvxctl::prototypeAnswers().readThrows = false;

  kvs::testing::kvxctl::prototypeAnswers().write = E_FAIL;
  Filer failed(AcDb::kFileFiler, m_db);
  Write(sourceId, failed);
  kvs::testing::kvxctl::prototypeAnswers().write.reset();
  const std::vector<Item> items = Items(failed);
  ASSERT_EQ(items.size(), good.size() - static_cast<std::size_t>(good[4].number) + static_cast<std::size_t>(items[4].number))
      << "the whole block, with the data the object wrote";
  EXPECT_EQ(static_cast<std::size_t>(items[2].number), items[3].bytes.size());
  EXPECT_TRUE(Logged(GuidText(kvs::testing::CLSID_TestShape)) && Logged(GuidText(source->m_ID.guid)));
}

// A platform object that fails to write is logged with its class and work id; the block is still whole.
TEST_F(BlockFilingTest, FailedPlatformWriteIsLoggedAndTheBlockWritten) {
  MObjPtr<IKvDbObject> object = NewPlatformObject();
  const AcDbObjectId id = AddCarrier(object.p);
  gProbe.write = E_FAIL;
  Filer filer(AcDb::kFileFiler, m_db);
  Write(id, filer);
  const std::vector<Item> items = Items(filer);
  ASSERT_GE(items.size(), 6u);
  EXPECT_EQ(items[1].bytes, GuidBytes(kProbeClass));
  EXPECT_EQ(static_cast<std::size_t>(items[2].number), items[3].bytes.size());
  bool logged = false;
  for (const std::string& line : MonitorLines())
    logged |= line.find(GuidText(kProbeClass)) != std::string::npos &&
              line.find(GuidText(object->m_ID.guid)) != std::string::npos;
  EXPECT_TRUE(logged);
  gProbe.write = S_OK;
}

// The lengths and counts a block claims are capped and refused before anything is allocated, and the
// read stops right after them.
TEST_F(BlockFilingTest, ClaimedSizesAreRefusedWithoutAllocating) {
  const std::vector<Item> good = GoodBlock();
  const std::size_t countIndex = 5 + static_cast<std::size_t>(good[4].number);
  ASSERT_EQ(good.size(), countIndex + 1 + static_cast<std::size_t>(good[countIndex].number));
  struct Case {
    const char* name;
    std::size_t index;
    Adesk::Int32 value;
  };
  const Case cases[] = {
      {"n negative", 2, -1},
      {"n above the cap", 2, 256 * 1024 * 1024 + 1},
      {"n huge", 2, 0x7FFFFFFF},
      {"m negative", countIndex, -1},
      {"m above the cap", countIndex, 16 * 1024 * 1024 + 1},
  };
  // Reading into a carrier that has its object already, so that nothing is made for it.
  MObjPtr<IKvDbObject> object = NewPlatformObject();
  const AcDbObjectId target = AddCarrier(object.p);
  Filer warm(AcDb::kFileFiler, m_db);
  Fill(warm, good);
  ASSERT_EQ(Read(target, warm), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Item> block = good;
    block[c.index].number = c.value;
    Filer filer(AcDb::kFileFiler, m_db);
    Fill(filer, block);
    const std::size_t ktBlocks = kvs::testing::kt::liveBlocks().size();
    const std::size_t heapBlocks = kvs::testing::host::liveHeapBlocks().size();
    EXPECT_EQ(Read(target, filer), KVS_E_STREAM_FORMAT);
    EXPECT_EQ(filer.tell(), static_cast<Adesk::Int64>(c.index + 1)) << "stopped at the claim";
    EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), ktBlocks);
    EXPECT_EQ(kvs::testing::host::liveHeapBlocks().size(), heapBlocks);
  }
  EXPECT_TRUE(BracketsBalanced());
}

// Every truncation of a valid block and every change of one of its items: no crash, the guards undone,
// a refusal leaves no object behind that claims the source's content, and a success is the source's
// content (only a change inside the platform's own bytes may read as other content).
TEST_F(BlockFilingTest, DamagedBlocks) {
  const std::vector<Item> good = GoodBlock();
  std::vector<std::pair<std::string, std::vector<Item>>> variants;
  for (std::size_t keep = 0; keep < good.size(); ++keep)
    variants.emplace_back("cut " + std::to_string(keep), std::vector<Item>(good.begin(), good.begin() + keep));
  for (std::size_t i = 0; i < good.size(); ++i) {
    if (good[i].type == Filer::ItemType::kInt32) {
      for (int byte = 0; byte < 4; ++byte) {
        std::vector<Item> changed = good;
        changed[i].number = static_cast<Adesk::Int32>(static_cast<std::uint32_t>(changed[i].number) ^ (0xFFu << (8 * byte)));
        variants.emplace_back("int " + std::to_string(i) + " byte " + std::to_string(byte), changed);
      }
    } else if (good[i].type == Filer::ItemType::kBytes) {
      for (std::size_t at = 0; at < good[i].bytes.size(); ++at) {
        std::vector<Item> changed = good;
        changed[i].bytes[at] ^= 0xFF;
        variants.emplace_back("bytes " + std::to_string(i) + " at " + std::to_string(at), changed);
      }
    } else {
      std::vector<Item> changed = good;
      changed[i].id = AcDbObjectId::kNull;
      variants.emplace_back("id " + std::to_string(i), changed);
    }
  }
  // What the intact block loads into a carrier outside the drawing.
  struct Content {
    kvsWorkID id;
    double width = 0.0;
    std::int32_t value = 0;
    bool operator==(const Content&) const = default;
  };
  auto contentOf = [](kvsDbObject& carrier) {
    Content content;
    IKvDbObject* object = carrier.dbObject();
    content.id = object->m_ID;
    KVSVariant width;
    if (object->getProperty(u"Width", 0x2000, width) == S_OK) content.width = static_cast<double>(width);
    if (auto* probe = dynamic_cast<Probe*>(object->m_pSink.p)) content.value = probe->value;
    return content;
  };
  Content intact;
  {
    Filer filer(AcDb::kFileFiler, m_db);
    Fill(filer, good);
    kvsDbObject carrier;
    ASSERT_EQ(carrier.CKVSEntity2::dwgInFields(&filer), S_OK);
    intact = contentOf(carrier);
    EXPECT_EQ(intact.value, 42);
  }
  const std::string dataBytes = "bytes 3 ";
  for (const auto& [name, block] : variants) {
    SCOPED_TRACE(name);
    Filer filer(AcDb::kFileFiler, m_db);
    Fill(filer, block);
    kvsDbObject carrier;
    const HRESULT hr = carrier.CKVSEntity2::dwgInFields(&filer);
    EXPECT_TRUE(BracketsBalanced());
    EXPECT_EQ(KtStreamIdsWatcher::Current(), nullptr);
    kvs::testing::journal("kvtyp.objmgr").clear();
    if (name.rfind("cut ", 0) == 0) {
      EXPECT_NE(hr, S_OK) << "a truncated block is refused";
      EXPECT_LE(filer.tell(), static_cast<Adesk::Int64>(block.size()));
    }
    if (hr != S_OK || name.rfind(dataBytes, 0) == 0) continue;
    ASSERT_NE(carrier.dbObject(), nullptr);
    EXPECT_TRUE(contentOf(carrier) == intact) << "read as success with other content";
  }
}

// The style references: the geometry-holder list when it has items, else the current list, names met
// from the last item to the first, the empty text style name as the current one, written last to first
// as hard pointers and dropped on reading.
TEST_F(BlockFilingTest, StyleReferences) {
  IKvStyleManager* previous = gpKvStyleManager;
  gpKvStyleManager = &kvs::testing::kvtyp::styleManager();
  kvs::testing::kvtyp::styleManager().setTextStyles(u"KvText", u"Mine");
  AcDbTextStyleTableRecord* mine = new AcDbTextStyleTableRecord;
  const AcDbObjectId mineId = AddRecord(&AcDbDatabase::getTextStyleTable, mine, u"Mine");
  const AcDbObjectId standardId = m_db->textstyle();

  auto line = [](std::int32_t code, const char16_t* name) {
    KvsEntityGeometry item(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0)));
    item.setLinetypeCode(code);
    if (name) item.setSProperty(kGEP_LinetypeName, name);
    return item;
  };
  auto text = [](const char16_t* style) {
    kvsText record;
    record.setStyleName(style);
    return KvsEntityGeometry(record);
  };
  struct Case {
    const char* name;
    bool cache;
    std::vector<AcDbObjectId> written;
  };
  const Case cases[] = {
      {"own geometry", true,
       {standardId, mineId, m_db->continuousLinetype(), m_db->byBlockLinetype(), m_db->byLayerLinetype()}},
      {"current list", false, {m_db->byBlockLinetype()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MObjPtr<IKvDbObject> object = NewPlatformObject();
    auto* probe = dynamic_cast<IKvCdEntity*>(object->m_pSink.p);
    if (c.cache) {
      probe->m_2dOriginalCache.Add(line(-1, nullptr));
      probe->m_2dOriginalCache.Add(line(0, u"Continuous"));
      probe->m_2dOriginalCache.Add(text(u""));
      KvsEntityGeometry named = text(u"Standard");
      named.setLinetypeCode(-2);
      probe->m_2dOriginalCache.Add(named);
    }
    probe->covering().Add(line(-2, nullptr));
    probe->m_coveringItems.Add(line(0, u"ByLayer"));
    const AcDbObjectId id = AddCarrier(object.p);
    Filer filer(AcDb::kFileFiler, m_db);
    Write(id, filer);
    const std::vector<Item> items = Items(filer);
    const std::size_t countIndex = 5 + static_cast<std::size_t>(items[4].number);
    ASSERT_LT(countIndex, items.size());
    EXPECT_EQ(static_cast<std::size_t>(items[countIndex].number), c.written.size());
    std::vector<AcDbObjectId> written;
    for (std::size_t i = countIndex + 1; i < items.size(); ++i) {
      EXPECT_EQ(items[i].kind, Filer::IdKind::kHardPointer);
      written.push_back(items[i].id);
    }
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(Read(AddCarrier(nullptr), filer), S_OK);
    EXPECT_EQ(filer.tell(), static_cast<Adesk::Int64>(items.size())) << "read and dropped";
  }
  gpKvStyleManager = previous;
}

}  // namespace KVS_UNITY_ID
}  // namespace
