// The entity monitor's options and the direction toolbar they show, its excluded objects, its
// direction keywords, and the entities it takes out of the host's object snaps.
#include "EntityMonitor/CUniEntityMonitor.h"
#include "GateHostFixture.h"
#include "GraphicsManager/KvDbGraphicsContainer3.h"
#include "GraphicsManager/KvGraphicsContainerManager.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/Testing/AutomationTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputPointTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::NewWorkId;

// A monitor as the factory makes it, released at the end of the scope.
struct Monitor {
  // A monitor comes out of new with one reference, which this holder owns, so the single Release
  // in the destructor is what ends it.
  Monitor() : p(new CUniEntityMonitor) {}
  ~Monitor() {
    if (p) p->Release();
  }
  // Copying is barred because two holders of one pointer would each call Release for the same
  // single reference.
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;
  CUniEntityMonitor* operator->() const { return p; }
  CUniEntityMonitor* p;
};

// The other options keep their defaults, so a test that uses this differs from null options in the
// mode bits alone.
EM_Options WithMode(std::uint32_t mode) {
  EM_Options options;
  options.mode = mode;
  return options;
}

class EntityMonitorOptionsTest : public GateHostTest {
 protected:
  // The links that getKvsIdByAcadId made for m_db are purged while the base fixture still stands,
  // so ids of this test's database do not reach the next test.
  void TearDown() override {
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }
};

// The second half passes null for both arguments: that has to clear the sink and bring back the
// defaults, not keep the values set before. This is why highlight is expected to be true while
// mode is 0.
TEST_F(EntityMonitorOptionsTest, OptionsAreCopiedAndBit4TurnsDirectionKeywordsOn) {
  // A sink without overrides is enough here, since only its address is compared. It is declared
  // before the monitor and so outlives it, which matters because the monitor keeps the bare
  // pointer.
  struct : IUniEntMonitorSink {
  } sink;
  Monitor monitor;
  EXPECT_FALSE(monitor->DirectionKeywordsOn());
  EM_Options options = WithMode(EM_MODE_DIRECTION | EM_MODE_3D);
  options.excludeDimensions = true;
  options.osmode = 33;
  EXPECT_EQ(monitor->SetOptions(&sink, &options), S_OK);
  EXPECT_TRUE(monitor->DirectionKeywordsOn());
  EXPECT_EQ(monitor->Sink(), &sink);
  EXPECT_EQ(monitor->Options().mode, EM_MODE_DIRECTION | EM_MODE_3D);
  EXPECT_TRUE(monitor->Options().excludeDimensions);
  EXPECT_EQ(monitor->Options().osmode, 33);

  EXPECT_EQ(monitor->SetOptions(nullptr, nullptr), S_OK);
  EXPECT_FALSE(monitor->DirectionKeywordsOn());
  EXPECT_EQ(monitor->Sink(), nullptr);
  EXPECT_EQ(monitor->Options().mode, 0u);
  EXPECT_FALSE(monitor->Options().excludeDimensions);
  EXPECT_TRUE(monitor->Options().highlight) << "null options are the defaults";
}

TEST_F(EntityMonitorOptionsTest, DirectionKeywordsFollowTheCommandPrefixAndTheProduct) {
  // Name 55 supplies the prefix, put in lower case before each direction word: "KV" and "free"
  // give "kvfree".
  kvs::testing::kvtyp::context().setName(55, u"KV");
  {
    Monitor monitor;
    EXPECT_EQ(kvs::testing::text(monitor->DirectionKeywordList().GetString()), "kvfree kvalong kvparal kvperp");
  }
  kvs::testing::kvtyp::context().setProductCode(8);
  // A second monitor is made after the product code changes, so the check holds whether a monitor
  // builds its list once or at each call. Name 55 is still set; the product code alone empties the
  // list.
  Monitor monitor;
  EXPECT_TRUE(monitor->DirectionKeywordList().IsEmpty());
}

// The direction toolbar is shown under default parameter 1039 and hidden again only by the monitor
// that showed it: by options without bit 4, or when the monitor goes.
TEST_F(EntityMonitorOptionsTest, DirectionToolbarIsHiddenOnlyByTheMonitorThatShowedIt) {
  // Name 61 is written with a space and the menu group below with an underscore, so the test
  // passes only if the toolbar is found in spite of that difference.
  kvs::testing::kvtyp::context().setName(61, u"Kv Menu");
  host::AutomationToolbar toolbar;
  toolbar.name = u"Direction";
  toolbar.tagString = u"KVS_DIRECTION";
  const int group = host::addMenuGroup(u"Kv_Menu", {toolbar});
  // Visibility is read from the host at each call, not from the local toolbar record, which is
  // only the template the group was made from. Index 0 is the group's one toolbar.
  const auto visible = [group] { return host::menuGroupToolbars(group)[0].visible; };
  const EM_Options on = WithMode(EM_MODE_DIRECTION), off;

  {
    // Keywords and toolbar are separate: without parameter 1039 the direction bit still turns the
    // keywords on.
    Monitor monitor;
    monitor->SetOptions(nullptr, &on);
    EXPECT_FALSE(visible()) << "not shown without default parameter 1039";
    EXPECT_TRUE(monitor->DirectionKeywordsOn());
  }
  kvs::testing::kvtyp::defParams().setParam(1039, 1);
  {
    Monitor monitor;
    monitor->SetOptions(nullptr, &on);
    EXPECT_TRUE(visible());
    monitor->SetOptions(nullptr, &off);
    EXPECT_FALSE(visible()) << "hidden by options without bit 4";
    // The second call finds the toolbar visible already, yet the monitor must still count as the
    // one that showed it. Otherwise the toolbar would stay on screen after the monitor goes.
    monitor->SetOptions(nullptr, &on);
    monitor->SetOptions(nullptr, &on);
    EXPECT_TRUE(visible());
  }
  EXPECT_FALSE(visible()) << "hidden when the monitor that showed it goes";

  // The first monitor lives to the end of the test and has shown the toolbar, so neither the
  // second monitor's options nor its destruction may hide it.
  Monitor first;
  first->SetOptions(nullptr, &on);
  {
    Monitor second;
    second->SetOptions(nullptr, &on);
    second->SetOptions(nullptr, &off);
    EXPECT_TRUE(visible()) << "shown before the second monitor came";
  }
  EXPECT_TRUE(visible());
}

TEST_F(EntityMonitorOptionsTest, DestructionRemovesTheHoveredObjectsItem) {
  // The derived type sets the hovered item's id directly, so no hover has to be run to give the
  // monitor an item to clean up.
  struct WithItem : CUniEntityMonitor {
    explicit WithItem(std::uint32_t item) { m_objectItemId = item; }
  };
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  KvGraphicsContainerManager& graphics = *gpKvGraphicsContainerManager;
  kvsGeomEntArray list;
  list.Add(KvsEntityGeometry(KvGePoint3d(1.0, 2.0, 0.0)));
  // The same geometry goes in twice under two ids that the calls hand back by reference, so the
  // search afterwards can tell the removed item from the kept one. FindLast answers an index, or
  // -1 when there is none.
  std::uint32_t kept = 0, removed = 0;
  ASSERT_EQ(graphics.SetGeometryItem(kept, list), S_OK);
  ASSERT_EQ(graphics.SetGeometryItem(removed, list), S_OK);
  (new WithItem(0))->Release();
  (new WithItem(removed))->Release();
  KvDbGraphicsContainer3* container = graphics.GetContainer(false);
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container->FindLast(removed), -1) << "the monitor's item went with it";
  EXPECT_EQ(container->FindLast(kept), 0) << "nothing else";
  graphics.DropAllContainers();
  kvs::testing::host::closeDocument(document);
}

TEST_F(EntityMonitorOptionsTest, ExcludedObjectsSkipIdsWithoutAHostObject) {
  const AcDbObjectId line = Add<AcDbLine>();
  const kvsWorkID lineId = gIdsManager.getKvsIdByAcadId(line, true);

  Monitor monitor;
  KvsArray<kvsWorkID> ids;
  // The line stands between an id that was never linked to a host object and a null id. Both are
  // skipped without an error, so three ids in leave one id out.
  ids.Add(NewWorkId());
  ids.Add(lineId);
  ids.Add(kvsWorkID());
  EXPECT_EQ(monitor->SetExcludedObjects(ids), S_OK);
  ASSERT_EQ(monitor->ExcludedIds().length(), 1);
  EXPECT_EQ(monitor->ExcludedIds()[0], line);
  EXPECT_EQ(monitor->SetExcludedObjects(KvsArray<kvsWorkID>()), S_OK);
  EXPECT_TRUE(monitor->ExcludedIds().isEmpty()) << "replaced, not added to";
}

TEST_F(EntityMonitorOptionsTest, SnapExclusionByDimensionAtTheEndOfThePathOrByExcludedIds) {
  const AcDbObjectId reference = Add<AcDbLine>();
  const AcDbObjectId dimension = Add<AcDbRotatedDimension>();
  const AcDbObjectId line = Add<AcDbLine>();
  const AcDbObjectId excluded = Add<AcDbLine>();
  Monitor monitor;
  KvsArray<kvsWorkID> ids;
  ids.Add(gIdsManager.getKvsIdByAcadId(excluded, true));
  // The excluded ids are set once, before the loop. The rows that rely on them also show that the
  // later SetOptions calls leave them in place.
  monitor->SetExcludedObjects(ids);
  // A path runs from the outermost entity to the innermost. The dimension rule looks at the last
  // place only, so {dimension, line} keeps its snap, while an excluded id counts in either place,
  // so {excluded, line} loses it.
  const struct Row {
    const char* name;
    bool excludeDimensions;
    std::vector<AcDbObjectId> path;
    bool excludedAnswer;
  } rows[] = {
      {"a dimension innermost", true, {reference, dimension}, true},
      {"a dimension alone", true, {dimension}, true},
      {"dimensions allowed", false, {reference, dimension}, false},
      {"a dimension outside the innermost place", true, {dimension, line}, false},
      {"another entity", true, {reference, line}, false},
      {"an excluded id innermost", false, {reference, excluded}, true},
      {"an excluded id outermost", false, {excluded, line}, true},
      {"an empty path", true, {}, false},
      {"an innermost entity that cannot be opened", true, {reference, AcDbObjectId()}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EM_Options options;
    options.excludeDimensions = row.excludeDimensions;
    monitor->SetOptions(nullptr, &options);
    AcDbObjectIdArray path;
    for (const AcDbObjectId& id : row.path) path.append(id);
    EXPECT_EQ(monitor->excludeFromOsnapCalculation(path, 0), row.excludedAnswer);
  }
  AcDbObject* object = nullptr;
  // The host refuses to open an object for write while it is open elsewhere, so success here shows
  // that the calls above closed the dimension they looked at.
  ASSERT_EQ(acdbOpenObject(object, dimension, AcDb::kForWrite), Acad::eOk) << "nothing was left open";
  object->close();
}

// Through the host's hover pass: the dimension's snap is dropped, a line in the same block reference
// keeps its snap.
TEST_F(EntityMonitorOptionsTest, AHoverLosesTheSnapOfADimensionOnly) {
  AcApDocument* document = host::openDocument();
  ASSERT_NE(document, nullptr);
  AcDbDatabase* drawing = document->database();
  AcDbObjectId reference, dimension, line;
  {
    // The lock covers the adding of entities to the document's database and ends with the scope,
    // before the hover runs.
    AcAxDocLock lock(drawing);
    reference = Add<AcDbLine>(drawing);
    dimension = Add<AcDbRotatedDimension>(drawing);
    line = Add<AcDbLine>(drawing);
  }
  Monitor monitor;
  EM_Options options;
  options.excludeDimensions = true;
  monitor->SetOptions(nullptr, &options);
  AcEdInputPointManager* manager = document->inputPointManager();
  ASSERT_EQ(manager->addPointMonitor(monitor.p), Acad::eOk);

  for (const bool onDimension : {true, false}) {
    SCOPED_TRACE(onDimension ? "dimension" : "line");
    host::Hover hover(AcGePoint3d(1, 1, 0));
    // The outer entity is the same in both passes; only the innermost one changes, so the answer
    // can depend on nothing else.
    hover.keyPoints.push_back({{reference, onDimension ? dimension : line}, 3});
    hover.osnapPoint = AcGePoint3d(2, 2, 0);
    const host::HoverPass pass = host::runHover(hover);
    EXPECT_EQ(pass.excluded, onDimension);
    // With the snap dropped the point stays at the raw cursor position (1, 1, 0); with it kept the
    // point moves to the snap at (2, 2, 0).
    EXPECT_EQ(pass.point, onDimension ? AcGePoint3d(1, 1, 0) : AcGePoint3d(2, 2, 0));
    EXPECT_EQ((pass.history & Acad::eOsnapped) != 0, !onDimension);
  }
  // The point manager was given the bare pointer, so the monitor is taken out before its holder
  // releases it and before the document closes.
  EXPECT_EQ(manager->removePointMonitor(monitor.p), Acad::eOk);
  host::closeDocument(document);
}

}  // namespace KVS_UNITY_ID
}  // namespace
