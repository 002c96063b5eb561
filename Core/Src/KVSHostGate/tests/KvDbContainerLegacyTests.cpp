// The legacy dimension associativity container: its record read into the dimension's platform object,
// the refusals (each queued for the conversion), the conversion after a drawing is opened, drawings read
// with and without the legacy class, and the queue across two drawings.
#include "DimContainerFixture.h"
#include "ReopenedDrawings.h"

#include "Dimensions/DimAssocContainers.h"
#include "Dimensions/KvDbContainer2.h"
#include "Dimensions/OldDimAssocContainers.h"
#include "kvsBaseObject/ModuleClasses.h"

#include <Host/AcDbDictionary.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbProxy.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvTyp/KvTypDimensionReferences.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/DimensionDouble.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::AssocObjectDouble;

// A legacy record: the real, the base fields of a container owned by owner (an Int32 in their place
// when baseBroken), the class id, the byte count (length when given) and, unless it is 0, the bytes, the
// id count (count when given) and the ids.
void WriteLegacyRecord(AcDbMemoryDwgFiler& filer, const AcDbObjectId& owner, double real, const GUID& classId,
                       const std::vector<BYTE>& bytes, const std::vector<AcDbObjectId>& ids,
                       std::optional<Adesk::Int32> length = {}, std::optional<Adesk::Int32> count = {},
                       bool baseBroken = false) {
  filer.writeDouble(real);
  if (baseBroken) {
    filer.writeInt32(5);
  } else {
    KvDbContainer2 probe;
    probe.setOwnerId(owner);
    static_cast<AcDbObject&>(probe).AcDbObject::dwgOutFields(&filer);
  }
  filer.writeBytes(&classId, sizeof classId);
  const Adesk::Int32 n = length.value_or(static_cast<Adesk::Int32>(bytes.size()));
  filer.writeInt32(n);
  if (n != 0) {
    filer.writeBytes(bytes.data(), bytes.size());
    filer.writeInt32(count.value_or(static_cast<Adesk::Int32>(ids.size())));
    for (const AcDbObjectId& id : ids) filer.writeSoftPointerId(id);
  }
  filer.rewind();
}

// The factory of the double's class for drawings read in the test (the manager takes the reference).
HRESULT MakeAssocDouble(IKvObject** object) {
  if (!object) return E_POINTER;
  auto* made = new AssocObjectDouble;
  *object = static_cast<IKvObject*>(static_cast<IKvDbObject*>(made));
  return S_OK;
}

// A platform entity that references point to: it places any point at its parameter and kind, or
// answers placeAnswer when that is a failure.
class LegacyReferencedEntity : public kvs::testing::TestDimensionHolder {
 public:
  double parameter = 0.0;
  std::int32_t kind = 0;
  HRESULT placeAnswer = S_OK;

  HRESULT getParamAtPoint(const KvGePoint3d& /*point*/, KvGeometryParam& param) override {
    if (FAILED(placeAnswer)) return placeAnswer;
    param.m_parameter = parameter;
    param.m_kind = kind;
    return S_OK;
  }
};

class LegacyContainerTest : public kvs::testing::gate::DimContainerTest {
 protected:
  void TearDown() override {
    ClearDimAssocContainers();
    m_reopened.DeleteAll([](AcDbDatabase* database) { gKvDocManager.DropDocument(database); });
    DimContainerTest::TearDown();
  }

  // A new container with the old-format flag under "KV_XOBJECT1" of the dimension's extension dictionary.
  AcDbObjectId PlaceLegacyContainer() {
    AcDbObject* dimension = nullptr;
    EXPECT_EQ(acdbOpenObject(dimension, m_dimId, AcDb::kForWrite), Acad::eOk);
    dimension->createExtensionDictionary();
    const AcDbObjectId dictionaryId = dimension->extensionDictionary();
    dimension->close();
    AcDbDictionary* dictionary = nullptr;
    EXPECT_EQ(acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    auto* container = static_cast<KvDbContainer2*>(KvDbContainer2::oldFormatPseudoConstructor());
    EXPECT_EQ(dictionary->setAt(KVS_DIM_ASSOC_ENTRY, container, id), Acad::eOk);
    container->close();
    dictionary->close();
    return id;
  }

  // The dimension's extension dictionary (made by PlaceLegacyContainer).
  AcDbObjectId DictionaryOf(const AcDbObjectId& dimId) const {
    AcDbObject* dimension = nullptr;
    if (acdbOpenObject(dimension, dimId, AcDb::kForRead) != Acad::eOk) return {};
    const AcDbObjectId id = dimension->extensionDictionary();
    dimension->close();
    return id;
  }

  // The double registered as the dimension's platform object (under the dimension's work id).
  void RegisterAssocAsDimensionObject() {
    kvsWorkID workId;
    gIdsManager.LookupByAcadId(m_dimId, workId, true);
    m_assoc->m_ID = workId;
    ASSERT_EQ(gpKvObjManager->RegisterObject(Assoc()), S_OK);
  }

  Acad::ErrorStatus ReadInto(const AcDbObjectId& containerId, AcDbMemoryDwgFiler& filer) {
    Acad::ErrorStatus status = Acad::eOk;
    WithContainer(containerId, AcDb::kForWrite, [&](KvDbContainer2* container) {
      ASSERT_TRUE(container->m_oldFormat);
      status = container->dwgInFields(&filer);
    });
    return status;
  }

  // The double's bytes with another count than its own, so that a read shows.
  std::vector<BYTE> AssocBytes() {
    m_assoc->count = 41;
    const std::vector<BYTE> bytes = StreamBytes(*m_assoc);
    m_assoc->count = 7;
    return bytes;
  }

  kvs::testing::gate::ReopenedDrawings m_reopened;
};

// A good record goes into the dimension's platform object, which becomes the association object; every
// refusal (first real, base fields, counts that cannot be right, no stream, no object) queues the
// container all the same.
TEST_F(LegacyContainerTest, RecordsReadIntoThePlatformDimensionOrAreRefusedAndQueued) {
  const GUID classId = m_assoc->classId;
  const GUID unknownClass = KvsPlatformGuid(0x00000077, KVS_GUID_GROUP_0006);
  struct Row {
    const char* what;
    double real;
    std::optional<Adesk::Int32> length, count;
    bool baseBroken, registered, streamFault, unknown;
    Acad::ErrorStatus status;
  } rows[] = {
      {"good", 0.0, {}, {}, false, true, false, false, Acad::eOk},
      {"real not 0", 1.0, {}, {}, false, true, false, false, Acad::eRecordNotReadable},
      {"base fields broken", 0.0, {}, {}, true, true, false, false, Acad::eRecordNotReadable},
      {"negative byte count", 0.0, -1, {}, false, true, false, false, Acad::eRecordNotReadable},
      {"byte count past the record", 0.0, 1 << 20, {}, false, true, false, false, Acad::eRecordNotReadable},
      {"negative id count", 0.0, {}, -1, false, true, false, false, Acad::eRecordNotReadable},
      {"id count past the record", 0.0, {}, 1 << 24, false, true, false, false, Acad::eRecordNotReadable},
      {"no stream", 0.0, {}, {}, false, true, true, false, static_cast<Acad::ErrorStatus>(53)},
      {"no platform object", 0.0, {}, {}, false, false, false, true, static_cast<Acad::ErrorStatus>(53)},
  };
  const std::vector<BYTE> bytes = AssocBytes();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ClearDimAssocContainers();
    kvs::testing::faults().clear();
    gpKvObjManager->UnregisterObject(m_assoc->m_ID);
    m_assoc->count = 7;
    if (row.registered) RegisterAssocAsDimensionObject();
    if (row.streamFault) kvs::testing::faults().failAlways("kvtyp.stream");
    const AcDbObjectId containerId = PlaceLegacyContainer();
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    WriteLegacyRecord(filer, DictionaryOf(m_dimId), row.real, row.unknown ? unknownClass : classId, bytes, {}, row.length, row.count,
                      row.baseBroken);
    const Acad::ErrorStatus status = ReadInto(containerId, filer);
    kvs::testing::faults().clear();
    if (row.baseBroken)
      EXPECT_NE(status, Acad::eOk) << "the base fields' error";
    else
      EXPECT_EQ(status, row.status);
    EXPECT_EQ(IdsOf(gDimAssocContainerIds), std::vector<AcDbObjectId>{containerId}) << "queued";
    WithContainer(containerId, AcDb::kForRead, [&](KvDbContainer2* container) {
      if (row.status == Acad::eOk) {
        EXPECT_EQ(container->m_pAssocObject.p, static_cast<IKvDbObject*>(m_assoc.p));
        EXPECT_EQ(m_assoc->count, 41) << "the bytes went into the platform object";
        EXPECT_EQ(m_assoc->m_lChangeCount, 0);
      } else {
        EXPECT_EQ(m_assoc->count, 7) << "nothing read";
      }
    });
    Erase(containerId);
  }
}

// Every truncation of a record between its items: refused, queued, the platform object not read.
TEST_F(LegacyContainerTest, TruncatedRecordsAreRefusedAndQueued) {
  RegisterAssocAsDimensionObject();
  const std::vector<BYTE> bytes = AssocBytes();
  const GUID classId = m_assoc->classId;
  constexpr int kPieces = 7;  // real, base fields, class id, count, bytes, id count, one id
  for (int keep = 0; keep < kPieces; ++keep) {
    SCOPED_TRACE(keep);
    ClearDimAssocContainers();
    const AcDbObjectId containerId = PlaceLegacyContainer();
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    for (int i = 0; i < keep; ++i) {
      if (i == 0) filer.writeDouble(0.0);
      if (i == 1) {
        KvDbContainer2 probe;
        static_cast<AcDbObject&>(probe).AcDbObject::dwgOutFields(&filer);
      }
      if (i == 2) filer.writeBytes(&classId, sizeof classId);
      if (i == 3) filer.writeInt32(static_cast<Adesk::Int32>(bytes.size()));
      if (i == 4) filer.writeBytes(bytes.data(), bytes.size());
      if (i == 5) filer.writeInt32(1);
      if (i == 6) filer.writeSoftPointerId(m_dimId);
    }
    filer.rewind();
    EXPECT_NE(ReadInto(containerId, filer), Acad::eOk);
    EXPECT_EQ(IdsOf(gDimAssocContainerIds), std::vector<AcDbObjectId>{containerId});
    EXPECT_EQ(m_assoc->count, 7);
    Erase(containerId);
  }
}

// After the drawing is opened the queued container is erased, its entry removed, its association
// object notified and refreshed; a zombie in the queue is erased and unlinked; the queue empties.
TEST_F(LegacyContainerTest, ConversionErasesUnlinksAndNotifies) {
  RegisterAssocAsDimensionObject();
  const AcDbObjectId containerId = PlaceLegacyContainer();
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  WriteLegacyRecord(filer, DictionaryOf(m_dimId), 0.0, m_assoc->classId, AssocBytes(), {});
  ASSERT_EQ(ReadInto(containerId, filer), Acad::eOk);
  ASSERT_EQ(m_assoc->updates, 0);
  UpdateDimAssocContainers(m_db);  // the event bridge's row after the drawing opened
  EXPECT_EQ(gDimAssocContainerIds.length(), 0);
  EXPECT_TRUE(EntryOf(m_dimId).isNull()) << "the entry is gone";
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, containerId, AcDb::kForRead, true), Acad::eOk);
  EXPECT_TRUE(object->isErased());
  object->close();
  EXPECT_EQ(m_assoc->updates, 1) << "the association object's entity part was notified";
}

// The conversion recomputes each geometry reference of the platform dimension from its object: one whose
// value or kind changed replaces the stored one and marks the dimension changed; one that is the same,
// whose object is gone or cannot place the point, or that the dimension refuses to take, stays as it
// was. The container is converted all the same.
TEST_F(LegacyContainerTest, ConversionRefreshesTheDimensionsGeometryReferences) {
  MObjPtr<LegacyReferencedEntity> moved;  // the row's entity
  moved = new LegacyReferencedEntity;
  MObjPtr<LegacyReferencedEntity> still;  // the other references' entity: answers what they hold
  still = new LegacyReferencedEntity;
  still->parameter = 4.0;
  still->kind = 1;
  still->m_ID = kvs::testing::gate::NewWorkId();
  ASSERT_EQ(gpKvObjManager->RegisterObject(static_cast<IKvObject*>(still.p)), S_OK);
  const kvsWorkID movedId = kvs::testing::gate::NewWorkId();

  KvGeometryParam stored;
  stored.m_point = KvGePoint3d(3.0, 4.0, 0.0);
  stored.m_viewportId = kvs::testing::gate::NewWorkId();
  stored.m_parameter = 1.0;
  stored.m_kind = 1;
  KvGeometryParam other = stored;
  other.m_targetId = still->m_ID;
  other.m_parameter = 4.0;

  struct Row {
    const char* what;
    bool registered;
    HRESULT placeAnswer, setAnswer;
    double parameter;
    std::int32_t kind;
    bool replaced;
  } rows[] = {
      {"another value", true, S_OK, S_OK, 2.5, 1, true},
      {"another kind", true, S_OK, S_OK, 1.0, 2, true},
      {"the same value and kind", true, S_OK, S_OK, 1.0, 1, false},
      {"the object cannot place the point", true, E_FAIL, S_OK, 2.5, 1, false},
      {"no platform object", false, S_OK, S_OK, 2.5, 1, false},
      {"the dimension refuses the replacement", true, S_OK, E_FAIL, 2.5, 1, false},
  };
  const std::vector<BYTE> bytes = AssocBytes();
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    index = (index + 1) % IKvDimensionReferences::kReferenceCount;  // each index in turn
    ClearDimAssocContainers();
    RegisterAssocAsDimensionObject();
    moved->parameter = row.parameter;
    moved->kind = row.kind;
    moved->placeAnswer = row.placeAnswer;
    moved->m_ID = movedId;
    if (row.registered) {
      ASSERT_EQ(gpKvObjManager->RegisterObject(static_cast<IKvObject*>(moved.p)), S_OK);
    }
    const AcDbObjectId containerId = PlaceLegacyContainer();
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    WriteLegacyRecord(filer, DictionaryOf(m_dimId), 0.0, m_assoc->classId, bytes, {});
    ASSERT_EQ(ReadInto(containerId, filer), Acad::eOk);
    KvGeometryParam mine = stored;
    mine.m_targetId = movedId;
    for (std::int32_t i = 0; i < IKvDimensionReferences::kReferenceCount; ++i)
      ASSERT_EQ(m_assoc->IKvDimensionReferences::setReference(i, i == index ? mine : other), S_OK);
    m_assoc->setReferenceAnswer = row.setAnswer;
    ASSERT_FALSE(m_assoc->m_lStatus & KVS_DB_CHANGED);

    UpdateDimAssocContainers(m_db);
    m_assoc->setReferenceAnswer = S_OK;
    gpKvObjManager->UnregisterObject(movedId);

    KvGeometryParam expected = mine;
    if (row.replaced) {
      expected.m_parameter = row.parameter;
      expected.m_kind = row.kind;
    }
    for (std::int32_t i = 0; i < IKvDimensionReferences::kReferenceCount; ++i) {
      KvGeometryParam now;
      ASSERT_EQ(m_assoc->getReference(i, now), S_OK);
      EXPECT_TRUE(now == (i == index ? expected : other)) << "reference " << i;
    }
    EXPECT_EQ((m_assoc->m_lStatus & KVS_DB_CHANGED) != 0, row.replaced) << "marked changed";
    EXPECT_EQ(gDimAssocContainerIds.length(), 0);
    EXPECT_TRUE(EntryOf(m_dimId).isNull()) << "the container converted all the same";
  }
  gpKvObjManager->UnregisterObject(still->m_ID);
}

// A drawing saved with a legacy record: read with the legacy class registered, the record reaches a
// new platform object (no loaded one) and the container is queued, then converted after the open; read
// without the class, the record is a zombie, which the conversion erases and unlinks.
TEST_F(LegacyContainerTest, OldDrawingsWithAndWithoutTheLegacyClass) {
  ASSERT_EQ(gpKvObjManager->RegisterFactory(m_assoc->classId, &MakeAssocDouble, nullptr, 0, 0, 0), S_OK);
  AcDbObject* dimension = nullptr;
  ASSERT_EQ(acdbOpenObject(dimension, m_dimId, AcDb::kForWrite), Acad::eOk);
  dimension->createExtensionDictionary();
  const AcDbObjectId dictionaryId = dimension->extensionDictionary();
  dimension->close();
  AcDbMemoryDwgFiler record(AcDb::kFileFiler, m_db);
  WriteLegacyRecord(record, dictionaryId, 0.0, m_assoc->classId, AssocBytes(), {});
  AcDbObject* proxy = kvs::testing::host::makeProxyWithRecord(u"KvDbContainer", record, m_db);
  ASSERT_NE(proxy, nullptr);
  AcDbDictionary* dictionary = nullptr;
  ASSERT_EQ(acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId containerId;
  ASSERT_EQ(dictionary->setAt(KVS_DIM_ASSOC_ENTRY, proxy, containerId), Acad::eOk);
  proxy->close();
  dictionary->close();

  ASSERT_NE(RegisterModuleClass(ModuleClass::KvDbContainer), nullptr);
  acrxBuildClassHierarchy();
  AcDbDatabase* opened = m_reopened.SaveAndReopen(m_db, "legacy-container.dwg");
  const AcDbObjectId readId = kvs::testing::gate::ReopenedDrawings::Same(opened, containerId);
  const AcDbObjectId readDim = kvs::testing::gate::ReopenedDrawings::Same(opened, m_dimId);
  ASSERT_EQ(IdsOf(gDimAssocContainerIds), std::vector<AcDbObjectId>{readId});
  WithContainer(readId, AcDb::kForRead, [&](KvDbContainer2* container) {
    auto* made = dynamic_cast<AssocObjectDouble*>(container->m_pAssocObject.p);
    ASSERT_NE(made, nullptr) << "a new object of the class id";
    EXPECT_EQ(made->count, 41);
    EXPECT_EQ(container->m_dimensionId, gIdsManager.getIdByKvsId(made->getWorkID()));
  });
  ConvertOldDimAssocContainers(opened);
  EXPECT_EQ(gDimAssocContainerIds.length(), 0);
  EXPECT_TRUE(EntryOf(readDim).isNull());

  DeleteModuleClass(ModuleClass::KvDbContainer);
  AcDbDatabase* zombieDrawing = m_reopened.SaveAndReopen(m_db, "legacy-container-zombie.dwg");
  const AcDbObjectId zombieId = kvs::testing::gate::ReopenedDrawings::Same(zombieDrawing, containerId);
  EXPECT_EQ(gDimAssocContainerIds.length(), 0) << "the reader never ran";
  AcDbObject* zombie = nullptr;
  ASSERT_EQ(acdbOpenObject(zombie, zombieId, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(std::u16string(zombie->isA()->name()), u"AcDbZombieObject");
  zombie->close();
  gDimAssocContainerIds.append(zombieId);
  ConvertOldDimAssocContainers(zombieDrawing);
  ASSERT_EQ(acdbOpenObject(zombie, zombieId, AcDb::kForRead, true), Acad::eOk);
  EXPECT_TRUE(zombie->isErased());
  zombie->close();
  EXPECT_TRUE(EntryOf(kvs::testing::gate::ReopenedDrawings::Same(zombieDrawing, m_dimId)).isNull());
  gpKvObjManager->UnregisterFactory(m_assoc->classId);
}

// Two drawings' entries share the queue: converting one leaves the other's; a drawing destroyed before
// its conversion leaves none of its entries behind.
TEST_F(LegacyContainerTest, QueueAcrossTwoDrawings) {
  RegisterAssocAsDimensionObject();
  const AcDbObjectId first = PlaceLegacyContainer();
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  WriteLegacyRecord(filer, DictionaryOf(m_dimId), 1.0, m_assoc->classId, {}, {});
  ASSERT_NE(ReadInto(first, filer), Acad::eOk);
  auto* other = new AcDbDatabase(true, true);
  const AcDbObjectId foreign = Add<AcDbDictionary>(other);
  gDimAssocContainerIds.append(foreign);
  ConvertOldDimAssocContainers(other);  // a dictionary: erased and unlinked as a container the host could not make
  EXPECT_EQ(IdsOf(gDimAssocContainerIds), std::vector<AcDbObjectId>{first});
  gDimAssocContainerIds.append(foreign);
  RemoveDimAssocContainerIds(other);  // the purge of a destroyed drawing
  delete other;
  EXPECT_EQ(IdsOf(gDimAssocContainerIds), std::vector<AcDbObjectId>{first});
  ConvertOldDimAssocContainers(m_db);
  EXPECT_EQ(gDimAssocContainerIds.length(), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
