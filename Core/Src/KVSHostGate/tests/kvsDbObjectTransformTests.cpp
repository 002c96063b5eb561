// The custom entity moved, rotated, scaled and mirrored as a whole, and a whole grip edit of a platform
// shape in the scenario's drawing: select, drag, release.
#include "EventsCaller/CEventsCaller.h"
#include "IGate/GateFlags.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/GripState.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "scenario/LinkedGate.h"
#include "scenario/ScenarioSetup.h"

#include "CarrierTesting.h"
#include "GateHostFixture.h"
#include "GripTesting.h"

#include <CKvDbEntity.h>
#include <IKvDocuments.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsHostBridge.h>
#include <KvxCtl/Testing/GripSamples.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Journal.h>

#include <Host/AcDb.h>
#include <Host/AcDbGrip.h>
#include <Host/AcDbGripData.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GripCallLog;
using kvs::testing::gate::GripNotedEntity;
using kvs::testing::gate::NewGripPlatform;

// KT's live blocks of platform objects (every class made with KvsNew shares one site).
std::size_t LivePlatformObjects() {
  // The total covers every platform object alive at the moment, so it means something only as the
  // difference between two readings.
  std::size_t count = 0;
  for (const auto& block : kvs::testing::kt::liveBlocks())
    if (block.file == "KVSTypes.h") ++count;
  return count;
}

// A single upright segment from (x, 0, 0) to (x, 1, 0). Its position tells how often a transform
// was applied: moved by 2 from x = 1 it lies at 3, moved twice at 5.
kvsGeomEntArray OneLine(double x) {
  kvsGeomEntArray list;
  list.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(x, 0, 0), KvGePoint3d(x, 1, 0))));
  return list;
}

class KvsTransformTest : public kvs::testing::gate::GateHostTest {
 protected:
  // The call log is shared between tests, so it is emptied last, after the base set-up and the
  // class registration.
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    kvsDbObject::rxInit();
    GripCallLog().clear();
  }
  // The mode word is global and is reset here too, so a test that ends early does not leave the
  // copy mode on. The ids of m_db are purged before the base class tears down.
  void TearDown() override {
    kvs::testing::kvtyp::objManager().setModeWord(0);
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }
};

// A matrix passes when its three axes stay perpendicular and are scaled by the same factor, which
// includes a mirror. Anything else is turned down before the platform object is synced, marked or
// moved.
TEST_F(KvsTransformTest, OnlyUniformlyScaledOrthogonalMatricesReachThePlatform) {
  AcGeMatrix3d shear;
  // Starting from the identity, this gives x' = x + 0.5y. The images of the x and y axes, (1, 0)
  // and (0.5, 1), have the dot product 0.5 and are no longer perpendicular.
  shear.entry[0][1] = 0.5;
  AcGeMatrix3d stretch = AcGeMatrix3d::scaling(2.0);
  // The axes stay perpendicular, but their scales are now 2, 3 and 2, so only the equal-length
  // condition fails.
  stretch.entry[1][1] = 3.0;
  const AcGeMatrix3d rotation = AcGeMatrix3d::rotation(0.7, AcGeVector3d::kZAxis, AcGePoint3d(1, 1, 0));
  const AcGeMatrix3d move = AcGeMatrix3d::translation(AcGeVector3d(5, 0, 0));
  const AcGeMatrix3d scale = AcGeMatrix3d::scaling(3.0, AcGePoint3d(1, 0, 0));
  AcGeMatrix3d mirror;
  // The x axis is reversed while all lengths remain 1, so a change of handedness alone must not
  // lead to a refusal.
  mirror.entry[0][0] = -1.0;
  struct Row {
    const char* name;
    AcGeMatrix3d matrix;
    // False gives a carrier without a platform object. The answer must still depend on the matrix
    // alone: eOk for a rotation, the scaling error for a shear.
    bool platform;
    Acad::ErrorStatus answer;
  };
  const Row rows[] = {
      {"shear", shear, true, Acad::eCannotScaleNonUniformly},
      {"shear, no platform object", shear, false, Acad::eCannotScaleNonUniformly},
      {"non-uniform scale", stretch, true, Acad::eCannotScaleNonUniformly},
      {"rotation", rotation, true, Acad::eOk},
      {"move", move, true, Acad::eOk},
      {"uniform scale", scale, true, Acad::eOk},
      {"mirror", mirror, true, Acad::eOk},
      {"rotation, no platform object", rotation, false, Acad::eOk},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GripCallLog().clear();
    // Made even for the rows without a platform object, where it stays unattached; its list and
    // status can then be checked for being untouched.
    MObjPtr<GripNotedEntity> platform = NewGripPlatform();
    kvs::testing::TestShape* shape = kvs::testing::gate::GripShape(platform.p);
    shape->covering() = OneLine(1.0);
    const AcDbObjectId id = kvs::testing::gate::AppendCarrier(m_db, row.platform ? platform.p : nullptr);
    platform->carrierId = id;
    // Cleared after the append, as is the log below, so that bit 0x2 and the notes can only stem
    // from transformBy.
    platform->m_lStatus = 0;
    GripCallLog().clear();
    kvs::testing::gate::WithObject(id, AcDb::kForWrite, [&](kvsDbObject* carrier) {
      EXPECT_EQ(carrier->transformBy(row.matrix), row.answer);
    });
    const bool reached = row.platform && row.answer == Acad::eOk;
    if (reached) {
      // The order matters: the entity is synced before it is transformed, each exactly once, and
      // both calls see it held open, already marked and with a document set.
      EXPECT_EQ(GripCallLog(), (std::vector<std::string>{"syncEntity refresh=1 held=1 marked=1 doc=1",
                                                         "transform refresh=1 held=1 marked=1 doc=1"}));
      // The expected list is transformed once from the same start. For the move by 5 that is x =
      // 6, where a second application would give 11.
      kvsGeomEntArray expected = OneLine(1.0);
      expected.transformBy(ac2kv(row.matrix));
      EXPECT_EQ(shape->covering(), expected) << "moved once";
    } else {
      EXPECT_TRUE(GripCallLog().empty());
      EXPECT_EQ(platform->m_lStatus & 0x2, 0);
      EXPECT_EQ(shape->covering(), OneLine(1.0));
    }
    // The notes show a document set during the calls; afterwards it must be null again, whichever
    // way transformBy ended.
    EXPECT_EQ(kvs::testing::kvtyp::defParams().document(), nullptr);
  }
}

// The sink keeps three lists of geometry, and each must follow the move from x = 1 to x = 3
// together with the others, or stay where it is when the shape has a placement or the platform
// refuses.
TEST_F(KvsTransformTest, TheSinksListsMoveOnceAndOnlyWithoutAPlacement) {
  const AcGeMatrix3d move = AcGeMatrix3d::translation(AcGeVector3d(2, 0, 0));
  kvsGeomEntArray moved = OneLine(1.0);
  moved.transformBy(ac2kv(move));
  struct Row {
    const char* name;
    bool placement;
    // Without a value the platform object gives its usual answer; a value replaces that answer.
    std::optional<HRESULT> platformAnswer;
    bool listsMove;
  };
  const Row rows[] = {
      {"no placement", false, std::nullopt, true},
      {"a placement of its own", true, std::nullopt, false},
      {"the platform refuses", false, E_ABORT, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MObjPtr<GripNotedEntity> platform = NewGripPlatform();
    kvs::testing::TestShape* shape = kvs::testing::gate::GripShape(platform.p);
    shape->covering() = OneLine(1.0);
    shape->m_2dOriginalCache = OneLine(1.0);
    shape->m_coveringItems = OneLine(1.0);
    // A default matrix is enough, since it is the presence of a placement that keeps the lists
    // still, not what it contains.
    if (row.placement) shape->placement = KvGeMatrix3d();
    // Assigned in every row, also when empty, so that no answer is carried over from the row
    // before.
    kvs::testing::kvxctl::entityPrototypeAnswers().transform = row.platformAnswer;
    const AcDbObjectId id = kvs::testing::gate::AppendCarrier(m_db, platform.p);
    kvs::testing::gate::WithObject(id, AcDb::kForWrite, [&](kvsDbObject* carrier) {
      // A refusal by the platform is not passed on: with E_ABORT the caller still gets eOk, and
      // only the unmoved lists show it.
      EXPECT_EQ(carrier->transformBy(move), Acad::eOk) << "whatever the platform answers";
    });
    const kvsGeomEntArray& expected = row.listsMove ? moved : OneLine(1.0);
    EXPECT_EQ(shape->covering(), expected);
    EXPECT_EQ(shape->m_2dOriginalCache, expected);
    EXPECT_EQ(shape->m_coveringItems, expected);
  }
}

// In the mode set by 0x20000, transformBy writes the object out and reads it back between the sync
// and the transform, and hands the kept selection to the stream. Outside the mode only the sync
// and the transform remain.
TEST_F(KvsTransformTest, UnderTheCopyModeTheObjectRoundTripsWithTheKeptSelection) {
  MObjPtr<GripNotedEntity> platform = NewGripPlatform();
  const AcDbObjectId id = kvs::testing::gate::AppendCarrier(m_db, platform.p);
  platform->carrierId = id;
  platform->m_scale = 2.0;
  // Two ids are added so that the count in the stream's journal can be told from an empty set.
  gEventsCaller.m_selectionKept.Add(kvs::testing::gate::NewWorkId());
  gEventsCaller.m_selectionKept.Add(kvs::testing::gate::NewWorkId());
  kvs::testing::kvtyp::objManager().setModeWord(0x20000);
  kvs::testing::journal("kvtyp.stream").clear();
  GripCallLog().clear();
  kvs::testing::gate::WithObject(id, AcDb::kForWrite, [&](kvsDbObject* carrier) {
    EXPECT_EQ(carrier->transformBy(AcGeMatrix3d::scaling(1.5)), Acad::eOk);
  });
  EXPECT_EQ(GripCallLog(), (std::vector<std::string>{
                               "syncEntity refresh=1 held=1 marked=1 doc=1", "write refresh=1 held=1 marked=1 doc=1",
                               "read refresh=1 held=1 marked=1 doc=1", "transform refresh=1 held=1 marked=1 doc=1"}));
  // The journal line holds the set's address and its size, so it proves that the global set itself
  // was handed over and not a copy.
  const std::string handed =
      std::to_string(reinterpret_cast<std::uintptr_t>(&gEventsCaller.m_selectionKept)) + " 2";
  EXPECT_EQ(kvs::testing::journal("kvtyp.stream").lines(), std::vector<std::string>{"setIdSet " + handed});
  // The scale of 2.0 times the matrix's 1.5 gives 3.0, so the factor was applied once although the
  // object was both written and read.
  EXPECT_DOUBLE_EQ(platform->getScale(), 3.0);
  // The set belongs to a global object and would otherwise keep the two ids for later tests.
  gEventsCaller.m_selectionKept.RemoveAll();

  // Outside the mode neither happens.
  kvs::testing::kvtyp::objManager().setModeWord(0);
  GripCallLog().clear();
  kvs::testing::gate::WithObject(id, AcDb::kForWrite, [&](kvsDbObject* carrier) {
    EXPECT_EQ(carrier->transformBy(AcGeMatrix3d::scaling(2.0)), Acad::eOk);
  });
  EXPECT_EQ(GripCallLog(), (std::vector<std::string>{"syncEntity refresh=1 held=1 marked=1 doc=1",
                                                     "transform refresh=1 held=1 marked=1 doc=1"}));
  // Scaling by 2.0 would give 6.0 if the stored scale were adjusted here too; it stays at 3.0
  // because there was no round trip.
  EXPECT_DOUBLE_EQ(platform->getScale(), 3.0);
}

// ---- A whole grip edit in the scenario's drawing ----

TEST(KvsGripScenario, DragAGripOfAShapeAndLetTheGripsGo) {
  kvs::testing::host::checkHeapBlocksAtEnd();
  // The scenario is built on the gate, so the gate is declared first and, as locals are destroyed
  // in reverse, outlives it.
  kvs::testing::gate::AttachedGate gate;
  kvs::testing::gate::ScenarioSetup scenario(gate);
  kvsDbObject::rxInit();
  kvs::testing::kvtyp::defParams().setParam(1048, 1);

  IKvObject* made = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &made), S_OK);
  MObjPtr<IKvObject> held;
  held.Attach(made);
  // Both the sample shape and the database object are reached from the one created object, so what
  // the grips do can be checked on either side.
  kvs::testing::TestShape* shape = kvs::testing::testShapeOf(made);
  ASSERT_NE(shape, nullptr);
  shape->covering().Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0))));
  kvs::testing::TestGripRecipe start;
  start.name = "start";
  kvs::testing::TestGripRecipe end;
  end.name = "end";
  end.point = KvGePoint3d(10, 0, 0);
  end.flags = 0x20;
  // The position in this list is the grip's index: start is 0 and end is 1, the one dragged below.
  shape->gripRecipes = {start, end};
  IKvDocumentPtr document = gpKvDocManager->GetWorkingDocument();
  ASSERT_TRUE(!!document);
  ASSERT_EQ(document->AddObjectToDocument(made), S_OK);
  auto* platform = dynamic_cast<IKvDbObject*>(made);
  ASSERT_NE(platform, nullptr);
  // Adding the object to the document is what gives it an entity; the entity is found through the
  // object's work id, and a null id means that none was made.
  const AcDbObjectId id = gIdsManager.getIdByKvsId(platform->m_ID);
  ASSERT_FALSE(id.isNull());

  // Read before any grip exists, so the same count at the end shows that all grips made for the
  // session were let go.
  const std::size_t liveBefore = LivePlatformObjects();
  for (const char* channel : {"host.grips", "kvxctl.grips", "kvxctl.samples", "kvtyp.context"})
    kvs::testing::journal(channel).clear();
  // Only this bit is cleared and the other status bits are kept; the drag has to set it again.
  platform->m_lStatus &= ~0x2;
  kvs::testing::gate::WithObject(id, AcDb::kForWrite, [&](kvsDbObject* carrier) {
    kvs::testing::host::GripSession session;
    ASSERT_EQ(session.select(carrier), 2);
    ASSERT_TRUE(session.hasGripData(carrier));
    EXPECT_TRUE(session.gripPoint(carrier, 1).isEqualTo(AcGePoint3d(10, 0, 0)));
    EXPECT_EQ(session.drag(carrier, {1}, AcGeVector3d(0, 5, 0)), Acad::eOk);
    EXPECT_EQ(platform->m_lStatus & 0x2, 0x2);
    // The platform's grip is read after the drag but before the release, which destroys it. Its
    // moved point is the grip's place plus the offset: (10, 0, 0) and (0, 5, 0) give (10, 5, 0).
    auto* dragged = static_cast<KvGripData*>(session.gripData(carrier, 1)->appData());
    EXPECT_TRUE(dragged->m_movedPoint.isEqualTo(KvGePoint3d(10, 5, 0)));
    session.release(carrier);
    // The map is keyed by the entity's pointer, so an entry left behind could outlive the entity
    // it stands for.
    EXPECT_FALSE(gGripDataByEntity.Contains(carrier));
  });

  std::vector<std::string> order;
  // The four journals are merged into one sequence, because no single one could show that the
  // shape's move falls between setting and clearing the document.
  for (const auto& entry : kvs::testing::merged({"host.grips", "kvxctl.grips", "kvxctl.samples", "kvtyp.context"})) {
    // Other context entries do not matter here, and a document that is set is reduced to the word
    // doc, so the expected text does not depend on which document it is.
    if (entry.channel == "kvtyp.context" && entry.kind != "SetDocument") continue;
    order.push_back(entry.channel == "kvtyp.context" ? entry.kind + (entry.text == "null" ? " null" : " doc")
                                                     : entry.kind + " " + entry.text);
  }
  // The document is set and cleared twice, once for the grip request and once for the move; the
  // status calls lie outside both pairs. Only the dragged grip gets status calls, whereas both
  // grips are destroyed, and that before the host notes the release.
  const std::vector<std::string> expected = {
      "SetDocument doc",  // the grip request
      "SetDocument null",
      "select data 2",
      "TestGrip.onGripStatus end 0",  // the operation starts
      "SetDocument doc",              // the move's editing context
      "TestShape.moveGripData end 0,5,0 0",
      "SetDocument null",
      "move data 1 0,5,0 0 0",
      "TestGrip.onGripStatus end 1",  // and ends
      "TestGrip.destroyed start",
      "TestGrip.destroyed end",
      "release 2",
  };
  EXPECT_EQ(order, expected);
  EXPECT_EQ(shape->gripMoves.size(), 1u);
  EXPECT_EQ(LivePlatformObjects(), liveBefore) << "no platform grip is left";
}

}  // namespace KVS_UNITY_ID
}  // namespace
