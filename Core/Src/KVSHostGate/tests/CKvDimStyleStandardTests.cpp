// Tests of the routines that write dimension styles: giving a dimension its style, the standard
// dimension style of a drawing with its children, and the style manager's and the refresh's use of them.
#include <Host/AcAp.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/KvTypXml.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsPtr.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Faults.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "DimStyleTestFixture.h"
#include "Dimensions/CKvDimStyle.h"
#include "KVSHostGate/KvDimStyles.h"
#include "KVSHostGate/KvArrowTypes.h"
#include "Styles/StyleTables.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DimStyleTest;
using kvs::testing::gate::Show;
using ::testing::ElementsAre;

// A record's value as text: arrows as their kinds, the text style as its name, colours as indices.
using RecordText = std::function<std::string(const AcDbDimStyleTableRecord&)>;

// The tests steer the routines from outside, through the style manager's answers, the product code
// and planted faults, and then check the records in the drawing with RecordValue and the log with
// MonitorLines.
class DimStyleWriteTest : public DimStyleTest {
 protected:
  void SetUp() override {
    DimStyleTest::SetUp();
    // EnsureStandardDimStyle takes no style name; it finds it through the style manager, so this
    // answer decides which record the tests look for.
    kvs::testing::kvxctl::styleManagerAnswers().standardDimStyle = u"KvDim";
  }

  // The record's text, or "absent" when the drawing has no such style.
  std::string RecordValue(AcDbDatabase* db, const ACHAR* name, const RecordText& text) {
    AcDbDimStyleTable* table = nullptr;
    EXPECT_EQ(db->getDimStyleTable(table, AcDb::kForRead), Acad::eOk);
    AcDbDimStyleTableRecord* record = nullptr;
    // Any failed lookup ends up as "absent", including one caused by a planted fault. Clear the
    // faults before calling this, or an existing style will look missing.
    const Acad::ErrorStatus es = table->getAt(name, record, AcDb::kForRead);
    table->close();
    if (es != Acad::eOk) return "absent";
    // The text is made while the record is still open; the returned string does not depend on it
    // afterwards.
    std::string value = text(*record);
    record->close();
    return value;
  }
  static std::string DimensionStyleName(const AcDbDimension& dim) {
    return Show(kvs::gate::SymbolRecordName(dim.dimensionStyle()));
  }
};

// ---- Giving a dimension its style ----------------------------------------------------------------------

TEST_F(DimStyleWriteTest, SetDimStyleGivesTheNamedStyleOrItsParent) {
  AddDimStyle(u"Plan", [](AcDbDimStyleTableRecord* r) { r->setDimtxt(9.0); });
  AddDimStyle(u"Plan$0");
  struct Row {
    const ACHAR* name;
    const char* style;
  };
  // Plan$2 does not exist, so the name is cut back to its parent, Plan. Plan$0 does exist and is
  // used as it is.
  for (const Row& row : {Row{u"Plan", "Plan"}, Row{u"Plan$2", "Plan"}, Row{u"Plan$0", "Plan$0"}}) {
    SCOPED_TRACE(row.style);
    // This dimension is in no drawing, so the database has to be passed in.
    AcDbRotatedDimension dim;
    EXPECT_EQ(SetDimStyle(&dim, row.name, m_db, false), S_OK);
    EXPECT_EQ(DimensionStyleName(dim), row.style);
    // Without the copy flag the dimension only refers to the style; Plan's height of 9 must not
    // become an override on it.
    EXPECT_FALSE(dim.kvsHasDimOverride(kvs::standin::host::DimVar::DIMTXT));
  }

  // With the copy flag the style's values become the dimension's own; a resident dimension's own
  // database serves when none is given.
  const AcDbObjectId id = Add<AcDbRotatedDimension>();
  AcDbEntity* entity = nullptr;
  // Open for write, since SetDimStyle changes the dimension. It must be closed again at the end of
  // the test.
  ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForWrite), Acad::eOk);
  auto* dim = AcDbRotatedDimension::cast(entity);
  ASSERT_TRUE(dim);
  EXPECT_EQ(SetDimStyle(dim, u"Plan", nullptr, true), S_OK);
  EXPECT_EQ(DimensionStyleName(*dim), "Plan");
  // Both checks are needed: the dimension could also answer 9.0 through its style, so the override
  // flag is what proves the copy.
  EXPECT_TRUE(dim->kvsHasDimOverride(kvs::standin::host::DimVar::DIMTXT));
  EXPECT_EQ(dim->dimtxt(), 9.0);
  dim->close();
  EXPECT_TRUE(MonitorLines().empty());
}

TEST_F(DimStyleWriteTest, SetDimStyleFailuresAreLoggedAndLeaveTheStyle) {
  const AcDbObjectId plan = AddDimStyle(u"Plan");
  // The two flags say whether a dimension and a database are passed at all, arrange plants a
  // fault, and line is the one log line the call must add.
  struct Row {
    const char* what;
    bool dimension;
    bool database;
    const ACHAR* name;
    std::function<void()> arrange;
    HRESULT hr;
    const char* line;
  };
  // Only the missing dimension gives E_INVALIDARG. For "Nope$2" neither the name nor its parent
  // "Nope" exists, yet the failure is logged once. The texts quote the failing expression, so
  // rewording a check in SetDimStyle breaks these rows.
  const Row rows[] = {
      {"no dimension", false, true, u"Plan", nullptr, E_INVALIDARG,
       "ERROR(80070057) 'RETERRIF marco, expr: !pDim '"},
      {"no database", true, false, u"Plan", nullptr, E_FAIL, "ERROR(80004005) 'RETERRIF marco, expr: !pDB '"},
      {"table", true, true, u"Plan",
       [&] { kvs::testing::host::failOpen(m_db->dimStyleTableId(), Acad::eWasOpenForWrite); }, E_FAIL,
       "ERROR(80004005) 'RETERRIF marco, expr: Acad::eOk != pDB->getDimStyleTable(pDST, AcDb::kForRead) '"},
      {"unknown name", true, true, u"Nope$2", nullptr, E_FAIL,
       "ERROR(80004005) 'RETERRIF marco, expr: Acad::eOk != pDST->getAt(stStyle, idStyle) '"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The log grows across rows, so only the lines after this count are compared.
    const std::size_t logged = MonitorLines().size();
    // Not in any drawing, so in the "no database" row there is no database of its own to fall back
    // on.
    AcDbRotatedDimension dim;
    ASSERT_EQ(dim.setDimensionStyle(plan), Acad::eOk);
    // Planted only after the dimension has its first style, so the fault meets SetDimStyle and not
    // the preparation.
    if (row.arrange) row.arrange();
    EXPECT_EQ(SetDimStyle(row.dimension ? &dim : nullptr, row.name, row.database ? m_db : nullptr, true),
              row.hr);
    kvs::testing::faults().clear();
    EXPECT_EQ(dim.dimensionStyle(), plan);
    const std::vector<std::string> lines = MonitorLines();
    EXPECT_THAT(std::vector<std::string>(lines.begin() + logged, lines.end()), ElementsAre(row.line));
  }

  // The dimension's own refusals: a style of another drawing, a copy of values that cannot be read (the
  // earlier style is put back).
  const AcDbObjectId plan2 = AddDimStyle(u"Plan2");
  // The dimension must live in m_db here: the first refusal needs a style from another drawing,
  // and the second call passes no database.
  const AcDbObjectId id = Add<AcDbRotatedDimension>();
  AcDbEntity* entity = nullptr;
  ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForWrite), Acad::eOk);
  auto* dim = AcDbRotatedDimension::cast(entity);
  ASSERT_TRUE(dim);
  ASSERT_EQ(dim->setDimensionStyle(plan), Acad::eOk);
  const std::size_t logged = MonitorLines().size();
  // A second drawing with its own Standard. The name is found there, but the id belongs to the
  // wrong database, so the failure comes from setDimensionStyle and not from the lookup.
  AcDbDatabase other(true, true);
  EXPECT_EQ(SetDimStyle(dim, u"Standard", &other, false), E_FAIL);
  // The fault is on the record, not the table: finding the name and setting the style still work,
  // and only copying the values fails. That is the path on which the earlier style has to be
  // restored.
  kvs::testing::host::failOpen(plan2, Acad::eWasOpenForWrite);
  EXPECT_EQ(SetDimStyle(dim, u"Plan2", nullptr, true), E_FAIL);
  kvs::testing::faults().clear();
  // One check covers both refusals, since neither may leave the dimension with another style.
  EXPECT_EQ(dim->dimensionStyle(), plan);
  dim->close();
  const std::vector<std::string> lines = MonitorLines();
  EXPECT_THAT(std::vector<std::string>(lines.begin() + logged, lines.end()),
              ElementsAre("ERROR(80004005) 'RETERRIF marco, expr: Acad::eOk != pDim->setDimensionStyle(idStyle) '",
                          "ERROR(80004005) 'RETERRIF marco, expr: Acad::eOk != esCopy '"));
}

// ---- The standard dimension style ------------------------------------------------------------------

#define KVS_V(stem) [](const AcDbDimStyleTableRecord& r) { return Show(r.dim##stem()); }
// A null block id is reported as "null" rather than as a kind, so a row can tell an arrow that was
// cleared from one that names a block.
#define KVS_ARROW(stem)                                                                     \
  [](const AcDbDimStyleTableRecord& r) {                                                    \
    return r.dim##stem().isNull() ? std::string("null")                                     \
                                  : std::to_string(KvGetArrowTypeByBlockId(r.dim##stem())); \
  }
#define KVS_INDEX(stem) \
  [](const AcDbDimStyleTableRecord& r) { return std::to_string(r.dim##stem().colorIndex()); }
#define KVS_WEIGHT(stem) \
  [](const AcDbDimStyleTableRecord& r) { return std::to_string(static_cast<int>(r.dim##stem())); }
// Compares names because object ids differ from one drawing to the next.
#define KVS_TEXTSTYLE \
  [](const AcDbDimStyleTableRecord& r) { return Show(kvs::gate::SymbolRecordName(r.dimtxsty())); }

// The five cases of a new drawing: product 8 (over standard 1), standards 1, 2 and 1024, another one.
constexpr int kCases = 5;
struct Case {
  const char* name;
  std::int32_t product;
  std::int32_t standard;
};
// The order fixes the columns of ValueRow::expected. The first two cases share standard 1 and
// differ only in the product, which shows that product 8 takes precedence: DIMDLI is 8 there and
// 10 without it.
constexpr Case kCaseList[kCases] = {{"product 8", 8, 1},
                                    {"standard 1", 1, 1},
                                    {"standard 2", 1, 2},
                                    {"standard 1024", 1, 1024},
                                    {"standard 5", 1, 5}};
// Half of pi in radians, rounded to the nine significant digits in which the value is printed.
constexpr const char* kRightAngle = "1.57079633";

// One variable of one record with its text for each case. "-" is not compared literally: the test
// replaces it with what an untouched record gives, so host defaults are not repeated here.
struct ValueRow {
  const ACHAR* suffix;  // the style's own record (empty) or a child
  const char* variable;
  RecordText text;
  const char* expected[kCases];  // "-": as a new record has it; "absent": no such child
};

TEST_F(DimStyleWriteTest, StandardStyleValuesAndChildrenByProductAndStandard) {
  // Child rows show how the child was made. Under standard 1, $3 has DIMDLI 10, copied from the
  // filled parent; under standard 2 it has the new record's value, although the parent has 7.
  // Product 8 and standard 5 make no children, and the $0 row checks that no case makes that one.
  const ValueRow rows[] = {
      {u"", "DIMDLI", KVS_V(dli), {"8", "10", "7", "7", "3.75"}},
      {u"", "DIMEXE", KVS_V(exe), {"1", "1.25", "2", "2", "1.25"}},
      {u"", "DIMEXO", KVS_V(exo), {"0", "0", "0.625", "0.625", "0.625"}},
      {u"", "DIMASZ", KVS_V(asz), {"3", "5", "2.5", "2.5", "2.5"}},
      {u"", "DIMCEN", KVS_V(cen), {"3", "5", "2.5", "2.5", "2.5"}},
      {u"", "DIMSD1", KVS_V(sd1), {"true", "-", "false", "false", "-"}},
      {u"", "DIMSD2", KVS_V(sd2), {"true", "-", "false", "false", "-"}},
      {u"", "DIMSE1", KVS_V(se1), {"true", "-", "false", "false", "-"}},
      {u"", "DIMSE2", KVS_V(se2), {"true", "-", "false", "false", "-"}},
      {u"", "DIMTXSTY", KVS_TEXTSTYLE, {"Standard", "Standard", "Standard", "Standard", "Standard"}},
      {u"", "DIMTXT", KVS_V(txt), {"3", "5", "2.5", "2.5", "2.5"}},
      {u"", "DIMTAD", KVS_V(tad), {"1", "1", "1", "1", "1"}},
      {u"", "DIMGAP", KVS_V(gap), {"1", "2", "1", "1", "1"}},
      {u"", "DIMTIX", KVS_V(tix), {"true", "-", "-", "-", "-"}},
      {u"", "DIMTIH", KVS_V(tih), {"false", "false", "false", "false", "false"}},
      {u"", "DIMTOH", KVS_V(toh), {"false", "true", "false", "false", "false"}},
      {u"", "DIMTFILL", KVS_V(tfill), {"1", "1", "1", "1", "1"}},
      {u"", "DIMTMOVE", KVS_V(tmove), {"0", "1", "1", "1", "0"}},
      {u"", "DIMTOFL", KVS_V(tofl), {"false", "true", "true", "true", "true"}},
      {u"", "DIMSCALE", KVS_V(scale), {"0.1", "0", "2", "2", "0"}},
      {u"", "DIMDEC", KVS_V(dec), {"2", "3", "3", "3", "2"}},
      {u"", "DIMADEC", KVS_V(adec), {"0", "3", "3", "3", "0"}},
      {u"", "DIMZIN", KVS_V(zin), {"0", "8", "8", "8", "8"}},
      {u"", "DIMAZIN", KVS_V(azin), {"0", "2", "2", "2", "0"}},
      {u"", "DIMTZIN", KVS_V(tzin), {"-", "8", "8", "8", "8"}},
      {u"", "DIMRND", KVS_V(rnd), {"0", "0", "0", "0", "0"}},
      {u"", "DIMDSEP", KVS_V(dsep), {".", ",", ",", ",", "."}},
      {u"", "DIMJOGANG", KVS_V(jogang), {"-", kRightAngle, kRightAngle, kRightAngle, "-"}},
      {u"", "DIMTFAC", KVS_V(tfac), {"-", "0.75", "0.75", "0.75", "1"}},
      {u"", "DIMARCSYM", KVS_V(arcsym), {"-", "1", "1", "1", "-"}},
      {u"", "DIMBLK", KVS_ARROW(blk), {"-", "-", "3", "3", "-"}},
      {u"", "DIMBLK1", KVS_ARROW(blk1), {"-", "-", "3", "3", "-"}},
      {u"", "DIMBLK2", KVS_ARROW(blk2), {"-", "-", "3", "3", "-"}},
      {u"", "DIMSAH", KVS_V(sah), {"-", "-", "false", "false", "-"}},
      {u"", "DIMLDRBLK", KVS_ARROW(ldrblk), {"-", "-", "null", "null", "-"}},
      {u"", "DIMCLRD", KVS_INDEX(clrd), {"-", "-", "0", "0", "-"}},
      {u"", "DIMCLRE", KVS_INDEX(clre), {"-", "-", "0", "0", "-"}},
      {u"", "DIMLWD", KVS_WEIGHT(lwd), {"-", "-", "-2", "-2", "-"}},
      {u"", "DIMLWE", KVS_WEIGHT(lwe), {"-", "-", "-2", "-2", "-"}},
      {u"", "DIMDLE", KVS_V(dle), {"-", "-", "2", "2", "-"}},
      {u"", "DIMALTD", KVS_V(altd), {"-", "-", "-", "-", "3"}},
      {u"", "DIMALTTD", KVS_V(alttd), {"-", "-", "-", "-", "3"}},
      {u"", "DIMALTF", KVS_V(altf), {"-", "-", "-", "-", "0.0394"}},
      {u"", "DIMTOLJ", KVS_V(tolj), {"-", "-", "-", "-", "0"}},
      {u"", "DIMTDEC", KVS_V(tdec), {"-", "-", "-", "-", "2"}},
      // Children: standard 1 copies the filled record, standards 2 and 1024 make new ones.
      {u"$3", "DIMUPT", KVS_V(upt), {"absent", "true", "true", "true", "absent"}},
      {u"$3", "DIMATFIT", KVS_V(atfit), {"absent", "2", "1", "1", "absent"}},
      {u"$3", "DIMTMOVE", KVS_V(tmove), {"absent", "0", "0", "0", "absent"}},
      {u"$3", "DIMDLI", KVS_V(dli), {"absent", "10", "-", "-", "absent"}},
      {u"$3", "DIMTOFL", KVS_V(tofl), {"absent", "true", "true", "true", "absent"}},
      {u"$3", "DIMBLK1", KVS_ARROW(blk1), {"absent", "-", "5", "5", "absent"}},
      {u"$2", "DIMTMOVE", KVS_V(tmove), {"absent", "0", "-", "-", "absent"}},
      {u"$2", "DIMDLI", KVS_V(dli), {"absent", "10", "7", "7", "absent"}},
      {u"$2", "DIMBLK", KVS_ARROW(blk), {"absent", "-", "5", "5", "absent"}},
      {u"$2", "DIMDSEP", KVS_V(dsep), {"absent", ",", ",", ",", "absent"}},
      {u"$2", "DIMSCALE", KVS_V(scale), {"absent", "0", "2", "2", "absent"}},
      {u"$2", "DIMCLRD", KVS_INDEX(clrd), {"absent", "-", "0", "0", "absent"}},
      {u"$7", "DIMLDRBLK", KVS_ARROW(ldrblk), {"absent", "absent", "14", "14", "absent"}},
      {u"$7", "DIMASZ", KVS_V(asz), {"absent", "absent", "1", "1", "absent"}},
      {u"$7", "DIMTXSTY", KVS_TEXTSTYLE, {"absent", "absent", "Standard", "Standard", "absent"}},
      {u"$4", "DIMJOGANG", KVS_V(jogang), {"absent", "absent", kRightAngle, kRightAngle, "absent"}},
      {u"$4", "DIMCEN", KVS_V(cen), {"absent", "absent", "2.5", "2.5", "absent"}},
      {u"$4", "DIMTZIN", KVS_V(tzin), {"absent", "absent", "8", "8", "absent"}},
      {u"$0", "DIMTXT", KVS_V(txt), {"absent", "absent", "absent", "absent", "absent"}},
  };
  // Set before any style is made. The DIMSCALE row expects 2 for standards 2 and 1024, but 0.1 for
  // product 8 and 0 for standards 1 and 5.
  kvs::testing::kvxctl::styleManagerAnswers().styles.SetCurrentScale(2.0, true);
  // An untouched record in no drawing, the source of the "-" values.
  const AcDbDimStyleTableRecord fresh;
  for (int c = 0; c < kCases; ++c) {
    SCOPED_TRACE(kCaseList[c].name);
    kvs::testing::kvtyp::context().setProductCode(kCaseList[c].product);
    kvs::testing::kvxctl::styleManagerAnswers().standard = kCaseList[c].standard;
    // Each case gets its own new drawing; in a shared one the second case would find KvDim already
    // there and leave it as it was.
    auto* db = new AcDbDatabase(true, true);
    // The text style id must come from this same drawing, as an id from m_db could not be stored
    // in its records.
    AcDbTextStyleTable* styles = nullptr;
    AcDbObjectId textStyle;
    ASSERT_EQ(db->getTextStyleTable(styles, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(styles->getAt(u"Standard", textStyle), Acad::eOk);
    styles->close();
    // The first flag asks for a refill, the last for making the style current. Both are off, yet
    // the style is filled and gets its children, because the drawing does not have it yet.
    EnsureStandardDimStyle(db, false, textStyle, false);
    // The children's arrow blocks belong to the style's drawing, not to the working one.
    AcDbBlockTable* blocks = nullptr;
    ASSERT_EQ(m_db->getBlockTable(blocks, AcDb::kForRead), Acad::eOk);
    // m_db is the drawing at hand while db is being filled, so an arrow block made in the wrong
    // database would turn up here.
    EXPECT_FALSE(blocks->has(u"_Open30"));
    blocks->close();
    for (const ValueRow& row : rows) {
      SCOPED_TRACE(Show(KvsStringW(row.suffix)) + " " + row.variable);
      const std::u16string name = u"KvDim" + std::u16string(row.suffix);
      // The std::string makes this a comparison of text; two const char pointers would be compared
      // by address. For a child, "-" means the value of a new record, not the parent's.
      const std::string expected = row.expected[c] == std::string("-") ? row.text(fresh) : row.expected[c];
      EXPECT_EQ(RecordValue(db, name.c_str(), row.text), expected);
    }
    delete db;
  }
}

TEST_F(DimStyleWriteTest, AnExistingStandardStyleIsKeptMadeCurrentOrRefilled) {
  kvs::testing::kvxctl::styleManagerAnswers().standard = 2;
  const AcDbObjectId standard = m_db->dimstyle();
  const AcDbObjectId kvDim = AddDimStyle(u"KvDim", [](AcDbDimStyleTableRecord* r) { r->setDimtxt(9.0); });
  // The 9 differs from the 1 that standard 2 gives a new $7 child, so the refill further down
  // shows whether this child was overwritten.
  AddDimStyle(u"KvDim$7", [](AcDbDimStyleTableRecord* r) { r->setDimasz(9.0); });
  const RecordText txt = KVS_V(txt);
  const RecordText asz = KVS_V(asz);

  // Found, no refill: nothing changes; make-current alone makes it DIMSTYLE with its values.
  EnsureStandardDimStyle(m_db, false, m_trueType, false);
  EXPECT_EQ(RecordValue(m_db, u"KvDim", txt), "9");
  EXPECT_EQ(RecordValue(m_db, u"KvDim$2", txt), "absent");
  EXPECT_EQ(m_db->dimstyle(), standard);
  // An override left on the old current style. Making KvDim current must replace it, or the read
  // below would answer 7.5.
  SetVar(u"DIMTXT", 7.5);
  EnsureStandardDimStyle(m_db, false, m_trueType, true);
  EXPECT_EQ(m_db->dimstyle(), kvDim);
  // KvDim is current now, so this read answers the drawing's current values and not just the
  // record; 9.0 proves that they were loaded too.
  EXPECT_EQ(Read(u"KvDim")->GetTextHeight(), 9.0) << "the current values are the style's";
  EXPECT_EQ(RecordValue(m_db, u"KvDim", txt), "9");

  // A lookup failing otherwise than with "not found" leaves the drawing as it is.
  kvs::testing::host::failOpen(kvDim, Acad::eWasOpenForWrite);
  // Refill is asked for, but the record cannot be opened. This must not be taken for a missing
  // style: neither the values nor the children may be written.
  EnsureStandardDimStyle(m_db, true, m_trueType, false);
  kvs::testing::faults().clear();
  EXPECT_EQ(RecordValue(m_db, u"KvDim", txt), "9");
  EXPECT_EQ(RecordValue(m_db, u"KvDim$2", txt), "absent");

  // Refill: the values of the standard, and the children, but an existing child keeps its values.
  EnsureStandardDimStyle(m_db, true, m_trueType, false);
  // Goes from 9 to the 2.5 of standard 2; the text style becomes the one passed in.
  EXPECT_EQ(RecordValue(m_db, u"KvDim", txt), "2.5");
  EXPECT_EQ(RecordValue(m_db, u"KvDim", KVS_TEXTSTYLE), "TT");
  EXPECT_EQ(RecordValue(m_db, u"KvDim$7", asz), "9");
  // Missing children are added by a refill as well, not only when the style is first made.
  EXPECT_EQ(RecordValue(m_db, u"KvDim$2", txt), "2.5");

  // Standard 1 copies the record; a copy whose name exists already is dropped.
  kvs::testing::kvxctl::styleManagerAnswers().standard = 1;
  // The style now has children from standard 2, so the copies that standard 1 makes for $3 and $2
  // meet names already in use.
  EnsureStandardDimStyle(m_db, true, m_trueType, false);
  EXPECT_EQ(RecordValue(m_db, u"KvDim", txt), "5");
  // Standard 1 would give a new $3 child the value 2, as the table above shows; 1 means the older
  // record survived.
  EXPECT_EQ(RecordValue(m_db, u"KvDim$3", KVS_V(atfit)), "1") << "the child of standard 2 stays";
}

// ---- The settings file's defaults -------------------------------------------------------------------------

TEST_F(DimStyleWriteTest, XmlDefaultsSetTheDecimalsNamedForTheStandardStyle) {
  // Upper and lower case names both match. The prop with "four" is logged and skipped, the one
  // without a name is skipped silently, and reading goes on to the later dimadec of 6. The 7
  // belongs to another style and must not appear.
  const char16_t* settings =
      uR"(<dimstyles>
  <dimstyle name="Other"><prop name="dimdec" value="7"/></dimstyle>
  <dimstyle name="KvDim">
    <prop name="DIMDEC" value="4"/>
    <prop name="dimscale" value="5"/>
    <prop name="dimadec" value="four"/>
    <prop value="8"/>
    <prop name="dimadec" value="6"/>
  </dimstyle>
</dimstyles>)";
  struct Row {
    const char* what;
    const char16_t* document;  // null: no settings document
    const char* dec;
    const char* adec;
    std::vector<std::string> lines;
  };
  // Without a matching style, the 2 and 0 are the values that standard 5 gives in the table above.
  // The unreadable number accounts for the single log line.
  const Row rows[] = {
      {"no settings", nullptr, "2", "0", {}},
      {"no dimstyle of the name",
       uR"(<dimstyles><dimstyle name="Other"><prop name="dimdec" value="7"/></dimstyle></dimstyles>)",
       "2",
       "0",
       {}},
      {"the props of the name",
       settings,
       "4",
       "6",
       {"ERROR(80004005) 'ERRCONTINUE2 marco, expr:xmlReadAttribute(pDSProp, _T(\"value\"), i) '"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::size_t logged = MonitorLines().size();
    auto& answers = kvs::testing::kvxctl::styleManagerAnswers();
    // Drops the document of the row before; a row without one must run with no settings at all.
    answers.xmlSettings.reset();
    if (row.document) {
      answers.xmlSettings = std::make_shared<KvXmlSettings>();
      ASSERT_EQ(answers.xmlSettings->LoadText(row.document), S_OK);
    }
    // Refill is on because the first row creates KvDim and the later ones find it there. Without
    // it they would keep the first row's values.
    EnsureStandardDimStyle(m_db, true, m_trueType, false);
    EXPECT_EQ(RecordValue(m_db, u"KvDim", KVS_V(dec)), row.dec);
    EXPECT_EQ(RecordValue(m_db, u"KvDim", KVS_V(adec)), row.adec);
    // The settings offer 5 for dimscale, so 0 shows that the standard's own value was left in
    // place.
    EXPECT_EQ(RecordValue(m_db, u"KvDim", KVS_V(scale)), "0") << "dimscale is not read";
    const std::vector<std::string> lines = MonitorLines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + logged, lines.end()), row.lines);
  }
}

// ---- The style manager and the drawing refresh -----------------------------------------------------------

TEST_F(DimStyleWriteTest, StyleManagerSlot4ReadsARealSnapshot) {
  // Made by hand with a height of 9, so the manager's answer can be traced to this record and not
  // to a default.
  AddDimStyle(u"KvDim", [](AcDbDimStyleTableRecord* r) { r->setDimtxt(9.0); });
  IKvStyleManager& manager = m_styles->manager();
  IKvStyleManager::DimStylePtr standard = manager.GetDimStyle(u"");
  // Stops the test here if nothing was found, since the next lines go through the pointer.
  ASSERT_TRUE(standard.p);
  EXPECT_EQ(Show(standard->GetName()), "KvDim");
  EXPECT_EQ(standard->GetTextHeight(), 9.0);
  // An unknown name gives a null pointer, not an empty snapshot, so callers have to check before
  // use.
  EXPECT_FALSE(manager.GetDimStyle(u"Nope").p);
}

TEST_F(DimStyleWriteTest, RefreshingTheDrawingsStylesMakesTheStandardDimensionStyle) {
  // Starts from a drawing without KvDim; the refresh has to create the style and also make it
  // current.
  ASSERT_EQ(RefreshDrawingStyles(nullptr, false, true), S_OK);
  AcDbDimStyleTable* table = nullptr;
  ASSERT_EQ(m_db->getDimStyleTable(table, AcDb::kForRead), Acad::eOk);
  AcDbObjectId kvDim;
  EXPECT_EQ(table->getAt(u"KvDim", kvDim), Acad::eOk);
  table->close();
  // Compared by id: the current style must be this very record of the drawing.
  EXPECT_EQ(m_db->dimstyle(), kvDim);
  // The dimension style must use the drawing's current text style. The next check pins the name to
  // KvText, because this one alone would also pass if both had stayed at some other style.
  EXPECT_EQ(RecordValue(m_db, u"KvDim", KVS_TEXTSTYLE), Show(kvs::gate::SymbolRecordName(m_db->textstyle())));
  EXPECT_EQ(RecordValue(m_db, u"KvDim", KVS_TEXTSTYLE), "KvText");
}

}  // namespace KVS_UNITY_ID
}  // namespace
