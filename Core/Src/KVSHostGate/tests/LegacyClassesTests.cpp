// The classes of older releases: the stubs of the old names, the old-table converter through the outside
// module, the old parameter object's read, and the old pseudo-entity record's readers (every entity and
// hatch edge kind, the placement, the version checks, refused counts and a damage walk).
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

// A line "<name>: <n> kB" of the process's status, in kB; -1 when missing.
long StatusKiB(const char* name) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(name) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  return -1;
}

// Resets the process's peak resident memory to the present; false when it cannot.
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5" << std::flush;
  return clear.good() && StatusKiB("VmHWM") >= 0;
}

// How far the process's peak resident memory rose, in MiB, while use ran: a block of a claimed length,
// allocated and filled, shows as its size. The peak is reset to the present first, so what earlier rows
// reached does not hide it; where it cannot be reset, the lifetime peak is compared.
template <class F>
long PeakGrowthMiB(F&& use) {
  const bool reset = ResetPeak();
  const long resident = StatusKiB("VmRSS");
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  use();
  getrusage(RUSAGE_SELF, &after);
  if (reset && resident >= 0) return (StatusKiB("VmHWM") - resident) / 1024;
  return (after.ru_maxrss - before.ru_maxrss) / 1024;
}

// The platform's live blocks.
std::size_t LiveKtBlocks() { return kvs::testing::kt::liveBlocks().size(); }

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

// ---- The old pseudo-entity record ----

using namespace kvs::testing::legacy_record;

// The record's read into a fresh record: its answer.
HRESULT Read(const Record& r, LegacyReadRecord& out, std::size_t cut = SIZE_MAX,
             std::size_t changed = SIZE_MAX, Adesk::Int32 value = 0) {
  AcDbMemoryDwgFiler filer;
  r.Write(filer, cut, changed, value);
  filer.rewind();
  return ReadLegacyData(&filer, out);
}

class LegacyRecordTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
  }
};

// Each entity kind and hatch edge kind gives one item with the trailer's colour, lineweight and
// linetype code; the other lists get theirs, the scale and the placement are kept.
TEST_F(LegacyRecordTest, EveryKindGivesOneStyledItem) {
  struct Case {
    Adesk::Int32 kind, edge;
  };
  const Case cases[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {5, 1}, {5, 2},
                        {5, 3}, {5, 4}, {6, 0}, {7, 0}, {8, 0}, {9, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " edge " + std::to_string(c.edge));
    LegacyReadRecord out;
    ASSERT_EQ(Read(Data([&](Record& r) { Entity(r, c.kind, 3, c.edge); }, 1), out), S_OK);
    ASSERT_EQ(out.m_firstList.GetSize(), 1);
    const KvsEntityGeometry& item = out.m_firstList[0];
    EXPECT_FALSE(item.isNull());
    EXPECT_EQ(item.color(), CEntCvt::ColorFromIndex(3));
    EXPECT_EQ(item.lineWeight(), CEntCvt::LineWeightFromAc(static_cast<AcDb::LineWeight>(50)));
    EXPECT_EQ(out.m_secondList.GetSize(), 1);
    EXPECT_EQ(out.m_thirdList.GetSize(), 1);
    EXPECT_EQ(out.m_scale, 2.5);
    // Translation by (1, 2, 0) after a quarter turn: the X axis's unit point lands on (1, 3, 0).
    const KvGePoint3d moved = out.m_placement * KvGePoint3d(1, 0, 0);
    EXPECT_NEAR(moved.x, 1.0, 1e-9);
    EXPECT_NEAR(moved.y, 3.0, 1e-9);
  }
}

// Entity versions 0, 1 and 3 are read, 2 and 4 refused; a multiline text of version 1 gives nothing;
// an unknown kind gives nothing and the list goes on.
TEST_F(LegacyRecordTest, EntityVersionsAndKindsWithoutAnEntity) {
  struct Case {
    Adesk::Int32 kind, version;
    HRESULT answer;
    int items;
  };
  const Case cases[] = {{1, 0, S_OK, 1},
                        {1, 1, S_OK, 1},
                        {1, 3, S_OK, 1},
                        {1, 2, KVS_E_LEGACY_RECORD, 0},
                        {1, 4, KVS_E_LEGACY_RECORD, 0},
                        {7, 1, S_OK, 0},
                        {7, 0, S_OK, 1},
                        {12, 3, S_OK, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " version " + std::to_string(c.version));
    LegacyReadRecord out;
    EXPECT_EQ(Read(Data([&](Record& r) { Entity(r, c.kind, c.version); }, 1), out), c.answer);
    if (c.answer == S_OK) {
      EXPECT_EQ(out.m_firstList.GetSize(), c.items);
    }
  }
}

// Only a polyline with a null linetype is given the linetype named "Continious".
TEST_F(LegacyRecordTest, OnlyThePolylineGetsTheOldLinetypeName) {
  auto* linetype = new AcDbLinetypeTableRecord;
  const AcDbObjectId old = AddRecord(&AcDbDatabase::getLinetypeTable, linetype, u"Continious");
  const std::int32_t oldCode = CEntCvt::GetLinetypeCode(old);
  LegacyReadRecord out;
  ASSERT_EQ(Read(Data(
                     [](Record& r) {
                       Entity(r, 4);
                       Entity(r, 1);
                       Entity(r, 2);
                     },
                     3),
                 out),
            S_OK);
  ASSERT_EQ(out.m_firstList.GetSize(), 3);
  EXPECT_EQ(out.m_firstList[0].linetypeCode(), oldCode);
  EXPECT_NE(out.m_firstList[1].linetypeCode(), oldCode);
  EXPECT_NE(out.m_firstList[2].linetypeCode(), oldCode);
}

// A real that is not finite is damage: a NaN coordinate or an infinite radius refuses the record as any
// other damage does, so it never reaches the platform's geometry.
TEST_F(LegacyRecordTest, NonFiniteRealsRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    std::function<void(Record&)> entity;
  } rows[] = {
      {"a line's start", [&](Record& r) {
         r.I(3, "entity version").I(1, "kind").P(nan, 0).P(5, 0).V(0, 0, 1).D(0);
         Trailer(r, 3);
       }},
      {"a circle's radius", [&](Record& r) {
         r.I(3, "entity version").I(2, "kind").P(0, 0).D(inf).V(0, 0, 1).D(0);
         Trailer(r, 3);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    LegacyReadRecord out;
    EXPECT_EQ(Read(Data(row.entity, 1), out), KVS_E_LEGACY_RECORD);
  }
}

// Versions out of range are refused where they stand: header above 3, sub-version above 1, reference
// and link above 1, record above 2. Header versions 1 to 3 and record versions 1 and 2 are read.
TEST_F(LegacyRecordTest, VersionsOutOfRangeRefused) {
  struct Case {
    const char* label;
    Adesk::Int32 value;
    HRESULT answer;
  };
  const Case cases[] = {{"header version", 4, KVS_E_LEGACY_RECORD},
                        {"sub-version", 2, KVS_E_LEGACY_RECORD},
                        {"reference version", 2, KVS_E_LEGACY_RECORD},
                        {"link version", 2, KVS_E_LEGACY_RECORD},
                        {"record version", 3, KVS_E_LEGACY_RECORD}};
  const Record r = Data([](Record& e) { Entity(e, 1); }, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LegacyReadRecord out;
    EXPECT_EQ(Read(r, out, SIZE_MAX, r.Find(c.label), c.value), c.answer);
  }
  for (const Adesk::Int32 h : {1, 2, 3}) {
    for (const Adesk::Int32 v : {1, 2}) {
      LegacyReadRecord out;
      EXPECT_EQ(Read(Data([](Record& e) { Entity(e, 1); }, 1, v, h), out), S_OK) << h << " " << v;
    }
  }
}

// Each count and length, negative or beyond what a record holds, refuses the record (nothing is left on
// the host heap at the end: the fixture's check).
TEST_F(LegacyRecordTest, BadCountsAndLengthsRefused) {
  const Record r = Data(
      [](Record& e) {
        Entity(e, 4);
        Entity(e, 5, 3, 4);
        Entity(e, 5);
        Entity(e, 6);
        Entity(e, 8);
      },
      5);
  const char* labels[] = {"header block", "reference count",   "link count",  "link block",
                          "list count",   "vertex count",      "loop count",  "edge count",
                          "fit count",    "loop vertex count", "text length", "spline fit count",
                          "word count",   "entry count",       "id count"};
  for (const char* label : labels) {
    for (const Adesk::Int32 value : {-1, INT_MIN, kLegacyMaxItems + 1, kLegacyMaxBytes + 1, INT_MAX}) {
      SCOPED_TRACE(std::string(label) + " " + std::to_string(value));
      LegacyReadRecord out;
      EXPECT_EQ(Read(r, out, SIZE_MAX, r.Find(label), value), KVS_E_LEGACY_RECORD);
    }
  }
}

// A byte length within the limit but beyond what the record holds (the record ending after it, or its
// real block following) is refused before its block is allocated; after a warm-up read, KT's live
// blocks and the host heap are unchanged.
TEST_F(LegacyRecordTest, LengthsBeyondTheRecordAllocateNothing) {
  const Record r = Data(
      [](Record& e) {
        Entity(e, 4);
        Entity(e, 5, 3, 4);
        Entity(e, 5);
        Entity(e, 6);
        Entity(e, 8);
      },
      5);
  {
    LegacyReadRecord warm;
    ASSERT_EQ(Read(r, warm), S_OK);
  }
  const std::size_t blocks = LiveKtBlocks();
  const auto heap = kvs::testing::host::liveHeapBlocks();
  // Each length claims 256 MiB, with the record cut right after it or left whole, its small block
  // following.
  for (const char* label : {"header block", "link block", "text length"}) {
    const std::size_t at = r.Find(label);
    for (const std::size_t cut : {at + 1, SIZE_MAX}) {
      SCOPED_TRACE(std::string(label) + (cut == SIZE_MAX ? ", whole" : ", cut"));
      LegacyReadRecord out;
      EXPECT_LT(
          PeakGrowthMiB([&] { EXPECT_EQ(Read(r, out, cut, at, kLegacyMaxBytes), KVS_E_LEGACY_RECORD); }), 64);
    }
  }
  EXPECT_EQ(LiveKtBlocks(), blocks);
  EXPECT_EQ(kvs::testing::host::liveHeapBlocks(), heap);
}

// Every cut of a record with every kind fails; every Int32 item given hostile values and every byte
// block flipped reads or is refused, with no crash and nothing left on the host heap.
TEST_F(LegacyRecordTest, DamageWalk) {
  const Record r = Data(
      [](Record& e) {
        for (Adesk::Int32 kind = 1; kind <= 9; ++kind) Entity(e, kind, kind == 7 ? 0 : 1);
        for (Adesk::Int32 edge = 2; edge <= 3; ++edge) Entity(e, 5, 3, edge);
      },
      11);
  {
    LegacyReadRecord warm;  // what the drawing keeps from a first conversion is not counted
    ASSERT_EQ(Read(r, warm), S_OK);
  }
  const auto heap = kvs::testing::host::liveHeapBlocks();
  for (std::size_t cut = 0; cut < r.size(); ++cut) {
    LegacyReadRecord out;
    EXPECT_EQ(Read(r, out, cut), KVS_E_LEGACY_RECORD) << "cut at " << cut;
  }
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r.at(i).type != 'i' && r.at(i).type != 'x') continue;
    for (const Adesk::Int32 value : {-1, 0, 2, 4, 1000, INT_MAX}) {
      LegacyReadRecord out;
      const HRESULT answer = Read(r, out, SIZE_MAX, i, value);
      EXPECT_TRUE(answer == S_OK || answer == KVS_E_LEGACY_RECORD) << i;
      if (r.at(i).type == 'x') break;
    }
  }
  EXPECT_EQ(kvs::testing::host::liveHeapBlocks(), heap);
}

// ---- The old pseudo-entity read into a platform geometry object ----

HRESULT CreateGeometrySink(IKvDbObject* owner, IKvObject** sink) {
  if (!owner || !sink) return E_POINTER;
  auto* shape = new kvs::testing::TestShape;
  shape->attachTo(owner);
  *sink = shape;
  return S_OK;
}

class LegacyPseudoTest : public LegacyRecordTest {
 protected:
  void SetUp() override {
    LegacyRecordTest::SetUp();
    kvsDbObject::rxInit();
    kvs::testing::registerSamples();
    ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0),
              S_OK);
    kvs::testing::kvtyp::objManager().registerEntityClass(IID_IKvGeometry, &CreateGeometrySink);
  }
  void TearDown() override {
    gIdsManager.PurgeDatabase(m_db);
    LegacyRecordTest::TearDown();
  }
  // The record read by a carrier of model space (given platform when set): the answer.
  HRESULT ReadInto(const Record& r, AcDbObjectId& id, REFIID kind, IKvDbObject* platform = nullptr) {
    id = kvs::testing::gate::AppendCarrier(m_db, platform);
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    r.Write(filer);
    filer.rewind();
    HRESULT answer = E_UNEXPECTED;
    kvs::testing::gate::WithObject(id, AcDb::kForWrite, [&](kvsDbObject* carrier) {
      answer = ReadLegacyPseudoEntity(&filer, carrier, kind);
    });
    return answer;
  }
};

// The y range of a list's box.
std::pair<double, double> YRange(const kvsGeomEntArray& list) {
  KvGePoint3d low, high;
  list.getBoundBlock(0).getMinMaxPoints(low, high);
  return {low.y, high.y};
}

// A new object carries the first list on its sink and the second on its IKvCdEntity part, both moved
// by the placement except for a hatch, and its bound block is the second list's.
TEST_F(LegacyPseudoTest, NewGeometryObjectCarriesThePlacedLists) {
  const Record r = Data([](Record& e) { Entity(e, 1); }, 1);
  for (const bool hatch : {false, true}) {
    SCOPED_TRACE(hatch ? "hatch" : "line");
    AcDbObjectId id;
    ASSERT_EQ(ReadInto(r, id, hatch ? IID_IKvHatch : IID_IKvGeometry), S_OK);
    kvs::testing::gate::WithObject(id, AcDb::kForRead, [&](kvsDbObject* carrier) {
      IKvDbObject* object = carrier->dbObject();
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(AcDbObjectId(dynamic_cast<CDbObject*>(object)->m_acadId), id);
      kvs::testing::TestShape* shape = kvs::testing::testShapeOf(object);
      ASSERT_NE(shape, nullptr);
      ASSERT_EQ(shape->covering().GetSize(), 1);
      ASSERT_EQ(shape->m_2dOriginalCache.GetSize(), 1);
      // The line (0,0)-(5,0) turned a quarter and moved by (1,2) runs from y 2 to y 7.
      const std::pair<double, double> expected = hatch ? std::pair{0.0, 0.0} : std::pair{2.0, 7.0};
      const auto first = YRange(shape->covering());
      const auto second = YRange(shape->m_2dOriginalCache);
      EXPECT_NEAR(first.first, expected.first, 1e-9);
      EXPECT_NEAR(first.second, expected.second, 1e-9);
      EXPECT_NEAR(second.second, expected.second, 1e-9);
      KvGePoint3d low, high;
      carrier->entityPrototype()->m_bound.getMinMaxPoints(low, high);
      EXPECT_NEAR(high.y, expected.second, 1e-9);
    });
  }
}

// A refused record makes nothing; an empty second list fails with the object attached; a carrier with
// a platform object keeps it.
TEST_F(LegacyPseudoTest, RefusedEmptyAndAlreadyCarried) {
  AcDbObjectId id;
  const Record good = Data([](Record& e) { Entity(e, 1); }, 1);
  EXPECT_EQ(ReadInto(Data([](Record& e) { Entity(e, 1, 2); }, 1), id, IID_IKvGeometry), E_FAIL);
  kvs::testing::gate::WithObject(id, AcDb::kForRead,
                                 [](kvsDbObject* carrier) { EXPECT_EQ(carrier->dbObject(), nullptr); });
  EXPECT_EQ(ReadInto(Data([](Record& e) { Entity(e, 1); }, 1, 2, 3, 0), id, IID_IKvGeometry), E_FAIL);
  kvs::testing::gate::WithObject(id, AcDb::kForRead,
                                 [](kvsDbObject* carrier) { EXPECT_NE(carrier->dbObject(), nullptr); });

  IKvObject* made = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &made, 1), S_OK);
  MObjPtr<IKvDbObject> platform(MComQIPtr<IKvDbObject, &IID_IKvDbObject>(made).p);
  made->Release();
  EXPECT_EQ(ReadInto(good, id, IID_IKvGeometry, platform.p), S_OK);
  kvs::testing::gate::WithObject(id, AcDb::kForRead,
                                 [&](kvsDbObject* carrier) { EXPECT_EQ(carrier->dbObject(), platform.p); });
}

}  // namespace KVS_UNITY_ID
}  // namespace
