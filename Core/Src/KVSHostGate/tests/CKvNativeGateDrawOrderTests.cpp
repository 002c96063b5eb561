// Tests of draw order: KvSetDrawOrder over a block's draw-order table, the native gate's slots 53 and 54,
// the order as an outside DXF reader sees it, and a selection answered in draw order.
#include <Host/AcDbCurves.h>
#include <Host/AcDbSortentsTable.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEd.h>
#include <Host/Testing/DxfTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/SelectionTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Script.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "EntityMonitorTesting.h"
#include "GateObjects/KvSetDrawOrder.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Managers/IdLinkMap.h"
#include "NativeGateFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::NativeGateTest;
using kvs::testing::gate::NewWorkId;

// Four lines in model space and a fifth in a block "B" of the working drawing.
class GateDrawOrderTest : public NativeGateTest {
 public:
  void SetUp() override {
    NativeGateTest::SetUp();
    for (AcDbObjectId& id : m_lines) id = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
    m_block = AddBlock(u"B");
    m_inBlock = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 2, 0)), m_block);
  }

  // The order of a block's draw-order table as indices of m_lines ("4" for the block's line);
  // "missing" without a table.
  std::string Order(AcDbObjectId block = AcDbObjectId()) {
    AcDbBlockTableRecord* record = nullptr;
    EXPECT_EQ(acdbOpenObject(record, block.isNull() ? m_db->modelSpaceId() : block, AcDb::kForRead),
              Acad::eOk);
    AcDbSortentsTable* table = nullptr;
    const Acad::ErrorStatus status = record->getSortentsTable(table, AcDb::kForRead, false);
    record->close();
    if (status != Acad::eOk) return "missing";
    AcDbObjectIdArray ids;
    table->getFullDrawOrder(ids);
    table->close();
    std::string text;
    for (int i = 0; i < ids.length(); ++i) text += (text.empty() ? "" : " ") + Index(ids[i]);
    return text;
  }
  std::string Index(const AcDbObjectId& id) const {
    for (int i = 0; i < 4; ++i)
      if (m_lines[i] == id) return std::to_string(i);
    return id == m_inBlock ? "4" : "?";
  }
  AcDbObjectId Host(int i) const { return i == 4 ? m_inBlock : m_lines[i]; }
  AcDbObjectIdArray HostIds(std::initializer_list<int> which) const {
    AcDbObjectIdArray ids;
    for (const int i : which) ids.append(Host(i));
    return ids;
  }
  kvsWorkID WorkId(int i) const { return gIdsManager.getKvsIdByAcadId(Host(i), true); }
  KvsArray<kvsWorkID> WorkIds(std::initializer_list<int> which) const {
    KvsArray<kvsWorkID> ids;
    for (const int i : which) ids.Add(WorkId(i));
    return ids;
  }
  std::string Indices(const KvsArray<kvsWorkID>& ids) const {
    std::string text;
    for (int i = 0; i < ids.GetSize(); ++i)
      text += (text.empty() ? "" : " ") + Index(gIdsManager.getIdByKvsId(ids[i]));
    return text;
  }
  int Sortents() const {
    resbuf value{};
    EXPECT_EQ(acedGetVar(u"SORTENTS", &value), RTNORM);
    return value.resval.rint;
  }
  void SetSortents(int flags) {
    resbuf value{};
    value.restype = RTSHORT;
    value.resval.rint = static_cast<Adesk::Int16>(flags);
    ASSERT_EQ(acedSetVar(u"SORTENTS", &value), RTNORM);
  }

  // The drawing, for the case tables' arrangements.
  AcDbDatabase* db() const { return m_db; }

  AcDbObjectId m_lines[4];
  AcDbObjectId m_block, m_inBlock;
};

// One move on a fresh drawing per case: the four moves, the whole list going to the first entity's
// table, and the failures that answer S_OK with nothing changed.
TEST_F(GateDrawOrderTest, KvSetDrawOrderMovesInTheFirstEntitysTable) {
  struct Case {
    const char* what;
    std::vector<int> ids;
    bool toTop;
    int relative;  // -1: none
    std::function<void(GateDrawOrderTest&)> arrange;
    HRESULT result;
    std::string model, block;
  };
  const auto none = [](GateDrawOrderTest&) {};
  const Case cases[] = {
      {"to the top", {2, 0}, true, -1, none, S_OK, "1 3 0 2", "missing"},
      {"above another", {0}, true, 2, none, S_OK, "1 2 0 3", "missing"},
      {"to the bottom", {3, 2}, false, -1, none, S_OK, "2 3 0 1", "missing"},
      {"below another", {3}, false, 1, none, S_OK, "0 3 1 2", "missing"},
      {"two owners: the first's table refuses the list", {0, 4}, true, -1, none, S_OK, "0 1 2 3", "missing"},
      {"two owners: the block's table gets the list", {4, 0}, false, -1, none, S_OK, "missing", "4"},
      {"owner not open for write",
       {0},
       true,
       -1,
       [](GateDrawOrderTest& t) {
         kvs::testing::host::failOpen(t.db()->modelSpaceId(), Acad::eWasOpenForRead);
       },
       S_OK,
       "missing",
       "missing"},
      {"no table to be had",
       {0},
       true,
       -1,
       [](GateDrawOrderTest&) { kvs::testing::faults().failAlways("host.sortents", Acad::eNotApplicable); },
       S_OK,
       "missing",
       "missing"},
      {"first entity not openable",
       {0, 1},
       true,
       -1,
       [](GateDrawOrderTest& t) { kvs::testing::host::failOpen(t.m_lines[0], Acad::eWasErased); },
       E_FAIL,
       "missing",
       "missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.arrange(*this);
    AcDbObjectIdArray ids;
    for (const int i : c.ids) ids.append(Host(i));
    EXPECT_EQ(KvSetDrawOrder(ids, c.toTop, c.relative < 0 ? AcDbObjectId() : Host(c.relative)), c.result);
    kvs::testing::faults().clear();
    EXPECT_EQ(Order(), c.model);
    EXPECT_EQ(Order(m_block), c.block);
  }
  // Nothing is opened for an empty list.
  kvs::testing::faults().failAlways("host.open", Acad::eInvalidInput);
  EXPECT_EQ(KvSetDrawOrder(AcDbObjectIdArray(), true, AcDbObjectId()), S_FALSE);
  kvs::testing::faults().clear();
}

// Slot 53: work ids to host ids, SORTENTS 127 in the drawing, then the move; no ids S_FALSE, an
// unknown first id E_FAIL.
TEST_F(GateDrawOrderTest, SlotSetDrawOrder) {
  SetSortents(0);
  EXPECT_EQ(m_gate.SetDrawOrder(WorkIds({0}), false, WorkId(2)), S_OK);
  EXPECT_EQ(Sortents(), 127);
  EXPECT_EQ(Order(), "1 0 2 3");
  EXPECT_EQ(m_gate.SetDrawOrder(WorkIds({1, 3}), true, kvsWorkID()), S_OK);
  EXPECT_EQ(Order(), "0 2 1 3");
  EXPECT_EQ(m_gate.SetDrawOrder(KvsArray<kvsWorkID>(), true, kvsWorkID()), S_FALSE);
  KvsArray<kvsWorkID> unknown;
  unknown.Add(NewWorkId());
  unknown.Add(WorkId(0));
  EXPECT_EQ(m_gate.SetDrawOrder(unknown, true, kvsWorkID()), E_FAIL);
  EXPECT_EQ(Order(), "0 2 1 3");
}

// Slot 54: the ids in the current space's draw order, following the table only while SORTENTS keeps
// its selection bit; the failures leave the ids as they were.
TEST_F(GateDrawOrderTest, SlotSortByDrawOrder) {
  ASSERT_EQ(KvSetDrawOrder(HostIds({0}), true, AcDbObjectId()), S_OK);
  KvsArray<kvsWorkID> ids = WorkIds({0, 1, 2});
  EXPECT_EQ(m_gate.SortByDrawOrder(ids), S_OK);
  EXPECT_EQ(Indices(ids), "1 2 0");
  SetSortents(126);
  EXPECT_EQ(m_gate.SortByDrawOrder(ids), S_OK);
  EXPECT_EQ(Indices(ids), "0 1 2") << "selection does not follow the table";

  KvsArray<kvsWorkID> empty;
  EXPECT_EQ(m_gate.SortByDrawOrder(empty), S_FALSE);

  struct Case {
    const char* what;
    KvsArray<kvsWorkID> ids;
    const char* logged;
  };
  KvsArray<kvsWorkID> unknownFirst;
  unknownFirst.Add(NewWorkId());
  const Case cases[] = {
      {"no drawing", unknownFirst, "RETERRIF marco, expr: !pDb "},
      {"an id of another block", WorkIds({2, 4, 1}), "RETERRIF marco, expr: ids.GetSize() != aids.length() "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KvsArray<kvsWorkID> given = c.ids;
    EXPECT_EQ(m_gate.SortByDrawOrder(given), E_FAIL);
    EXPECT_EQ(Indices(given), Indices(c.ids));
    EXPECT_TRUE(Logged(c.logged));
  }
  kvs::testing::faults().failAlways("host.sortents", Acad::eNotApplicable);
  KvsArray<kvsWorkID> given = WorkIds({2, 1});
  EXPECT_EQ(m_gate.SortByDrawOrder(given), E_FAIL);
  EXPECT_EQ(Indices(given), "2 1");
}

// The order slot 53 made is what an outside reader of the DXF file draws: ezdxf's redraw order of the
// model space lists the lines in it.
TEST_F(GateDrawOrderTest, DrawOrderSeenFromOutside) {
  ASSERT_EQ(m_gate.SetDrawOrder(WorkIds({3, 1}), false, kvsWorkID()), S_OK);
  ASSERT_EQ(m_gate.SetDrawOrder(WorkIds({0}), true, WorkId(2)), S_OK);
  ASSERT_EQ(Order(), "1 3 2 0");
  const std::u16string path = Path("order.dxf");
  ASSERT_EQ(m_db->dxfOut(path.c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check =
      kvs::testing::host::checkDxfFile(kvs::testing::scratch() / "order.dxf");
  EXPECT_TRUE(check.passed) << check.report;
  std::string expected = "redraworder";
  for (const int i : {1, 3, 2, 0}) {
    char hex[24];
    std::snprintf(hex, sizeof hex, " %llX", static_cast<unsigned long long>(m_lines[i].handle().value()));
    expected += hex;
  }
  EXPECT_THAT(check.lines, testing::Contains(expected)) << check.report;
}

// The entity monitor's multiple selection comes back in the draw order of the real slot 54.
TEST_F(GateDrawOrderTest, SelectionAnswersInDrawOrder) {
  GateProcessAttach(GetModuleHandleW(nullptr));
  ASSERT_EQ(m_gate.SetDrawOrder(WorkIds({0}), true, kvsWorkID()), S_OK);
  kvs::testing::script().add(kvs::testing::host::Select({m_lines[0], m_lines[1], m_lines[2]}));
  {
    CUniEntityMonitor monitor;
    KvsArray<kvsWorkID> ids;
    EXPECT_EQ(monitor.SelectEntities(u"", ids), S_OK);
    EXPECT_EQ(Indices(ids), "1 2 0");
  }
  EXPECT_EQ(kvs::testing::gate::MonitorInputLeftovers(), std::vector<std::string>{});
  GateProcessDetach();
}

}  // namespace KVS_UNITY_ID
}  // namespace
