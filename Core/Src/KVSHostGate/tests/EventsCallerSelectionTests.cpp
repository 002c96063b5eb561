// The event bridge's selection tracking through the host: the pick-first set as platform ids, the
// selections of a command, the redraw of objects drawn differently while selected, and the selection
// filters of a selecting entity monitor.
#include "BridgeHostFixture.h"
#include "EntityMonitor/ActiveMonitors.h"
#include "GateObjects/EntityFactoryRows.h"
#include "IGate/CKvNativeGate.h"
#include "KVSEntity/CKVSEntity2.h"
#include "ScaleDlg/ScaleDisplay.h"
#include "WiringRowScope.h"

#include <CKvDbEntity.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/NativeEventsDispatcher.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcAp.h>
#include <Host/AcEdSelection.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/SelectionTesting.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::BridgeTest;
using kvs::testing::gate::EditorReactorScope;
using kvs::testing::gate::RowScope;
using Lines = std::vector<std::string>;

// The sizes of the selections the scale display was refreshed for.
std::vector<int> gScaleDisplays;
void RecordScaleDisplay(const KvsArray<kvsWorkID>& ids) { gScaleDisplays.push_back(ids.GetSize()); }

// A host entity carrying a platform object, as the module's custom entities do.
class Carrier : public AcDbEntity, public CKVSEntity2 {
 public:
  KVS_ENTITY2_HOST_ANSWERS(AcDbEntity)
};

// A selecting monitor's filter: refuses one object joining and one leaving the selection.
struct TestFilter final : KvMonitorSelectionFilter {
  bool AcceptOnAdd(const kvsWorkID& id) override { return id != refuseAdd; }
  bool AcceptOnRemove(const kvsWorkID& id) override { return id != refuseRemove; }
  kvsWorkID refuseAdd, refuseRemove;
};

// An entry on the stack of selecting monitors for the scope.
struct MonitorScope {
  explicit MonitorScope(const KvActiveMonitor& entry) { gActiveMonitors.push_back(entry); }
  ~MonitorScope() { gActiveMonitors.pop_back(); }
  MonitorScope(const MonitorScope&) = delete;
  MonitorScope& operator=(const MonitorScope&) = delete;
};

// A sink that changes the pick-first set while it is told of the selection, and then reads what it was
// told through the storage it was handed (as a sink walking the array does).
struct ChangingSink final : NativeEventsSink {
  HRESULT OnSelectionChanged(const KvsArray<kvsWorkID>& ids) override {
    const kvsWorkID* told = ids.GetData();
    const int size = ids.GetSize();
    if (changes != 0) {
      --changes;
      flip = !flip;
      kvs::testing::host::setPickFirst(flip ? second : first);
    }
    std::vector<kvsWorkID> seen(told, told + size);
    notices.push_back(seen);
    return S_OK;
  }
  int changes = 0;  // how many notices change the set; -1: every one
  bool flip = false;
  std::vector<AcDbObjectId> first, second;
  std::vector<std::vector<kvsWorkID>> notices;
};

class SelectionTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    gScaleDisplays.clear();
    m_document = kvs::testing::host::openDocument();
    ASSERT_NE(m_document, nullptr);
    m_database = m_document->database();
    kvs::testing::host::setDocumentWriteLocks(m_document, 1);
    for (AcDbObjectId& id : m_ids) id = Add(m_database);
    kvs::testing::host::setDocumentWriteLocks(m_document, 0);
  }
  void TearDown() override {
    gEventsCaller.m_selection.RemoveAll();
    gEventsCaller.m_selectionKept.RemoveAll();
    gEventsCaller.m_selectionDrawn.RemoveAll();
    kvs::testing::kvtyp::objManager().setModeWord(0);
    gIdsManager.PurgeDatabase(m_database);
    kvs::testing::host::closeDocument(m_document);
    BridgeTest::TearDown();
  }

  // The platform id linked to a host object; null when it has none.
  static kvsWorkID WorkId(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, false); }
  // The host ids of m_selection, in order.
  static std::vector<AcDbObjectId> Selected() {
    std::vector<AcDbObjectId> ids;
    for (int i = 0; i < gEventsCaller.m_selection.GetSize(); ++i)
      ids.push_back(gIdsManager.getIdByKvsId(gEventsCaller.m_selection[i]));
    return ids;
  }
  std::vector<AcDbObjectId> Pick(std::initializer_list<int> indices) const {
    std::vector<AcDbObjectId> ids;
    for (int i : indices) ids.push_back(m_ids[i]);
    return ids;
  }
  static std::size_t SelectionNotices() { return Calls("kvxctl.dispatcher", "OnSelectionChanged").size(); }

  CKvNativeGate m_gate;
  RowScope<void(const KvsArray<kvsWorkID>&)> m_scaleRow{UpdateScaleDisplay, &RecordScaleDisplay};
  AcApDocument* m_document = nullptr;
  AcDbDatabase* m_database = nullptr;
  AcDbObjectId m_ids[5];
};

// A pick-first set of five entities, two of them outside the work set of a reference edit, gives three
// platform ids, made where missing; with mode bit 0x20000 they are kept too; the sets are freed.
TEST_F(SelectionTest, PickFirstKeepsTheWorkSetAndMakesMissingIds) {
  AddLongTransactionReactor();
  kvs::testing::host::referenceEdit(m_document, Pick({0, 2, 4}), {});
  kvs::testing::kvtyp::objManager().setModeWord(0x20000);
  {
    EditorReactorScope editor;
    Clear();
    kvs::testing::host::setPickFirst(Pick({0, 1, 2, 3, 4}));
  }
  EXPECT_EQ(Selected(), Pick({0, 2, 4}));
  EXPECT_TRUE(WorkId(m_ids[1]).isNull()) << "no platform id for an entity outside the work set";
  EXPECT_EQ(gEventsCaller.m_selectionKept.GetCount(), 3);
  for (int i = 0; i < gEventsCaller.m_selection.GetSize(); ++i)
    EXPECT_TRUE(gEventsCaller.m_selectionKept.Contains(gEventsCaller.m_selection[i]));
  EXPECT_EQ(SelectionNotices(), 1u);
  EXPECT_EQ(gScaleDisplays, std::vector<int>{3});
  EXPECT_EQ(kvs::testing::host::liveSelectionSets(), 0u);
  kvs::testing::host::referenceClose(m_document, false);
  RemoveLongTransactionReactor();
}

// The pick-first handling step by step: empty to empty refreshes only the scale display; a change tells
// the platform; inside a command nothing happens.
TEST_F(SelectionTest, PickFirstChangesOutsideCommandsOnly) {
  struct Step {
    const char* name;
    std::vector<int> pickFirst;
    int depth;
    std::vector<int> selected;  // m_selection afterwards, as indices of m_ids
    std::size_t notices;
    std::vector<int> scaleDisplays;
  };
  const Step steps[] = {
      {"empty to empty", {}, 0, {}, 0, {0}},
      {"two selected", {0, 1}, 0, {0, 1}, 1, {2}},
      {"emptied", {}, 0, {}, 1, {0}},
      {"inside a command", {3}, 1, {}, 0, {}},
  };
  EditorReactorScope editor;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    gEventsCaller.m_nCommandDepth = step.depth;
    gScaleDisplays.clear();
    Clear();
    std::vector<AcDbObjectId> ids;
    for (int i : step.pickFirst) ids.push_back(m_ids[i]);
    if (ids == kvs::testing::host::pickFirst())
      gEventsCaller.pickfirstModified();  // the host fires nothing for an unchanged set
    else
      kvs::testing::host::setPickFirst(ids);
    std::vector<AcDbObjectId> expected;
    for (int i : step.selected) expected.push_back(m_ids[i]);
    EXPECT_EQ(Selected(), expected);
    EXPECT_EQ(SelectionNotices(), step.notices);
    EXPECT_EQ(gScaleDisplays, step.scaleDisplays);
  }
  gEventsCaller.m_nCommandDepth = 0;
  kvs::testing::host::setPickFirst({});
}

// Inside a command a selection counts as changed only when its size or one of its ids differs.
TEST_F(SelectionTest, CommandSelectionChangesOnlyWhenItDiffers) {
  struct Step {
    const char* name;
    int depth;
    std::vector<int> selection;
    std::size_t notices;
  };
  const Step steps[] = {
      {"outside a command", 0, {0, 1}, 0},
      {"first selection", 1, {0, 1}, 1},
      {"the same again", 1, {0, 1}, 0},
      {"one id differs", 1, {0, 2}, 1},
      {"smaller", 1, {0}, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    gEventsCaller.m_nCommandDepth = step.depth;
    Clear();
    AcDbObjectIdArray selection;
    for (int i : step.selection) selection.append(m_ids[i]);
    AcEdSelectionSetService service;
    gEventsCaller.endSSGet(Acad::eNormal, 0, service, selection);
    EXPECT_EQ(SelectionNotices(), step.notices);
    if (step.depth > 0) {
      std::vector<AcDbObjectId> expected;
      for (int i : step.selection) expected.push_back(m_ids[i]);
      EXPECT_EQ(Selected(), expected);
    } else {
      EXPECT_TRUE(Selected().empty());
    }
  }
}

// A selection change redraws what was drawn as selected, then draws as selected those selected objects
// whose platform object asks for it (entity flag 0x10000), under the current document's lock; nothing
// stays open.
TEST_F(SelectionTest, ObjectsDrawnDifferentlyWhileSelectedAreRedrawn) {
  kvs::testing::registerSamples();
  ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0), S_OK);
  AcDbObjectId carriers[2];
  kvs::testing::host::setDocumentWriteLocks(m_document, 1);
  for (int i = 0; i < 2; ++i) {
    IKvObject* made = nullptr;
    ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &made), S_OK);
    MObjPtr<IKvObject> object;
    object.Attach(made);
    if (i == 0) kvs::testing::testShapeOf(made)->entityFlags() |= 0x10000;
    auto* carrier = new Carrier;
    carrier->setDbObject(dynamic_cast<IKvDbObject*>(made));
    EXPECT_EQ(m_database->addAcDbObject(carriers[i], carrier), Acad::eOk);
    carrier->close();
  }
  kvs::testing::host::setDocumentWriteLocks(m_document, 0);
  const AcDbObjectId& flagged = carriers[0];
  const AcDbObjectId& plain = carriers[1];
  gEventsCaller.m_selectionDrawn.Add(gIdsManager.getKvsIdByAcadId(m_ids[4], true));
  auto redrawn = [] {
    Lines lines;
    for (const std::string& line : kvs::testing::journal("host.gfx").lines())
      if (line.rfind("recordGraphicsModified", 0) == 0) lines.push_back(line);
    return lines;
  };
  auto name = [](const AcDbObjectId& id) { return "recordGraphicsModified " + kvs::testing::host::idName(id); };

  EditorReactorScope editor;
  kvs::testing::journal("host.gfx").clear();
  kvs::testing::host::setPickFirst({m_ids[0], flagged, plain});
  EXPECT_EQ(redrawn(), (Lines{name(m_ids[4]), name(flagged)}));
  EXPECT_EQ(gEventsCaller.m_selectionDrawn.GetCount(), 1);
  EXPECT_TRUE(gEventsCaller.m_selectionDrawn.Contains(WorkId(flagged)));
  EXPECT_EQ(SelectionNotices(), 1u);

  kvs::testing::journal("host.gfx").clear();
  kvs::testing::host::setPickFirst({});
  EXPECT_EQ(redrawn(), Lines{name(flagged)});
  EXPECT_EQ(gEventsCaller.m_selectionDrawn.GetCount(), 0);
  EXPECT_EQ(m_document->lockCount(), 0);
}

// A sink that changes the pick-first set while told reads what it was told; the change is taken in after
// the notice, once; a sink that changes it at every notice is followed a few rounds and then logged.
TEST_F(SelectionTest, ASinkChangingThePickFirstSetWhileToldIsFollowedAfterTheNotice) {
  struct Case {
    const char* name;
    int changes;
    std::size_t notices;
    bool logged;
  };
  const Case cases[] = {{"one change", 1, 2, false}, {"a change at every notice", -1, 8, true}};
  const auto Warnings = [this] {
    const Lines lines = MonitorLines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.find("the pick-first set changes at every selection notice") != std::string::npos;
    }));
  };
  EditorReactorScope editor;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::host::setPickFirst({});
    const std::size_t loggedBefore = Warnings();
    ChangingSink sink;
    sink.changes = c.changes;
    sink.first = Pick({0, 1, 2});
    sink.second = Pick({3});
    ASSERT_EQ(GetNativeEventsDispatcher()->Advise(&sink), S_OK);
    kvs::testing::host::setPickFirst(sink.first);
    GetNativeEventsDispatcher()->Unadvise(&sink);
    ASSERT_EQ(sink.notices.size(), c.notices);
    EXPECT_EQ(sink.notices[0].size(), 3u) << "the first notice read whole after the change";
    EXPECT_EQ(sink.notices[0][0], WorkId(m_ids[0]));
    if (!c.logged) {
      EXPECT_EQ(Selected(), sink.second) << "the set as the change left it";
    }
    EXPECT_EQ(Warnings() - loggedBefore, c.logged ? 1u : 0u);
  }
  kvs::testing::host::setPickFirst({});
}

// An entity of a drawing destroyed since it was selected is neither reported nor linked again.
TEST_F(SelectionTest, PickFirstSkipsObjectsOfADestroyedDrawing) {
  EditorReactorScope editor;
  auto* side = new AcDbDatabase(true, true);
  const AcDbObjectId gone = Add(side);
  kvs::testing::host::setPickFirst({m_ids[0], gone});
  ASSERT_EQ(Selected(), (std::vector<AcDbObjectId>{m_ids[0], gone}));
  gIdsManager.PurgeDatabase(side);
  delete side;
  ASSERT_TRUE(gEventsCaller.isInDestroy(side)) << "the bridge heard of the destruction";
  Clear();
  gEventsCaller.pickfirstModified();
  EXPECT_EQ(Selected(), std::vector<AcDbObjectId>{m_ids[0]});
  EXPECT_TRUE(WorkId(gone).isNull()) << "the dead id is not linked again";
  kvs::testing::host::setPickFirst({});
}

// The filters of a selecting monitor on top of the stack: adding drops what lies outside the work set
// and what the filter refuses; removing, when the whole selection is removed, keeps what the filter
// refuses to let go. Without the mark, a filter or an entry, nothing is filtered.
TEST_F(SelectionTest, SelectingMonitorFiltersTheSelection) {
  struct Case {
    const char* name;
    bool pushed, mark, filter;
    std::vector<int> removals;  // indices into what the add filters left
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"empty stack", false, false, false, {}, {0, 1, 2, 3}},
      {"no mark", true, false, true, {}, {0, 1, 2, 3}},
      {"mark without filter", true, true, false, {}, {0, 2, 3}},
      {"mark and filter", true, true, true, {}, {0, 3}},
      {"everything removed, one refused", true, true, true, {0, 1}, {3}},
      {"part removed: sizes differ", true, true, true, {1}, {0}},
      {"everything removed without filter", true, true, false, {0, 1, 2}, {}},
  };
  AddLongTransactionReactor();
  kvs::testing::host::referenceEdit(m_document, Pick({0, 2, 3}), {});
  ASSERT_EQ(addSSgetFilterInputContextReactor(m_document, &gEventsCaller, 15), Acad::eOk);
  TestFilter filter;
  filter.refuseAdd = gIdsManager.getKvsIdByAcadId(m_ids[2], true);
  filter.refuseRemove = gIdsManager.getKvsIdByAcadId(m_ids[3], true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<MonitorScope> monitor;
    if (c.pushed) monitor.emplace(KvActiveMonitor{nullptr, c.mark, c.filter ? &filter : nullptr});
    std::vector<AcDbObjectId> expected;
    for (int i : c.expected) expected.push_back(m_ids[i]);
    EXPECT_EQ(kvs::testing::host::runSelection(Pick({0, 1, 2, 3}), c.removals), expected);
  }
  EXPECT_TRUE(gActiveMonitors.empty());
  removeSSgetFilterInputContextReactor(m_document, &gEventsCaller);
  kvs::testing::host::referenceClose(m_document, false);
  RemoveLongTransactionReactor();
}

}  // namespace KVS_UNITY_ID
}  // namespace
