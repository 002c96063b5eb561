// The property getters' arrowhead names of dimensions and leaders: the local name of the arrowhead block
// (looked up in upper case), the default closed filled arrowhead for a null block, and one report for an
// arrowhead record that does not open.
#include "GateHostFixture.h"

#include "PropManager2/ArrowNameQueries.h"
#include "PropManager2/PropertyState.h"

#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Converting to UTF-8 lets the getters' wide texts be compared with the narrow literals in the
// case tables.
std::string ArrowText(const KvsStringW& text) {
  return kvs::standin::ToUtf8(text.GetString());
}

// The monitor line quotes the failed expression character by character, down to the space before
// the closing quote. Rewording that expression in the getter therefore breaks these tests, and the
// two texts differ only in dimblk() against dimblk2(), which shows which block was tried.
const char kReportDimblk[] =
    "ERROR(80004005) 'RETERRIF3 marco, expr: Acad::eOk != acdbOpenObject(pBTR, p->dimblk(), AcDb::kForRead) '";
const char kReportDimblk2[] =
    "ERROR(80004005) 'RETERRIF3 marco, expr: Acad::eOk != acdbOpenObject(pBTR, p->dimblk2(), AcDb::kForRead) '";

// Every test starts from the same five blocks and name map, so a row's expected text follows from
// which block id it uses.
class ArrowNameTest : public kvs::testing::gate::GateHostTest {
 protected:
  // The base class is set up first because AddBlock and the monitor come from it.
  void SetUp() override {
    GateHostTest::SetUp();
    StdPropertyTextMap& names = gPropertyState.stdMaps.arrowBlockNames;
    // The empty key is the entry for a null block id, which is how the default arrowhead gets its
    // name.
    names.SetAt(KvsStringW(), KvsStringW(u"Closed filled"));
    names.SetAt(KvsStringW(u"_OBLIQUE"), KvsStringW(u"Oblique"));
    names.SetAt(KvsStringW(u"_DOT"), KvsStringW(u"Dot"));
    names.SetAt(KvsStringW(u"_OPEN"), KvsStringW(u"Open"));
    // The mixed case is deliberate: "_Oblique" is found only if the getter turns the block's name
    // into upper case before looking up "_OBLIQUE".
    m_oblique = AddBlock(u"_Oblique");
    m_dot = AddBlock(u"_Dot");
    m_open = AddBlock(u"_OPEN");
    // This block opens but has no entry in the map, so its arrowhead name is empty and nothing is
    // reported.
    m_user = AddBlock(u"MYARROW");
    m_broken = AddBlock(u"_DOT2");
    // From here on each open of this block fails, which drives the fallback and report rows.
    kvs::testing::host::failOpen(m_broken, Acad::eWasOpenForWrite);
  }
  // The failure reports among the monitor lines from the first'th on.
  std::vector<std::string> Reports(std::size_t first = 0) const {
    const std::vector<std::string> all = MonitorLines();
    std::vector<std::string> lines;
    // Monitor lines pile up during a test, so a caller passes the line count taken before its own
    // step to leave out earlier rows. The rfind at position 0 accepts a line only if it begins
    // with "ERROR".
    for (std::size_t i = first; i < all.size(); ++i)
      if (all[i].rfind("ERROR", 0) == 0) lines.push_back(all[i]);
    return lines;
  }

  AcDbObjectId m_oblique, m_dot, m_open, m_user, m_broken;
};

// "Arrow 1" and "Arrow 2" by DIMSAH and the three blocks; a null DIMBLK is the closed filled arrowhead
// and is not reported, a DIMBLK that does not open is reported once per row.
TEST_F(ArrowNameTest, DimensionArrowsBySeparateFlagAndBlocks) {
  // A default-constructed id is the null id, meaning that no block is set.
  const AcDbObjectId none;
  struct Case {
    const char* what;
    bool sah;
    AcDbObjectId blk1, blk2, blk;
    const char* first;
    const char* second;
    // Counts the lines from both getters together. With a DIMBLK that does not open, each of the
    // two getters fails once, which makes 2. Failed separate blocks add none, because the getters
    // fall back silently to DIMBLK.
    int reports;
  } cases[] = {
      {"separate arrowheads", true, m_oblique, m_dot, m_open, "Oblique", "Dot", 0},
      {"separate flag off", false, m_oblique, m_dot, m_open, "Open", "Open", 0},
      {"separate blocks unset", true, none, none, m_dot, "Dot", "Dot", 0},
      {"separate blocks that do not open", true, m_broken, m_broken, m_open, "Open", "Open", 0},
      {"default arrowhead", false, none, none, none, "Closed filled", "Closed filled", 0},
      {"default arrowhead, separate flag on", true, none, none, none, "Closed filled", "Closed filled", 0},
      {"a user block", false, none, none, m_user, "", "", 0},
      {"DIMBLK does not open", false, none, none, m_broken, "", "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t seen = MonitorLines().size();
    AcDbRotatedDimension dimension;
    ASSERT_EQ(dimension.setDimsah(c.sah), Acad::eOk);
    ASSERT_EQ(dimension.setDimblk1(c.blk1), Acad::eOk);
    ASSERT_EQ(dimension.setDimblk2(c.blk2), Acad::eOk);
    ASSERT_EQ(dimension.setDimblk(c.blk), Acad::eOk);
    EXPECT_EQ(ArrowText(GetFirstArrowName(&dimension)), c.first);
    EXPECT_EQ(ArrowText(GetSecondArrowName(&dimension)), c.second);
    EXPECT_EQ(Reports(seen), std::vector<std::string>(c.reports, kReportDimblk));
  }
  // The getters must close each record they open. The broken block is left out, since it never
  // opens.
  for (const AcDbObjectId& id : {m_oblique, m_dot, m_open, m_user}) EXPECT_TRUE(kvs::testing::gate::IsClosed(id));
}

// DIMBLK is set to the "Open" arrowhead in each row, so a getter that read it instead of DIMBLK2
// would return "Open" and fail all three rows.
TEST_F(ArrowNameTest, RadialArrowIsDimblk2) {
  struct Case {
    const char* what;
    AcDbObjectId blk2;
    const char* text;
    int reports;
  } cases[] = {
      {"a block", m_oblique, "Oblique", 0},
      {"default arrowhead", AcDbObjectId(), "Closed filled", 0},
      {"does not open", m_broken, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t seen = MonitorLines().size();
    AcDbRadialDimension dimension;
    ASSERT_EQ(dimension.setDimblk(m_open), Acad::eOk);
    ASSERT_EQ(dimension.setDimblk2(c.blk2), Acad::eOk);
    EXPECT_EQ(ArrowText(GetRadialArrowName(&dimension)), c.text);
    EXPECT_EQ(Reports(seen), std::vector<std::string>(c.reports, kReportDimblk2));
  }
  // The last record belongs to the row that does not open, so that row has to stay last if a later
  // one could write to the monitor. The check ties the report to the getter's own source folder.
  EXPECT_NE(m_monitor.records().back().file.find("PropManager2"), std::string::npos);
}

// A leader treats a block that does not open like a null one: it shows the default arrowhead and
// writes no report, unlike the dimension getters. With the arrowhead switched off, the null block
// gives an empty text instead of "Closed filled".
TEST_F(ArrowNameTest, LeaderArrowWithoutReports) {
  struct Case {
    const char* what;
    AcDbObjectId block;
    bool arrowHead;
    const char* text;
  } cases[] = {
      {"a block", m_dot, true, "Dot"},
      {"default arrowhead", AcDbObjectId(), true, "Closed filled"},
      {"no arrowhead", AcDbObjectId(), false, ""},
      {"a block that does not open", m_broken, true, "Closed filled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbLeader leader;
    ASSERT_EQ(leader.setDimldrblk(c.block), Acad::eOk);
    ASSERT_EQ(c.arrowHead ? leader.enableArrowHead() : leader.disableArrowHead(), Acad::eOk);
    EXPECT_EQ(ArrowText(GetLeaderArrowName(&leader)), c.text);
  }
  EXPECT_TRUE(Reports().empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
