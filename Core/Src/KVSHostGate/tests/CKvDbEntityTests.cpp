// The registered platform entity over a host entity: transform (with a viewport's clip entity and the
// entity parts' reread hooks), removal, the block transform, the query and the pending-field map; then
// its property source (the carrier, the common and standard families). Snaps, grips and curve
// parameters are in CKvDbEntityGeometryTests.cpp.
#include <CKvDbEntity.h>

#include "EntCvt/CEntCvt.h"
#include "EntCvt/EntCvtStyleNames.h"
#include "EntitySyncFixture.h"
#include "GateObjects/EntityPropertyCarrier.h"
#include "GateObjects/EntityRereadHooks.h"
#include "HostCurveSamples.h"
#include "KVSHostGate/KvViewports.h"
#include "KvDbEntityFixture.h"
#include "ModuleEntityTestClasses.h"
#include "PropManager2/CKvStdPropertyCarrier.h"
#include "PropManager2/StdPropertyKeys.h"
#include "PropManager2/StdPropertyMaps.h"
#include "SlotTable.h"
#include "StdValueRulesTesting.h"

#include <Host/AcCm.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbText.h>
#include <Host/AcDbViewport.h>
#include <Host/AcDbWipeout.h>
#include <Host/Testing/HostTesting.h>
#include <IKvObjects.h>
#include <KvTyp/KvTypValues.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsIds.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::Filled;
using kvs::testing::core::Hr;
using kvs::testing::core::RunQueryTable;
using kvs::testing::gate::KvDbEntityTest;
using kvs::testing::gate::SamplePolyline;
using kvs::testing::gate::SampleStraightSpline;
using kvs::testing::gate::NewWorkId;
using kvs::testing::gate::ToPlatform;

constexpr HRESULT kPending = static_cast<HRESULT>(0x8000000A);
constexpr LONG kHostObjectGone = 0x4;

// The reread hooks' calls: "<hook> <part> <host class>", the part as "sink" when it is the entity's.
std::vector<std::string> gRereads;
const IKvEntity* gSink = nullptr;
std::string Describe(const char* hook, IKvEntity* part, AcDbEntity* entity) {
  std::string text = std::string(hook) + (part && part == gSink ? " sink " : " other ");
  for (const ACHAR* c = entity->isA()->name(); *c; ++c) text += static_cast<char>(*c);
  return text;
}
HRESULT RecordBlockRef(IKvEntity* part, AcDbEntity* entity) {
  gRereads.push_back(Describe("blockRef", part, entity));
  return S_OK;
}
HRESULT RecordImage(IKvEntity* part, AcDbEntity* entity) {
  gRereads.push_back(Describe("image", part, entity));
  return S_OK;
}

class KvDbEntityOpsTest : public KvDbEntityTest {
 protected:
  void SetUp() override {
    KvDbEntityTest::SetUp();
    gRereads.clear();
    m_previousBlockRef = SetReadFromBlockRefHook(&RecordBlockRef);
    m_previousImage = SetReadFromImageHook(&RecordImage);
  }
  void TearDown() override {
    SetReadFromBlockRefHook(m_previousBlockRef);
    SetReadFromImageHook(m_previousImage);
    gSink = nullptr;
    KvDbEntityTest::TearDown();
  }

  AcDbObjectId AddLine() { return AddEntity(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0))); }
  AcGePoint3d LineStart(const AcDbObjectId& id) {
    return Read<AcDbLine>(id, [](AcDbLine* line) { return line->startPoint(); });
  }
  // A viewport centred at the origin, clipped by a circle of radius 1 at the origin; the circle's id out.
  AcDbObjectId AddClippedViewport(AcDbObjectId& clip) {
    clip = AddEntity(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 1.0));
    auto* viewport = new AcDbViewport;
    EXPECT_EQ(viewport->setNonRectClipEntityId(clip), Acad::eOk);
    viewport->setNonRectClipOn();
    return AddEntity(viewport);
  }
  AcGePoint3d ViewportCentre(const AcDbObjectId& id) {
    return Read<AcDbViewport>(id, [](AcDbViewport* viewport) { return viewport->centerPoint(); });
  }
  AcGePoint3d CircleCentre(const AcDbObjectId& id) {
    return Read<AcDbCircle>(id, [](AcDbCircle* circle) { return circle->center(); });
  }

  EntityRereadHook m_previousBlockRef = nullptr;
  EntityRereadHook m_previousImage = nullptr;
};

// The base's final answers come back as they are and leave the host entity alone; any other answer
// moves the host entity, marks the bound block and answers S_OK.
TEST_F(KvDbEntityOpsTest, TransformEndsWithTheBaseOrMovesTheHostEntity) {
  struct Row {
    const char* name;
    HRESULT base;
    HRESULT expected;
    bool moved;
  };
  const Row rows[] = {
      {"done", S_OK, S_OK, false},
      {"pending", kPending, kPending, false},
      {"aborted", E_ABORT, E_ABORT, false},
      {"refused", KVS_E_CHANGE_REFUSED, KVS_E_CHANGE_REFUSED, false},
      {"access denied", E_ACCESSDENIED, E_ACCESSDENIED, false},
      {"not implemented", E_NOTIMPL, S_OK, true},
      {"failed", E_FAIL, S_OK, true},
      {"false", S_FALSE, S_OK, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AcDbObjectId line = AddLine();
    Bind(line);
    m_entity->m_lStatus &= ~KVS_DB_BOUND_DIRTY;
    kvs::testing::kvxctl::entityPrototypeAnswers().transform = row.base;
    EXPECT_EQ(Hr(m_entity->transform(KvGeMatrix3d::translation(KvGeVector3d(5, 0, 0)))), Hr(row.expected));
    EXPECT_EQ(LineStart(line), row.moved ? AcGePoint3d(5, 0, 0) : AcGePoint3d(0, 0, 0));
    EXPECT_EQ((m_entity->m_lStatus & KVS_DB_BOUND_DIRTY) != 0, row.moved);
  }
  // Without a scripted answer and without an entity part the base answers E_NOTIMPL: the host moves.
  kvs::testing::kvxctl::entityPrototypeAnswers().transform.reset();
  const AcDbObjectId line = AddLine();
  Bind(line);
  EXPECT_EQ(m_entity->transform(KvGeMatrix3d::translation(KvGeVector3d(0, 1, 0))), S_OK);
  EXPECT_EQ(LineStart(line), AcGePoint3d(0, 1, 0));
}

// A host entity that does not open, or a host transform that is refused, is a failure (never S_OK).
TEST_F(KvDbEntityOpsTest, TransformFailuresAnswerFailure) {
  kvs::testing::kvxctl::entityPrototypeAnswers().transform = E_NOTIMPL;
  const AcDbObjectId locked = AddLine();
  kvs::testing::host::failOpen(locked, Acad::eWasOpenForWrite);
  Bind(locked);
  EXPECT_EQ(m_entity->transform(KvGeMatrix3d::translation(KvGeVector3d(5, 0, 0))), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: FAILED(OpenObject(pEnt, m_acadId, AcDb::kForWrite)) "));

  Bind(AcDbObjectId());
  EXPECT_EQ(m_entity->transform(KvGeMatrix3d::translation(KvGeVector3d(5, 0, 0))), E_FAIL);

  // The stand-in's block reference refuses an uneven scale; the refusal reaches no reread hook.
  const AcDbObjectId record = AddBlock(u"B");
  const AcDbObjectId reference = AddEntity(new AcDbBlockReference(AcGePoint3d(1, 1, 0), record));
  Bind(reference);
  AttachSink();
  KvGeMatrix3d stretch;
  stretch(0, 0) = 2.0;
  EXPECT_EQ(m_entity->transform(stretch), E_FAIL);
  EXPECT_TRUE(gRereads.empty());
}

// A viewport's non-rectangular clip entity moves with it; when either refuses or does not open,
// neither moves.
TEST_F(KvDbEntityOpsTest, TransformMovesAViewportWithItsClipEntity) {
  kvs::testing::kvxctl::entityPrototypeAnswers().transform = E_NOTIMPL;
  AcDbObjectId clip;
  const AcDbObjectId viewport = AddClippedViewport(clip);
  Bind(viewport);
  EXPECT_EQ(m_entity->transform(KvGeMatrix3d::translation(KvGeVector3d(3, 4, 0))), S_OK);
  EXPECT_EQ(ViewportCentre(viewport), AcGePoint3d(3, 4, 0));
  EXPECT_EQ(CircleCentre(clip), AcGePoint3d(3, 4, 0));

  // The viewport refuses a non-uniform scaling.
  KvGeMatrix3d stretch;
  stretch(0, 0) = 2.0;
  EXPECT_EQ(m_entity->transform(stretch), E_FAIL);
  EXPECT_EQ(ViewportCentre(viewport), AcGePoint3d(3, 4, 0));
  EXPECT_EQ(CircleCentre(clip), AcGePoint3d(3, 4, 0));

  kvs::testing::host::failOpen(clip, Acad::eWasOpenForWrite);
  EXPECT_EQ(m_entity->transform(KvGeMatrix3d::translation(KvGeVector3d(1, 0, 0))), E_FAIL);
  EXPECT_EQ(ViewportCentre(viewport), AcGePoint3d(3, 4, 0));
}

// After a host transform a block reference's entity part and a raster image's (exact class) reread
// the host entity; other entities, and an object without an entity part, call neither hook.
TEST_F(KvDbEntityOpsTest, TransformLetsTheEntityPartReread) {
  kvs::testing::kvxctl::entityPrototypeAnswers().transform = E_NOTIMPL;
  const AcDbObjectId record = AddBlock(u"B");
  struct Row {
    const char* name;
    std::function<AcDbEntity*()> make;
    bool sink;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {"block reference", [&] { return new AcDbBlockReference(AcGePoint3d(1, 1, 0), record); }, true,
       {"blockRef sink AcDbBlockReference"}},
      {"raster image", [] { return new AcDbRasterImage; }, true, {"image sink AcDbRasterImage"}},
      {"wipeout", [] { return new AcDbWipeout; }, true, {}},
      {"line", [] { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)); }, true, {}},
      {"block reference, no part", [&] { return new AcDbBlockReference(AcGePoint3d(1, 1, 0), record); }, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    gRereads.clear();
    NewEntity();
    Bind(AddEntity(row.make()));
    if (row.sink) AttachSink();
    gSink = m_entity->m_pSink.p;
    EXPECT_EQ(m_entity->transform(KvGeMatrix3d::translation(KvGeVector3d(1, 0, 0))), S_OK);
    EXPECT_EQ(gRereads, row.expected);
  }
  // The defaults do nothing.
  EXPECT_EQ(ReadFromBlockRefDefault(nullptr, nullptr), S_FALSE);
  EXPECT_EQ(ReadFromImageDefault(nullptr, nullptr), S_FALSE);
}

// Removal: the base first; then the host entity is erased under bit 0x4, which is clear again on every
// path; only a successful erase clears the owner id.
TEST_F(KvDbEntityOpsTest, RemoveFromDocument) {
  struct Row {
    const char* name;
    std::function<void(const AcDbObjectId&)> arrange;
    HRESULT expected;
    bool erased;
  };
  const Row rows[] = {
      {"erased", [](const AcDbObjectId&) {}, S_OK, true},
      {"base refuses",
       [](const AcDbObjectId&) { kvs::testing::kvxctl::prototypeAnswers().removeFromDocument = E_UNEXPECTED; },
       E_FAIL, false},
      {"open fails",
       [](const AcDbObjectId& id) {
         kvs::testing::faults().failNth("host.open", 1, Acad::eWasOpenForWrite, kvs::testing::host::idName(id));
       },
       E_FAIL, false},
      {"erase refused", [](const AcDbObjectId& id) { RefuseErase(id); }, E_FAIL, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::kvxctl::prototypeAnswers().removeFromDocument.reset();
    NewEntity();
    const AcDbObjectId id = AddWatched();
    Bind(id);
    const kvsWorkID owner = NewWorkId();
    m_entity->m_ownerId = owner;
    row.arrange(id);
    EXPECT_EQ(Hr(m_entity->removeFromDocument()), Hr(row.expected));
    EXPECT_EQ(IsErased(id), row.erased);
    EXPECT_EQ(m_entity->m_ownerId.isNull(), row.erased);
    EXPECT_EQ(m_entity->m_lStatus & kHostObjectGone, 0);
  }
  // The erase ran with bit 0x4 set (the successful row and the refused one).
  EXPECT_EQ(WatchedStatuses(), (std::vector<bool>{true, true}));
}

// The block transform: the identity for most entities, a block reference's block transform, a
// viewport's model-to-paper matrix; E_FAIL with the identity when the host entity does not open.
TEST_F(KvDbEntityOpsTest, BlockTransform) {
  const AcDbObjectId record = AddBlock(u"B");
  const AcDbObjectId reference = AddEntity(new AcDbBlockReference(AcGePoint3d(5, 6, 0), record));
  AcDbObjectId clip;
  const AcDbObjectId viewport = AddClippedViewport(clip);
  {
    AcDbViewport* open = nullptr;
    ASSERT_EQ(acdbOpenObject(open, viewport, AcDb::kForWrite), Acad::eOk);
    open->setViewHeight(18.0);
    open->setTwistAngle(0.5);
    open->close();
  }
  const AcGeMatrix3d modelToPaper =
      Read<AcDbViewport>(viewport, [](AcDbViewport* open) { return open->kvsModelToPaper(); });

  struct Row {
    const char* name;
    AcDbObjectId id;
    HRESULT expected;
    KvGeMatrix3d matrix;
  };
  const Row rows[] = {
      {"line", AddLine(), S_OK, KvGeMatrix3d()},
      {"block reference", reference, S_OK, KvGeMatrix3d::translation(KvGeVector3d(5, 6, 0))},
      {"viewport", viewport, S_OK, ToPlatform(modelToPaper)},
      {"unbound", AcDbObjectId(), E_FAIL, KvGeMatrix3d()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bind(row.id);
    KvGeMatrix3d matrix = Filled();
    EXPECT_EQ(m_entity->getBlockTransform(matrix), row.expected);
    EXPECT_EQ(matrix, row.matrix);
  }
  EXPECT_TRUE(Logged("RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pEnt, m_acadId, AcDb::kForRead) "));

  // A quarter-turned viewport at half scale: the model point the view centre shows lands on the
  // viewport's centre, and a step along model -y lands to the right on the sheet.
  {
    AcDbViewport* open = nullptr;
    ASSERT_EQ(acdbOpenObject(open, viewport, AcDb::kForWrite), Acad::eOk);
    open->setTwistAngle(M_PI / 2);
    open->setCenterPoint(AcGePoint3d(20, 10, 0));
    open->close();
  }
  Bind(viewport);
  KvGeMatrix3d matrix;
  EXPECT_EQ(m_entity->getBlockTransform(matrix), S_OK);
  EXPECT_EQ(matrix * KvGePoint3d(4.5, -6, 0), KvGePoint3d(20, 10, 0));
  EXPECT_EQ(matrix * KvGePoint3d(4.5, -8, 0), KvGePoint3d(21, 10, 0));
}

constexpr IID kUnknownId = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};

// The query routes the entity's own ids and leaves the rest to the entity chain; the pending-field map
// is made once, on first use, and goes with the object.
TEST_F(KvDbEntityOpsTest, QueryAndPendingFields) {
  CKvDbEntity* p = m_entity.p;
  RunQueryTable(p, {{"IKvDbEntity", IID_IKvDbEntity, static_cast<IKvDbEntity*>(p)},
                    {"CKvDbObject", CLSID_CKvDbObject, static_cast<CKvDbObject*>(p)},
                    {"the object", IID_KvsPlatformObjectPrototype, p},
                    {"CDbEntity", CLSID_CDbEntityPrototype, static_cast<CDbEntity*>(p)},
                    {"IKvCtrDriver", IID_IKvCtrDriver, static_cast<IKvCtrDriver*>(p)},
                    {"IKvDbObject", IID_IKvDbObject, static_cast<IKvDbObject*>(p)},
                    {"unknown", kUnknownId, nullptr}});
  EXPECT_EQ(*static_cast<IKvObject*>(p)->getTypeID(), IID_IKvDbEntity);
  // A plain entity drives no constraints.
  MComQIPtr<IKvCtrDriver, &IID_IKvCtrDriver> driver(static_cast<IKvObject*>(p));
  ASSERT_TRUE(driver);
  EXPECT_EQ(driver->applyConstriants(), E_NOTIMPL);
  EXPECT_EQ(driver->eraseAll(), E_NOTIMPL);

  EXPECT_EQ(p->m_pPendingFields, nullptr);
  CKvDbEntity::PendingFieldMap& fields = p->pendingFields();
  EXPECT_EQ(&p->pendingFields(), &fields);
  EXPECT_EQ(p->m_pPendingFields, &fields);
  EXPECT_GT(fields.GetHashTableSize(), 0u);
  fields.SetAt(KvsStringW(u"Title"), nullptr);
  NewEntity();  // the object goes with its map (the leak check would see a map left behind)
}

}  // namespace KVS_UNITY_ID
}  // namespace

// ---- The property source ----

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::stdrules::ShownValue;
using Names = std::vector<std::u16string>;

constexpr DWORD kCommon = KVS_PROPERTY_GROUP_GENERAL;
constexpr DWORD kStandard = KVS_PROPERTY_GROUP_OWN;
const char kRefreshOpenFailed[] = "RETERRIF marco, expr: S_OK != OpenEntity(pEnt, m_acadId, AcDb::kForRead) ";
const char kNameOpenFailed[] = "RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pObj, m_acadId, AcDb::kForRead) ";
const char kCommonOpenFailed[] = "RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pEnt, m_acadId, AcDb::kForRead) ";

const Names kCommonNames = {u"Color",       u"Layer",        u"Linetype",  u"Linetype Scale",
                            u"Line Weight", u"Transparency", u"Hyperlink", u"Thickness"};

std::string PropHr(HRESULT hr) {
  switch (hr) {
    case S_OK: return "S_OK";
    case S_FALSE: return "S_FALSE";
    case E_FAIL: return "E_FAIL";
    case E_INVALIDARG: return "E_INVALIDARG";
    case E_NOTIMPL: return "E_NOTIMPL";
    default: {
      char text[16];
      std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(hr));
      return text;
    }
  }
}

// The standard property key as the rows name it.
std::string KeyName(const GUID& key) {
  const struct {
    const GUID* key;
    const char* name;
  } known[] = {
      {&kStdPropertyKeyGeneral, "general"},       {&kStdPropertyKeyLine, "line"},
      {&kStdPropertyKeyCircle, "circle"},         {&kStdPropertyKeyMText, "mtext"},
      {&kStdPropertyKeyPolyline3d, "3d polyline"}, {&kStdPropertyKeyPolyline2d, "2d polyline"},
      {&kStdPropertyKeyWipeout, "wipeout"},       {&kStdPropertyKeyHatch, "hatch"},
      {&kStdPropertyKeyBlockReference, "block reference"}, {&kStdPropertyKeyPolyline, "polyline"},
  };
  for (const auto& entry : known)
    if (*entry.key == key) return entry.name;
  return "other";
}

// A host hatch of the kind (2: a wipeout), a square.
AcDbEntity* PropHatch(std::int32_t kind) {
  kvsHatch square;
  kvsPline3d contour;
  for (const KvGePoint3d& p : {KvGePoint3d(1, 1, 0), KvGePoint3d(5, 1, 0), KvGePoint3d(5, 3, 0)}) contour.addVertex(p);
  contour.setClosed(true);
  square.contours.Add(contour);
  square.kind = kind;
  square.patternName = KvsStringW(u"SOLID");
  AcDbEntity* made = nullptr;
  EXPECT_EQ(CEntCvt::CreateEntity(made, KvsEntityGeometry(square), 0, nullptr, nullptr), S_OK);
  return made;
}

AcDbEntity* PropLightPolyline() {
  auto* polyline = new AcDbPolyline;
  polyline->addVertexAt(0, AcGePoint2d(0, 0));
  polyline->addVertexAt(1, AcGePoint2d(4, 0));
  polyline->addVertexAt(2, AcGePoint2d(4, 3));
  return polyline;
}

AcDbEntity* PropMText() {
  auto* text = new AcDbMText;
  text->setContents(u"Note");
  return text;
}

AcDbEntity* PropCircle() {
  auto* circle = new AcDbCircle(AcGePoint3d(1, 2, 0), AcGeVector3d::kZAxis, 2.0);
  circle->setThickness(1.5);
  return circle;
}

AcDbEntity* PropLine(const AcCmTransparency& transparency = AcCmTransparency()) {
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 4, 0));
  line->setTransparency(transparency);
  return line;
}

class EntityPropertiesTest : public kvs::testing::gate::EntitySyncTest {
 protected:
  void SetUp() override {
    EntitySyncTest::SetUp();
    BuildStdPropertyMaps();
  }
  void TearDown() override {
    kvs::gate::ResetStandardNames();
    EntitySyncTest::TearDown();
  }

  // A platform entity over a new host entity of model space, its entity part chosen by its class.
  MObjPtr<CKvDbEntity> Synced(AcDbEntity* made) {
    MObjPtr<CKvDbEntity> entity = BindEntity(AppendLine(m_db->modelSpaceId(), made));
    entity->syncEntity(nullptr);
    return entity;
  }
  // A platform entity over a new host entity with a TestShape of the class id as its part.
  MObjPtr<CKvDbEntity> WithShape(AcDbEntity* made, REFCLSID classId) {
    MObjPtr<CKvDbEntity> entity = BindEntity(AppendLine(m_db->modelSpaceId(), made));
    IKvObject* sink = nullptr;
    EXPECT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(entity.p), &sink), S_OK);
    if (kvs::testing::TestShape* shape = kvs::testing::testShapeOf(static_cast<IKvDbObject*>(entity.p)))
      shape->classId = classId;
    return entity;
  }
  AcDbEntity* ModuleEntity() {
    return new kvs::testing::gate::ClassedEntity(
        kvs::testing::gate::TestClass(u"kvsDbObjectPropTest", u"AcDbEntity"));
  }
  static void Bump() { kvs::testing::kvtyp::objManager().bumpStamp(); }
  static void FailOpens(const AcDbObjectId& id) {
    kvs::testing::faults().failAlways("host.open", Acad::eWasOpenForWrite, kvs::testing::host::idName(id));
  }
  static CKvStdPropertyCarrier* StdCarrier(CKvDbEntity& entity) {
    return dynamic_cast<CKvStdPropertyCarrier*>(entity.m_pCarrier.p);
  }
  // The refresh's answer and the carrier it left: "none", "std <key>" or "platform <empty|filled>".
  static std::string Refreshed(CKvDbEntity& entity) {
    const std::string hr = PropHr(entity.refreshCarrier());
    if (!entity.m_pCarrier.p) return hr + " none";
    if (CKvStdPropertyCarrier* std = StdCarrier(entity)) return hr + " std " + KeyName(std->m_key);
    PropertyCarrierPtr carrier(entity.m_pCarrier.p);
    if (!carrier.p) return hr + " no carrier interface";
    return hr + (carrier->isEmpty() ? " platform empty" : " platform filled");
  }
  static std::string Get(CKvDbEntity& entity, const char16_t* name, DWORD flags) {
    KVSVariant value;
    const HRESULT hr = entity.getProperty(KvsStringW(name), flags, value);
    return hr == S_OK ? ShownValue(value) : PropHr(hr);
  }
  static Names List(CKvDbEntity& entity, DWORD flags, Names start = {}) {
    KvsArray<KvsStringW> names;
    for (const std::u16string& name : start) names.Add(KvsStringW(name.c_str()));
    EXPECT_EQ(entity.getProperties(names, flags), S_OK);
    return ToNames(names);
  }
  // What the entity base lists for the flags.
  static Names BaseList(CKvDbEntity& entity, DWORD flags) {
    KvsArray<KvsStringW> names;
    EXPECT_EQ(entity.CDbEntity::getProperties(names, flags), S_OK);
    return ToNames(names);
  }
  static Names ToNames(const KvsArray<KvsStringW>& names) {
    Names out;
    for (int i = 0; i < names.GetSize(); ++i) out.emplace_back(names[i].GetString());
    return out;
  }
  static Names Joined(Names first, const Names& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  }
};

// The carrier's kind and key by the entity part; none for a module entity or an unbound object.
TEST_F(EntityPropertiesTest, CarrierKeyByTheEntityPart) {
  struct Row {
    const char* what;
    std::function<MObjPtr<CKvDbEntity>()> make;
    std::string expected;
  };
  const Row rows[] = {
      // A standard geometry object answers the class id of its item's kind.
      {"line", [&] { return Synced(PropLine()); }, "S_OK std line"},
      {"circle", [&] { return Synced(PropCircle()); }, "S_OK std circle"},
      {"multiline text", [&] { return Synced(PropMText()); }, "S_OK std mtext"},
      {"3D polyline", [&] { return Synced(SamplePolyline(true)); }, "S_OK std 3d polyline"},
      {"2D polyline", [&] { return Synced(SamplePolyline(false)); }, "S_OK std 2d polyline"},
      // A lightweight polyline keeps its own key: the 2D polyline's rows read another host class.
      {"lightweight polyline", [&] { return Synced(PropLightPolyline()); }, "S_OK std polyline"},
      {"hatch of kind 2", [&] { return Synced(PropHatch(2)); }, "S_OK std wipeout"},
      {"hatch of kind 0", [&] { return Synced(PropHatch(0)); }, "S_OK std hatch"},
      {"hatch part without a hatch geometry", [&] { return WithShape(PropLine(), IID_IKvHatch); },
       "S_OK std general"},
      // The platform carrier with nothing added (0x2000 alone): empty, S_FALSE.
      {"no entity part", [&] { return BindEntity(AppendLine(m_db->modelSpaceId(), PropLine())); },
       "S_FALSE platform empty"},
      {"a part whose class id has no rows", [&] { return WithShape(PropLine(), kvs::testing::CLSID_TestShape); },
       "S_FALSE platform empty"},
      {"module entity", [&] { return WithShape(ModuleEntity(), IID_IKvLine); }, "S_FALSE none"},
      {"unbound", [] { return MObjPtr<CKvDbEntity>(new CKvDbEntity); }, "S_FALSE none"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MObjPtr<CKvDbEntity> entity = row.make();
    EXPECT_EQ(Refreshed(*entity), row.expected);
    if (CKvStdPropertyCarrier* std = StdCarrier(*entity)) {
      EXPECT_EQ(std->m_id, AcDbObjectId(entity->m_acadId)) << "bound to the entity's work id";
    }
  }
}

// Filled once per refresh stamp however many properties are read; a new stamp empties and rebinds the
// same carrier, and a part that changed between stamps changes the carrier's kind. A failed open is
// reported and leaves no carrier.
TEST_F(EntityPropertiesTest, CarrierFilledOncePerStamp) {
  ASSERT_TRUE(gbCacheStdProperties);
  MObjPtr<CKvDbEntity> circle = Synced(PropCircle());
  EXPECT_EQ(Get(*circle, u"Radius", kStandard), "d:2");
  CKvStdPropertyCarrier* carrier = StdCarrier(*circle);
  ASSERT_NE(carrier, nullptr);
  ASSERT_EQ(carrier->m_values.GetSize(), 18);
  for (const char16_t* name : {u"Center X", u"Radius", u"Color", u"Area"}) Get(*circle, name, kStandard);
  KvPropertyInfo info;
  EXPECT_EQ(circle->getPropertyInfo(KvsStringW(u"Radius"), kStandard, info), S_OK);
  EXPECT_EQ(carrier->m_values.GetSize(), 18) << "not emptied by a second refresh in the stamp";
  EXPECT_EQ(circle->refreshCarrier(), S_FALSE);

  Bump();
  EXPECT_EQ(circle->refreshCarrier(), S_OK);
  EXPECT_EQ(StdCarrier(*circle), carrier) << "the carrier is kept";
  EXPECT_TRUE(carrier->isEmpty());

  // Without a part first, the platform carrier; with a standard geometry part after the next stamp, a
  // standard carrier in its place.
  MObjPtr<CKvDbEntity> line = BindEntity(AppendLine(m_db->modelSpaceId(), PropLine()));
  EXPECT_EQ(Refreshed(*line), "S_FALSE platform empty");
  Bump();
  line->syncEntity(nullptr);
  EXPECT_EQ(Refreshed(*line), "S_OK std line");

  const AcDbObjectId failing = AppendLine(m_db->modelSpaceId(), PropCircle());
  MObjPtr<CKvDbEntity> unreadable = BindEntity(failing);
  FailOpens(failing);
  EXPECT_FALSE(Logged(kRefreshOpenFailed));
  EXPECT_EQ(Refreshed(*unreadable), "E_FAIL none");
  EXPECT_TRUE(Logged(kRefreshOpenFailed));
  kvs::testing::faults().clear();
  EXPECT_EQ(Refreshed(*unreadable), "S_FALSE none") << "the stamp is taken before the open";
  Bump();
  EXPECT_EQ(Refreshed(*unreadable), "S_FALSE platform empty");
}

// The lists: the common names replace the list for the five kinds with a thickness of their own and
// are appended without Thickness otherwise; the carrier's names for the standard family; the base's
// names last, without the common family.
TEST_F(EntityPropertiesTest, NameListsByFamily) {
  MObjPtr<CKvDbEntity> circle = Synced(PropCircle());
  MObjPtr<CKvDbEntity> spline = Synced(SampleStraightSpline());
  const Names sevenCommon(kCommonNames.begin(), kCommonNames.end() - 1);

  EXPECT_EQ(List(*circle, kCommon, {u"Earlier"}), Joined(kCommonNames, BaseList(*circle, 0)));
  EXPECT_EQ(List(*spline, kCommon, {u"Earlier"}),
            Joined(Joined({u"Earlier"}, sevenCommon), BaseList(*spline, 0)));

  const StdPropertyClassEntry* circleRows = FindStdPropertyClass(kStdPropertyKeyCircle);
  ASSERT_NE(circleRows, nullptr);
  const Names circleNames = ToNames(circleRows->names);
  ASSERT_FALSE(circleNames.empty());
  EXPECT_EQ(List(*circle, kStandard), Joined(circleNames, BaseList(*circle, kStandard)));
  EXPECT_EQ(List(*circle, kCommon | kStandard),
            Joined(Joined(kCommonNames, circleNames), BaseList(*circle, kStandard)));

  // A module entity has no carrier: the base alone after the common names.
  MObjPtr<CKvDbEntity> module = WithShape(ModuleEntity(), IID_IKvLine);
  EXPECT_EQ(List(*module, kStandard), BaseList(*module, kStandard));
}

// The values: "Name" from the host class, the block reference's own answer or the base; standard
// values through the carrier, then the block-reference part; "Thickness" and "Transparency" from the
// host entity; everything else from the base.
TEST_F(EntityPropertiesTest, ValuesByFamily) {
  kvs::gate::StandardNames names = kvs::gate::GetStandardNames();
  names[kvs::gate::kStdLocalByLayer] = u"VonLayer";
  names[kvs::gate::kStdLocalByBlock] = u"VonBlock";
  kvs::gate::LoadStandardNames(names);
  AcCmTransparency byBlock;
  byBlock.setMethod(AcCmTransparency::kByBlock);

  const AcDbObjectId block = AddBlock(u"B");
  MObjPtr<CKvDbEntity> line = Synced(PropLine());
  MObjPtr<CKvDbEntity> circle = Synced(PropCircle());
  MObjPtr<CKvDbEntity> ellipse =
      Synced(new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(4, 0, 0), 0.5));
  MObjPtr<CKvDbEntity> reference = Synced(new AcDbBlockReference(AcGePoint3d(2, 3, 0), block));
  MObjPtr<CKvDbEntity> module = WithShape(ModuleEntity(), IID_IKvLine);
  MObjPtr<CKvDbEntity> byLayer = Synced(PropLine());
  MObjPtr<CKvDbEntity> blockTransparent = Synced(PropLine(byBlock));
  MObjPtr<CKvDbEntity> quarter = Synced(PropLine(AcCmTransparency(191)));
  // Named values of the base, answered where the base is asked.
  module->CDbObjectPrototype::setProperty(KvsStringW(u"Name"), 0, KVSVariant(u"FromBase"));
  ellipse->CDbObjectPrototype::setProperty(KvsStringW(u"Thickness"), 0, KVSVariant(7.0));
  line->CDbObjectPrototype::setProperty(KvsStringW(u"Note"), 0, KVSVariant(u"Kept"));

  struct Case {
    const char* what;
    CKvDbEntity* entity;
    const char16_t* name;
    DWORD flags;
    std::string shown;
  } cases[] = {
      {"name of a line", line.p, u"Name", kStandard, "s:AcDbLine"},
      {"name without regard to case", line.p, u"nAME", kStandard, "s:AcDbLine"},
      {"name of a block reference", reference.p, u"Name", kStandard, "s:B"},
      {"name of a module entity", module.p, u"Name", kStandard, "s:FromBase"},
      {"name outside the standard family", line.p, u"Name", kCommon, "E_INVALIDARG"},
      {"a carrier value", circle.p, u"Radius", kStandard, "d:2"},
      {"the block-reference part after the carrier", reference.p, u"BlockName", kStandard, "s:B"},
      {"neither carrier nor part", circle.p, u"Nothing", kStandard, "E_INVALIDARG"},
      {"thickness of a circle", circle.p, u"thickness", kCommon, "d:1.5"},
      {"thickness of a line", line.p, u"Thickness", kCommon, "d:0"},
      {"thickness of an ellipse from the base", ellipse.p, u"Thickness", kCommon, "d:7"},
      {"transparency by layer", byLayer.p, u"Transparency", kCommon, "s:VonLayer"},
      {"transparency by block", blockTransparent.p, u"TRANSPARENCY", kCommon, "s:VonBlock"},
      {"transparency in percent", quarter.p, u"Transparency", kCommon, "s:25"},
      {"a base value", line.p, u"Note", kCommon, "s:Kept"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(*c.entity, c.name, c.flags), c.shown) << c.what;
  EXPECT_FALSE(Logged("RETERRIF"));

  // Host entities that do not open: reported with the opening's text.
  FailOpens(line->m_acadId);
  EXPECT_EQ(Get(*line, u"Name", kStandard), "E_FAIL");
  EXPECT_TRUE(Logged(kNameOpenFailed));
  FailOpens(circle->m_acadId);
  EXPECT_EQ(Get(*circle, u"Thickness", kCommon), "E_FAIL");
  EXPECT_TRUE(Logged(kCommonOpenFailed));
  kvs::testing::faults().clear();
  for (const Case& c : cases) EXPECT_TRUE(kvs::testing::gate::IsClosed(c.entity->m_acadId)) << c.what;
}

// Descriptions: the carrier's for the standard family, the standard name map for the common one, the
// base otherwise.
TEST_F(EntityPropertiesTest, DescriptionsByFamily) {
  MObjPtr<CKvDbEntity> circle = Synced(PropCircle());
  KvPropertyInfo expected;
  ASSERT_TRUE(FindStdPropertyInfo(KvsStringW(u"Radius"), expected));
  struct Case {
    const char16_t* name;
    DWORD flags;
    HRESULT answer;
  } cases[] = {
      {u"Radius", kStandard, S_OK},     {u"Color", kCommon, S_OK},        {u"Nothing", kCommon, E_FAIL},
      {u"Nothing", kStandard, E_NOTIMPL}, {u"Color", 0, E_NOTIMPL},
  };
  for (const Case& c : cases) {
    KvPropertyInfo info;
    EXPECT_EQ(circle->getPropertyInfo(KvsStringW(c.name), c.flags, info), c.answer)
        << kvs::standin::ToUtf8(c.name) << " 0x" << std::hex << c.flags;
  }
  KvPropertyInfo radius;
  ASSERT_EQ(circle->getPropertyInfo(KvsStringW(u"Radius"), kStandard, radius), S_OK);
  EXPECT_EQ(radius.displayName, expected.displayName);
}

}  // namespace KVS_UNITY_ID
}  // namespace
