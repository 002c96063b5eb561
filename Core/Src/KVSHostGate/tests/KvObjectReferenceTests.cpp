// Object reference items over a small drawing: what each kind of referenced object draws and under
// which transform, the block entities' by-block traits, the logged failures, the borrowed highlight of
// a platform entity, temporary objects, and a cycle of references drawn once.
#include "DocumentTestFixture.h"
#include "KVSEntity/KvDrawers.h"
#include "KVSEntity/KvObjectReference.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <CKvDbEntity.h>
#include <KvsHostBridge.h>
#include <KvxCtl/CDbEntityPrototype.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DocumentTest;
using kvs::testing::host::GiRecord;
using kvs::testing::host::GiRecorder;
using kvs::testing::host::giRecorder;

constexpr DWORD kMarkers = 0x4;
constexpr KVS_STANDARD kStandard = 0x8000;

// What a referring carrier saw each time it was drawn.
struct Visit {
  std::string name;
  LONG highlighted = 0;  // bit 0x10 of its platform object
  DWORD colourWord = 0;  // its highlight colour word
  AcGeMatrix3d model;    // the model transform its drawing started under
};
std::vector<Visit> gVisits;

// A kvsDbObject (by derivation) that, when drawn, notes what it saw, draws a point at its origin and then
// the reference it holds (when it has one) as the renderer's kind-64 step would, with itself as the
// entity being drawn.
class ReferringCarrier : public kvsDbObject {
 public:
  std::string name;
  kvsObjGeomRef reference;
  bool refers = false;
  DWORD flags = 0;

 protected:
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override {
    Visit visit{name, 0, 0, {}};
    if (dbObject()) visit.highlighted = dbObject()->m_lStatus & KVS_DB_HIGHLIGHTED;
    if (entityPrototype()) visit.colourWord = entityPrototype()->m_highlightMarker;
    draw->geometry().getModelToWorldTransform(visit.model);
    gVisits.push_back(visit);
    const AcGePoint3d origin;
    draw->geometry().polyline(1, &origin);
    if (refers)
      KvDrawObjectReference(draw, reference, flags, kStandard, nullptr, this, database(), nullptr, 1.0);
    return Adesk::kTrue;
  }
};

AcGeMatrix3d Translation(double x, double y) { return AcGeMatrix3d::translation(AcGeVector3d(x, y, 0.0)); }
KvGeMatrix3d Platform(const AcGeMatrix3d& matrix) { return ac2kv(matrix); }

class ObjectReferenceTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    kvsDbObject::rxInit();
    gVisits.clear();
  }
  void TearDown() override {
    gVisits.clear();
    m_objects.clear();
    DocumentTest::TearDown();
  }

  // A new platform entity with a TestShape part; kept until the test ends.
  CKvDbEntity* NewPlatformEntity() {
    MObjPtr<CKvDbEntity> entity(new CKvDbEntity);
    IKvObject* sink = nullptr;
    EXPECT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(entity.p), &sink), S_OK);
    m_objects.push_back(entity);
    return entity.p;
  }
  // The entity appended to the block record (model space by default), closed; its id.
  AcDbObjectId Append(AcDbEntity* entity, AcDbObjectId block = {}) {
    AcDbObject* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, block.isNull() ? m_db->modelSpaceId() : block, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(id, entity), Acad::eOk);
    space->close();
    entity->close();
    return id;
  }
  // A referring carrier with a platform entity of its own, appended to model space; the work id of its
  // host object is linked both ways.
  AcDbObjectId AddCarrier(const std::string& name, CKvDbEntity** platform = nullptr) {
    auto* carrier = new ReferringCarrier;
    carrier->name = name;
    CKvDbEntity* object = NewPlatformEntity();
    carrier->setDbObject(object);
    const AcDbObjectId id = Append(carrier);
    object->m_ID = gIdsManager.getKvsIdByAcadId(id, true);
    if (platform) *platform = object;
    return id;
  }
  // Makes the carrier of id refer to the work id, under the placement, with the flags.
  static void Refer(const AcDbObjectId& id, const kvsWorkID& target, const AcGeMatrix3d& placement,
                    DWORD flags = 0) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    auto* carrier = static_cast<ReferringCarrier*>(object);
    carrier->reference.id = target;
    carrier->reference.transform = Platform(placement);
    carrier->refers = true;
    carrier->flags = flags;
    object->close();
  }
  static void SetTemporary(const AcDbObjectId& id, IKvObject* temporary) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    static_cast<ReferringCarrier*>(object)->reference.setTmpObj(temporary);
    object->close();
  }
  // True when a monitor line from the index on contains the text.
  bool LoggedSince(std::size_t from, const std::string& text) const {
    const std::vector<std::string> lines = MonitorLines();
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return true;
    return false;
  }
  static kvsWorkID WorkId(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, true); }

  // The primitives below the referring carrier's own point: what the reference drew.
  static std::vector<const GiRecord*> Drawn(const GiRecorder& recorder) {
    std::vector<const GiRecord*> drawn = recorder.primitives();
    if (!drawn.empty()) drawn.erase(drawn.begin());
    return drawn;
  }

  std::vector<MObjPtr<CKvDbEntity>> m_objects;
};

// Each kind of referenced object, drawn under the placement: a plain entity as a nested drawable, a
// block record's live entities in this very pass, and a temporary object's stored counterpart by its
// work id. The markers are 0 around the reference, and every transform pushed is popped.
TEST_F(ObjectReferenceTest, DrawsEachKindOfObjectUnderThePlacement) {
  const AcGeMatrix3d placement = Translation(10.0, 20.0);
  const AcDbObjectId line = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  const AcDbObjectId block = AddRecord(&AcDbDatabase::getBlockTable, new AcDbBlockTableRecord, u"B");
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)), block);
  Erase(Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(5, 5, 0)), block));
  Append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2.0), block);
  CKvDbEntity* temporary = NewPlatformEntity();
  temporary->m_ID = WorkId(line);

  const struct {
    const char* name;
    kvsWorkID target;
    IKvObject* temporary;
    std::vector<std::string> primitives;
    int depth;  // of the primitives drawn
  } cases[] = {
      {"entity", WorkId(line), nullptr, {"polyline"}, 1},
      {"block", WorkId(block), nullptr, {"polyline", "circle"}, 0},
      {"temporary", kvsWorkID(), static_cast<IKvDbObject*>(temporary), {"polyline"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId carrier = AddCarrier(c.name);
    Refer(carrier, c.target, placement, kMarkers);
    SetTemporary(carrier, c.temporary);
    GiRecorder& recorder = giRecorder();
    recorder.clear();
    ASSERT_EQ(kvs::testing::host::regen(carrier, recorder), Acad::eOk);

    std::vector<std::string> names;
    for (const GiRecord* primitive : Drawn(recorder)) {
      names.push_back(primitive->name);
      EXPECT_TRUE(primitive->model.isEqualTo(placement)) << primitive->name;
      EXPECT_EQ(primitive->depth, c.depth) << primitive->name;
    }
    EXPECT_EQ(names, c.primitives);
    EXPECT_EQ(recorder.traitValues("selectionMarker"), (std::vector<std::string>{"0", "0"}));
    EXPECT_TRUE(recorder.transformsBalanced());
  }
  EXPECT_FALSE(Logged("marco"));
}

// Inside a block: an entity that cannot be opened is logged and skipped; the draw's abort stops the
// iteration where it answers true.
TEST_F(ObjectReferenceTest, BlockRecordSkipsWhatCannotBeOpenedAndHonoursTheAbort) {
  const AcDbObjectId block = AddRecord(&AcDbDatabase::getBlockTable, new AcDbBlockTableRecord, u"B");
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), block);
  const AcDbObjectId locked = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)), block);
  Append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2.0), block);
  const AcDbObjectId carrier = AddCarrier("A");
  Refer(carrier, WorkId(block), AcGeMatrix3d::kIdentity);

  kvs::testing::host::failOpen(locked, Acad::eWasOpenForWrite);
  GiRecorder& recorder = giRecorder();
  ASSERT_EQ(kvs::testing::host::regen(carrier, recorder), Acad::eOk);
  std::vector<std::string> names;
  for (const GiRecord* primitive : Drawn(recorder)) names.push_back(primitive->name);
  EXPECT_EQ(names, (std::vector<std::string>{"polyline", "circle"}));
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: Acad::eOk != pBTRI->getEntity(pEnt, AcDb::kForRead) "));

  recorder.clear();
  recorder.setRegenAbortFrom(2);
  ASSERT_EQ(kvs::testing::host::regen(carrier, recorder), Acad::eOk);
  EXPECT_EQ(Drawn(recorder).size(), 1u) << "the abort answered true before the second entity";
  EXPECT_TRUE(recorder.transformsBalanced());
}

// A block entity takes the referencing entity's colour, lineweight and linetype where it has them by
// block (the linetype only when the database is known), and always keeps its own linetype scale.
TEST_F(ObjectReferenceTest, BlockEntityTakesByBlockTraitsFromTheReferencingEntity) {
  const AcDbObjectId dashed = AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"DASHED");
  AcDbLine referencing;
  AcCmColor red;
  red.setRGB(255, 0, 0);
  referencing.setColor(red);
  referencing.setLineWeight(AcDb::kLnWt050);
  referencing.setLinetype(dashed);
  referencing.setLinetypeScale(3.0);

  AcDbLine byBlock(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  AcCmColor blockColour;
  blockColour.setColorIndex(0);
  byBlock.setColor(blockColour);
  byBlock.setLineWeight(AcDb::kLnWtByBlock);
  byBlock.setLinetype(m_db->byBlockLinetype());
  byBlock.setLinetypeScale(0.5);
  AcDbLine own(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  own.setColorIndex(3);
  own.setLineWeight(AcDb::kLnWt018);
  own.setLinetype(m_db->continuousLinetype());
  own.setLinetypeScale(0.5);

  const std::string redText = "rgb:255,0,0";
  const struct {
    const char* name;
    AcDbEntity* entity;
    bool referenced;
    bool database;
    std::string colour;
    AcDb::LineWeight lineWeight;
    AcDbObjectId linetype;
  } cases[] = {
      {"by block, referenced", &byBlock, true, true, redText, AcDb::kLnWt050, dashed},
      {"by block, no database", &byBlock, true, false, redText, AcDb::kLnWt050, m_db->byBlockLinetype()},
      {"by block, alone", &byBlock, false, true, "byBlock", AcDb::kLnWtByBlock, m_db->byBlockLinetype()},
      {"own traits", &own, true, true, "aci:3", AcDb::kLnWt018, m_db->continuousLinetype()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GiRecorder& recorder = giRecorder();
    recorder.clear();
    KvDrawBlockEntity(&recorder.worldDraw(), c.entity, c.referenced ? &referencing : nullptr,
                      c.database ? m_db : nullptr);
    const std::vector<const GiRecord*> drawn = recorder.primitives();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]->depth, 0) << "drawn into the same pass";
    EXPECT_EQ(recorder.traitValues("trueColor"), std::vector<std::string>{c.colour});
    EXPECT_EQ(drawn[0]->traits.lineWeight, c.lineWeight);
    EXPECT_EQ(drawn[0]->traits.linetype, c.linetype);
    EXPECT_EQ(drawn[0]->traits.linetypeScale, 0.5);
  }
}

// A platform entity's carrier draws its own placement, so it is drawn under the inverse of what its
// platform object reports; while it is drawn it shows the referencing object's highlight, which is
// put back afterwards.
TEST_F(ObjectReferenceTest, PlatformEntityDrawsUnderTheInverseOfItsPlacementWithBorrowedHighlight) {
  const AcGeMatrix3d placement = Translation(10.0, 20.0);
  const AcGeMatrix3d own = Translation(3.0, 4.0);
  CKvDbEntity* referring = nullptr;
  CKvDbEntity* referenced = nullptr;
  const AcDbObjectId a = AddCarrier("A", &referring);
  const AcDbObjectId b = AddCarrier("B", &referenced);
  kvs::testing::testShapeOf(static_cast<IKvDbObject*>(referenced))->placement = Platform(own);
  Refer(a, WorkId(b), placement);
  referring->m_lStatus |= KVS_DB_HIGHLIGHTED;
  referring->m_highlightMarker = 0x12345678;
  referenced->m_lStatus = KVS_DB_CHANGED;
  referenced->m_highlightMarker = 0xFA000000;

  GiRecorder& recorder = giRecorder();
  ASSERT_EQ(kvs::testing::host::regen(a, recorder), Acad::eOk);
  ASSERT_EQ(gVisits.size(), 2u);
  EXPECT_EQ(gVisits[1].name, "B");
  EXPECT_TRUE((gVisits[1].model * own).isEqualTo(placement)) << "its own placement brings it to the reference's";
  EXPECT_EQ(gVisits[1].highlighted, KVS_DB_HIGHLIGHTED);
  EXPECT_EQ(gVisits[1].colourWord, 0x12345678u);
  EXPECT_EQ(referenced->m_lStatus, KVS_DB_CHANGED) << "put back";
  EXPECT_EQ(referenced->m_highlightMarker, 0xFA000000u);
  EXPECT_TRUE(Logged("LOGWARNIF marco, expr:pRefEnt2->m_pDbObject->m_lStatus & KVS_DB_CHANGED "));
  EXPECT_TRUE(recorder.transformsBalanced());

  // A placement the object fails to report counts as none.
  gVisits.clear();
  kvs::testing::testShapeOf(static_cast<IKvDbObject*>(referenced))->placementAnswer = E_FAIL;
  ASSERT_EQ(kvs::testing::host::regen(a, recorder), Acad::eOk);
  ASSERT_EQ(gVisits.size(), 2u);
  EXPECT_TRUE(gVisits[1].model.isEqualTo(placement));
}

// A null source id is logged and draws nothing; a temporary object that was never stored draws its own
// list in place (warning when it is changed), with no host object to open.
TEST_F(ObjectReferenceTest, NullIdIsLoggedAndUnstoredTemporaryDrawsInPlace) {
  const AcDbObjectId carrier = AddCarrier("A");
  Refer(carrier, kvsWorkID(), Translation(1.0, 0.0));
  GiRecorder& recorder = giRecorder();
  ASSERT_EQ(kvs::testing::host::regen(carrier, recorder), Acad::eOk);
  EXPECT_TRUE(Drawn(recorder).empty());
  EXPECT_TRUE(Logged("LOGERRIF marco, expr:idSrcObj.isNull() "));
  EXPECT_TRUE(recorder.transformsBalanced());

  CKvDbEntity* temporary = NewPlatformEntity();
  temporary->m_ID.setNull();
  temporary->m_lStatus |= KVS_DB_CHANGED;
  SetTemporary(carrier, static_cast<IKvDbObject*>(temporary));
  const std::size_t before = MonitorLines().size();
  recorder.clear();
  ASSERT_EQ(kvs::testing::host::regen(carrier, recorder), Acad::eOk);
  EXPECT_TRUE(LoggedSince(before, "LOGWARNIF marco, expr:pObjGeomRefTmpDBE->m_lStatus & KVS_DB_CHANGED "));
  EXPECT_FALSE(LoggedSince(before, "idSrcObj.isNull()")) << "no source id to report";
  EXPECT_TRUE(recorder.transformsBalanced());
}

// Two objects that refer to each other: each is drawn once, and the reference that would draw the
// first again inside itself is skipped with a trace.
TEST_F(ObjectReferenceTest, ObjectsReferringToEachOtherAreDrawnOnceEach) {
  const AcDbObjectId a = AddCarrier("A");
  const AcDbObjectId b = AddCarrier("B");
  Refer(a, WorkId(b), Translation(1.0, 0.0));
  Refer(b, WorkId(a), Translation(0.0, 1.0));
  const AcDbObjectId self = AddCarrier("S");
  Refer(self, WorkId(self), AcGeMatrix3d::kIdentity);

  const struct {
    AcDbObjectId drawn;
    std::vector<std::string> visits;
  } cases[] = {{a, {"A", "B"}}, {b, {"B", "A"}}, {self, {"S"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.visits.front());
    gVisits.clear();
    const std::size_t before = MonitorLines().size();
    GiRecorder& recorder = giRecorder();
    recorder.clear();
    ASSERT_EQ(kvs::testing::host::regen(c.drawn, recorder), Acad::eOk);
    std::vector<std::string> visits;
    for (const Visit& visit : gVisits) visits.push_back(visit.name);
    EXPECT_EQ(visits, c.visits);
    EXPECT_TRUE(LoggedSince(before, "already being drawn through a reference"));
    EXPECT_TRUE(recorder.transformsBalanced());
  }
}

// Through the renderer: carriers whose platform objects' lists hold reference items. The referenced
// carrier's line shows under the reference's placement (its own placement undone), and two
// carriers referring to each other draw each line once.
TEST_F(ObjectReferenceTest, RendererDrawsReferenceItemsOfPlatformEntities) {
  const AcGeMatrix3d placement = Translation(10.0, 20.0);
  const auto addPlatformCarrier = [&](double length, CKvDbEntity** platform) {
    CKvDbEntity* object = NewPlatformEntity();
    kvs::testing::TestShape* shape = kvs::testing::testShapeOf(static_cast<IKvDbObject*>(object));
    shape->placement = Platform(Translation(3.0, 4.0));
    shape->covering().Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(length, 0, 0))));
    auto* carrier = new kvsDbObject;
    carrier->setDbObject(object);
    const AcDbObjectId id = Append(carrier);
    object->m_ID = WorkId(id);
    *platform = object;
    return id;
  };
  const auto refer = [&](CKvDbEntity* from, const AcDbObjectId& to) {
    kvsObjGeomRef reference;
    reference.id = WorkId(to);
    reference.transform = Platform(placement);
    kvs::testing::testShapeOf(static_cast<IKvDbObject*>(from))->covering().Add(KvsEntityGeometry(reference));
  };
  CKvDbEntity* first = nullptr;
  CKvDbEntity* second = nullptr;
  const AcDbObjectId a = addPlatformCarrier(1.0, &first);
  const AcDbObjectId b = addPlatformCarrier(2.0, &second);
  refer(first, b);

  GiRecorder& recorder = giRecorder();
  ASSERT_EQ(kvs::testing::host::regen(a, recorder), Acad::eOk);
  std::vector<const GiRecord*> lines = recorder.primitives("polyline");
  ASSERT_EQ(lines.size(), 2u);
  // The reference lies in the first carrier's own coordinates, under its placement.
  EXPECT_TRUE(lines[1]->model.isEqualTo(Translation(3.0, 4.0) * placement)) << "the second carrier's line";
  EXPECT_TRUE(lines[1]->points.back().isEqualTo(AcGePoint3d(2, 0, 0)));
  EXPECT_TRUE(recorder.transformsBalanced());

  refer(second, a);
  const std::size_t before = MonitorLines().size();
  recorder.clear();
  ASSERT_EQ(kvs::testing::host::regen(a, recorder), Acad::eOk);
  lines = recorder.primitives("polyline");
  ASSERT_EQ(lines.size(), 2u) << "each carrier's line once";
  EXPECT_TRUE(lines[0]->points.back().isEqualTo(AcGePoint3d(1, 0, 0)));
  EXPECT_TRUE(lines[1]->points.back().isEqualTo(AcGePoint3d(2, 0, 0)));
  EXPECT_TRUE(LoggedSince(before, "already being drawn through a reference"));
  EXPECT_TRUE(recorder.transformsBalanced());
}

}  // namespace KVS_UNITY_ID
}  // namespace
