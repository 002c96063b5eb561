// kvsDbObject's DWG record through the memory filer: the outer version, the trailing references, the
// converter's life, the flat part's class, the deep clone's filed set, the legacy read through a
// converter and the legacy class "kvsDbObjectKvIfcEntity".
#include "EventsCaller/DeepCloneState.h"
#include "GateObjects/EntityFactoryRows.h"
#include "IGate/LegacyReadRecord.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "StartupTestSupport.h"

#include "CarrierTesting.h"
#include "kvsBaseObject/kvsDbObjectKvIfcEntity.h"
#include "scenario/LegacySample.h"

#include <CKvDbEntity.h>

#include "GateHostFixture.h"

#include <Host/AcDbDictionary.h>
#include <Host/AcDbFiler.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Com.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GuidText;

using kvs::testing::TestShape;

constexpr CLSID kFlatPartSinkClass = KvsPlatformGuid(0x00000027, KVS_GUID_GROUP_0016);

// The parameter lists sinks of FlatPartShape were given, as "<flags> <name>=<text>".
std::vector<std::string> gSinkParameters;

// A TestShape that answers the flat part's class id and notes the parameters it is given.
class FlatPartShape : public TestShape {
 public:
  const IID* getTypeID() override { return &kFlatPartSinkClass; }
  HRESULT setParameters(KvsParamList& params, DWORD flags) override {
    for (int i = 0; i < params.m_params.GetSize(); ++i) {
      const KvsParam& param = params.m_params[i];
      gSinkParameters.push_back(std::to_string(flags) + " " + kvs::testing::text(param.m_name.GetString()) +
                                "=" + kvs::testing::text(param.m_string.GetString()));
    }
    return S_OK;
  }
};

HRESULT CreateFlatPartSink(IKvDbObject* owner, IKvObject** sink) {
  if (!owner || !sink) return E_POINTER;
  auto* shape = new FlatPartShape;
  shape->attachTo(owner);
  *sink = shape;
  return S_OK;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The converter the legacy tests hand a kvsDbObject: it takes one 32-bit marker from the filer (as an
// old record's own field) and answers what the test scripted.
struct ScriptedConversion {
  HRESULT answer = S_OK;
  const char* oldClassName = nullptr;
  GUID classId = kvs::testing::CLSID_TestShape;
  std::int32_t flags = 0;
  std::int32_t maskFlags = 0;
  bool extraGeometry = false;
  double scale = 1.0;
  double recordScale = 0.0;
  std::vector<DWORD> first, second, third;  // one line item of each colour
  AcDbObjectIdArray ids;
  std::function<void(IKvsStream*)> writeData;
  // What the converter met.
  Adesk::Int32 marker = 0;
  bool called = false;
  GUID presetClassId = {};
  double presetScale = 0.0;
  kvsDbObject* target = nullptr;
};
ScriptedConversion gConversion;

HRESULT ScriptedConverter(AcDbDwgFiler* filer, GUID* classId, IKvsStream* stream, double* scale,
                          LegacyReadRecord* record, AcDbObjectIdArray* ids) {
  gConversion.called = true;
  gConversion.presetClassId = *classId;
  gConversion.presetScale = *scale;
  gConversion.target = record->m_pTarget;
  filer->readInt32(&gConversion.marker);
  if (gConversion.answer != S_OK) return gConversion.answer;
  record->m_pszOldClassName = gConversion.oldClassName;
  *classId = gConversion.classId;
  record->m_flags = gConversion.flags;
  record->m_maskFlags = gConversion.maskFlags;
  record->m_bExtraGeometry = gConversion.extraGeometry;
  record->m_scale = gConversion.recordScale;
  *scale = gConversion.scale;
  auto fill = [](KvsArray<KvsEntityGeometry>& list, const std::vector<DWORD>& colours) {
    for (const DWORD colour : colours) {
      KvsEntityGeometry item(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0)));
      item.setColor(colour);
      list.Add(item);
    }
  };
  fill(record->m_firstList, gConversion.first);
  fill(record->m_secondList, gConversion.second);
  fill(record->m_thirdList, gConversion.third);
  for (int i = 0; i < gConversion.ids.length(); ++i) ids->append(gConversion.ids[i]);
  if (gConversion.writeData) gConversion.writeData(stream);
  return S_OK;
}

// ---- Damage: item-level copies of a memory filer's record ----

using ItemType = AcDbMemoryDwgFiler::ItemType;
using IdKind = AcDbMemoryDwgFiler::IdKind;

// How one item is changed on its way into the copy.
struct ItemChange {
  std::size_t index = SIZE_MAX;
  Adesk::Int32 int32 = 0;              // the value an Int32 item gets
  std::size_t flippedByte = SIZE_MAX;  // the byte of a Bytes item whose bits are flipped
};

// Copies the items of from before cut into to, changing the one the change names.
void CopyItems(AcDbMemoryDwgFiler& from, AcDbMemoryDwgFiler& to, std::size_t cut, const ItemChange& change) {
  from.rewind();
  for (std::size_t i = 0; i < cut; ++i) {
    const bool changed = i == change.index;
    switch (from.typeAt(i)) {
      case ItemType::kId: {
        AcDbObjectId id;
        const IdKind kind = from.idKindAt(i);
        from.readHardPointerId(&id);
        if (kind == IdKind::kHardOwnership) to.writeHardOwnershipId(id);
        if (kind == IdKind::kSoftOwnership) to.writeSoftOwnershipId(id);
        if (kind == IdKind::kHardPointer) to.writeHardPointerId(id);
        if (kind == IdKind::kSoftPointer) to.writeSoftPointerId(id);
        break;
      }
      case ItemType::kInt32: {
        Adesk::Int32 value = 0;
        from.readInt32(&value);
        to.writeInt32(changed ? change.int32 : value);
        break;
      }
      case ItemType::kBytes: {
        std::vector<unsigned char> bytes(from.bytesLengthAt(i));
        from.readBytes(bytes.data(), bytes.size());
        if (changed && change.flippedByte < bytes.size()) bytes[change.flippedByte] ^= 0xFF;
        to.writeBytes(bytes.data(), bytes.size());
        break;
      }
      case ItemType::kString: {
        std::u16string text;
        from.readString(text);
        to.writeString(text.c_str());
        break;
      }
#define KVS_COPY_ITEM(TYPE, T, READ, WRITE) \
  case ItemType::TYPE: {                    \
    T value{};                              \
    from.READ(&value);                      \
    to.WRITE(value);                        \
    break;                                  \
  }
        KVS_COPY_ITEM(kInt8, Adesk::Int8, readInt8, writeInt8)
        KVS_COPY_ITEM(kHandle, AcDbHandle, readAcDbHandle, writeAcDbHandle)
        KVS_COPY_ITEM(kInt64, Adesk::Int64, readInt64, writeInt64)
        KVS_COPY_ITEM(kInt16, Adesk::Int16, readInt16, writeInt16)
        KVS_COPY_ITEM(kUInt64, Adesk::UInt64, readUInt64, writeUInt64)
        KVS_COPY_ITEM(kUInt32, Adesk::UInt32, readUInt32, writeUInt32)
        KVS_COPY_ITEM(kUInt16, Adesk::UInt16, readUInt16, writeUInt16)
        KVS_COPY_ITEM(kUInt8, Adesk::UInt8, readUInt8, writeUInt8)
        KVS_COPY_ITEM(kBoolean, Adesk::Boolean, readBoolean, writeBoolean)
        KVS_COPY_ITEM(kBool, bool, readBool, writeBool)
        KVS_COPY_ITEM(kDouble, double, readDouble, writeDouble)
        KVS_COPY_ITEM(kPoint2d, AcGePoint2d, readPoint2d, writePoint2d)
        KVS_COPY_ITEM(kPoint3d, AcGePoint3d, readPoint3d, writePoint3d)
        KVS_COPY_ITEM(kVector2d, AcGeVector2d, readVector2d, writeVector2d)
        KVS_COPY_ITEM(kVector3d, AcGeVector3d, readVector3d, writeVector3d)
#undef KVS_COPY_ITEM
      case ItemType::kBChunk: {
        ads_binary chunk{};
        from.readBChunk(&chunk);
        to.writeBChunk(chunk);
        acHeapFree(nullptr, chunk.buf);
        break;
      }
    }
  }
}

class KvsDbObjectFilingTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    kvsDbObject::rxInit();
    kvs::testing::registerSamples();
    ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0),
              S_OK);
    kvs::testing::kvtyp::objManager().registerEntityClass(kFlatPartSinkClass, &CreateFlatPartSink);
    gConversion = ScriptedConversion();
    gSinkParameters.clear();
    kvs::testing::journal("kvtyp.context").clear();
  }
  void TearDown() override {
    gDeepCloneState.End();
    kvs::testing::faults().clear();
    gConversion = ScriptedConversion();
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  // A new platform object of the class with its own work id, made by the object manager.
  static MObjPtr<IKvDbObject> NewPlatformObject(REFCLSID classId = kvs::testing::CLSID_TestShape) {
    IKvObject* made = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(classId, &made, 1), S_OK);
    MObjPtr<IKvDbObject> object(MComQIPtr<IKvDbObject, &IID_IKvDbObject>(made).p);
    if (made) made->Release();
    if (object) object->m_ID.Generate();
    return object;
  }

  // A kvsDbObject (carrying platform, when given) appended to model space and closed.
  AcDbObjectId AppendCarrier(IKvDbObject* platform, kvsDbObject* carrier = nullptr) {
    return kvs::testing::gate::AppendCarrier(m_db, platform, carrier);
  }

  template <class F>
  static void With(const AcDbObjectId& id, AcDb::OpenMode mode, F&& use) {
    kvs::testing::gate::WithObject(id, mode, use);
  }

  // The carrier's record as the class writes it.
  static void WriteRecord(const AcDbObjectId& id, AcDbDwgFiler& filer) {
    With(id, AcDb::kForRead,
         [&](kvsDbObject* carrier) { ASSERT_EQ(carrier->dwgOutFields(&filer), Acad::eOk); });
  }
  // A record of the carrier with another outer version and trailing references.
  static void ComposeRecord(const AcDbObjectId& id, AcDbDwgFiler& filer, Adesk::Int32 version,
                            const std::function<void(AcDbDwgFiler&)>& trailing) {
    With(id, AcDb::kForRead, [&](kvsDbObject* carrier) {
      ASSERT_EQ(carrier->AcDbCurve::dwgOutFields(&filer), Acad::eOk);
      filer.writeInt32(version);
      ASSERT_EQ(static_cast<const CKVSEntity2*>(carrier)->dwgOutFields(&filer, carrier), S_OK);
      trailing(filer);
    });
  }
  static Acad::ErrorStatus ReadRecord(const AcDbObjectId& id, AcDbMemoryDwgFiler& filer) {
    filer.rewind();
    Acad::ErrorStatus status = Acad::eNotApplicable;
    With(id, AcDb::kForWrite, [&](kvsDbObject* carrier) { status = carrier->dwgInFields(&filer); });
    return status;
  }

  static std::vector<std::string> ContextLines() { return kvs::testing::journal("kvtyp.context").lines(); }
};

TEST_F(KvsDbObjectFilingTest, RecordRoundTripKeepsTheClassAndClearsTheConverter) {
  MObjPtr<IKvDbObject> platform = NewPlatformObject();
  const AcDbObjectId source = AppendCarrier(platform.p, new kvsDbObject(&ScriptedConverter, nullptr));
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  WriteRecord(source, filer);
  With(source, AcDb::kForRead, [](kvsDbObject* carrier) { EXPECT_EQ(carrier->converter(), nullptr); });

  const AcDbObjectId copy = AppendCarrier(nullptr);
  EXPECT_EQ(ReadRecord(copy, filer), Acad::eOk);
  EXPECT_EQ(filer.tell(), [&] {
    filer.seek(0, 2);
    return filer.tell();
  }()) << "the whole record is read";
  EXPECT_FALSE(gConversion.called);
  With(copy, AcDb::kForRead, [](kvsDbObject* carrier) {
    ASSERT_NE(carrier->dbObject(), nullptr);
    ASSERT_TRUE(carrier->dbObject()->m_pSink);
    EXPECT_EQ(*carrier->dbObject()->m_pSink->getTypeID(), kvs::testing::CLSID_TestShape);
    EXPECT_EQ(carrier->isA(), kvsDbObject::desc());
  });
}

// Outer versions up to 3 are read on; above, the record is refused after the host fields and the
// version, and the platform context hears of it.
TEST_F(KvsDbObjectFilingTest, OuterVersionAboveThreeIsRefusedAndReported) {
  const AcDbObjectId source = AppendCarrier(NewPlatformObject().p);
  struct Case {
    Adesk::Int32 version;
    Acad::ErrorStatus expected;
  };
  for (const Case& c : {Case{0, Acad::eOk}, Case{3, Acad::eOk}, Case{4, Acad::eRecordNotReadable},
                        Case{0x7FFFFFFF, Acad::eRecordNotReadable}}) {
    SCOPED_TRACE(c.version);
    kvs::testing::journal("kvtyp.context").clear();
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    ComposeRecord(source, filer, c.version, [](AcDbDwgFiler& f) { f.writeInt32(0); });
    const AcDbObjectId target = AppendCarrier(nullptr);
    EXPECT_EQ(ReadRecord(target, filer), c.expected);
    const std::string report = "ReportUnreadableRecord kvsDbObject " + std::to_string(c.version);
    EXPECT_EQ(HasLine(ContextLines(), report), c.expected != Acad::eOk);
    if (c.expected == Acad::eOk) continue;
    With(target, AcDb::kForRead, [](kvsDbObject* carrier) { EXPECT_EQ(carrier->dbObject(), nullptr); });
  }
}

// A block the mix-in cannot read: 301, and the context hears the outer version that was read.
TEST_F(KvsDbObjectFilingTest, FailingBlockAnswers301WithTheVersionRead) {
  const AcDbObjectId bare = AppendCarrier(nullptr);
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  ComposeRecord(bare, filer, 2, [](AcDbDwgFiler& f) { f.writeInt32(0); });
  EXPECT_EQ(ReadRecord(AppendCarrier(nullptr), filer), Acad::eRecordNotReadable);
  EXPECT_TRUE(HasLine(ContextLines(), "ReportUnreadableRecord kvsDbObject 2"));
}

// The trailing references are read and dropped; a count that cannot be right, or one the record does
// not hold, stops the read at once.
TEST_F(KvsDbObjectFilingTest, TrailingReferencesAreDroppedAndBadCountsRefused) {
  const AcDbObjectId source = AppendCarrier(NewPlatformObject().p);
  const AcDbObjectId other = AppendCarrier(nullptr);
  struct Case {
    const char* name;
    std::function<void(AcDbDwgFiler&)> trailing;
    Acad::ErrorStatus expected;
  };
  const Case cases[] = {
      {"two ids",
       [&](AcDbDwgFiler& f) { f.writeInt32(2), f.writeHardPointerId(other), f.writeHardPointerId(source); },
       Acad::eOk},
      {"negative", [](AcDbDwgFiler& f) { f.writeInt32(-1); }, Acad::eRecordNotReadable},
      {"above the cap", [](AcDbDwgFiler& f) { f.writeInt32(16 * 1024 * 1024 + 1); },
       Acad::eRecordNotReadable},
      {"most negative", [](AcDbDwgFiler& f) { f.writeInt32(INT32_MIN); }, Acad::eRecordNotReadable},
      {"fewer ids than counted", [&](AcDbDwgFiler& f) { f.writeInt32(3), f.writeHardPointerId(other); },
       Acad::eRecordNotReadable},
      {"no count", [](AcDbDwgFiler&) {}, Acad::eRecordNotReadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    ComposeRecord(source, filer, 1, c.trailing);
    EXPECT_EQ(ReadRecord(AppendCarrier(nullptr), filer), c.expected);
  }
}

// A sink of the flat part's class makes the object report "RoVeFlatPart" while the host knows it.
TEST_F(KvsDbObjectFilingTest, FlatPartSinkReportsTheFlatPartClassWhenRegistered) {
  for (const bool registered : {false, true}) {
    SCOPED_TRACE(registered);
    AcRxClass* flatPart = registered ? newAcRxClass(u"RoVeFlatPart", u"kvsDbObject") : nullptr;
    if (registered) acrxBuildClassHierarchy();
    const AcDbObjectId source = AppendCarrier(NewPlatformObject(kFlatPartSinkClass).p);
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    WriteRecord(source, filer);
    const AcDbObjectId target = AppendCarrier(nullptr);
    EXPECT_EQ(ReadRecord(target, filer), Acad::eOk);
    With(target, AcDb::kForRead, [&](kvsDbObject* carrier) {
      EXPECT_EQ(carrier->isA(), registered ? flatPart : kvsDbObject::desc());
    });
    // A TestShape keeps the plain class in either case.
    AcDbMemoryDwgFiler plain(AcDb::kFileFiler, m_db);
    WriteRecord(AppendCarrier(NewPlatformObject().p), plain);
    const AcDbObjectId shape = AppendCarrier(nullptr);
    EXPECT_EQ(ReadRecord(shape, plain), Acad::eOk);
    With(shape, AcDb::kForRead, [](kvsDbObject* carrier) { EXPECT_EQ(carrier->isA(), kvsDbObject::desc()); });
    if (flatPart) deleteAcRxClass(flatPart);
  }
}

// Written by the id-translation filer while a deep clone runs: in the set until that filer reads it.
TEST_F(KvsDbObjectFilingTest, DeepCloneFiledSetFollowsTheIdTranslationFiler) {
  struct Case {
    const char* name;
    bool running;
    AcDb::FilerType type;
    bool filedAfterWrite;
  };
  const Case cases[] = {
      {"translation during a deep clone", true, AcDb::kIdXlateFiler, true},
      {"translation without a deep clone", false, AcDb::kIdXlateFiler, false},
      {"copy filer during a deep clone", true, AcDb::kCopyFiler, false},
      {"file filer during a deep clone", true, AcDb::kFileFiler, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.running) gDeepCloneState.Begin();
    const AcDbObjectId id = AppendCarrier(NewPlatformObject().p);
    AcDbMemoryDwgFiler filer(c.type, m_db);
    WriteRecord(id, filer);
    EXPECT_EQ(gDeepCloneState.IsFiled(id), c.filedAfterWrite);
    EXPECT_EQ(ReadRecord(id, filer), Acad::eOk);
    EXPECT_FALSE(gDeepCloneState.IsFiled(id));
    gDeepCloneState.End();
  }
  // Every object written and not read back stays in the set until the state is reset.
  gDeepCloneState.Begin();
  const AcDbObjectId first = AppendCarrier(NewPlatformObject().p);
  const AcDbObjectId second = AppendCarrier(NewPlatformObject().p);
  AcDbMemoryDwgFiler filer(AcDb::kIdXlateFiler, m_db);
  WriteRecord(first, filer);
  WriteRecord(second, filer);
  EXPECT_TRUE(gDeepCloneState.IsFiled(first) && gDeepCloneState.IsFiled(second));
  gDeepCloneState.End();
  EXPECT_FALSE(gDeepCloneState.HasFiled()) << "the reset empties the set";
}

// A clone made through the host's copy filer carries a platform object of its own, of the same class
// and with the same data.
TEST_F(KvsDbObjectFilingTest, CloneCarriesAPlatformObjectOfItsOwn) {
  MObjPtr<IKvDbObject> platform = NewPlatformObject();
  TestShape* shape = kvs::testing::testShapeOf(platform.p);
  ASSERT_NE(shape, nullptr);
  shape->width = 4.5;
  shape->tag = KvsStringW(u"Ш-12");
  shape->origin = KvGePoint3d(1, 2, 3);
  const AcDbObjectId id = AppendCarrier(platform.p);
  kvsDbObject* clone = nullptr;
  With(id, AcDb::kForRead, [&](kvsDbObject* carrier) { clone = kvsDbObject::cast(carrier->clone()); });
  ASSERT_NE(clone, nullptr);
  ASSERT_NE(clone->dbObject(), nullptr);
  EXPECT_NE(clone->dbObject(), platform.p);
  TestShape* copied = kvs::testing::testShapeOf(clone->dbObject());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->width, 4.5);
  EXPECT_EQ(kvs::testing::text(copied->tag.GetString()), "Ш-12");
  EXPECT_EQ(copied->origin.z, 3.0);
  delete clone;
}

// ---- The legacy read through a converter ----

// A converter that fails, and streams that cannot be made, refuse the record; the converter is kept.
TEST_F(KvsDbObjectFilingTest, LegacyReadRefusedWhenTheConverterOrAStreamFails) {
  struct Case {
    const char* name;
    HRESULT answer;
    bool streamFault;
  };
  for (const Case& c : {Case{"converter fails", E_FAIL, false},
                        Case{"converter answers S_FALSE", S_FALSE, false}, Case{"no stream", S_OK, true}}) {
    SCOPED_TRACE(c.name);
    gConversion = ScriptedConversion();
    gConversion.answer = c.answer;
    const AcDbObjectId id = AppendCarrier(nullptr, new kvsDbObject(&ScriptedConverter, nullptr));
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    With(id, AcDb::kForRead, [&](kvsDbObject* carrier) { carrier->AcDbCurve::dwgOutFields(&filer); });
    filer.writeInt32(77);
    if (c.streamFault) kvs::testing::faults().failAlways("kvtyp.stream");
    EXPECT_EQ(ReadRecord(id, filer), Acad::eRecordNotReadable);
    kvs::testing::faults().clear();
    EXPECT_EQ(gConversion.called, !c.streamFault);
    With(id, AcDb::kForRead, [](kvsDbObject* carrier) {
      EXPECT_NE(carrier->converter(), nullptr);
      EXPECT_EQ(carrier->dbObject(), nullptr);
    });
  }
}

// The converter starts from the preset class id and scale and is given the entity as the target.
TEST_F(KvsDbObjectFilingTest, LegacyConverterMeetsThePresetsAfterTheHostFields) {
  gConversion.answer = E_FAIL;
  const AcDbObjectId id = AppendCarrier(nullptr, new kvsDbObject(&ScriptedConverter, nullptr));
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  With(id, AcDb::kForRead, [&](kvsDbObject* carrier) { carrier->AcDbCurve::dwgOutFields(&filer); });
  filer.writeInt32(77);
  kvsDbObject* target = nullptr;
  filer.rewind();
  With(id, AcDb::kForWrite, [&](kvsDbObject* carrier) {
    target = carrier;
    EXPECT_EQ(carrier->dwgInFields(&filer), Acad::eRecordNotReadable);
  });
  EXPECT_EQ(gConversion.marker, 77) << "the host fields were read first";
  EXPECT_EQ(gConversion.target, target);
  EXPECT_EQ(gConversion.presetScale, 1.0);
  const GUID unknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  EXPECT_EQ(gConversion.presetClassId, unknown);
}

std::vector<DWORD> Colours(const kvsGeomEntArray& list) {
  std::vector<DWORD> colours;
  for (int i = 0; i < list.GetSize(); ++i) colours.push_back(list[i].color());
  return colours;
}

// The wrapper stream as the legacy sample reads it: the flags choose the section and its lists, the
// third list's colours become codes, the converter's data follows; then the status bits, the change
// notice and the mask flags. After a write the object reads back without its converter.
TEST_F(KvsDbObjectFilingTest, LegacyReadBuildsTheWrapperTheSampleReads) {
  kvs::testing::registerLegacySample();
  struct Case {
    std::int32_t flags;
    std::int32_t maskFlags;
    bool extraGeometry;
    bool section, third, second;
  };
  const Case cases[] = {
      {0, 0, false, false, false, false},
      {0x1, 0x4, true, true, true, false},
      {0x2, 0, false, true, true, true},
      {0x4, 0x1, true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    gConversion = ScriptedConversion();
    gConversion.classId = kvs::testing::CLSID_TestLegacyShape;
    gConversion.flags = c.flags;
    gConversion.maskFlags = c.maskFlags;
    gConversion.extraGeometry = c.extraGeometry;
    gConversion.scale = 2.5;
    gConversion.recordScale = 0.75;
    gConversion.first = {7};
    gConversion.second = {3, 4};
    gConversion.third = {0xFF0000, 0, 2};
    gConversion.writeData = [](IKvsStream* stream) {
      kvs::testing::writeLegacyShapeData(stream, u"Old", 42);
    };
    const AcDbObjectId id = AppendCarrier(nullptr, new kvsDbObject(&ScriptedConverter, nullptr));
    AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
    With(id, AcDb::kForRead, [&](kvsDbObject* carrier) { carrier->AcDbCurve::dwgOutFields(&filer); });
    filer.writeInt32(77);
    kvs::testing::journal("kvtyp.objmgr").clear();

    ASSERT_EQ(ReadRecord(id, filer), Acad::eOk);
    EXPECT_EQ(gConversion.marker, 77);
    With(id, AcDb::kForRead, [&](kvsDbObject* carrier) {
      IKvDbObject* object = carrier->dbObject();
      ASSERT_NE(object, nullptr);
      kvs::testing::TestLegacyShape* legacy = kvs::testing::testLegacyShapeOf(object);
      ASSERT_NE(legacy, nullptr);
      const kvs::testing::LegacyShapeData& read = legacy->lastRead;
      EXPECT_EQ(read.version[0], 1);
      EXPECT_EQ(read.workId, gIdsManager.getKvsIdByAcadId(id, false));
      EXPECT_EQ(read.scale, 2.5);
      EXPECT_TRUE(read.marker);
      EXPECT_EQ(Colours(read.first), std::vector<DWORD>({7}));
      EXPECT_EQ(read.hasSection, c.section);
      if (c.section) {
        EXPECT_EQ(read.flags, c.flags);
        EXPECT_EQ(read.sectionScale, 0.75);
      }
      const std::vector<DWORD> third = c.third ? std::vector<DWORD>{5, 1, 1} : std::vector<DWORD>{};
      const std::vector<DWORD> second = c.second ? std::vector<DWORD>{3, 4} : std::vector<DWORD>{};
      EXPECT_EQ(Colours(read.third), third);
      EXPECT_EQ(Colours(read.second), second);
      EXPECT_EQ(kvs::testing::text(read.name.GetString()), "Old");
      EXPECT_EQ(read.value, 42);
      EXPECT_NE(object->m_lStatus & KVS_DB_CHANGED, 0);
      EXPECT_EQ((object->m_lStatus & KVS_DB_SECOND_LIST) != 0, c.extraGeometry);
      const MComQIPtr<IKvCdEntity, &IID_IKvCdEntity> cd(static_cast<IKvObject*>(object));
      ASSERT_TRUE(cd);
      EXPECT_EQ(cd->m_cdFlags, static_cast<DWORD>(c.maskFlags));
      const std::string notice = "OnObjectChanged " + GuidText(object->m_ID) + " 0";
      EXPECT_TRUE(HasLine(kvs::testing::journal("kvtyp.objmgr").lines(), notice));
    });

    AcDbMemoryDwgFiler saved(AcDb::kFileFiler, m_db);
    WriteRecord(id, saved);
    const AcDbObjectId again = AppendCarrier(nullptr);
    gConversion.called = false;
    EXPECT_EQ(ReadRecord(again, saved), Acad::eOk);
    EXPECT_FALSE(gConversion.called);
    With(again, AcDb::kForRead, [](kvsDbObject* carrier) {
      kvs::testing::TestLegacyShape* legacy = kvs::testing::testLegacyShapeOf(carrier->dbObject());
      ASSERT_NE(legacy, nullptr);
      EXPECT_EQ(legacy->lastRead.value, 42);
    });
  }
}

// "kvsDbObjectKvIfcEntity": the record is in the current layout; the host fields are read once, the
// sink hears the old class name, and after a save the record reads back without a converter.
TEST_F(KvsDbObjectFilingTest, KvIfcEntityReadsTheCurrentLayoutOnceAndIsSavedPlain) {
  const AcDbObjectId source = AppendCarrier(NewPlatformObject(kFlatPartSinkClass).p);
  AcDbMemoryDwgFiler filer(AcDb::kFileFiler, m_db);
  WriteRecord(source, filer);

  auto* legacy = static_cast<kvsDbObject*>(KvIfcEntityPseudoConstructor());
  ASSERT_NE(legacy, nullptr);
  EXPECT_EQ(legacy->converter(), &KvIfcEntityConverter);
  EXPECT_FALSE(legacy->hostFieldsFirst());
  const AcDbObjectId id = AppendCarrier(nullptr, legacy);
  EXPECT_EQ(ReadRecord(id, filer), Acad::eOk);
  EXPECT_EQ(gSinkParameters, std::vector<std::string>({"16384 OldClass=KvIfcEntity"}));
  With(id, AcDb::kForRead, [](kvsDbObject* carrier) {
    EXPECT_NE(carrier->dbObject(), nullptr);
    EXPECT_NE(carrier->converter(), nullptr) << "kept until the first write";
  });
  gSinkParameters.clear();

  AcDbMemoryDwgFiler saved(AcDb::kFileFiler, m_db);
  WriteRecord(id, saved);
  With(id, AcDb::kForRead, [](kvsDbObject* carrier) { EXPECT_EQ(carrier->converter(), nullptr); });
  const AcDbObjectId again = AppendCarrier(nullptr);
  EXPECT_EQ(ReadRecord(again, saved), Acad::eOk);
  EXPECT_TRUE(gSinkParameters.empty()) << "read as a plain record";
  With(again, AcDb::kForRead, [](kvsDbObject* carrier) { EXPECT_NE(carrier->dbObject(), nullptr); });
}

// Every truncation of a small record, every 32-bit item made negative, huge or the newest unknown
// version, and every byte of the platform data flipped: the read answers eOk or a failure, never
// crashes and leaves no host object open; a truncated record is always refused, and a record read
// with eOk carries the platform object of its class. (A negative inner version reads as a block
// without style references, as a signed comparison lets it: then eOk with items left over.)
TEST_F(KvsDbObjectFilingTest, DamagedRecordsAreRefusedOrReadWhole) {
  const AcDbObjectId other = AppendCarrier(nullptr);
  const AcDbObjectId source = AppendCarrier(NewPlatformObject().p);
  AcDbMemoryDwgFiler good(AcDb::kFileFiler, m_db);
  ComposeRecord(source, good, 1, [&](AcDbDwgFiler& f) { f.writeInt32(1), f.writeHardPointerId(other); });
  const std::size_t count = good.itemCount();
  const AcDbObjectId target = AppendCarrier(nullptr);

  auto check = [&](const std::string& what, std::size_t cut, const ItemChange& change) {
    SCOPED_TRACE(what);
    AcDbMemoryDwgFiler damaged(AcDb::kFileFiler, m_db);
    CopyItems(good, damaged, cut, change);
    const Acad::ErrorStatus status = ReadRecord(target, damaged);
    if (cut < count) {
      EXPECT_NE(status, Acad::eOk) << "a truncated record is never read as whole";
    }
    if (status == Acad::eOk) {
      With(target, AcDb::kForRead, [](kvsDbObject* carrier) {
        ASSERT_NE(carrier->dbObject(), nullptr);
        ASSERT_TRUE(carrier->dbObject()->m_pSink);
        EXPECT_EQ(*carrier->dbObject()->m_pSink->getTypeID(), kvs::testing::CLSID_TestShape);
      });
    }
    EXPECT_TRUE(gHeldObjects.IsEmpty());
  };
  for (std::size_t cut = 0; cut < count; ++cut) check("cut at " + std::to_string(cut), cut, {});
  for (std::size_t i = 0; i < count; ++i) {
    if (good.typeAt(i) == ItemType::kInt32) {
      for (const Adesk::Int32 value : {-1, 0x7FFFFFFF, INT32_MIN, 4})
        check("int " + std::to_string(i) + " = " + std::to_string(value), count, {i, value, SIZE_MAX});
    }
    if (good.typeAt(i) == ItemType::kBytes) {
      for (std::size_t at = 0; at < good.bytesLengthAt(i); ++at)
        check("byte " + std::to_string(at) + " of item " + std::to_string(i), count, {i, 0, at});
    }
  }
}

TEST(KvIfcEntityConverter, NamesTheOldClassOnly) {
  LegacyReadRecord record;
  GUID classId = {};
  double scale = 1.0;
  EXPECT_EQ(KvIfcEntityConverter(nullptr, &classId, nullptr, &scale, &record, nullptr), S_OK);
  ASSERT_NE(record.m_pszOldClassName, nullptr);
  EXPECT_STREQ(record.m_pszOldClassName, "KvIfcEntity");
  EXPECT_EQ(record.m_flags, 0);
  EXPECT_EQ(scale, 1.0);
  EXPECT_TRUE(record.m_placement.isIdentity());
}

}  // namespace KVS_UNITY_ID
}  // namespace
