// Tests of the native gate object: installing itself, the slots it leaves at their defaults, and the
// simple slots (host window, factories, commands, coordinate system, ids, colours, read dimensions).
#include "IGate/CKvNativeGate.h"

#include "Commands/CKvCommandRegistry.h"
#include "EventsCaller/KvCreateEntityMonitor.h"
#include <IKvEntityMonitor.h>
#include "GateUtils/CrossedObjects.h"
#include "IGate/CKvsProgress.h"
#include "IGate/GateBuild.h"
#include "NativeGateFixture.h"
#include "Palette/CAcadTabManager.h"

#include <SlotTable.h>

#include <KvsHostBridge.h>

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcRx.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KvGeL/KvGe.h>
#include <KvTyp/Testing/KvTypTesting.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::Flag;
using kvs::testing::core::Hr;
using kvs::testing::core::Ptr;
using kvs::testing::core::RunSlotTable;
using kvs::testing::core::SlotRow;
using kvs::testing::gate::NativeGateTest;
using kvs::testing::gate::NewWorkId;
using testing::ElementsAre;

// The name is joined to its neighbours as adjacent string literals, so the argument has to be a
// literal itself. NOTIMPL_LINE("UpdateData4Holes") gives "Method IKvNativeGate::UpdateData4Holes
// is not implemented".
#define NOTIMPL_LINE(name) "Method IKvNativeGate::" name " is not implemented"

// Gates nest like a stack: each one takes over the global pointer while it lives, and its
// destructor puts back the one it displaced.
TEST(CKvNativeGate, ConstructionInstallsAndDestructionRestores) {
  // The pointer found at the start is kept rather than taken to be null, so the test holds whether
  // or not a gate is already installed.
  IKvNativeGate* const before = gpKvNativeGate;
  {
    CKvNativeGate outer;
    EXPECT_EQ(gpKvNativeGate, static_cast<IKvNativeGate*>(&outer));
    {
      CKvNativeGate inner;
      EXPECT_EQ(gpKvNativeGate, static_cast<IKvNativeGate*>(&inner));
    }
    EXPECT_EQ(gpKvNativeGate, static_cast<IKvNativeGate*>(&outer));
  }
  EXPECT_EQ(gpKvNativeGate, before);
}

// Builds the row of a slot whose default body answers E_NOTIMPL and logs a line. The callable is
// copied into the row, but the lambdas passed in below capture the test's locals by reference, so
// a row may run only while those locals are alive.
template <class F>
SlotRow Logged(int slot, const char* line, F call) {
  return {slot, [call] { return Hr(call()); }, Hr(E_NOTIMPL), line};
}
// The same row for a slot that answers E_NOTIMPL without a log line to expect; the null in the
// last field stands for that.
template <class F>
SlotRow Silent(int slot, F call) {
  return {slot, [call] { return Hr(call()); }, Hr(E_NOTIMPL), nullptr};
}

// Every slot the gate leaves to other components, or keeps at its default for good, answers as the
// interface's default body does.
TEST(CKvNativeGate, SlotsOfOtherComponentsKeepTheirDefaults) {
  CKvNativeGate gate;
  // The slots are called through the interface, the way a client of the gate reaches them.
  IKvNativeGate& g = gate;
  const kvsWorkID id = kvs::testing::gate::NewWorkId();
  KvsArray<kvsWorkID> ids;
  // Rows made by hand are for slots whose answer is more than E_NOTIMPL. They join the result code
  // and the output arguments into one string, so a single comparison checks both.
  const std::vector<SlotRow> rows = {
      Logged(4, NOTIMPL_LINE("SelectInPartPosition"),
             [&] {
               KvGePoint3d point;
               return g.SelectInPartPosition(id, point);
             }),
      Logged(5, NOTIMPL_LINE("UpdateData4Holes"), [&] { return g.UpdateData4Holes(id); }),
      {8,
       [&] {
         // Starts at 0, so the 1033 in the expected text can only have been written by the slot.
         // The code 0x00000001 is S_FALSE: a success code, although the call is logged as not
         // implemented.
         LANGID language = 0;
         const HRESULT hr = g.getPlatformVersion(&language);
         return Hr(hr) + " " + std::to_string(language);
       },
       "0x00000001 1033", NOTIMPL_LINE("getPlatformVersion")},
      Logged(9, NOTIMPL_LINE("SetVisibilityProcessState"), [&] { return g.SetVisibilityProcessState(true); }),
      Logged(28, NOTIMPL_LINE("create3dNode4Painter"), [&] { return g.create3dNode4Painter(id); }),
      Logged(29, NOTIMPL_LINE("bind3dNode4Painter"), [&] { return g.bind3dNode4Painter(id); }),
      Silent(33, [&] { return g._slot33(); }),
      {44,
       [&] {
         // Holds one id before the call, so size=0 shows that the slot empties the array even
         // though it answers E_NOTIMPL (0x80004001).
         KvsArray<kvsWorkID> filled;
         filled.Add(id);
         const HRESULT hr = g._slot44(filled);
         return Hr(hr) + " size=" + std::to_string(filled.GetSize());
       },
       "0x80004001 size=0", nullptr},
      Silent(45, [&] { return g._slot45(); }),
      Silent(46, [&] { return g._slot46(); }),
      {56,
       [&] {
         // Both start at 0, so the two expected colours come from the slot, which answers S_OK
         // here. The format's leading space separates them from the result code, and %06X keeps
         // leading zeros.
         COLORREF first = 0, second = 0;
         const HRESULT hr = g._slot56(first, second);
         char words[32];
         std::snprintf(words, sizeof words, " %06X %06X", unsigned(first), unsigned(second));
         return Hr(hr) + words;
       },
       "0x00000000 966334 C0C0C0", nullptr},
      Silent(69, [&] { return g._slot69(); }),
      Silent(70, [&] { return g._slot70(); }),
      Silent(71, [&] { return g._slot71(); }),
      {74,
       [&] {
         // Built from a point, so that a null geometry afterwards shows the slot reset its output
         // despite the failure code.
         KvsEntityGeometry geometry(KvGePoint3d(1, 2, 3));
         const HRESULT hr = g._slot74(id, geometry);
         return Hr(hr) + " " + Flag(geometry.isNull());
       },
       "0x80004001 true", nullptr},
      {75,
       [&] {
         // Starts as a box from 0,0,0 to 1,1,1; the slot has to leave it invalid, not merely
         // untouched.
         kvsBoundBlock block(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 1));
         const HRESULT hr = g._slot75(id, block);
         return Hr(hr) + " valid=" + Flag(block.isValid());
       },
       "0x80004001 valid=false", nullptr},
      {80, [&] { return Ptr(g.getActiveEntityMonitor()); }, "null", NOTIMPL_LINE("getActiveEntityMonitor")},
      Silent(83, [&] { return g._slot83(); }),
      Silent(84, [&] { return g._slot84(); }),
      {86, [&] { return Flag(g._slot86()); }, "false", nullptr},
      Logged(88, NOTIMPL_LINE("Get3dPartList"), [&] { return g.Get3dPartList(id, ids); }),
      {89, [&] { return Flag(g.QueryObjectClassID(id).isNull()); }, "true", NOTIMPL_LINE("QueryObjectClassID")},
      Logged(90, NOTIMPL_LINE("SubHandOverTo"), [&] { return g.SubHandOverTo(id, kvsWorkID()); }),
      {91, [&] { return std::to_string(g.isExternalEditorEctive()); }, "0", NOTIMPL_LINE("isExternalEditorEctive")},
      Logged(93, NOTIMPL_LINE("SetVisiblilityByIsolation"), [&] { return g.SetVisiblilityByIsolation(id, true); }),
      Logged(94, NOTIMPL_LINE("GetVisiblilityByIsolation"),
             [&] {
               bool visible = false;
               return g.GetVisiblilityByIsolation(id, visible);
             }),
      {97, [&] { return Ptr(g.Get2dConstraintsManager3(id, nullptr)); }, "null",
       NOTIMPL_LINE("Get2dConstraintsManager3")},
  };
  RunSlotTable(rows);
}

// ---- Factories through their hooks ----------------------------------------------------------------

int gMonitorCalls = 0;
IEntityMonitor* CountingMonitor() {
  ++gMonitorCalls;
  return reinterpret_cast<IEntityMonitor*>(&gMonitorCalls);
}

TEST_F(NativeGateTest, FactoriesReachTheirHooks) {
  // The default hook makes the gate's own monitor.
  IEntityMonitor* own = m_gate.GetEntityMonitor();
  ASSERT_NE(own, nullptr);
  // The caller holds a reference to the monitor it was given and has to drop it.
  own->Release();

  // Setting a hook returns the one it replaces. The hook outlives this test, so the old one is put
  // back below; otherwise later callers would receive the counter's address as a monitor.
  const auto monitorHook = SetCreateEntityMonitorHook(&CountingMonitor);
  EXPECT_EQ(m_gate.GetEntityMonitor(), reinterpret_cast<IEntityMonitor*>(&gMonitorCalls));
  EXPECT_EQ(gMonitorCalls, 1);
  SetCreateEntityMonitorHook(monitorHook);
}

// Slot 13: a progress object that shows only while it is the only live one.
TEST_F(NativeGateTest, ProgressShowsOnlyWhenAlone) {
  // The cast down to the concrete class is needed to ask Shows(), and relies on the slot creating
  // a CKvsProgress.
  auto* outer = static_cast<CKvsProgress*>(m_gate.GetProgress());
  ASSERT_NE(outer, nullptr);
  EXPECT_TRUE(outer->Shows());
  auto* inner = static_cast<CKvsProgress*>(m_gate.GetProgress());
  ASSERT_NE(inner, nullptr);
  // The outer object is still alive, so this is the second live one and stays hidden.
  EXPECT_FALSE(inner->Shows());
  inner->Release();
  outer->Release();
  // Both earlier objects are released by now, so this one is alone again. A reference left
  // unreleased above would keep it hidden.
  auto* alone = static_cast<CKvsProgress*>(m_gate.GetProgress());
  ASSERT_NE(alone, nullptr);
  EXPECT_TRUE(alone->Shows());
  alone->Release();
}

// ---- The simple slots -----------------------------------------------------------------------------

void ProbeHandler(void*) {}

TEST_F(NativeGateTest, SimpleSlotsAnswerFromTheHost) {
  AcApDocument* document = kvs::testing::host::openDocument(u"Plan.dwg");
  ASSERT_NE(document, nullptr);
  CKvCommandRegistry registry;
  CKvCommandRegistry* const previousRegistry = gpKvCommandRegistry;
  gpKvCommandRegistry = &registry;
  AcGeMatrix3d ucs;
  // A translation by 1,2,3 rather than the identity, so a slot that left its output matrix
  // untouched would fail the comparison below.
  ucs.setToTranslation(AcGeVector3d(1, 2, 3));
  kvs::testing::host::setCurrentUCS(ucs);
  kvsCmd command(&ProbeHandler, u"Probe", 0);

  // Slot 10: the host's main window.
  EXPECT_NE(m_gate.GetMainWnd(), nullptr);
  // Equality alone would also hold if both sides were null, hence the separate null check before
  // it.
  EXPECT_EQ(m_gate.GetMainWnd(), adsw_acadMainWnd());
  // Slot 15: the one tab manager, every time.
  EXPECT_EQ(m_gate.GetTabManager(), static_cast<IKvTabManager*>(&gAcadTabManager));
  EXPECT_EQ(m_gate.GetTabManager(), m_gate.GetTabManager());
  // Slots 17 and 18 reach the registry; 18 answers S_OK whatever the registry does with the line.
  EXPECT_EQ(m_gate.RegisterCommand(&command), S_OK);
  const kvsCmd* registered = registry.FindCommand(u"Probe", true);
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->m_pHandler, &ProbeHandler);
  // A null command is refused as a bad argument while a registry is installed; the valid command
  // further down gets E_FAIL because there is no registry.
  EXPECT_EQ(m_gate.RegisterCommand(nullptr), E_INVALIDARG);
  // An array, so the slot is handed writable characters instead of a string literal.
  WCHAR line[] = u"probe 1,1";
  EXPECT_EQ(m_gate.ExecuteCommand(line, false, nullptr, false), S_OK);
  // The line "probe 1,1" reaches the document's queue with the command name in upper case behind
  // an underscore, and with a trailing space, which ends input at the host's command line just as
  // Enter does.
  EXPECT_THAT(kvs::testing::host::queuedLines(document), ElementsAre(u"_PROBE 1,1 "));
  gpKvCommandRegistry = nullptr;
  // Without a registry nothing can take the line, yet the answer is still S_OK, so callers cannot
  // use this result to learn whether a command ran.
  EXPECT_EQ(m_gate.ExecuteCommand(line, false, nullptr, false), S_OK);
  EXPECT_EQ(m_gate.RegisterCommand(&command), E_FAIL);
  // Put back before the local registry is destroyed, so that the global does not keep pointing at
  // it.
  gpKvCommandRegistry = previousRegistry;
  kvs::testing::host::drainQueue(document);
  // Slot 23: the host's UCS as a platform matrix.
  KvGeMatrix3d matrix;
  EXPECT_EQ(m_gate.GetCurrentUCS(matrix), S_OK);
  EXPECT_EQ(matrix, ac2kv(ucs));
  // The module's version query answers the SDK version of the host headers it is built against.
  EXPECT_EQ(gGateApiVersion, AcDbHostApplicationServices::kApiVersion);
}

TEST_F(NativeGateTest, IdConversionsBothWays) {
  const AcDbObjectId hostId = Add<AcDbEntity>();
  // Both outputs start with usable ids, so the null checks below show that a failed lookup clears
  // its output instead of leaving the old value.
  kvsWorkID id = NewWorkId();
  AcDbObjectId back = hostId;

  // Unknown without create; made with it; then found.
  EXPECT_EQ(m_gate.GetWorkIdByHostId(id, hostId, false), E_FAIL);
  EXPECT_TRUE(id.isNull());
  EXPECT_EQ(m_gate.GetHostIdByWorkId(back, NewWorkId()), E_FAIL);
  EXPECT_TRUE(back.isNull());
  ASSERT_EQ(m_gate.GetWorkIdByHostId(id, hostId, true), S_OK);
  EXPECT_FALSE(id.isNull());
  kvsWorkID again;
  // Asking again without create finds the id made just above, so the mapping was stored and the
  // same object keeps one work id.
  EXPECT_EQ(m_gate.GetWorkIdByHostId(again, hostId, false), S_OK);
  EXPECT_EQ(again, id);
  EXPECT_EQ(m_gate.GetHostIdByWorkId(back, id), S_OK);
  EXPECT_EQ(back, hostId);
  // A null host id is never given a work id.
  EXPECT_EQ(m_gate.GetWorkIdByHostId(again, AcDbObjectId::kNull, true), E_FAIL);
  EXPECT_TRUE(again.isNull());
}

TEST_F(NativeGateTest, ColourSlotsAnswerTheConversions) {
  const struct {
    DWORD color;
    std::uint16_t index;
    bool exact;
  } toIndex[] = {
      {0xFE000000u, 256, true},
      {0xFD000000u, 0, true},
      {0x000000FFu, 1, true},  // red
  };
  for (const auto& c : toIndex) {
    SCOPED_TRACE(c.color);
    // 999 is none of the expected indexes, so a slot that wrote nothing would be noticed.
    std::uint16_t index = 999;
    EXPECT_EQ(m_gate.IndexFromColor(c.color, index), c.exact);
    EXPECT_EQ(index, c.index);
  }
  std::uint16_t near = 0;
  // The return value tells whether the match is exact. For an inexact colour only that answer is
  // checked, not the index chosen.
  EXPECT_FALSE(m_gate.IndexFromColor(0x00010203u, near)) << "no index colour is exactly this grey";
  // The way back, for the same three pairs as in the table above.
  EXPECT_EQ(m_gate.ColorFromWord(256), 0xFE000000u);
  EXPECT_EQ(m_gate.ColorFromWord(0), 0xFD000000u);
  EXPECT_EQ(m_gate.ColorFromWord(1), 0x000000FFu);
}

TEST_F(NativeGateTest, CrossedObjectsAndReadDimensionIdsAreKeptOnce) {
  const kvsWorkID a = NewWorkId(), b = NewWorkId();
  // The repeated id is accepted with S_OK but not stored again: a, b, a leaves two entries.
  for (const kvsWorkID& id : {a, b, a}) EXPECT_EQ(m_gate.crossedObject(id), S_OK);
  ASSERT_NE(gpCrossedObjects, nullptr);
  EXPECT_EQ(gpCrossedObjects->GetSize(), 2);
  // The list is a global, so it is destroyed here rather than left for whatever runs next.
  DestroyCrossedObjects();

  for (const kvsWorkID& id : {a, b, a}) m_gate.AddReadDimID(id);
  KvsArray<kvsWorkID> ids;
  // An unrelated id put in first: a final size of 2 with a and b present shows that the slot
  // replaces the array's content and does not append to it.
  ids.Add(NewWorkId());
  EXPECT_EQ(m_gate.GetReadDimIDs(ids), S_OK);
  ASSERT_EQ(ids.GetSize(), 2);
  EXPECT_TRUE(ids.Contains(a) && ids.Contains(b));
  EXPECT_EQ(m_gate.ClearReadDimIDs(), S_OK);
  // The array still holds a and b from the earlier call, so size 0 also shows that an empty result
  // clears it.
  EXPECT_EQ(m_gate.GetReadDimIDs(ids), S_OK);
  EXPECT_EQ(ids.GetSize(), 0);
}

TEST_F(NativeGateTest, HierarchyIsRebuiltOnlyWithTheFlag) {
  // The parent is given only by name; the link to it is made when the hierarchy is built, so
  // myParent() is null until then.
  AcRxClass* probe = newAcRxClass(u"KvGateProbeClass", u"AcDbEntity", 0);
  ASSERT_NE(probe, nullptr);
  // With the flag not yet set the slot does nothing but still answers S_OK, so only the parent
  // link tells the two cases apart.
  EXPECT_EQ(m_gate.RebuildClassHierarchy(), S_OK);
  EXPECT_EQ(probe->myParent(), nullptr);
  m_gate.m_bRebuildHierarchy = 1;
  EXPECT_EQ(m_gate.RebuildClassHierarchy(), S_OK);
  EXPECT_EQ(probe->myParent(), AcDbEntity::desc());
}

}  // namespace KVS_UNITY_ID
}  // namespace
