// The classes of older releases: the stubs of the old names, the old-table converter through the outside
// module and the old parameter object's read (the old pseudo-entity record: LegacyRecordTests.cpp).
#include <CDbObject.h>
#include <CKvDbEntity.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbProxy.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <IKvEntities.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/CDbEntityPrototype.h>
#include <KvxCtl/Testing/Samples.h>
#include <Modules/Testing/ModuleAnswers.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CarrierTesting.h"
#include "Dimensions/DimAssocContainers.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvDbContainer2.h"
#include "Dimensions/KvDbMarker.h"
#include "Dimensions/KvHugeRadius.h"
#include "Documents/DocumentStreams.h"
#include "EntCvt/CEntCvt.h"
#include "EventsCaller/CEventsCaller.h"
#include "GateHostFixture.h"
#include "GateObjects/EntityFactoryRows.h"
#include "IGate/LegacyReadRecord.h"
#include "LegacyRecordSample.h"
#include <Windows/Testing/PeakMemory.h>
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/AcDbKvxParams.h"
#include "kvsBaseObject/LegacyClasses.h"
#include "kvsBaseObject/LegacyParamIds.h"
#include "kvsBaseObject/LegacyRecordReaders.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "scenario/LegacySample.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::PeakGrowthMiB;

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

constexpr const char* kPresets = "KvConvertAcDbTable {00000000-0000-0000-C000-000000000046} 1 set set set";

using Filler = HRESULT (*)(void*, GUID*, void*, double*, void*, void*);

// What the module's filler met and what it fills in.
struct FillerState {
  kvsDbObject* target = nullptr;
  bool recordFresh = false;
  int idCount = -1;
  int idGrowStep = 0;
  DWORD streamSize = 1;
  Adesk::Int32 marker = 0;
};
FillerState gFiller;

// Reads the old record's one field, checks the record and the ids are fresh, then fills in the
// legacy sample's class and data.
HRESULT FillTable(void* filer, GUID* classId, void* stream, double* scale, void* record, void* ids) {
  auto* legacy = static_cast<LegacyReadRecord*>(record);
  auto* idArray = static_cast<AcDbObjectIdArray*>(ids);
  auto* data = static_cast<IKvsStream*>(stream);
  static_cast<AcDbDwgFiler*>(filer)->readInt32(&gFiller.marker);
  gFiller.target = legacy->m_pTarget;
  gFiller.recordFresh =
      legacy->m_flags == 0 && legacy->m_firstList.GetSize() == 0 && !legacy->m_pszOldClassName;
  gFiller.idCount = idArray->length();
  gFiller.idGrowStep = idArray->growLength();
  gFiller.streamSize = data->getStreamDataSize();
  *classId = kvs::testing::CLSID_TestLegacyShape;
  *scale = 2.0;
  return kvs::testing::writeLegacyShapeData(data, u"таблица", 29);
}

class LegacyClassesTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvsDbObject::rxInit();
    RegisterModuleClass(ModuleClass::AcDbKvxParams);
    acrxBuildClassHierarchy();
    kvs::testing::registerSamples();
    kvs::testing::registerLegacySample();
    kvs::testing::journal("modules.kvhostappgate").clear();
    gFiller = FillerState();
    gLegacyParamIds.removeAll();
  }
  void TearDown() override {
    if (m_module) {
      SetFiller(nullptr);
      FreeLibrary(m_module);
    }
    kvs::testing::faults().clear();
    gLegacyParamIds.removeAll();
    DeleteModuleClass(ModuleClass::AcDbKvxParams);
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  void LoadModule() {
    m_module = LoadLibraryW(kTableConverterModule);
    ASSERT_NE(m_module, nullptr);
  }
  void SetFiller(Filler filler) {
    auto set = reinterpret_cast<void (*)(Filler)>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "KvHostAppGateSetFiller")));
    ASSERT_NE(set, nullptr);
    set(filler);
  }
  static Lines Journal() { return kvs::testing::journal("modules.kvhostappgate").lines(); }

  // An old table appended to model space, its record (host fields, one Int32 of the old table's own)
  // in filer, and the read's answer.
  Acad::ErrorStatus ReadOldTable(AcDbObjectId& id) {
    id = kvs::testing::gate::AppendCarrier(m_db, nullptr, static_cast<kvsDbObject*>(NewLegacyTable()));
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    kvs::testing::gate::WithObject(id, AcDb::kForRead,
                                   [&](kvsDbObject* table) { table->AcDbCurve::dwgOutFields(&filer); });
    filer.writeInt32(41);
    filer.rewind();
    Acad::ErrorStatus status = Acad::eNotApplicable;
    kvs::testing::gate::WithObject(id, AcDb::kForWrite, [&](kvsDbObject* table) {
      m_target = table;
      status = table->dwgInFields(&filer);
    });
    return status;
  }

  HMODULE m_module = nullptr;
  kvsDbObject* m_target = nullptr;
};

// ---- The stubs ----

// Each old name the host reads builds the current object; the old container has no constructor yet.
TEST_F(LegacyClassesTest, OldNamesBuildTheCurrentObjects) {
  KvHugeRadius::rxInit();
  KvArcDimension::rxInit();
  KvDbMarker::rxInit();
  const ModuleClass stubs[] = {ModuleClass::AcDbHugeRadius, ModuleClass::AcDbMarker,
                               ModuleClass::AcDbArcDimension, ModuleClass::AcDbTable,
                               ModuleClass::KvDbContainer};
  // The host's own table and arc dimension classes make way for the stubs, as the entry point does.
  AcRxObject* hostTable =
      acrxFindAcRxClass(u"AcDbTable") ? acrxClassDictionary->remove(u"AcDbTable") : nullptr;
  AcRxObject* hostArc =
      acrxFindAcRxClass(u"AcDbArcDimension") ? acrxClassDictionary->remove(u"AcDbArcDimension") : nullptr;
  for (const ModuleClass stub : stubs) ASSERT_NE(RegisterModuleClass(stub), nullptr);
  acrxBuildClassHierarchy();
  const auto make = [](const ACHAR* name) { return acrxFindAcRxClass(name)->create(); };

  AcRxObject* radius = make(u"AcDbHugeRadius");
  EXPECT_NE(KvHugeRadius::cast(radius), nullptr);
  AcRxObject* arc = make(u"AcDbArcDimension");
  EXPECT_NE(KvArcDimension::cast(arc), nullptr);
  AcRxObject* marker = make(u"AcDbMarker");
  ASSERT_NE(KvDbMarker::cast(marker), nullptr);
  EXPECT_EQ(KvDbMarker::cast(marker)->flags(), KvDbMarker(true).flags()) << "converts its old symbols";
  AcRxObject* table = make(u"AcDbTable");
  ASSERT_NE(kvsDbObject::cast(table), nullptr);
  EXPECT_EQ(kvsDbObject::cast(table)->converter(), &ConvertLegacyTable);
  AcRxObject* params = make(u"AcDbKvxParams");
  EXPECT_NE(AcDbKvxParams::cast(params), nullptr);
  AcRxObject* container = make(u"KvDbContainer");
  ASSERT_NE(dynamic_cast<KvDbContainer2*>(container), nullptr);
  EXPECT_TRUE(dynamic_cast<KvDbContainer2*>(container)->m_oldFormat) << "reads the legacy record";
  for (AcRxObject* made : {radius, arc, marker, table, params, container}) delete made;
  for (const ModuleClass stub : stubs) DeleteModuleClass(stub);
  if (hostTable) acrxClassDictionary->atPut(u"AcDbTable", hostTable);
  if (hostArc) acrxClassDictionary->atPut(u"AcDbArcDimension", hostArc);
}

// The stored bytes of "KVS_PARAMS_DATA" in the database; empty when there are none.
std::vector<BYTE> StoredParams(AcDbDatabase* database) {
  KvsStreamPtr stream;
  EXPECT_EQ(kvsCreateStream(stream), S_OK);
  if (ReadStreamRecordInto(database, kKvxParamsStream, stream.p) != S_OK) return {};
  const BYTE* data = stream->getStreamData();
  return data ? std::vector<BYTE>(data, data + stream->getStreamDataSize()) : std::vector<BYTE>();
}

// Objects filed under the old names, as earlier releases wrote them.
class OldRadius : public KvHugeRadius {
 public:
  AcRxClass* isA() const override { return acrxFindAcRxClass(u"AcDbHugeRadius"); }
};
class OldMarker : public KvDbMarker {
 public:
  AcRxClass* isA() const override { return acrxFindAcRxClass(u"AcDbMarker"); }
};
class OldParams : public AcDbKvxParams {
 public:
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
    AcDbObject::dwgOutFields(filer);
    const BYTE payload[3] = {7, 8, 9};
    filer->writeInt32(kKvxParamsVersion);
    filer->writeUInt32(sizeof payload);
    return filer->writeBytes(payload, sizeof payload);
  }
};
class OldContainer : public AcDbObject {
 public:
  AcRxClass* isA() const override { return acrxFindAcRxClass(u"KvDbContainer"); }
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
    AcDbObject::dwgOutFields(filer);
    filer->writeInt32(5);
    return filer->writeDouble(2.5);
  }
};

// The kept record of the object of the handle in the database; empty when it is no kept record.
std::vector<unsigned char> KeptRecord(AcDbDatabase* database, const AcDbHandle& handle) {
  AcDbObjectId id;
  AcDbObject* object = nullptr;
  if (database->getAcDbObjectId(id, false, handle) != Acad::eOk ||
      acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk)
    return {};
  const auto* kept = dynamic_cast<const AcDbKeptRecord*>(object);
  std::vector<unsigned char> record = kept ? kept->originalRecord() : std::vector<unsigned char>();
  object->close();
  return record;
}

// A drawing holding objects of the old names reads each into its current class; the old parameter
// object gives its data to the drawing read, and an old container whose record is no legacy container
// record is refused (and queued), kept as it was and written back unchanged.
TEST_F(LegacyClassesTest, DrawingWithOldNamesReadsTheCurrentClasses) {
  KvHugeRadius::rxInit();
  KvDbMarker::rxInit();
  const ModuleClass stubs[] = {ModuleClass::AcDbHugeRadius, ModuleClass::AcDbMarker,
                               ModuleClass::KvDbContainer};
  for (const ModuleClass stub : stubs) ASSERT_NE(RegisterModuleClass(stub), nullptr);
  acrxBuildClassHierarchy();

  const AcDbObjectId radius = Append(new OldRadius), marker = Append(new OldMarker);
  const AcDbObjectId params = Add<OldParams>(), container = Add<OldContainer>();
  const std::filesystem::path path = kvs::testing::scratch() / "old-names.dwg";
  ASSERT_EQ(m_db->saveAs(path.u16string().c_str()), Acad::eOk);

  auto* read = new AcDbDatabase(false, true);
  ASSERT_EQ(read->readDwgFile(path.u16string().c_str()), Acad::eOk);
  const auto open = [&](const AcDbObjectId& saved, const std::function<void(AcDbObject*)>& check) {
    AcDbObjectId id;
    AcDbObject* object = nullptr;
    ASSERT_EQ(read->getAcDbObjectId(id, false, saved.handle()), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
    check(object);
    object->close();
  };
  open(radius, [](AcDbObject* o) { EXPECT_EQ(o->isA(), KvHugeRadius::desc()); });
  open(marker, [](AcDbObject* o) { EXPECT_EQ(o->isA(), KvDbMarker::desc()); });
  open(params, [&](AcDbObject* o) {
    EXPECT_EQ(o->isA(), AcDbKvxParams::desc());
    ASSERT_EQ(gLegacyParamIds.length(), 1);
    EXPECT_EQ(gLegacyParamIds[0], o->objectId());
  });
  EXPECT_EQ(StoredParams(read), (std::vector<BYTE>{7, 8, 9}));
  EXPECT_TRUE(StoredParams(m_db).empty());
  const std::vector<unsigned char> kept = KeptRecord(read, container.handle());
  EXPECT_FALSE(kept.empty());

  const std::filesystem::path again = kvs::testing::scratch() / "old-names-again.dwg";
  ASSERT_EQ(read->saveAs(again.u16string().c_str()), Acad::eOk);
  auto* reread = new AcDbDatabase(false, true);
  ASSERT_EQ(reread->readDwgFile(again.u16string().c_str()), Acad::eOk);
  EXPECT_EQ(KeptRecord(reread, container.handle()), kept);
  ClearDimAssocContainers();
  gIdsManager.PurgeDatabase(read);
  gIdsManager.PurgeDatabase(reread);
  delete reread;
  delete read;
  for (const ModuleClass stub : stubs) DeleteModuleClass(stub);
}

// ---- Old tables ----

TEST_F(LegacyClassesTest, OldTableIsAConvertingObjectOfTheBoundClass) {
  AcRxObject* made = NewLegacyTable();
  auto* table = static_cast<kvsDbObject*>(made);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->converter(), &ConvertLegacyTable);
  EXPECT_EQ(table->converterContext(), nullptr);
  EXPECT_TRUE(table->hostFieldsFirst());
  delete table;
}

// Without the module already loaded, without its export, or on a non-zero answer the old table is
// refused; the gate never loads the module itself.
TEST_F(LegacyClassesTest, OldTableRefusedWithoutTheModuleItsExportOrAZeroAnswer) {
  struct Case {
    const char* name;
    bool load;
    bool exportMissing;
    Lines journal;
  };
  const Case cases[] = {
      {"module not loaded", false, false, {}},
      {"export missing", true, true, {"attach"}},
      {"non-zero answer", true, false, {"attach", kPresets}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::journal("modules.kvhostappgate").clear();
    if (c.load) LoadModule();
    if (c.exportMissing) kvs::testing::makeExportMissing(kTableConverterModule, kTableConverterExport);
    if (!c.exportMissing && c.load)
      kvs::testing::script().add(kvs::testing::ModuleAnswer("kvhostappgate!KvConvertAcDbTable", E_FAIL));
    AcDbObjectId id;
    EXPECT_EQ(ReadOldTable(id), Acad::eRecordNotReadable);
    EXPECT_EQ(Journal(), c.journal);
    EXPECT_EQ(GetModuleHandleW(kTableConverterModule) != nullptr, c.load) << "loaded by the test only";
    kvs::testing::gate::WithObject(id, AcDb::kForRead,
                                   [](kvsDbObject* table) { EXPECT_EQ(table->dbObject(), nullptr); });
    kvs::testing::faults().clear();
    if (m_module) FreeLibrary(m_module);
    m_module = nullptr;
  }
}

// A zero answer: the export met the presets and the entity as the record's target after the host
// fields, and the read goes on with the class and data it filled in.
TEST_F(LegacyClassesTest, OldTableConvertedWithWhatTheModuleFilledIn) {
  LoadModule();
  SetFiller(&FillTable);
  kvs::testing::script().add(kvs::testing::ModuleAnswer("kvhostappgate!KvConvertAcDbTable", 0));
  AcDbObjectId id;
  ASSERT_EQ(ReadOldTable(id), Acad::eOk);
  EXPECT_THAT(Journal(), ElementsAre("attach", kPresets));
  EXPECT_EQ(gFiller.marker, 41) << "the host fields come first";
  EXPECT_EQ(gFiller.target, m_target);
  EXPECT_TRUE(gFiller.recordFresh);
  EXPECT_EQ(gFiller.idCount, 0);
  EXPECT_EQ(gFiller.idGrowStep, 8);
  EXPECT_EQ(gFiller.streamSize, 0u);
  kvs::testing::gate::WithObject(id, AcDb::kForRead, [](kvsDbObject* table) {
    kvs::testing::TestLegacyShape* shape = kvs::testing::testLegacyShapeOf(table->dbObject());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->lastRead.scale, 2.0);
    EXPECT_EQ(kvs::testing::text(shape->lastRead.name.GetString()), "таблица");
    EXPECT_EQ(shape->lastRead.value, 29);
  });
}

// ---- The old parameter object ----

struct ParamsRecord {
  bool hasVersion = true;
  Adesk::Int32 version = kKvxParamsVersion;
  bool hasLength = true;
  Adesk::UInt32 length = 3;
  bool hasBytes = true;
};

class KvxParamsTest : public LegacyClassesTest {
 protected:
  // A parameter object added to database's named-objects dictionary reads the record; its answer.
  Acad::ErrorStatus Read(const ParamsRecord& r, AcDbDatabase* database, AcDbObjectId& id) {
    auto* params = new AcDbKvxParams;
    EXPECT_EQ(database->addAcDbObject(id, params), Acad::eOk);
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, database);
    params->AcDbObject::dwgOutFields(&filer);
    if (r.hasVersion) filer.writeInt32(r.version);
    if (r.hasLength) filer.writeUInt32(r.length);
    const BYTE payload[3] = {7, 8, 9};
    if (r.hasBytes) filer.writeBytes(payload, sizeof payload);
    filer.rewind();
    const Acad::ErrorStatus status = params->dwgInFields(&filer);
    params->close();
    return status;
  }
};

// A version-1 record moves its payload to the stream of the drawing being read, also when another
// drawing is the working one, and queues the object.
TEST_F(KvxParamsTest, PayloadGoesToTheDrawingBeingRead) {
  auto* other = new AcDbDatabase(true, true);
  for (AcDbDatabase* read : {m_db, other}) {
    SCOPED_TRACE(read == m_db ? "working drawing" : "another drawing");
    gLegacyParamIds.removeAll();
    AcDbObjectId id;
    ASSERT_EQ(Read(ParamsRecord(), read, id), Acad::eOk);
    EXPECT_EQ(StoredParams(read), (std::vector<BYTE>{7, 8, 9}));
    ASSERT_EQ(gLegacyParamIds.length(), 1);
    EXPECT_EQ(gLegacyParamIds[0], id);
  }
  gIdsManager.PurgeDatabase(other);
  delete other;
}

// Another version, an empty or oversized payload and a cut record are refused;
// a stream that cannot be made leaves the drawing's stream unwritten and the read succeeds.
TEST_F(KvxParamsTest, BadRecordsRefusedAndAFailingStreamIgnored) {
  struct Case {
    const char* name;
    ParamsRecord record;
    bool streamFault;
    Acad::ErrorStatus status;
  };
  ParamsRecord version2, empty, oversized, negative, noVersion, noLength, noBytes, claimed;
  version2.version = 2;
  empty.length = 0;
  oversized.length = kKvxParamsMaxLength + 1;
  negative.length = 0xFFFFFFFF;
  noVersion.hasVersion = noVersion.hasLength = noVersion.hasBytes = false;
  noLength.hasLength = noLength.hasBytes = false;
  noBytes.hasBytes = false;
  claimed.length = kKvxParamsMaxLength;  // the most a record may claim, with nothing after it
  claimed.hasBytes = false;
  ParamsRecord beyond;  // the same claim with its three bytes after it
  beyond.length = kKvxParamsMaxLength;
  const Case cases[] = {
      {"version 2", version2, false, Acad::eRecordNotReadable},
      {"empty payload", empty, false, Acad::eRecordNotReadable},
      {"oversized", oversized, false, Acad::eRecordNotReadable},
      {"length -1", negative, false, Acad::eRecordNotReadable},
      {"no version", noVersion, false, Acad::eRecordNotReadable},
      {"no length", noLength, false, Acad::eRecordNotReadable},
      {"no bytes", noBytes, false, Acad::eRecordNotReadable},
      {"256 MiB claimed, no bytes", claimed, false, Acad::eRecordNotReadable},
      {"256 MiB claimed, 3 bytes", beyond, false, Acad::eRecordNotReadable},
      {"no stream", ParamsRecord(), true, Acad::eOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.streamFault) kvs::testing::faults().failAlways("kvtyp.stream");
    AcDbObjectId id;
    // A refused length is refused before its payload is allocated.
    EXPECT_LT(PeakGrowthMiB([&] { EXPECT_EQ(Read(c.record, m_db, id), c.status); }), 64);
    kvs::testing::faults().clear();
    EXPECT_TRUE(StoredParams(m_db).empty());
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
