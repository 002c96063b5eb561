// The registered platform entity over a host entity: transform (with a viewport's clip entity and the
// entity parts' reread hooks), removal, the block transform, the query and the pending-field map. Snaps,
// grips and curve parameters are in CKvDbEntityGeometryTests.cpp.
#include <CKvDbEntity.h>

#include "GateObjects/EntityRereadHooks.h"
#include "KVSHostGate/KvViewports.h"
#include "KvDbEntityFixture.h"
#include "SlotTable.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbViewport.h>
#include <Host/AcDbWipeout.h>
#include <Host/Testing/HostTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::Filled;
using kvs::testing::core::Hr;
using kvs::testing::core::RunQueryTable;
using kvs::testing::gate::KvDbEntityTest;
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
                    {"IKvDbObject", IID_IKvDbObject, static_cast<IKvDbObject*>(p)},
                    {"unknown", kUnknownId, nullptr}});
  EXPECT_EQ(*static_cast<IKvObject*>(p)->getTypeID(), IID_IKvDbEntity);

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
