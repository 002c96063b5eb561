// The dimension text between a host dimension and the platform dimension's record: the host text taken
// into the record (unedited or edited by the user), the text written back with its check against the
// older rules, and the value and fit parses.
#include "Dimensions/KvBuildDimText.h"
#include "Dimensions/KvDbDimension.h"
#include "Dimensions/KvDbDimensionExchange.h"

#include "BaseStylesFixture.h"
#include "GateHostFixture.h"

#include <Host/AcDbDimensions.h>
#include <Host/AcDbXdata.h>
#include <KvxCtl/Testing/DimensionDouble.h>
#include <Windows/Com.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The read tests use this bit as both a starting value and an expected result. The compare bit
// below is a request that a write uses up: the write tests expect it cleared afterwards.
constexpr std::uint32_t kFollows = KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT;
constexpr std::uint32_t kCompare = KVS_DIMDATA_COMPARE_TEXT_RULES;
constexpr double kNoValue = CTechSize::kNoValue;

// Copies the text into a std::u16string so that a comparison with a char16_t literal goes by
// content, not by pointer.
std::u16string Str(const KvsStringW& text) { return text.GetString(); }


// Pairs a rotated host dimension, which stays outside any database, with a platform dimension kept
// by a holder. The exchange functions get the host dimension and m_party, and the tests read the
// outcome back through Data() and HostText().
class DimensionTextExchangeTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    ASSERT_EQ(kvs::testing::makeTestDimension(kvs::testing::gate::NewWorkId(), &m_holder), S_OK);
    m_sink = m_holder->dimension();
    m_party.sink = static_cast<IKvEntity*>(m_sink);
    // The party points at the sink's own record, not at a copy, so whatever an exchange function
    // changes shows up in Data().
    m_party.data = &m_sink->record;
    // The dimension is not appended to a database here, so the fixture keeps ownership and
    // TearDown deletes it.
    m_dim = new AcDbRotatedDimension;
    m_dim->setXLine1Point(AcGePoint3d(0, 0, 0));
    m_dim->setXLine2Point(AcGePoint3d(10, 0, 0));
    m_dim->setDimLinePoint(AcGePoint3d(0, 5, 0));
  }
  void TearDown() override {
    delete m_dim;
    m_holder->Release();
    // The decimal point is shared state that outlives a test, so the default is put back for
    // whatever runs next.
    kvs::standin::SetDecimalPoint(u'.');
    GateHostTest::TearDown();
  }

  KvDimensionData& Data() { return m_sink->record; }
  // A record with every part of a built text and the size's limits.
  void FillParts(std::int32_t format) {
    // This is not a full reset. valueText and dataFlags keep what the previous row left, so a test
    // that loops over rows sets the flags itself after this call.
    KvDimensionData& d = Data();
    d.textFormat = format;
    d.dimtfac = 1.0;
    d.dimlunit = 2;
    d.dimtxt = 2.5;
    d.prefixText = u"P";
    d.suffixText = u"s";
    d.fitText = u"H7";
    d.noteText = u"n";
    d.upperDeviation = u"+0.1";
    d.lowerDeviation = u"-0.1";
    d.markerText = u"M";
    d.frameKind = 1;
    d.symbol = 2;
    // The deviations are filled twice, as texts above and as numbers here, because an edited host
    // text has to clear both.
    d.techSize.SetDeviations(0.1, -0.1);
    d.lastHostText = u"last";
  }
  std::u16string HostText() {
    // The host hands out an allocated string that the caller must free, so it is copied before
    // acutDelString releases it.
    ACHAR* raw = m_dim->dimensionText();
    std::u16string text(raw);
    acutDelString(raw);
    return text;
  }

  kvs::testing::gate::ScopedBaseStyles m_styles;
  kvs::testing::TestDimensionHolder* m_holder = nullptr;
  kvs::testing::TestDimension* m_sink = nullptr;
  kvdim::ExchangeParty m_party;
  AcDbRotatedDimension* m_dim = nullptr;
};

// ---- Reading the host text ----

struct ReadRow {
  const char* name;
  // The format the record starts with decides how an unedited text is recognised: 5 compares with
  // lastHostText, 4 with a rebuilt text, and 1 also accepts the spaced form.
  std::int32_t format;
  // The host text, given the record as filled (the builders' texts for unedited rows).
  std::function<KvsStringW(AcDbDimension*, KvDimensionData&)> hostText;
  bool edited;
  const char16_t* valueText;  // of an edited row
  // For an unedited row this only picks the starting flags: false starts with the bit set, and the
  // read must leave it set.
  bool follows;               // bit 0x8 after an edited row
};

KvsStringW Fixed(const char16_t* text) { return KvsStringW(text); }

// Each row refills the record, puts a text on the host dimension and reads it. An unedited text
// leaves the parts standing; an edited one becomes the value text and empties them.
TEST_F(DimensionTextExchangeTest, ReadTakesTheHostTextAndKeepsThePartsUnlessTheUserEditedIt) {
  const ReadRow rows[] = {
      {"format 5 compared with the last host text", 5, [](auto*, auto&) { return Fixed(u"last"); }, false, nullptr, false},
      {"format 4 rebuilt",
       4,
       [](AcDbDimension* dim, KvDimensionData& d) {
         KvsStringW text;
         KvBuildDimText(text, dim, d);
         return text;
       },
       false, nullptr, false},
      {"format 1 matching the spaced form",
       1,
       [](AcDbDimension* dim, KvDimensionData& d) {
         // Both forms are built so the row can prove they differ. If they were equal, a match with
         // the plain form would pass and the spaced form would go untested.
         KvsStringW plain, spaced;
         KvBuildDimText(plain, dim, d);
         KvBuildDimTextV1Spaced(spaced, dim, d);
         EXPECT_NE(Str(plain), Str(spaced)) << "the row needs a record whose two format 1 forms differ";
         return spaced;
       },
       false, nullptr, false},
      {"format 4 edited to a number", 4, [](auto*, auto&) { return Fixed(u"12.5"); }, true, u"12.5", false},
      {"edited to a number", 5, [](auto*, auto&) { return Fixed(u"12.5"); }, true, u"12.5", false},
      {"<> is the measurement", 5, [](auto*, auto&) { return Fixed(u"<>"); }, true, u"", true},
      {"height code and <> with one space", 5, [](auto*, auto&) { return Fixed(u"\\A1;<> "); }, true, u"", true},
      {"height code and <> with two spaces", 5, [](auto*, auto&) { return Fixed(u"\\A1;<>  "); }, true, u"", true},
      {"an emptied text", 5, [](auto*, auto&) { return Fixed(u""); }, true, u"", true},
      {"height code before a plain text dropped", 5, [](auto*, auto&) { return Fixed(u"\\A1;12"); }, true, u"12",
       false},
      {"height code before a stack kept", 5, [](auto*, auto&) { return Fixed(u"\\A1;5\\S+1^-1;"); }, true,
       u"\\A1;5\\S+1^-1;", false},
      {"<> inside a longer text is a text", 5, [](auto*, auto&) { return Fixed(u"<> typ."); }, true, u"<> typ.",
       false},
  };
  for (const ReadRow& row : rows) {
    SCOPED_TRACE(row.name);
    FillParts(row.format);
    KvDimensionData& d = Data();
    // The bit starts opposite to what an edited row leaves.
    d.dataFlags = row.follows ? 0u : kFollows;
    // The text is built after FillParts because the builders read the record, and before the read
    // because that may empty the same parts.
    const KvsStringW host = row.hostText(m_dim, d);
    ASSERT_EQ(m_dim->setDimensionText(host), Acad::eOk);

    kvdim::ReadDimensionText(m_dim, m_party);

    // Whatever format the record came in with, a read leaves it at 5 with the host text
    // remembered, so the next read can compare directly.
    EXPECT_EQ(d.textFormat, 5);
    EXPECT_EQ(Str(d.lastHostText), Str(host));
    if (!row.edited) {
      EXPECT_EQ(Str(d.prefixText), u"P");
      EXPECT_EQ(Str(d.fitText), u"H7");
      EXPECT_EQ(Str(d.markerText), u"M");
      EXPECT_EQ(d.frameKind, 1);
      EXPECT_EQ(d.symbol, 2);
      EXPECT_EQ(d.techSize.UpperDeviation(), 0.1);
      EXPECT_EQ(d.dataFlags, row.follows ? 0u : kFollows);
      continue;
    }
    // valueText still holds the previous row's result here. The "<>" row follows one that left
    // "12.5", so its empty expectation shows that the read overwrites the value.
    EXPECT_EQ(Str(d.valueText), row.valueText);
    EXPECT_EQ(d.hasDataFlag(kFollows), row.follows);
    for (const KvsStringW* part : {&d.prefixText, &d.suffixText, &d.fitText, &d.noteText, &d.upperDeviation,
                                   &d.lowerDeviation, &d.markerText})
      EXPECT_TRUE(part->IsEmpty()) << kvs::standin::ToUtf8(part->GetString());
    EXPECT_EQ(d.techSize.UpperDeviation(), kNoValue);
    EXPECT_EQ(d.techSize.LowerDeviation(), kNoValue);
    EXPECT_EQ(d.frameKind, 0);
    EXPECT_EQ(d.symbol, 0);
  }
}

// A record that does not take the host text keeps its own through a whole read.
TEST_F(DimensionTextExchangeTest, ReadingADimensionLeavesTheTextAloneWhenTheRecordDoesNotTakeIt) {
  FillParts(5);
  KvDimensionData& d = Data();
  d.valueText = u"7";
  d.dataFlags = KVS_DIMDATA_HOST_TEXT_NOT_TAKEN;
  // In format 5 this text differs from the remembered "last" and would count as a user edit, so
  // only the flag keeps "7" in place.
  ASSERT_EQ(m_dim->setDimensionText(u"12.5"), Acad::eOk);

  EXPECT_EQ(KvDbDimension::get(m_party.sink, m_dim), S_OK);

  EXPECT_EQ(Str(d.valueText), u"7");
  EXPECT_EQ(Str(d.prefixText), u"P");
  EXPECT_EQ(Str(d.lastHostText), u"last");
  EXPECT_TRUE(d.hasDataFlag(KVS_DIMDATA_HOST_TEXT_NOT_TAKEN));
}

// ---- Writing the text ----

TEST_F(DimensionTextExchangeTest, WriteChecksAgainstTheOlderRulesOnlyWhenAskedAndKeepsTheNewText) {
  struct Row {
    const char* name;
    // Sets the compare bit for the row. Without it even a differing host text such as "99" must
    // pass with no warning.
    bool compare;
    std::function<KvsStringW(AcDbDimension*, KvDimensionData&)> hostText;
    bool warned;
  };
  const Row rows[] = {
      {"a reference text differing from the host text", true, [](auto*, auto&) { return Fixed(u"99"); }, true},
      {"a reference text equal to the host text",
       true,
       [](AcDbDimension* dim, KvDimensionData& d) {
         // The host gets exactly the reference text, so the check stays quiet although the newly
         // built text differs from it.
         KvsStringW text;
         KvBuildDimTextReference(text, dim, d);
         return text;
       },
       false},
      {"a differing host text without the bit", false, [](auto*, auto&) { return Fixed(u"99"); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FillParts(5);
    KvDimensionData& d = Data();
    d.dataFlags = (row.compare ? kCompare : 0u) | KVS_DIMDATA_PLAIN_HEIGHT_CODES;
    const KvsStringW host = row.hostText(m_dim, d);
    ASSERT_EQ(m_dim->setDimensionText(host), Acad::eOk);
    KvsStringW expected;
    // Built with the flags already set and before the write, so the expectation comes from the
    // same record state that the write starts from.
    KvBuildDimText(expected, m_dim, d);
    // If the two were equal, the checks below could not tell a text that was written from one left
    // alone.
    ASSERT_NE(Str(expected), Str(host));
    // The journal is shared between rows, so an earlier warning would otherwise be counted against
    // this one.
    kvs::testing::journal("kvxctl.dimensions").clear();

    kvdim::WriteDimensionText(m_dim, m_party);

    // The new text is written even in the row that warns; the comparison reports a difference but
    // does not stop the write.
    EXPECT_EQ(HostText(), Str(expected));
    EXPECT_EQ(Str(d.lastHostText), Str(expected));
    EXPECT_FALSE(d.hasDataFlag(kCompare));
    const std::vector<std::string> warnings = kvs::testing::journal("kvxctl.dimensions").lines();
    if (!row.warned) {
      EXPECT_THAT(warnings, IsEmpty());
      continue;
    }
    // A GUID in string form takes 38 characters and a terminator, 39 in all, so 40 is enough.
    WCHAR guid[40] = {};
    StringFromGUID2(m_holder->m_ID.guid, guid, 40);
    EXPECT_THAT(warnings, ElementsAre("KvDimensionIntegrityCheckWarning " +
                                      kvs::testing::text(reinterpret_cast<const char16_t*>(guid)) + " \"99\" \"" +
                                      kvs::standin::ToUtf8(Str(expected)) + "\""));
  }
}

// With these parts emptied the reference text is itself empty or "<>", and each of the four host
// spellings of a bare measurement must count as equal to it.
TEST_F(DimensionTextExchangeTest, WriteCountsTheHostsMeasurementFormsAsEmptyWhenComparing) {
  FillParts(5);
  KvDimensionData& d = Data();
  d.prefixText.Empty(), d.suffixText.Empty(), d.fitText.Empty(), d.noteText.Empty();
  d.upperDeviation.Empty(), d.lowerDeviation.Empty();
  d.frameKind = 0, d.symbol = 0;
  KvsStringW reference;
  KvBuildDimTextReference(reference, m_dim, d);
  ASSERT_TRUE(Str(reference) == u"" || Str(reference) == u"<>") << kvs::standin::ToUtf8(Str(reference));
  for (const char16_t* host : {u"<>", u"\\A1;<> ", u"\\A1;<>  ", u""}) {
    SCOPED_TRACE(kvs::standin::ToUtf8(host));
    // A write clears the bit and replaces the host text, so both are set again each round;
    // otherwise later rounds would pass without comparing anything.
    d.dataFlags = kCompare;
    ASSERT_EQ(m_dim->setDimensionText(host), Acad::eOk);
    kvs::testing::journal("kvxctl.dimensions").clear();
    kvdim::WriteDimensionText(m_dim, m_party);
    EXPECT_THAT(kvs::testing::journal("kvxctl.dimensions").lines(), IsEmpty());
  }
}

// ---- Parses ----

TEST(DimensionValueParse, NumbersByTheValueTextRules) {
  struct Row {
    const char16_t* text;
    char16_t dimdsep;
    char16_t localePoint;
    bool number;
    double value;
  };
  // Leading blanks are skipped but a trailing one is refused, and a sign is taken only in the
  // exponent. Empty text reads as 0 and an overflow as the largest double. With '5' as separator,
  // "152" stays 152 instead of splitting at the 5.
  const Row rows[] = {
      {u"12.5", u'.', u'.', true, 12.5},
      {u" \t12.5", u'.', u'.', true, 12.5},
      {u"1.5e2", u'.', u'.', true, 150.0},
      {u"1.5E-1", u'.', u'.', true, 0.15},
      {u"2e+1", u'.', u'.', true, 20.0},
      {u"1,5", u',', u'.', true, 1.5},
      {u"1.5", u',', u'.', true, 1.5},  // the locale's point is a separator too
      {u"0,5", u',', u',', true, 0.5},  // the decimal point set to ','
      {u"7", u'.', u'.', true, 7.0},
      {u"", u'.', u'.', true, 0.0},
      {u"  ", u'.', u'.', true, 0.0},
      {u"abc", u'.', u'.', false, 0.0},
      {u"1,5", u'.', u'.', false, 0.0},
      {u"1.2.3", u'.', u'.', false, 0.0},
      {u"12.5 ", u'.', u'.', false, 0.0},
      {u"-3", u'.', u'.', false, 0.0},
      {u"1e", u'.', u'.', false, 0.0},
      {u".", u'.', u'.', false, 0.0},
      {u"1e999", u'.', u'.', true, std::numeric_limits<double>::max()},
      {u"1.5e-400", u'.', u'.', true, 0.0},  // an underflow reads 0, not the digits before the point
      // A separator that would read as part of the number counts as none: the full stop stands in.
      {u"152", u'5', u'.', true, 152.0},
      {u"2e3", u'e', u'.', true, 2000.0},
      {u"1.5", u'-', u'.', true, 1.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kvs::standin::ToUtf8(row.text) + " dimdsep " + static_cast<char>(row.dimdsep) + " point " +
                 static_cast<char>(row.localePoint));
    kvs::standin::SetDecimalPoint(row.localePoint);
    // No row expects -1, so a parse that reports a number without storing it fails the comparison
    // below.
    double value = -1.0;
    EXPECT_EQ(kvdim::ParseDimensionValue(KvsStringW(row.text), row.dimdsep, value), row.number);
    if (row.number) {
      EXPECT_DOUBLE_EQ(value, row.value);
    }
  }
  // These tests have no fixture to put the decimal point back, so it is done here.
  kvs::standin::SetDecimalPoint(u'.');
}

// Every truncation and every character replaced in a valid value text: the parse ends, and a text it
// takes as a number gives a finite value.
TEST(DimensionValueParse, DamagedTextsAreRefusedOrReadFinite) {
  const std::u16string sample = u" 12.5e+2";
  const char16_t replacements[] = {u'0', u'.', u',', u'e', u'E', u'+', u'-', u' ', u'\t', u'x', u'\xFFFF'};
  std::vector<std::u16string> damaged;
  // The bound includes the full length, so the undamaged sample is tried too: 9 prefixes of the 8
  // characters, then 8 times 11 replacements, 97 texts in all.
  for (std::size_t n = 0; n <= sample.size(); ++n) damaged.push_back(sample.substr(0, n));
  for (std::size_t i = 0; i < sample.size(); ++i)
    for (const char16_t c : replacements) {
      std::u16string text = sample;
      text[i] = c;
      damaged.push_back(text);
    }
  for (const std::u16string& text : damaged) {
    SCOPED_TRACE(kvs::standin::ToUtf8(text));
    double value = -1.0;
    if (kvdim::ParseDimensionValue(KvsStringW(text.c_str()), u'.', value)) {
      EXPECT_TRUE(std::isfinite(value));
    }
    KvsStringW field;
    std::int32_t grade = 0;
    // The same texts go through the fit parse. Its result is ignored; what must hold is that the
    // field never grows beyond two characters.
    kvdim::ParseFitText(KvsStringW(text.c_str()), field, grade);
    EXPECT_LE(field.GetLength(), 2);
  }
}

TEST(DimensionFitParse, FieldAndGrade) {
  struct Row {
    const char16_t* text;
    bool parsed;
    const char16_t* field;
    std::int32_t grade;
  };
  // Leading letters form the field and the digits after them the grade, so "js11" gives "js" and
  // 11. Without digits the grade is 0, what follows the digits is ignored ("g6x" gives "g" and 6),
  // and only the empty text is refused.
  const Row rows[] = {
      {u"H7", true, u"H", 7}, {u"js11", true, u"js", 11}, {u"h", true, u"h", 0},
      {u"JS", true, u"JS", 0}, {u"g6x", true, u"g", 6},   {u"", false, u"", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kvs::standin::ToUtf8(row.text));
    // Both outputs start with values no row expects, which shows that even the refused empty text
    // resets them to "" and 0.
    KvsStringW field(u"stale");
    std::int32_t grade = -1;
    EXPECT_EQ(kvdim::ParseFitText(KvsStringW(row.text), field, grade), row.parsed);
    EXPECT_EQ(Str(field), row.field);
    EXPECT_EQ(grade, row.grade);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
