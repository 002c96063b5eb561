// Tests of the text-style cache and the text style objects: snapshots, not-set markers, font facts,
// measuring and writing back.
#include "Styles/CKvTextStyle.h"
#include "Styles/CKvTextStyleCache.h"

#include "StylesTestFixture.h"

#include <Host/Testing/SupportPathTesting.h>
#include <KvsPtr.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/TextMetric.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::StylesTest;
using ::testing::Contains;
using ::testing::HasSubstr;

// Checks a text-style cache and the style objects that read font facts through it, using style
// records of a working drawing. The tests change or add records through the fixture, ask m_cache
// or an object from Make, and compare the answers; the writing tests call update() and reopen the
// record to see what was stored. The cache keeps its last load while the change stamp, the
// database and the exact name stay the same, so a test that edits a record must bump the stamp to
// see the edit. Creation and fallback go through the global gpKvStyleManager, which the fixture
// saves and puts back.
std::string Text(const KvsStringW& text) { return kvs::standin::ToUtf8(static_cast<const WCHAR*>(text)); }

// A style manager whose CreateTextStyle adds the record to the working drawing and records the name.
class CreatingStyleManager final : public IKvStyleManager {
 public:
  KvsStringW CurrentTextStyle(bool standard) override { return standard ? m_standard : m_current; }
  HRESULT CreateTextStyle(const WCHAR* name, IKvTextStyle** style) override {
    // Recorded before the table is opened, so the name shows in m_created even when the creation
    // fails.
    m_created.push_back(name);
    // The caller gets no style object even on success, so it has to find the new record in the
    // table by name.
    if (style) *style = nullptr;
    AcDbTextStyleTable* table = nullptr;
    // Adding a record needs the table open for write. Leaving here comes before the record is
    // allocated, so there is nothing to free.
    if (acdbHostApplicationServices()->workingDatabase()->getTextStyleTable(table, AcDb::kForWrite) != Acad::eOk)
      return E_FAIL;
    auto* record = new AcDbTextStyleTableRecord;
    record->setName(name);
    record->setTextSize(7.0);
    AcDbObjectId id;
    // The status is kept until the record and the table are closed; a table left open for write
    // would make later opens of it fail.
    const Acad::ErrorStatus es = table->add(id, record);
    record->close();
    table->close();
    return es == Acad::eOk ? S_OK : E_FAIL;
  }
  double GetCurrentScale(bool) override { return 1.0; }
  HRESULT SetCurrentScale(double, bool) override { return S_OK; }
  HRESULT GetStandardLinetypeName(std::int32_t, KvsStringW&) override { return E_FAIL; }
  std::int32_t GetStandardLinetypeIndex(const WCHAR*) override { return 0; }
  DWORD GetLineTypeColor(std::int32_t, std::int32_t) override { return 0xFE000000; }
  std::int32_t GetLineTypeWeight(std::int32_t, std::int32_t) override { return -1; }
  HRESULT GetScaleByName(const WCHAR*, double&, bool) override { return E_FAIL; }

  // These are the two fallback names. A test can point m_standard at a name without a record to
  // force the second step, to m_current.
  KvsStringW m_standard = u"Shape";
  KvsStringW m_current = u"TT";
  std::vector<std::u16string> m_created;
};

class TextStyleTest : public StylesTest {
 protected:
  void SetUp() override {
    StylesTest::SetUp();
    // Taken after the base set-up, so the manager that is in place at that point is the one put
    // back.
    m_previous = gpKvStyleManager;
  }
  void TearDown() override {
    // A test's manager is a local object and is already destroyed when this runs, so the global
    // must stop pointing at it before the base tear-down.
    gpKvStyleManager = m_previous;
    StylesTest::TearDown();
  }
  MObjPtr<CKvTextStyle> Make(const char16_t* name, bool create = false) {
    return MObjPtr<CKvTextStyle>(CKvTextStyle::Make(name, m_db, create));
  }

  IKvStyleManager* m_previous = nullptr;
};

// ---- The cache -------------------------------------------------------------------------------------

TEST_F(TextStyleTest, CacheIsKeptWhileStampDatabaseAndExactNameStay) {
  // This second drawing has its own Shape of height 9.0, while the working drawing's Shape has
  // 0.0, so the height tells which database was read.
  AcDbDatabase other(true, true);
  const AcDbObjectId otherShape = AddTextStyle(u"Shape", u"", 9.0, 1.0, 0.0, &other);
  (void)otherShape;
  EXPECT_EQ(m_cache.LoadTextStyle(u"TT", m_db, false).textSize(), 2.5);
  // The rows run in order, each starting from the cache state the row before left. The last row
  // edits Shape to 1.5 without a new stamp: getting 1.5 for "shape" shows that a name differing in
  // case counts as a new request, though it finds the same record.
  struct Row {
    const char* change;
    std::function<void()> before;  // after the record's height became 3.0
    const char16_t* name;
    AcDbDatabase* database;
    double height;
  } rows[] = {
      {"nothing", [] {}, u"TT", m_db, 2.5},
      {"stamp", [] { kvs::testing::kvtyp::objManager().bumpStamp(); }, u"TT", m_db, 3.0},
      {"database", [] {}, u"Shape", &other, 9.0},
      {"back to the drawing", [] {}, u"Shape", m_db, 0.0},
      {"name case", [this] { SetStyleHeight(m_shape, 1.5); }, u"shape", m_db, 1.5},
  };
  // Changed without a new stamp after the cache was filled with 2.5, so the first row must still
  // answer 2.5 and the second, after the bump, 3.0.
  SetStyleHeight(m_trueType, 3.0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    row.before();
    EXPECT_EQ(m_cache.LoadTextStyle(row.name, row.database, false).textSize(), row.height);
    EXPECT_EQ(m_cache.height(), row.height);
  }
}

TEST_F(TextStyleTest, CacheMakesMissingStylesOrFallsBackToStandardThenCurrent) {
  CreatingStyleManager manager;
  gpKvStyleManager = &manager;
  // The first row creates its style. The second may not create, so it gets the standard style
  // Shape. In the third the standard name has no record either, so the current style TT is used.
  struct Row {
    const char16_t* name;
    bool create;
    const char16_t* standard;
    const char* style;
    std::vector<std::u16string> created;
  } rows[] = {
      {u"Made", true, u"Shape", "Made", {u"Made"}},
      {u"Missing", false, u"Shape", "Shape", {}},
      {u"Missing", false, u"Nowhere", "TT", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.style);
    manager.m_created.clear();
    manager.m_standard = row.standard;
    // The last two rows ask for the same name in the same database and differ just in the standard
    // style; without a new stamp the third would be answered from the cache with Shape.
    kvs::testing::kvtyp::objManager().bumpStamp();
    const AcGiTextStyle& style = m_cache.LoadTextStyle(row.name, m_db, row.create);
    EXPECT_EQ(kvs::standin::ToUtf8(style.styleName()), row.style);
    // The expected list is empty for the fallback rows: falling back must not add a style to the
    // drawing.
    EXPECT_EQ(manager.m_created, row.created);
  }
  EXPECT_EQ(m_cache.height(), 2.5) << "the current style's values";
}

TEST_F(TextStyleTest, StyledValuesChangeOnlyBeyondTheTolerance) {
  // The rows share one cache entry and are compared with the values it holds. 3.00005 is 0.00005
  // away from 3.0, so 3.0 stays; 3.0002 is 0.0002 away, so it is taken. The last row gets 2.5, 0.1
  // and 0.9 again, which shows that the overrides did not replace the style's own values.
  struct Row {
    double height, obliquing, width;
    double expectedHeight, expectedObliquing, expectedWidth;
  } rows[] = {
      {0.0, -10.0, 0.0, 2.5, 0.1, 0.9},             // the not-set markers: the style's values
      {3.0, 0.3, 1.2, 3.0, 0.3, 1.2},               //
      {3.00005, 0.30005, 1.20005, 3.0, 0.3, 1.2},   // within 0.0001: unchanged
      {3.0002, 0.3002, 1.2002, 3.0002, 0.3002, 1.2002},
      {0.0, -10.0, 0.0, 2.5, 0.1, 0.9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.height);
    const AcGiTextStyle& style = m_cache.GetStyledTextStyle(u"TT", m_db, row.height, row.obliquing, row.width);
    // The comparison is exact on purpose: a value within the tolerance must leave the old number,
    // not store a nearly equal one.
    EXPECT_EQ(style.textSize(), row.expectedHeight);
    EXPECT_EQ(style.obliquingAngle(), row.expectedObliquing);
    EXPECT_EQ(style.xScale(), row.expectedWidth);
  }
}

// ---- Text style objects ----------------------------------------------------------------------------

TEST_F(TextStyleTest, NotSetMarkersGiveBackTheStylesValues) {
  MObjPtr<CKvTextStyle> style = Make(u"Shape");
  // The rows act on one object and add up: the angle -10.0 set in the third row is still there in
  // the rows after it. A negative width or height changes nothing, while width 0.0 is stored and
  // makes the effective width fall back to 0.8.
  struct Row {
    const char* what;
    std::function<void(CKvTextStyle&)> set;
    double angle, effectiveAngle, width, effectiveWidth, height;
  } rows[] = {
      {"as read", [](CKvTextStyle&) {}, 0.2, 0.2, 0.8, 0.8, 0.0},
      {"angle 0.5", [](CKvTextStyle& s) { s.SetObliquingAngle(0.5); }, 0.5, 0.5, 0.8, 0.8, 0.0},
      {"angle -10", [](CKvTextStyle& s) { s.SetObliquingAngle(-10.0); }, -10.0, 0.2, 0.8, 0.8, 0.0},
      {"width -1 ignored", [](CKvTextStyle& s) { s.SetWidthFactor(-1.0); }, -10.0, 0.2, 0.8, 0.8, 0.0},
      {"width 0", [](CKvTextStyle& s) { s.SetWidthFactor(0.0); }, -10.0, 0.2, 0.0, 0.8, 0.0},
      {"width 1.5", [](CKvTextStyle& s) { s.SetWidthFactor(1.5); }, -10.0, 0.2, 1.5, 1.5, 0.0},
      {"height -1 ignored", [](CKvTextStyle& s) { s.SetHeight(-1.0); }, -10.0, 0.2, 1.5, 1.5, 0.0},
      {"height 3", [](CKvTextStyle& s) { s.SetHeight(3.0); }, -10.0, 0.2, 1.5, 1.5, 3.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.set(*style.p);
    // The plain getter hands back the marker itself, -10.0, while the effective getter replaces it
    // with the record's 0.2.
    EXPECT_EQ(style->GetObliquingAngle(), row.angle);
    EXPECT_EQ(style->GetEffectiveObliquingAngle(), row.effectiveAngle);
    EXPECT_EQ(style->GetWidthFactor(), row.width);
    EXPECT_EQ(style->GetEffectiveWidthFactor(), row.effectiveWidth);
    EXPECT_EQ(style->GetHeight(), row.height);
  }
  EXPECT_EQ(Text(style->GetName()), "Shape");
  EXPECT_EQ(style->GetBaseOffset().x, 0.0);
  // Addresses are compared, so the object must return the shared constant and not a copy of it.
  EXPECT_EQ(style->getTypeID(), &IID_IKvTextStyle);
}

TEST_F(TextStyleTest, FontFactsAreReadOnceAndAShapeFontResolvesThroughTheSupportPath) {
  const std::filesystem::path folder = kvs::testing::scratch() / "fonts";
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the font file is complete before a
  // look-up searches for it.
  std::ofstream(folder / "kvfont.shx") << "font";
  kvs::testing::host::setSupportPath(folder.u16string());
  // No such font is in the folder, so the name must come back just as the record holds it.
  AddTextStyle(u"Lost", u"nofont.shx", 0.0, 1.0, 0.0);
  struct Row {
    const char16_t* name;
    bool trueType;
    std::string font;
    bool italic, bold;
    int charset, pitchAndFamily;
  } rows[] = {
      {u"TT", true, "Arial", false, true, 1, 34},  // the cache sets a typeface again with charset 1
      {u"Shape", false, (folder / "kvfont.shx").string(), false, false, 1, 0},
      {u"Lost", false, "nofont.shx", false, false, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.font);
    MObjPtr<CKvTextStyle> style = Make(row.name);
    // These first two questions make the object read its facts while the record is unchanged.
    // Italic, bold, charset and pitch are asked for only after the change and still give the old
    // values, so the facts are read together, not one by one.
    EXPECT_EQ(style->IsTrueType(), row.trueType);
    EXPECT_EQ(Text(style->GetFontFile()), row.font);
    // Facts read once: a later change of the record does not show.
    AcDbObjectId id;
    ASSERT_EQ(CEntCvt::GetTextStyleId(id, row.name, m_db, false), S_OK);
    AcDbTextStyleTableRecord* record = OpenStyle(id);
    record->setFont(u"Courier", false, true, 0, 49);
    record->setFileName(u"changed.shx");
    record->close();
    // The new stamp makes the cache's copy stale, so an old answer can come from nowhere but the
    // style object itself.
    kvs::testing::kvtyp::objManager().bumpStamp();
    EXPECT_EQ(Text(style->GetFontFile()), row.font);
    EXPECT_EQ(style->IsTrueType(), row.trueType);
    EXPECT_EQ(style->IsItalic(), row.italic);
    EXPECT_EQ(style->IsBold(), row.bold);
    EXPECT_EQ(style->GetCharset(), row.charset);
    EXPECT_EQ(style->GetPitchAndFamily(), row.pitchAndFamily);
  }
}

TEST_F(TextStyleTest, TextWidthIsTheSharedMetricAtTheObjectsHeightAndWidth) {
  struct Row {
    const char16_t* text;
    double height, width;  // as set on the object; width 0: the style's 0.8
    double metricWidth;
  } rows[] = {
      {u"abc", 2.0, 0.0, 0.8},
      {u"abc  ", 2.0, 0.0, 0.8},  // trailing spaces count (pen-ups)
      {u"abc", 3.0, 1.5, 1.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kvs::standin::ToUtf8(row.text));
    MObjPtr<CKvTextStyle> style = Make(u"Shape");
    // The expected width takes no angle, so this shows that obliquing has no part in the measured
    // width.
    style->SetObliquingAngle(0.7);
    style->SetHeight(row.height);
    style->SetWidthFactor(row.width);
    EXPECT_DOUBLE_EQ(style->GetTextWidth(row.text),
                     kvs::standin::MeasureText(row.text, row.height, row.metricWidth).width);
  }
  MObjPtr<CKvTextStyle> style = Make(u"Shape");
  // Leaves TT at an overridden height of 4.0 in the shared cache, to be checked after the
  // measuring below.
  m_cache.GetStyledTextStyle(u"TT", m_db, 4.0, 0.0, 0.0);
  EXPECT_EQ(style->GetTextWidth(u""), 0.0);
  EXPECT_EQ(style->GetTextWidth(nullptr), 0.0);
  EXPECT_EQ(kvs::standin::ToUtf8(m_cache.LoadTextStyle(u"TT", m_db, false).styleName()), "TT") << "cache untouched";
  // The record's own height is 2.5, so 4.0 shows that measuring neither reloaded the cache nor
  // dropped its override.
  EXPECT_EQ(m_cache.LoadTextStyle(u"TT", m_db, false).textSize(), 4.0);
}

TEST_F(TextStyleTest, UpdateWritesAShapeFontStyle) {
  MObjPtr<CKvTextStyle> style = Make(u"Shape");
  // A null name keeps the object's name, so update() still finds the Shape record; just the font
  // file changes.
  style->SetFont(nullptr, u"other.shx");
  style->SetHeight(4.0);
  style->SetWidthFactor(1.2);
  style->SetObliquingAngle(0.3);
  EXPECT_EQ(style->update(), S_OK);
  AcDbTextStyleTableRecord* record = OpenStyle(m_shape);
  const ACHAR* file = nullptr;
  record->fileName(file);
  // The file name is stored as given, not as a resolved path.
  EXPECT_EQ(kvs::standin::ToUtf8(file), "other.shx");
  EXPECT_EQ(record->textSize(), 4.0);
  EXPECT_EQ(record->xScale(), 1.2);
  EXPECT_EQ(record->obliquingAngle(), 0.3);
  record->close();
}

// Only the height set, no font fact asked for: the record keeps its font (file or typeface), width and
// obliquing.
TEST_F(TextStyleTest, UpdateKeepsTheRecordsWidthAndObliquingWhileNotSet) {
  struct Row {
    const char16_t* name;
    AcDbObjectId id;
    std::string file, typeface;
    double width, obliquing;
    bool bold;
    int charset, pitchAndFamily;
    bool askFirst;  // the font facts asked for (through the cache) before the update
  } rows[] = {
      {u"Shape", m_shape, "kvfont", "", 0.8, 0.2, false, 0, 0, false},
      {u"TT", m_trueType, "", "Arial", 0.9, 0.1, true, 204, 34, false},
      {u"TT", m_trueType, "", "Arial", 0.9, 0.1, true, 204, 34, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Text(row.name) + (row.askFirst ? " asked first" : ""));
    MObjPtr<CKvTextStyle> style = Make(row.name);
    // The cache answers 1 while the TT record holds 204. Asking first therefore checks that
    // update() does not write the cache's 1 over the record's 204.
    if (row.askFirst) EXPECT_EQ(style->GetCharset(), 1) << "the cache's answer";
    style->SetHeight(4.0);
    EXPECT_EQ(style->update(), S_OK);
    AcDbTextStyleTableRecord* record = OpenStyle(row.id);
    EXPECT_EQ(record->textSize(), 4.0);
    EXPECT_EQ(record->xScale(), row.width);
    EXPECT_EQ(record->obliquingAngle(), row.obliquing);
    const ACHAR* file = nullptr;
    record->fileName(file);
    EXPECT_EQ(kvs::standin::ToUtf8(file ? file : u""), row.file);
    const ACHAR* typeface = nullptr;
    // italic starts as true, so the check for false below proves that font() filled it in.
    bool bold = false, italic = true;
    int charset = 0, pitchAndFamily = 0;
    record->font(typeface, bold, italic, charset, pitchAndFamily);
    EXPECT_EQ(kvs::standin::ToUtf8(typeface ? typeface : u""), row.typeface);
    EXPECT_EQ(bold, row.bold);
    EXPECT_FALSE(italic);
    EXPECT_EQ(charset, row.charset);
    EXPECT_EQ(pitchAndFamily, row.pitchAndFamily);
    record->close();
    if (row.askFirst) EXPECT_EQ(style->GetCharset(), 1) << "the getter keeps the cache's answer";
  }
}

TEST_F(TextStyleTest, UpdateWritesATrueTypeFontAndKeepsWidthAndObliquing) {
  MObjPtr<CKvTextStyle> style = Make(u"TT");
  // The flags here are italic, then bold, the reverse of the record's font() and setFont(), where
  // bold comes first.
  style->SetTrueTypeFont(nullptr, u"Courier", true, false, 0, 49);
  style->SetHeight(5.0);
  style->SetWidthFactor(1.7);
  style->SetObliquingAngle(0.4);
  EXPECT_EQ(style->update(), S_OK);
  AcDbTextStyleTableRecord* record = OpenStyle(m_trueType);
  const ACHAR* typeface = nullptr;
  bool bold = true, italic = false;
  int charset = -1, pitchAndFamily = -1;
  record->font(typeface, bold, italic, charset, pitchAndFamily);
  EXPECT_EQ(kvs::standin::ToUtf8(typeface), "Courier");
  EXPECT_FALSE(bold);
  EXPECT_TRUE(italic);
  EXPECT_EQ(charset, 0);
  EXPECT_EQ(pitchAndFamily, 49);
  EXPECT_EQ(record->textSize(), 5.0);
  // The 1.7 and 0.4 set above are not written for a TrueType style, though the height 5.0 is.
  EXPECT_EQ(record->xScale(), 0.9);
  EXPECT_EQ(record->obliquingAngle(), 0.1);
  record->close();
}

// A height the host refuses (not finite) fails the update and leaves the record as it was: the font
// file, width and obliquing that come after it are not written either.
TEST_F(TextStyleTest, ARefusedHeightLeavesTheRecordAsItWas) {
  // Puts the file, height, width and obliquing into one text, so that a single comparison covers
  // the whole record. It closes the record before returning, because update() has to open it.
  const auto facts = [this] {
    AcDbTextStyleTableRecord* record = OpenStyle(m_shape);
    const ACHAR* file = nullptr;
    record->fileName(file);
    const std::string text = kvs::standin::ToUtf8(file ? file : u"") + " " + std::to_string(record->textSize()) +
                             " " + std::to_string(record->xScale()) + " " + std::to_string(record->obliquingAngle());
    record->close();
    return text;
  };
  const std::string before = facts();
  MObjPtr<CKvTextStyle> style = Make(u"Shape");
  style->SetFont(nullptr, u"other.shx");
  style->SetWidthFactor(1.2);
  style->SetObliquingAngle(0.3);
  // Infinity is accepted by the setter; the refusal comes when update() hands it to the record.
  style->SetHeight(HUGE_VAL);
  EXPECT_EQ(style->update(), E_FAIL);
  EXPECT_EQ(facts(), before);
}

TEST_F(TextStyleTest, UpdateFailures) {
  struct Row {
    const char* what;
    const char16_t* rename;  // given through SetFont
    bool database;
    std::string line;
  } rows[] = {
      {"renamed", u"Renamed", true, "LOGERRIF marco, expr:Acad::eOk != pTST->getAt((LPCTSTR)m_stName, id) "},
      {"empty name", u"", true, "RETERRIF marco, expr: !pDb || m_stName.IsEmpty() "},
      {"no working database", nullptr, false, "RETERRIF marco, expr: !pDb || m_stName.IsEmpty() "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MObjPtr<CKvTextStyle> style = Make(u"Shape");
    // The new name stays in the object and update() looks the record up by it, so "Renamed" finds
    // none instead of renaming Shape. In the last row null keeps the name, so the lack of a
    // database alone causes the failure.
    style->SetFont(row.rename, nullptr);
    if (!row.database) acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    EXPECT_EQ(style->update(), E_FAIL);
    // Put back at once, since the next row's Make and the tear-down work with the drawing again.
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
    EXPECT_THAT(MonitorLines(), Contains(HasSubstr(row.line)));
  }
  EXPECT_TRUE(HasTextStyle(u"Shape"));
  EXPECT_FALSE(HasTextStyle(u"Renamed"));
}

TEST_F(TextStyleTest, AnswersItsOwnInterface) {
  MObjPtr<CKvTextStyle> style = Make(u"Shape");
  void* answer = nullptr;
  EXPECT_EQ(style->QueryInterface(IID_IKvTextStyle, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IKvTextStyle*>(style.p));
  // Gives back the reference that the successful query added.
  static_cast<IKvTextStyle*>(answer)->Release();
  EXPECT_EQ(style->QueryInterface(IID_IKvLayer, &answer), E_NOINTERFACE);
}

}  // namespace KVS_UNITY_ID
}  // namespace
