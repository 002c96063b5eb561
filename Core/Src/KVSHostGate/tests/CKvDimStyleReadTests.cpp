// Tests of reading dimension styles into the snapshot: the current style with its unsaved overrides, a
// child of the current style, other styles, failed reads, the child of a kind, and formatting values.
#include <Host/AcAp.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <KvsPtr.h>
#include <Windows/Testing/Faults.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DimStyleTestFixture.h"
#include "Dimensions/CKvDimStyle.h"
#include "EntCvt/CEntCvt.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DimStyleTest;
using kvs::testing::gate::Dump;
using kvs::testing::gate::Show;

// The cast narrows to the host's 16-bit index type; callers here pass small literals (3 and 5), so
// no digits are lost.
AcCmColor Index(int index) {
  AcCmColor color;
  color.setColorIndex(static_cast<Adesk::Int16>(index));
  return color;
}

// Tests follow one pattern: records are written with AddDimStyle and Change, the drawing's current
// values with SetVar, and the result is taken from the snapshot that Read returns. Keeping stored
// and current values apart lets a test tell which source answered.
class DimStyleReadTest : public DimStyleTest {
 protected:
  // Closes the table before returning, since a table left open for read would block a later open
  // for write, such as adding a style. The id needs no open object to stay usable.
  AcDbObjectId StandardId() {
    AcDbDimStyleTable* table = nullptr;
    AcDbObjectId id;
    EXPECT_EQ(m_db->getDimStyleTable(table, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(table->getAt(u"Standard", id), Acad::eOk);
    table->close();
    return id;
  }
};

// ---- The three sources -------------------------------------------------------------------------------

TEST_F(DimStyleReadTest, TheCurrentStyleAnswersItsUnsavedOverrides) {
  // Unsaved overrides belong to the current style alone, so the rest of the test means nothing
  // unless Standard is current.
  ASSERT_EQ(m_db->dimstyle(), StandardId());
  SetVar(u"DIMTXT", 7.5);
  // Taken before the read and compared after the inner scope, where the smart pointer has released
  // the snapshot; any block still alive then came from the read.
  const std::vector<std::uint64_t> heap = kvs::testing::host::liveHeapBlocks();
  {
    MObjPtr<CKvDimStyle> style = Read(u"Standard");
    EXPECT_EQ(style->GetTextHeight(), 7.5);
    EXPECT_EQ(Show(style->GetName()), "Standard");
  }
  EXPECT_EQ(kvs::testing::host::liveHeapBlocks(), heap) << "the in-memory record is freed";
  // Reading must not save the override: the snapshot says 7.5 while the stored record keeps 2.5.
  EXPECT_EQ(Stored<double>(u"Standard", [](const AcDbDimStyleTableRecord& r) { return r.dimtxt(); }), 2.5);
}

// A current value replaces the child's only where it differs from the parent's record. For DIMTXT
// the parent and the current value are both 2.5, so the child's 3.5 stands; DIMASZ is set to 6 and
// beats the child's 4.
TEST_F(DimStyleReadTest, AChildOfTheCurrentStyleTakesTheOverridesThatDifferFromItsParent) {
  Change(u"Standard", [&](AcDbDimStyleTableRecord* r) {
    r->setDimpost(u"mm");
    r->setDimtxsty(m_shape);
  });
  // Change touches only the record. Without this step DIMPOST and DIMTXSTY would still differ from
  // the parent and count as overrides.
  SetVar(u"DIMSTYLE", u"Standard");  // the current values follow the stored ones again
  AddDimStyle(u"Standard$0", [&](AcDbDimStyleTableRecord* r) {
    r->setDimasz(4.0);
    r->setDimtxt(3.5);
    r->setDimpost(u"cm");
    r->setDimtxsty(m_trueType);
    r->setDimblk1(u"_Dot");
    r->setDimclrd(Index(3));
    r->setDimclre(Index(5));
  });
  SetVar(u"DIMASZ", 6.0);
  SetVar(u"DIMPOST", u"mm");             // equal to the parent's text
  SetVar(u"DIMBLK1", u"_ClosedFilled");  // another block, but the parent's kind (closed filled)
  // The child sets no second arrow of its own, so the 3 expected from GetArrow(1) can come only
  // from this override.
  SetVar(u"DIMBLK2", u"_Oblique");
  SetVar(u"DIMCLRE", 1);

  MObjPtr<CKvDimStyle> child = Read(u"Standard$0");
  EXPECT_EQ(Show(child->GetName()), "Standard$0");
  EXPECT_EQ(child->GetArrowSize(), 6.0) << "the override, not the child's 4";
  EXPECT_EQ(child->GetTextHeight(), 3.5) << "not overridden: the child's own";
  EXPECT_EQ(Show(child->GetPrefixSuffix()), "cm");
  EXPECT_EQ(child->GetArrow(0), 14) << "kinds equal: the child's own arrow";
  EXPECT_EQ(child->GetArrow(1), 3);
  EXPECT_EQ(child->GetExtLineColor(), CEntCvt::ColorFromIndex(1));
  EXPECT_EQ(child->GetDimLineColor(), CEntCvt::ColorFromIndex(3));
  EXPECT_EQ(Show(child->GetTextStyleName()), "TT") << "the current text style is the parent's";

  // The same child record is read again, but now both current values differ from the parent's
  // (m_shape and "mm"), so they win over the child's "TT" and "cm". "Standard" is a text style
  // here.
  SetVar(u"DIMTXSTY", u"Standard");
  SetVar(u"DIMPOST", u"in");
  child = Read(u"Standard$0");
  EXPECT_EQ(Show(child->GetTextStyleName()), "Standard");
  EXPECT_EQ(Show(child->GetPrefixSuffix()), "in");
}

TEST_F(DimStyleReadTest, OtherStylesAnswerTheirRecords) {
  const AcDbObjectId plan = AddDimStyle(u"Plan", [](AcDbDimStyleTableRecord* r) { r->setDimtxt(9.0); });
  AddDimStyle(u"Plan$0", [](AcDbDimStyleTableRecord* r) { r->setDimtxt(4.0); });
  AddDimStyle(u"$0", [](AcDbDimStyleTableRecord* r) { r->setDimtxt(1.5); });
  AddDimStyle(u"Standard$0", [](AcDbDimStyleTableRecord* r) { r->setDimtxt(3.0); });
  // An override on the current style, Standard; none of the three reads that follow may show 7.5.
  SetVar(u"DIMTXT", 7.5);
  EXPECT_EQ(Read(u"Plan")->GetTextHeight(), 9.0);
  EXPECT_EQ(Read(u"Plan$0")->GetTextHeight(), 4.0) << "its parent is not current";
  EXPECT_EQ(Read(u"$0")->GetTextHeight(), 1.5) << "a \"$\" at the start names no parent";

  // With Plan current, Standard$0 is no longer a child of the current style and Standard no longer
  // answers 7.5; both must give their stored heights.
  ASSERT_EQ(m_db->setDimstyle(plan), Acad::eOk);
  EXPECT_EQ(Read(u"Standard$0")->GetTextHeight(), 3.0);
  EXPECT_EQ(Read(u"Standard")->GetTextHeight(), 2.5);
}

TEST_F(DimStyleReadTest, AFailedReadKeepsTheSnapshot) {
  AddDimStyle(u"Plan", [](AcDbDimStyleTableRecord* r) { r->setDimtxt(9.0); });
  const AcDbObjectId locked = AddDimStyle(u"Locked");
  MObjPtr<CKvDimStyle> style = Read(u"Plan");
  // Dumping the snapshot as lines lets one comparison at the end catch a property that a failed
  // read has half replaced.
  const std::vector<std::string> before = Dump(style.p);

  EXPECT_EQ(style->ReadDimStyle(u""), E_FAIL);
  EXPECT_EQ(style->ReadDimStyle(u"Nope"), E_FAIL);
  kvs::testing::host::failOpen(locked, Acad::eWasOpenForWrite);
  EXPECT_EQ(style->ReadDimStyle(u"Locked"), E_FAIL);
  // This fault hits the table, the one before it a single record; both ways of failing to open
  // must leave the snapshot alone.
  kvs::testing::host::failOpen(m_db->dimStyleTableId(), Acad::eWasOpenForWrite);
  EXPECT_EQ(style->ReadDimStyle(u"Plan"), E_FAIL);
  // Cleared first, so that the missing working database alone makes the next read fail.
  kvs::testing::faults().clear();
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(style->ReadDimStyle(u"Plan"), E_FAIL);
  // The working database is global to the process, so it is put back before anything else relies
  // on it.
  acdbHostApplicationServices()->setWorkingDatabase(m_db);

  EXPECT_EQ(Dump(style.p), before);
  EXPECT_TRUE(MonitorLines().empty());
}

// ---- The child of a kind --------------------------------------------------------------------------------

TEST_F(DimStyleReadTest, LoadForKindReadsTheKindsChildOrTheStyleItself) {
  AddDimStyle(u"Plan", [](AcDbDimStyleTableRecord* r) { r->setDimtxt(9.0); });
  // Each child has its own height, so a wrong record shows up even if the name looks right. The
  // suffix digits are not the kind numbers: kind 3 reads $4 and kind 4 reads $3.
  const std::vector<std::pair<const ACHAR*, double>> children = {
      {u"Plan$0", 1.0}, {u"Plan$2", 2.0}, {u"Plan$4", 3.0}, {u"Plan$3", 4.0}, {u"Plan$6", 5.0}};
  // The init capture copies the height because a structured binding cannot be captured by plain
  // name before C++20.
  for (const auto& [name, height] : children)
    AddDimStyle(name, [height = height](AcDbDimStyleTableRecord* r) { r->setDimtxt(height); });
  AddDimStyle(u"Solo", [](AcDbDimStyleTableRecord* r) { r->setDimtxt(6.0); });

  struct Row {
    int kind;
    const char* name;
    double height;
  };
  for (const Row& row :
       {Row{1, "Plan$0", 1.0}, Row{2, "Plan$2", 2.0}, Row{3, "Plan$4", 3.0}, Row{4, "Plan$3", 4.0},
        Row{5, "Plan$6", 5.0}, Row{0, "Plan", 9.0}, Row{6, "Plan", 9.0}}) {
    SCOPED_TRACE(row.kind);
    // Read anew for each row, because LoadForKind may turn the snapshot into the child and change
    // its name.
    MObjPtr<CKvDimStyle> style = Read(u"Plan");
    EXPECT_EQ(style->LoadForKind(row.kind), S_OK);
    EXPECT_EQ(style->GetKind(), row.kind);
    EXPECT_EQ(Show(style->GetName()), row.name);
    EXPECT_EQ(style->GetTextHeight(), row.height);
  }

  // A second call starts from the child's name and reads the child again.
  MObjPtr<CKvDimStyle> plan = Read(u"Plan");
  ASSERT_EQ(plan->LoadForKind(1), S_OK);
  // Moves the stored height from 1.0 to 1.5, so the second call passes only if it goes back to the
  // record.
  Change(u"Plan$0", [](AcDbDimStyleTableRecord* r) { r->setDimtxt(1.5); });
  EXPECT_EQ(plan->LoadForKind(1), S_OK);
  EXPECT_EQ(Show(plan->GetName()), "Plan$0");
  EXPECT_EQ(plan->GetTextHeight(), 1.5);

  // Without the child: the style itself, with the kind stored; both reads failing keep everything.
  MObjPtr<CKvDimStyle> solo = Read(u"Solo");
  EXPECT_EQ(solo->LoadForKind(1), S_OK);
  EXPECT_EQ(Show(solo->GetName()), "Solo");
  EXPECT_EQ(solo->GetKind(), 1);
  // Solo has no child for kind 2 either, so once it is erased both the child's read and the
  // fallback fail. The kind must then stay 1: it may change only with a successful read.
  Change(u"Solo", [](AcDbDimStyleTableRecord* r) { EXPECT_EQ(r->erase(), Acad::eOk); });
  EXPECT_EQ(solo->LoadForKind(2), E_FAIL);
  EXPECT_EQ(solo->GetKind(), 1);
  EXPECT_EQ(Show(solo->GetName()), "Solo");
  EXPECT_EQ(solo->GetTextHeight(), 6.0);
}

// ---- Decimals and formatting ---------------------------------------------------------------------------

TEST_F(DimStyleReadTest, EffectiveDecimalsFollowTheKindAndTheAlternateUnits) {
  // Three different counts, 1, 2 and 3, show which variable supplied the answer.
  AddDimStyle(u"Dec", [](AcDbDimStyleTableRecord* r) {
    r->setDimadec(1);
    r->setDimaltd(2);
    r->setDimdec(3);
    r->setDimalt(true);
  });
  MObjPtr<CKvDimStyle> style = Read(u"Dec");
  EXPECT_EQ(style->GetEffectiveDecimals(), 2) << "alternate units on";
  // There is no Dec$2, so the same record is read again and only the kind changes.
  ASSERT_EQ(style->LoadForKind(2), S_OK);
  EXPECT_EQ(style->GetEffectiveDecimals(), 1) << "angular, even with alternate units on";
  Change(u"Dec", [](AcDbDimStyleTableRecord* r) { r->setDimalt(false); });
  // The old snapshot still holds the angular kind, which would answer 1 whatever DIMALT says.
  style = Read(u"Dec");
  EXPECT_EQ(style->GetEffectiveDecimals(), 3);
}

TEST_F(DimStyleReadTest, FormatValueTable) {
  AddDimStyle(u"Fmt");
  struct Row {
    const char* what;
    int kind, dec, zin, adec, azin, altd, altz;
    bool alt;
    double value;
    const char* text;
  };
  // Rows for the angular and alternate pairs give the other pairs contrary settings, so a wrong
  // choice changes the text. In "angular pair", 0.5 gives ",5" from DIMADEC 1 and DIMAZIN 3; the
  // primary pair would give "0,50" and the alternate one "0,500".
  const Row rows[] = {
      {"zeros hidden", 0, 2, 12, 0, 0, 0, 0, false, 0.5, ",5"},
      {"no separator left at the end", 0, 2, 12, 0, 0, 0, 0, false, 12.0, "12"},
      {"zeros hidden", 0, 2, 12, 0, 0, 0, 0, false, 3.25, "3,25"},
      {"zero itself stays", 0, 2, 12, 0, 0, 0, 0, false, 0.0, "0"},
      {"no decimals, no point", 0, 0, 12, 0, 0, 0, 0, false, 12.0, "12"},
      {"no decimals, zeros shown", 0, 0, 0, 0, 0, 0, 0, false, 12.0, "12"},
      {"trailing zeros shown", 0, 2, 4, 0, 0, 0, 0, false, 0.5, ",50"},
      {"all zeros shown", 0, 2, 0, 0, 0, 0, 0, false, 0.5, "0,50"},
      {"negative", 0, 2, 12, 0, 0, 0, 0, false, -0.5, "-0,5"},
      {"angular pair", 2, 2, 0, 1, 3, 3, 0, true, 0.5, ",5"},
      {"angular pair shown", 2, 2, 12, 1, 0, 3, 12, true, 0.5, "0,5"},
      {"alternate pair", 0, 2, 0, 1, 3, 3, 12, true, 0.25, ",25"},
      {"alternate pair shown", 0, 2, 12, 1, 3, 3, 0, true, 0.25, "0,250"},
      {"a drawing's huge precision is bounded", 0, 100000, 8, 0, 0, 0, 0, false, 0.5, "0,5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row rewrites the same record, so all the fields are set each time and nothing is left
    // over from the row before.
    Change(u"Fmt", [&](AcDbDimStyleTableRecord* r) {
      r->setDimdsep(u',');
      r->setDimdec(row.dec);
      r->setDimzin(row.zin);
      r->setDimadec(row.adec);
      r->setDimazin(row.azin);
      r->setDimaltd(row.altd);
      r->setDimaltz(row.altz);
      r->setDimalt(row.alt);
    });
    MObjPtr<CKvDimStyle> style = Read(u"Fmt");
    // Fmt has no children, so a nonzero kind reads the same record and changes only which pair of
    // variables formats the value.
    if (row.kind) {
      ASSERT_EQ(style->LoadForKind(row.kind), S_OK);
    }
    EXPECT_EQ(Show(style->FormatValue(row.value)), row.text);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
