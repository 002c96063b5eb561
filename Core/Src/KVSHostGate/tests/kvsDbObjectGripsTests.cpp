// The custom entity's grips through the host's grip session: plain grip and stretch points, moves by
// index, grip data with their callbacks and flags, the module's record of them, moves by grip data and
// the grip status that lets them go.
#include "IGate/GateFlags.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/GripState.h"
#include "kvsBaseObject/kvsDbObject.h"

#include "CarrierTesting.h"
#include "GateHostFixture.h"
#include "GripTesting.h"

#include <CKvDbEntity.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsHostBridge.h>
#include <KvxCtl/KvGripData.h>
#include <KvxCtl/Testing/GripSamples.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Journal.h>

#include <Host/AcDb.h>
#include <Host/AcDbGrip.h>
#include <Host/AcDbGripData.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::TestGripRecipe;
using kvs::testing::gate::GripCallLog;
using kvs::testing::gate::GripNotedEntity;
using kvs::testing::gate::NewGripPlatform;
using kvs::testing::host::GripSession;

std::vector<std::string> GripJournal() { return kvs::testing::journal("kvxctl.grips").lines(); }

// The platform's live blocks (the platform grips among them).
std::size_t LiveKtBlocks() {
  std::size_t count = 0;
  for (const auto& block : kvs::testing::kt::liveBlocks())
    if (block.file == "KVSTypes.h") ++count;
  return count;
}

long CountLines(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

TestGripRecipe Recipe(const std::string& name, DWORD flags = 0, const KvGePoint3d& point = KvGePoint3d(1, 2, 3)) {
  TestGripRecipe recipe;
  recipe.name = name;
  recipe.flags = flags;
  recipe.point = point;
  return recipe;
}

class KvsGripTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    kvsDbObject::rxInit();
    GripCallLog().clear();
    kvs::testing::kvtyp::defParams().setParam(1048, 1);
  }
  void TearDown() override {
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  // A carrier not in a database, carrying the platform object when one is given.
  static std::unique_ptr<kvsDbObject> Loose(IKvDbObject* platform) {
    auto carrier = std::make_unique<kvsDbObject>();
    if (platform) carrier->setDbObject(platform);
    return carrier;
  }
  // The scripted base move notes the context it found, and throws when asked.
  static void NoteBaseMoves(GripNotedEntity* platform, bool throws = false) {
    kvs::testing::kvxctl::entityPrototypeAnswers().moveGripPoints = [platform, throws](CDbEntityPrototype&) {
      platform->Note("moveGripPoints");
      if (throws) throw std::runtime_error("move");
      return S_OK;
    };
  }
};

// ---- Plain grip and stretch points ----

TEST_F(KvsGripTest, PlainPointsComeFromThePlatformBaseOnlyOnSOK) {
  struct Row {
    const char* name;
    bool platform;
    HRESULT base;
    int appended;
  };
  const Row rows[] = {
      {"no platform object", false, S_OK, 0},
      {"S_OK", true, S_OK, 2},
      {"S_FALSE", true, S_FALSE, 0},
      {"E_FAIL", true, E_FAIL, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MObjPtr<GripNotedEntity> platform = NewGripPlatform();
    std::unique_ptr<kvsDbObject> carrier = Loose(row.platform ? platform.p : nullptr);
    auto& answers = kvs::testing::kvxctl::entityPrototypeAnswers();
    answers.gripPoints = row.base;
    answers.points.RemoveAll();
    answers.points.Add(KvGePoint3d(1, 2, 3));
    answers.points.Add(KvGePoint3d(4, 5, 6));
    {
      GripSession session;
      EXPECT_EQ(session.select(carrier.get()), row.appended);
      EXPECT_FALSE(session.hasGripData(carrier.get())) << "no grip data: the plain points";
      if (row.appended == 2) {
        EXPECT_TRUE(session.gripPoint(carrier.get(), 0).isEqualTo(AcGePoint3d(1, 2, 3)));
        EXPECT_TRUE(session.gripPoint(carrier.get(), 1).isEqualTo(AcGePoint3d(4, 5, 6)));
      }
    }
    // The stretch points, after what the array held; the snap modes and geometry ids stay as they were.
    AcGePoint3dArray stretch;
    stretch.append(AcGePoint3d(9, 9, 9));
    EXPECT_EQ(carrier->getStretchPoints(stretch), Acad::eOk);
    EXPECT_EQ(stretch.length(), 1 + row.appended);
    EXPECT_TRUE(stretch[0].isEqualTo(AcGePoint3d(9, 9, 9)));
    AcGePoint3dArray grips;
    AcDbIntArray modes, ids;
    modes.append(7);
    ids.append(8);
    EXPECT_EQ(carrier->getGripPoints(grips, modes, ids), Acad::eOk);
    EXPECT_EQ(modes.length(), 1);
    EXPECT_EQ(ids.length(), 1);
    EXPECT_EQ(modes[0], 7);
    EXPECT_EQ(ids[0], 8);
    if (!row.platform) continue;
    ASSERT_EQ(platform->pointsCalls.size(), 3u);
    EXPECT_FALSE(platform->pointsCalls[0].stretch);
    EXPECT_TRUE(platform->pointsCalls[1].stretch);
    for (const auto& call : platform->pointsCalls) EXPECT_TRUE(call.baseOnly);
  }
}

// ---- Moves by index ----

TEST_F(KvsGripTest, IndexMovesRunTheEditingContextAroundTheBasesMove) {
  struct Row {
    const char* name;
    bool platform;
    AcGeVector3d offset;
    bool stretch;
    bool inDatabase;
    bool throws;
    std::vector<std::string> log;  // with the platform's base move noted as "moveGripPoints"
  };
  const AcGeVector3d move(1, 0, 0);
  const Row rows[] = {
      {"no platform object", false, move, false, false, false, {}},
      {"zero offset", true, AcGeVector3d(0, 0, 1e-12), false, true, false, {}},
      {"grip, in a database", true, move, false, true, false,
       {"syncEntity refresh=1 held=1 marked=1 doc=0", "moveGripPoints refresh=0 held=1 marked=1 doc=0"}},
      {"stretch, in a database", true, move, true, true, false,
       {"syncEntity refresh=1 held=1 marked=1 doc=0", "moveGripPoints refresh=0 held=1 marked=1 doc=0"}},
      {"grip, not in a database", true, move, false, false, false,
       {"syncEntity refresh=1 held=0 marked=1 doc=0", "moveGripPoints refresh=0 held=0 marked=1 doc=0",
        "update refresh=0 held=0 marked=1 doc=0"}},
      {"the base throws", true, move, false, true, true,
       {"syncEntity refresh=1 held=1 marked=1 doc=0", "moveGripPoints refresh=0 held=1 marked=1 doc=0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GripCallLog().clear();
    kvs::testing::kvxctl::entityPrototypeAnswers().gripMoves.clear();
    MObjPtr<GripNotedEntity> platform = NewGripPlatform();
    NoteBaseMoves(platform.p, row.throws);
    auto drag = [&](kvsDbObject* carrier) {
      GripSession session;
      session.select(carrier);
      if (row.throws) {
        EXPECT_THROW(session.drag(carrier, {0, 2}, row.offset, row.stretch), std::runtime_error);
      } else {
        EXPECT_EQ(session.drag(carrier, {0, 2}, row.offset, row.stretch), Acad::eOk);
      }
    };
    AcDbObjectId id;
    if (row.inDatabase) {
      id = kvs::testing::gate::AppendCarrier(m_db, platform.p);
      platform->carrierId = id;
      GripCallLog().clear();
      kvs::testing::gate::WithObject(id, AcDb::kForWrite, drag);
    } else {
      std::unique_ptr<kvsDbObject> carrier = Loose(row.platform ? platform.p : nullptr);
      drag(carrier.get());
    }
    EXPECT_EQ(GripCallLog(), row.log);
    EXPECT_EQ(gCanRefreshDisplay, 1);
    if (!id.isNull()) {
      EXPECT_FALSE(gHeldObjects.Contains(id));
    }
    const auto& moves = kvs::testing::kvxctl::entityPrototypeAnswers().gripMoves;
    ASSERT_EQ(moves.size(), row.log.empty() ? 0u : 1u);
    if (moves.empty()) continue;
    EXPECT_EQ(moves[0].indices, (std::vector<std::int32_t>{0, 2}));
    EXPECT_TRUE(moves[0].offset.isEqualTo(KvGeVector3d(1, 0, 0)));
    EXPECT_EQ(moves[0].stretch, row.stretch);
    EXPECT_EQ(moves[0].status & 0x2, 0x2);
  }
  kvs::testing::kvxctl::entityPrototypeAnswers().moveGripPoints = nullptr;
}

// ---- Grip data ----

TEST_F(KvsGripTest, PlatformFlagsGiveTheHostGripsCallbacksAndFlags) {
  struct Row {
    DWORD flags;
    unsigned hostFlags;
    bool rightClick, inputPoint;
  };
  const Row rows[] = {
      {0x00, 0x00, false, false}, {0x01, 0x40, true, false},  {0x02, 0x11, false, false},
      {0x04, 0x00, false, true},  {0x08, 0x02, false, false}, {0x10, 0x00, false, false},
      {0x20, 0x08, false, false}, {0x80, 0x08, false, false}, {0x03, 0x11, false, false},
      {0x05, 0x40, true, false},  {0x06, 0x11, false, false}, {0xA8, 0x0A, false, false},
      {0xFF, 0x1B, false, false},
  };
  MObjPtr<GripNotedEntity> platform = NewGripPlatform();
  std::unique_ptr<kvsDbObject> carrier = Loose(platform.p);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    TestGripRecipe recipe = Recipe("g", row.flags);
    recipe.alternateBase = KvGePoint3d(7, 8, 9);
    GripSession session;
    kvs::testing::gate::GripShape(platform.p)->gripRecipes = {recipe};
    ASSERT_EQ(session.select(carrier.get()), 1);
    ASSERT_TRUE(session.hasGripData(carrier.get()));
    AcDbGripData* grip = session.gripData(carrier.get(), 0);
    EXPECT_TRUE(grip->gripPoint().isEqualTo(AcGePoint3d(1, 2, 3)));
    ASSERT_NE(kvs::testing::testGripOf(static_cast<KvGripData*>(grip->appData())), nullptr);
    EXPECT_EQ(grip->gripOpStatFlags(), row.hostFlags);
    EXPECT_EQ(grip->gripOpStatFunc(), &KvGripOpStatusCallback);
    EXPECT_EQ(grip->hotGripFunc(), &KvGripHotGripCallback);
    EXPECT_EQ(grip->viewportDraw(), &KvGripViewportDraw);
    EXPECT_EQ(grip->rtClk() != nullptr, row.rightClick);
    EXPECT_EQ(grip->inputPointFunc() != nullptr, row.inputPoint);
    EXPECT_EQ(grip->toolTipFunc(), nullptr) << "no tooltip text";
    ASSERT_EQ(grip->alternateBasePoint() != nullptr, (row.flags & 0x10) != 0);
    if (grip->alternateBasePoint()) {
      EXPECT_TRUE(grip->alternateBasePoint()->isEqualTo(AcGePoint3d(7, 8, 9)));
    }
  }
  // Only a grip with a tooltip text carries the tooltip callback; a menu grip without a menu opens none.
  TestGripRecipe tipped = Recipe("tipped");
  tipped.toolTip = u"Length";
  kvs::testing::gate::GripShape(platform.p)->gripRecipes = {tipped, Recipe("plain"), Recipe("menu", 0x01)};
  GripSession session;
  ASSERT_EQ(session.select(carrier.get()), 3);
  EXPECT_EQ(session.gripData(carrier.get(), 0)->toolTipFunc(), &KvGripToolTipCallback);
  EXPECT_EQ(session.gripData(carrier.get(), 1)->toolTipFunc(), nullptr);
  EXPECT_EQ(session.toolTip(carrier.get(), 0), u"Length");
  EXPECT_EQ(session.click(carrier.get(), 1), AcDbGripOperations::eOk);
  EXPECT_EQ(session.rightClick({{carrier.get(), 2}}, {carrier.get()}), AcDbGripOperations::eFailure);
  EXPECT_EQ(session.menuName(), nullptr);
  EXPECT_EQ(session.menu(), nullptr);
}

TEST_F(KvsGripTest, ActionGripsNeedDefaultParameter1048) {
  MObjPtr<GripNotedEntity> platform = NewGripPlatform();
  std::unique_ptr<kvsDbObject> carrier = Loose(platform.p);
  TestGripRecipe glyph = Recipe("glyph7");
  glyph.glyph = 7;
  kvs::testing::gate::GripShape(platform.p)->gripRecipes = {Recipe("plain"), Recipe("menu", 0x01), Recipe("trigger", 0x02),
                                                          glyph, Recipe("input", 0x04)};
  for (const int shown : {0, 1}) {
    SCOPED_TRACE(shown);
    kvs::testing::kvtyp::defParams().setParam(1048, shown);
    kvs::testing::journal("kvxctl.grips").clear();
    kvs::testing::journal("kvtyp.context").clear();
    GripSession session;
    ASSERT_EQ(session.select(carrier.get()), shown ? 5 : 2);
    const std::vector<std::string> journal = GripJournal();
    if (!shown) {
      EXPECT_EQ(journal, (std::vector<std::string>{"TestGrip.destroyed menu", "TestGrip.destroyed trigger",
                                                   "TestGrip.destroyed glyph7"}))
          << "destroyed at once";
      EXPECT_EQ(kvs::testing::testGripOf(static_cast<KvGripData*>(session.gripData(carrier.get(), 1)->appData()))
                    ->recipe()
                    .name,
                "input");
    } else {
      EXPECT_TRUE(journal.empty());
    }
    const std::vector<std::string> context = kvs::testing::journal("kvtyp.context").lines();
    EXPECT_GE(CountLines(context, "GetDefParam 1048 32768 0"), 1);
  }
}

TEST_F(KvsGripTest, NoGripDataFallsBackToThePlainPoints) {
  MObjPtr<GripNotedEntity> platform = NewGripPlatform();
  std::unique_ptr<kvsDbObject> carrier = Loose(platform.p);
  auto& answers = kvs::testing::kvxctl::entityPrototypeAnswers();
  answers.gripPoints = S_OK;
  answers.points.Add(KvGePoint3d(5, 5, 0));
  kvs::testing::journal("host.grips").clear();
  {
    GripSession session;
    EXPECT_EQ(session.select(carrier.get()), 1);
    EXPECT_FALSE(session.hasGripData(carrier.get()));
  }
  // Without a sink the grip-data form is not asked of the platform at all.
  MObjPtr<GripNotedEntity> bare(new GripNotedEntity);
  std::unique_ptr<kvsDbObject> sinkless = Loose(bare.p);
  {
    GripSession session;
    EXPECT_EQ(session.select(sinkless.get()), 1);
  }
  EXPECT_EQ(kvs::testing::journal("host.grips").lines(),
            (std::vector<std::string>{"select points 1", "release 1", "select points 1", "release 1"}));
  EXPECT_TRUE(gGripDataByEntity.IsEmpty());
}

TEST_F(KvsGripTest, EachEntityKeepsItsLatestGripData) {
  MObjPtr<GripNotedEntity> first = NewGripPlatform();
  MObjPtr<GripNotedEntity> second = NewGripPlatform();
  std::unique_ptr<kvsDbObject> a = Loose(first.p);
  std::unique_ptr<kvsDbObject> b = Loose(second.p);
  kvs::testing::gate::GripShape(first.p)->gripRecipes = {Recipe("a1"), Recipe("a2")};
  kvs::testing::gate::GripShape(second.p)->gripRecipes = {Recipe("b1")};
  GripSession session;
  ASSERT_EQ(session.select(a.get()), 2);
  ASSERT_EQ(session.select(b.get()), 1);
  ASSERT_EQ(gGripDataByEntity.GetCount(), 2);
  AcDbGripDataPtrArray entry;
  ASSERT_TRUE(gGripDataByEntity.Lookup(a.get(), entry));
  ASSERT_EQ(entry.length(), 2);
  EXPECT_EQ(entry[0], session.gripData(a.get(), 0));
  EXPECT_EQ(entry[1], session.gripData(a.get(), 1));
  ASSERT_TRUE(gGripDataByEntity.Lookup(b.get(), entry));
  ASSERT_EQ(entry.length(), 1);
  EXPECT_EQ(entry[0], session.gripData(b.get(), 0));

  // A second request of the same entity (a second view) frees the first entry's platform grips and
  // replaces the entry; the platform's blocks stay balanced.
  const std::size_t blocks = LiveKtBlocks();
  {
    GripSession other;
    kvs::testing::journal("kvxctl.grips").clear();
    ASSERT_EQ(other.select(a.get()), 2);
    ASSERT_TRUE(gGripDataByEntity.Lookup(a.get(), entry));
    EXPECT_EQ(entry[0], other.gripData(a.get(), 0));
    EXPECT_EQ(CountLines(GripJournal(), "TestGrip.destroyed a1"), 1);
    EXPECT_EQ(CountLines(GripJournal(), "TestGrip.destroyed a2"), 1);
    EXPECT_EQ(session.gripData(a.get(), 0)->appData(), nullptr);
    EXPECT_EQ(session.gripData(a.get(), 1)->appData(), nullptr);
    EXPECT_EQ(LiveKtBlocks(), blocks);
  }
  EXPECT_FALSE(gGripDataByEntity.Contains(a.get())) << "its release let the entry go";
  EXPECT_TRUE(gGripDataByEntity.Contains(b.get()));
  EXPECT_LT(LiveKtBlocks(), blocks);
}

TEST_F(KvsGripTest, AnEntityDestroyedWithGripsShownLeavesNoEntry) {
  MObjPtr<GripNotedEntity> platform = NewGripPlatform();
  kvs::testing::gate::GripShape(platform.p)->gripRecipes = {Recipe("a1"), Recipe("a2")};
  auto* carrier = new kvsDbObject;
  carrier->setDbObject(platform.p);
  AcDbEntity* entity = carrier;
  // The host asks for the grip data and still holds them when the entity goes.
  AcDbGripDataPtrArray grips;
  ASSERT_EQ(entity->getGripPoints(grips, 1.0, 5, AcGeVector3d::kZAxis, 0), Acad::eOk);
  ASSERT_EQ(grips.length(), 2);
  gSelectedGrips.Add(grips[0]);
  gpHotGrip = static_cast<KvGripData*>(grips[1]->appData());
  kvs::testing::journal("kvxctl.grips").clear();
  delete entity;
  EXPECT_EQ(gGripDataByEntity.GetCount(), 0);
  EXPECT_EQ(GripJournal(), (std::vector<std::string>{"TestGrip.destroyed a1", "TestGrip.destroyed a2"}));
  EXPECT_EQ(grips[0]->appData(), nullptr);
  EXPECT_EQ(gSelectedGrips.GetCount(), 0);
  EXPECT_EQ(gpHotGrip, nullptr);

  // A new entity (perhaps at the same address) inherits nothing.
  MObjPtr<GripNotedEntity> other = NewGripPlatform();
  std::unique_ptr<kvsDbObject> next = Loose(other.p);
  static_cast<AcDbEntity*>(next.get())->gripStatus(AcDb::kGripsToBeDeleted);
  EXPECT_EQ(GripJournal().size(), 2u);
  EXPECT_FALSE(gGripDataByEntity.Contains(next.get()));
  // The host deletes its grip data; the unload that follows (the fixture's) reads none of them.
  for (int i = 0; i < grips.length(); ++i) delete grips[i];
}

// ---- The grip status ----

TEST_F(KvsGripTest, GripsToBeDeletedFreesThePlatformGripsOfTheEntityOnly) {
  MObjPtr<GripNotedEntity> first = NewGripPlatform();
  MObjPtr<GripNotedEntity> second = NewGripPlatform();
  std::unique_ptr<kvsDbObject> a = Loose(first.p);
  std::unique_ptr<kvsDbObject> b = Loose(second.p);
  kvs::testing::gate::GripShape(first.p)->gripRecipes = {Recipe("a1"), Recipe("a2")};
  kvs::testing::gate::GripShape(second.p)->gripRecipes = {Recipe("b1")};
  GripSession session;
  session.select(a.get());
  session.select(b.get());
  AcDbGripData* a1 = session.gripData(a.get(), 0);
  AcDbGripData* b1 = session.gripData(b.get(), 0);
  gSelectedGrips.Add(a1);
  gSelectedGrips.Add(b1);
  KvGripData* hot = static_cast<KvGripData*>(b1->appData());
  gpHotGrip = hot;

  // Statuses other than 1, and status 1 of an entity without grips, change nothing.
  MObjPtr<GripNotedEntity> third = NewGripPlatform();
  std::unique_ptr<kvsDbObject> c = Loose(third.p);
  kvs::testing::journal("kvxctl.grips").clear();
  a->gripStatus(AcDb::kGripsDone);
  a->gripStatus(AcDb::kDimDataToBeDeleted);
  c->gripStatus(AcDb::kGripsToBeDeleted);
  EXPECT_TRUE(GripJournal().empty());
  EXPECT_EQ(gGripDataByEntity.GetCount(), 2);
  EXPECT_EQ(gSelectedGrips.GetCount(), 2);
  EXPECT_EQ(gpHotGrip, hot);
  EXPECT_NE(a1->appData(), nullptr);

  // Releasing the first entity: its platform grips go, its grip data keep no application data and leave
  // the selection, its entry goes, and no menu grip is left.
  session.release(a.get());
  EXPECT_EQ(GripJournal(), (std::vector<std::string>{"TestGrip.destroyed a1", "TestGrip.destroyed a2"}));
  EXPECT_FALSE(gGripDataByEntity.Contains(a.get()));
  EXPECT_TRUE(gGripDataByEntity.Contains(b.get()));
  EXPECT_EQ(gSelectedGrips.GetCount(), 1);
  EXPECT_TRUE(gSelectedGrips.Contains(b1));
  EXPECT_EQ(gpHotGrip, nullptr);
  EXPECT_NE(b1->appData(), nullptr);
}

// ---- Moves by grip data ----

TEST_F(KvsGripTest, GripDataMovesPassTheGripsThatMoveInsideTheEditingContext) {
  KvGripMode immediate;
  immediate.m_mode = 1;
  KvGripMode command;
  command.m_mode = 2;
  command.m_actionType = 1;
  struct Row {
    const char* name;
    AcGeVector3d offset;
    bool inDatabase;
    std::vector<std::string> expectedGrips;  // what reached the platform; empty: nothing called
  };
  const AcGeVector3d move(2, 0, 0);
  const AcGeVector3d zero(0, 0, 0);
  const Row rows[] = {
      {"zero offset: only a grip whose mode acts later", zero, true, {"later"}},
      {"an offset: every grip, in a database", move, true, {"plain", "immediate", "later", "tracks"}},
      {"an offset, not in a database", move, false, {"plain", "immediate", "later", "tracks"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    GripCallLog().clear();
    MObjPtr<GripNotedEntity> platform = NewGripPlatform();
    kvs::testing::TestShape* shape = kvs::testing::gate::GripShape(platform.p);
    TestGripRecipe withImmediate = Recipe("immediate");
    withImmediate.modes = {immediate, command};
    withImmediate.currentMode = 1;
    TestGripRecipe withLater = Recipe("later");
    withLater.modes = {immediate, command};
    withLater.currentMode = 2;
    shape->gripRecipes = {Recipe("plain"), withImmediate, withLater, Recipe("tracks", 0x20, KvGePoint3d(1, 1, 0))};
    auto drag = [&](kvsDbObject* carrier) {
      GripSession session(GripSession::View{2.0, AcGeVector3d::kZAxis, 7});
      ASSERT_EQ(session.select(carrier), 4);
      EXPECT_EQ(session.drag(carrier, {0, 1, 2, 3}, row.offset), Acad::eOk);
      if (row.offset.isZeroLength()) return;
      auto* tracks = static_cast<KvGripData*>(session.gripData(carrier, 3)->appData());
      EXPECT_TRUE(tracks->m_movedPoint.isEqualTo(KvGePoint3d(3, 1, 0)));
      auto* plain = static_cast<KvGripData*>(session.gripData(carrier, 0)->appData());
      EXPECT_TRUE(plain->m_movedPoint.isEqualTo(KvGePoint3d())) << "only a grip with flag 0x20 tracks";
    };
    if (row.inDatabase) {
      const AcDbObjectId id = kvs::testing::gate::AppendCarrier(m_db, platform.p);
      platform->carrierId = id;
      GripCallLog().clear();
      kvs::testing::gate::WithObject(id, AcDb::kForWrite, drag);
    } else {
      std::unique_ptr<kvsDbObject> carrier = Loose(platform.p);
      drag(carrier.get());
    }
    const char* held = row.inDatabase ? "1" : "0";
    std::vector<std::string> log = {std::string("syncEntity refresh=1 held=") + held + " marked=1 doc=1",
                                    std::string("onMoveGripPointsAt refresh=0 held=") + held + " marked=1 doc=1"};
    if (!row.inDatabase) log.push_back("update refresh=0 held=0 marked=1 doc=1");
    EXPECT_EQ(GripCallLog(), log);
    EXPECT_EQ(gCanRefreshDisplay, 1);
    EXPECT_EQ(kvs::testing::kvtyp::defParams().document(), nullptr);
    ASSERT_EQ(shape->gripMoves.size(), 1u);
    EXPECT_EQ(shape->gripMoves[0].names, row.expectedGrips);
    EXPECT_TRUE(shape->gripMoves[0].offset.isEqualTo(ac2kv(row.offset)));
    EXPECT_EQ(shape->gripMoves[0].flags, 7);
  }
}

TEST_F(KvsGripTest, GripDataMovesThatDoNothingOrFailLeaveTheContextClean) {
  MObjPtr<GripNotedEntity> platform = NewGripPlatform();
  kvs::testing::TestShape* shape = kvs::testing::gate::GripShape(platform.p);
  shape->gripRecipes = {Recipe("one"), Recipe("two")};
  std::unique_ptr<kvsDbObject> carrier = Loose(platform.p);
  GripSession session;
  ASSERT_EQ(session.select(carrier.get()), 2);

  // No grip would move: nothing is called.
  EXPECT_EQ(session.drag(carrier.get(), {0, 1}, AcGeVector3d(0, 0, 0)), Acad::eOk);
  EXPECT_TRUE(GripCallLog().empty());
  EXPECT_TRUE(shape->gripMoves.empty());

  // A grip without application data is reported and skipped; the other still moves.
  AcDbGripData* first = session.gripData(carrier.get(), 0);
  void* kept = first->appData();
  first->setAppData(nullptr);
  EXPECT_EQ(session.drag(carrier.get(), {0, 1}, AcGeVector3d(1, 0, 0)), Acad::eOk);
  first->setAppData(kept);
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: IsInvalidPtr(gripAppData[i]) "));
  ASSERT_EQ(shape->gripMoves.size(), 1u);
  EXPECT_EQ(shape->gripMoves[0].names, std::vector<std::string>{"two"});

  // A platform move that throws: the refresh flag, the document and the hold are back.
  platform->throwOnMove = true;
  EXPECT_THROW(session.drag(carrier.get(), {0}, AcGeVector3d(1, 0, 0)), std::runtime_error);
  EXPECT_EQ(gCanRefreshDisplay, 1);
  EXPECT_EQ(kvs::testing::kvtyp::defParams().document(), nullptr);

  // Without a sink the grip-data move answers 1 and the host moves by index.
  MObjPtr<GripNotedEntity> bare(new GripNotedEntity);
  std::unique_ptr<kvsDbObject> sinkless = Loose(bare.p);
  AcDbVoidPtrArray none;
  EXPECT_EQ(sinkless->moveGripPointsAt(none, AcGeVector3d(1, 0, 0), 0), Acad::eNotImplementedYet);
}

}  // namespace KVS_UNITY_ID
}  // namespace
