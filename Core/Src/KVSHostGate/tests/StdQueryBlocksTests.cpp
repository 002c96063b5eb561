// The property getters' block queries: the block's name (a dynamic block's true name), the external
// reference's path, the insertion unit's name and factor, and the factor between two insertion units.
#include "GateHostFixture.h"

#include "PropManager2/BlockUnitQueries.h"
#include "PropManager2/PropertyState.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/DynamicBlockTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

std::string BlockText(const KvsStringW& text) {
  return kvs::standin::ToUtf8(text.GetString());
}

// The two texts tell a failure on the reference's own block from a failure on the dynamic
// definition behind it.
const char kReportBlock[] = "ERROR(80004005) 'RETERRIF3 marco, expr: Acad::eOk != acdbOpenObject(pBTR, "
                            "p->blockTableRecord(), AcDb::kForRead) '";
const char kReportDynamic[] = "ERROR(80004005) 'RETERRIF3 marco, expr: Acad::eOk != acdbOpenObject(pDynBTR, "
                              "dynblk.dynamicBlockTableRecord(), AcDb::kForRead) '";

class BlockQueryTest : public kvs::testing::gate::GateHostTest {
 protected:
  // Dynamic block links are dropped through a static call, so they are not tied to one reference
  // or fixture object. Clearing them here, before the base class tears down, keeps them out of the
  // next test.
  void TearDown() override {
    AcDbDynBlockReference::kvsClearDynamicBlocks();
    GateHostTest::TearDown();
  }
  // A reference to the block in model space.
  AcDbObjectId Insert(const AcDbObjectId& block) { return Append(new AcDbBlockReference(AcGePoint3d(), block)); }
  // What the query gives for the reference, opened for read around it.
  template <class T>
  T Ask(const AcDbObjectId& reference, const std::function<T(const AcDbBlockReference*)>& query) {
    // This function returns a value, so it cannot use ASSERT_EQ. A failed open is recorded by
    // EXPECT_EQ, and the null check then returns T(), which is an empty text or 0.0, instead of
    // calling the query with null.
    AcDbBlockReference* p = nullptr;
    EXPECT_EQ(acdbOpenObject(p, reference, AcDb::kForRead), Acad::eOk);
    if (!p) return T();
    T value = query(p);
    // The value is already held locally, so the reference can be closed before returning and later
    // opens do not meet an open object.
    p->close();
    return value;
  }
  std::string Name(const AcDbObjectId& reference) {
    // The type has to be spelled out, because T cannot be deduced from a plain function passed as
    // std::function.
    return BlockText(Ask<KvsStringW>(reference, GetBlockName));
  }
  // The argument is an earlier MonitorLines().size(), and 0 takes in everything since the test
  // began.
  std::vector<std::string> ReportsSince(std::size_t first) const {
    const std::vector<std::string> all = MonitorLines();
    std::vector<std::string> lines;
    for (std::size_t i = first; i < all.size(); ++i)
      if (all[i].rfind("ERROR", 0) == 0) lines.push_back(all[i]);
    return lines;
  }
  void SetUnits(const AcDbObjectId& block, Adesk::Int16 units) {
    AcDbBlockTableRecord* record = nullptr;
    // A failed ASSERT_EQ leaves only this helper and the calling test goes on. The setter below
    // uses EXPECT_EQ so that the record is closed even if setting the units fails.
    ASSERT_EQ(acdbOpenObject(record, block, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(record->setBlockInsertUnits(units), Acad::eOk);
    record->close();
  }
};

// A plain block's name; a dynamic reference shows its definition's true name, and keeps its own block's
// name (reported) when the definition does not open; a block that does not open is reported.
TEST_F(BlockQueryTest, BlockNames) {
  const AcDbObjectId plain = Insert(AddBlock(u"DOOR"));
  const AcDbObjectId definition = AddBlock(u"DOOR_DYN");
  const AcDbObjectId other = AddBlock(u"WINDOW_DYN");
  // Only this definition gets a true name. The other one has none, so its reference shows its own
  // block name "*U6" and not "WINDOW_DYN".
  ASSERT_EQ(kvs::testing::host::setDynamicBlockTrueName(definition, u"Door (dynamic)"), Acad::eOk);
  const AcDbObjectId dynamic = Insert(AddBlock(u"*U5"));
  ASSERT_EQ(AcDbDynBlockReference::kvsMakeDynamic(dynamic, definition), Acad::eOk);
  const AcDbObjectId withoutTrueName = Insert(AddBlock(u"*U6"));
  ASSERT_EQ(AcDbDynBlockReference::kvsMakeDynamic(withoutTrueName, other), Acad::eOk);

  EXPECT_EQ(Name(plain), "DOOR");
  EXPECT_EQ(Name(dynamic), "Door (dynamic)");
  EXPECT_EQ(Name(withoutTrueName), "*U6");
  EXPECT_TRUE(ReportsSince(0).empty());

  // This has to follow the checks above, since the definition cannot be opened any more. The same
  // reference then falls back from "Door (dynamic)" to "*U5".
  kvs::testing::host::failOpen(definition, Acad::eWasOpenForWrite);
  EXPECT_EQ(Name(dynamic), "*U5");
  EXPECT_EQ(ReportsSince(0), std::vector<std::string>{kReportDynamic});

  const AcDbObjectId broken = AddBlock(u"BROKEN");
  const AcDbObjectId reference = Insert(broken);
  kvs::testing::host::failOpen(broken, Acad::eWasOpenForWrite);
  // Skips the report about the definition, so the next comparison sees only the one for the broken
  // block.
  const std::size_t seen = MonitorLines().size();
  EXPECT_EQ(Name(reference), "");
  EXPECT_EQ(ReportsSince(seen), std::vector<std::string>{kReportBlock});
  EXPECT_NE(m_monitor.records().back().file.find("PropManager2"), std::string::npos);
}

// The path is returned as stored on the block record, even though the reference is unresolved, and
// an ordinary block gives an empty path.
TEST_F(BlockQueryTest, ExternalReferencePath) {
  const AcDbObjectId xrefBlock = AddBlock(u"SITE", true);
  {
    AcDbBlockTableRecord* record = nullptr;
    ASSERT_EQ(acdbOpenObject(record, xrefBlock, AcDb::kForWrite), Acad::eOk);
    record->kvsSetExternalReference(false, AcDb::kXrfUnresolved, u"C:\\plans\\site.dwg", nullptr);
    // The record was opened for write, so it is closed before a reference to the block is made and
    // queried.
    record->close();
  }
  const AcDbObjectId xref = Insert(xrefBlock);
  const AcDbObjectId plain = Insert(AddBlock(u"DOOR"));
  EXPECT_EQ(BlockText(Ask<KvsStringW>(xref, GetXrefPath)), "C:\\plans\\site.dwg");
  EXPECT_EQ(BlockText(Ask<KvsStringW>(plain, GetXrefPath)), "");
}

TEST_F(BlockQueryTest, UnitNameAndFactor) {
  const AcDbObjectId block = AddBlock(u"BOLT");
  const AcDbObjectId reference = Insert(block);
  const AcDbObjectId broken = AddBlock(u"BROKEN");
  const AcDbObjectId brokenReference = Insert(broken);
  // The block factor is measured against this drawing unit, so millimetres (4) give 0.001 and
  // inches (1) give 0.0254.
  ASSERT_EQ(m_db->setInsunits(6), Acad::eOk);  // metres

  // This list is still empty here, and the next query depends on that. The names are added only
  // afterwards, in the order of their unit codes 0 to 5.
  StdPropertyNameList& names = gPropertyState.stdMaps.insertUnitNames;
  kvs::testing::host::failOpen(broken, Acad::eWasOpenForWrite);
  EXPECT_EQ(BlockText(Ask<KvsStringW>(brokenReference, GetBlockUnitName)), "") << "an empty list opens nothing";
  EXPECT_TRUE(ReportsSince(0).empty());
  for (const char16_t* name : {u"Unitless", u"Inches", u"Feet", u"Miles", u"Millimeters", u"Centimeters"})
    names.Add(KvsStringW(name));

  // Code 6 lies past the six names, so it falls back to entry 0, "Unitless", while its factor is a
  // true metre to metre 1.0. Code 0 has the same name and factor, but there because it has no
  // size.
  struct Case {
    Adesk::Int16 units;
    const char* name;
    double factor;
  } cases[] = {{4, "Millimeters", 0.001}, {0, "Unitless", 1.0}, {6, "Unitless", 1.0}, {1, "Inches", 0.0254}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    // Changes the block and not the reference, so both getters must read the unit from the block's
    // record on each call.
    SetUnits(block, c.units);
    EXPECT_EQ(BlockText(Ask<KvsStringW>(reference, GetBlockUnitName)), c.name);
    EXPECT_DOUBLE_EQ(Ask<double>(reference, GetBlockUnitFactor), c.factor);
  }

  EXPECT_EQ(BlockText(Ask<KvsStringW>(brokenReference, GetBlockUnitName)), "");
  // A block that does not open gives 0.0, which sets it apart from the 1.0 of a unitless block.
  EXPECT_EQ(Ask<double>(brokenReference, GetBlockUnitFactor), 0.0);
  // One report comes from the name query and one from the factor query. The query made while the
  // list was empty added none.
  EXPECT_EQ(ReportsSince(0), (std::vector<std::string>{kReportBlock, kReportBlock}));
}

// Codes without a size (unitless, 21 and above, negative) give 1.0; no code reads past the table.
TEST(InsertUnitsFactor, SizedCodesDivideAndOthersGiveOne) {
  // The factor is the size of the first unit divided by the size of the second: inches to
  // millimetres is 0.0254 / 0.001 = 25.4. Code 20 is the last one with a size, and a code without
  // one on either side gives 1.0.
  struct Case {
    int from, to;
    double factor;
  } cases[] = {
      {4, 6, 0.001}, {6, 4, 1000.0}, {1, 4, 25.4}, {20, 6, 3.085677e16}, {0, 6, 1.0}, {6, 0, 1.0},
      {21, 6, 1.0},  {22, 6, 1.0},   {23, 4, 1.0}, {24, 4, 1.0},         {25, 4, 1.0}, {4, 24, 1.0},
      {-1, 4, 1.0},  {4, -7, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    // The comparison allows a few units in the last place, because the quotient is rounded.
    EXPECT_DOUBLE_EQ(GetInsertUnitsFactor(c.from, c.to), c.factor);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
