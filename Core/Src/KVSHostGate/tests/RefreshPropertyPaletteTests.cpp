// The property palette's refresh: the pick-first set set again during the palette's own command, the
// palette set's walk otherwise, and a report for each missing step.
#include "PropManager2/RefreshPropertyPalette.h"

#include "Managers/IdLinkMap.h"
#include "NativeGateFixture.h"

#include <Host/AcDbCurves.h>
#include <Host/Testing/OpmTesting.h>
#include <Host/Testing/SelectionTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::NativeGateTest;
using ::testing::ElementsAreArray;
namespace host = kvs::testing::host;

// The calls of a walk that reaches the grid, in order. The cases without a palette or a grid
// expect only its first two or three lines, as the walk stops at the missing step.
const std::vector<std::string> kWholeWalk = {"PaletteSet slot12 0", "PaletteSet slot6 0", "Palette slot5",
                                             "PaletteGrid slot7 0 0 128"};

TEST_F(NativeGateTest, RefreshPropertyPaletteReselectsOrWalksThePaletteSet) {
  const AcDbObjectId first = Add<AcDbLine>(), second = Add<AcDbLine>(), other = Add<AcDbLine>();
  // The caller object is global, so entries left in its list would join the two added here. The
  // list holds the platform's ids, hence the lookup from each drawing id.
  gEventsCaller.m_selection.RemoveAll();
  for (const AcDbObjectId& id : {first, second})
    gEventsCaller.m_selection.Add(gIdsManager.getKvsIdByAcadId(id, true));

  // Each value but kNone breaks one step of the walk, so the single report expected can come only
  // from that step.
  enum Setup { kNone, kIndexMinusOne, kNoSet, kNoPalette, kNoGrid };
  const struct {
    const char* name;
    // True is not enough to reselect: the running command must also be OPM_CHGPROP, compared whole
    // and without regard to case, so OPM_CHGPROP_PREVIEW still walks.
    bool whole;
    const char16_t* command;
    Setup setup;
    std::vector<std::string> journal;     // host.opm
    const char* report;                   // null: none
    // Still {other} after a walk; a reselect gives {second, first}, the reverse of the order in
    // m_selection.
    std::vector<AcDbObjectId> pickFirst;  // before: {other}
  } cases[] = {
      {"not whole during the change command", false, u"OPM_CHGPROP", kNone, kWholeWalk, nullptr, {other}},
      {"whole during another command", true, u"KVMOVE", kNone, kWholeWalk, nullptr, {other}},
      {"whole outside commands", true, u"", kNone, kWholeWalk, nullptr, {other}},
      {"whole during the preview command", true, u"OPM_CHGPROP_PREVIEW", kNone, kWholeWalk, nullptr, {other}},
      {"whole during the change command, any case",
       true,
       u"opm_chgprop",
       kNone,
       {},
       nullptr,
       {second, first}},
      {"no current palette",
       false,
       u"",
       kIndexMinusOne,
       {"PaletteSet slot12 -1"},
       "RETERRIF3VOID marco, expr: iCurrent < 0 ",
       {other}},
      {"no palette set", false, u"", kNoSet, {}, "RETERRIF3VOID marco, expr: !pPPS ", {other}},
      {"no palette",
       false,
       u"",
       kNoPalette,
       {"PaletteSet slot12 0", "PaletteSet slot6 0"},
       "RETERRIF3VOID marco, expr: !pPP ",
       {other}},
      {"no inner object",
       false,
       u"",
       kNoGrid,
       {"PaletteSet slot12 0", "PaletteSet slot6 0", "Palette slot5"},
       "RETERRIF3VOID marco, expr: !pPI ",
       {other}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Monitor lines pile up over the cases, so this count marks where the case's own begin: with 5
    // before and 6 after, only the sixth is checked.
    const std::size_t before = MonitorLines().size();
    kvs::testing::journal("host.opm").clear();
    host::setPickFirst({other});
    // Set in every case, which also undoes what the previous row took away.
    host::setCurrentPaletteIndex(c.setup == kIndexMinusOne ? -1 : 0);
    host::setPalettePresent(c.setup != kNoPalette);
    host::setPaletteGridPresent(c.setup != kNoGrid);
    // Fails the creation of this one class only, and keeps failing until the faults are cleared.
    if (c.setup == kNoSet)
      kvs::testing::faults().failAlways("win.com.create", E_OUTOFMEMORY,
                                        "{2FAA8BEA-AB1B-479A-97B2-6E7AAB38750E}");
    gEventsCaller.m_strCommand = c.command;

    RefreshPropertyPalette(c.whole);

    // Put back before the checks, because the ASSERT below leaves the test at once and would carry
    // the fault and the command name into later tests.
    kvs::testing::faults().clear();
    gEventsCaller.m_strCommand = u"";
    EXPECT_THAT(kvs::testing::journal("host.opm").lines(), ElementsAreArray(c.journal));
    EXPECT_EQ(host::livePaletteObjects(), 0) << "every COM object released";
    EXPECT_EQ(host::pickFirst(), c.pickFirst);
    const std::vector<std::string> lines = MonitorLines();
    const std::vector<std::string> reported(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end());
    if (c.report) {
      // Must stop here on a wrong count, since the next line reads the first element.
      ASSERT_EQ(reported.size(), 1u) << ::testing::PrintToString(reported);
      EXPECT_NE(reported[0].find(c.report), std::string::npos) << reported[0];
    } else {
      EXPECT_TRUE(reported.empty()) << ::testing::PrintToString(reported);
    }
  }
  EXPECT_EQ(gEventsCaller.m_selection.GetSize(), 2) << "the bridge's list is copied, not changed";
  gEventsCaller.m_selection.RemoveAll();
}

}  // namespace KVS_UNITY_ID
}  // namespace
