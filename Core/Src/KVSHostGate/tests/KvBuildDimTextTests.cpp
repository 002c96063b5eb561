// The dimension text builders: golden texts of each format, the lowered-deviation spacer and the
// conversions through the text-format object.
#include "Dimensions/KvBuildDimText.h"
#include "Dimensions/KvConvertFormattedText.h"
#include "Dimensions/KvDimSymbols.h"

#include "DimensionDataRecord.h"
#include "BaseStylesFixture.h"
#include "GateHostFixture.h"

#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/Testing/DxfTesting.h>
#include <KvTyp/Testing/KvTypFormattedTextTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::TestDimensionData;
using ::testing::ElementsAre;
using RowSetup = std::function<void(TestDimensionData&)>;

constexpr std::uint32_t kPlain = KVS_DIMDATA_PLAIN_HEIGHT_CODES;
constexpr std::uint32_t kPrefixSpace = KVS_DIMDATA_SPACE_AFTER_PREFIX;
constexpr std::uint32_t kNoGuard = KVS_DIMDATA_NO_TRAILING_GUARD;
constexpr std::uint32_t kFitSpace = KVS_DIMDATA_SPACE_BEFORE_FIT;
constexpr std::uint32_t kFollows = KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT;

std::string Utf8(const KvsStringW& text) {
  return kvs::standin::ToUtf8(text.GetString());
}


// A golden row: the record's parts, the drafting standard (none: the style manager's default) and the
// text expected.
struct Row {
  const char* name;
  RowSetup setup;
  std::int32_t standard;
  const char* text;
};

class KvBuildDimTextTest : public kvs::testing::gate::GateHostTest {
 protected:
  void TearDown() override {
    kvs::standin::SetDecimalPoint(u'.');
    GateHostTest::TearDown();
  }

  // A record of the current rules with the row's parts; DIMTFAC 1, decimal units.
  static std::unique_ptr<TestDimensionData> Record(const RowSetup& setup, std::int32_t format = 5) {
    auto data = std::make_unique<TestDimensionData>();
    data->textFormat = format;
    data->dimtfac = 1.0;
    data->dimlunit = 2;
    data->dimtxt = 2.5;
    if (setup) setup(*data);
    return data;
  }

  // Each row through the builder, under its standard.
  void Check(const Row* rows, std::size_t count,
             const std::function<void(KvsStringW&, TestDimensionData&)>& build) {
    for (std::size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(rows[i].name);
      kvs::testing::kvxctl::styleManagerAnswers().standard = rows[i].standard;
      auto data = Record(rows[i].setup);
      KvsStringW text(u"stale");
      build(text, *data);
      EXPECT_EQ(Utf8(text), rows[i].text);
    }
  }

  kvs::testing::gate::ScopedBaseStyles m_styles;
};

constexpr std::int32_t kOther = 0x8000;

// The golden texts of the current rules.
std::vector<Row> CurrentRows() {
  return {
      {"measurement alone is written empty", nullptr, kOther, ""},
      {"a value text of exactly <> too", [](auto& d) { d.valueText = u"<>"; }, kOther, ""},
      // Frames: c = 2 x DIMTFAC in modes 0, 1, 3; 1 in modes 2, 4, 5 (whose codes step 11 removes).
      {"square brackets", [](auto& d) { d.frameKind = 1; }, kOther, "{\\H2.00x;[}<>{\\H2.00x;]}"},
      {"square brackets mode 4", [](auto& d) { d.frameKind = 1, d.toleranceMode = 4; }, kOther, "{[}<>{]}"},
      {"parentheses plain", [](auto& d) { d.frameKind = 2, d.dataFlags = kPlain; }, kOther,
       "\\H2.00x;(\\H0.50x;<>\\H2.00x;)\\H0.50x;"},
      {"parentheses DIMTFAC 0.25", [](auto& d) { d.frameKind = 2, d.dimtfac = 0.25; }, kOther,
       "{\\H0.50x;(}<>{\\H0.50x;)}"},
      {"angle brackets", [](auto& d) { d.frameKind = 3, d.toleranceMode = 1; }, kOther,
       "{\\H2.00x;\\W.5;<\\W1;}<>{\\H2.00x;\\W.5;>\\W1;}"},
      {"angle brackets plain mode 2",
       [](auto& d) { d.frameKind = 3, d.toleranceMode = 2, d.dataFlags = kPlain; }, kOther,
       "\\W.5;<\\W1;<>\\W.5;>\\W1;"},
      // Prefix, with and without its space; suffix.
      {"prefix", [](auto& d) { d.prefixText = u"3x"; }, kOther, "3x<>"},
      {"prefix and space", [](auto& d) { d.prefixText = u"3x", d.dataFlags = kPrefixSpace; }, kOther,
       "3x <>"},
      {"value and suffix", [](auto& d) { d.valueText = u"12", d.suffixText = u"mm"; }, kOther, "12mm"},
      // Symbols without the measurement: upper-cased, plain for 1 and 4, upright otherwise.
      {"symbol 2 on a value", [](auto& d) { d.symbol = 2, d.valueText = u"v"; }, kOther, "{\\Q0;%%C}v"},
      {"symbol 1 on a value", [](auto& d) { d.symbol = 1, d.valueText = u"v"; }, kOther, "Rv"},
      {"symbol out of the table", [](auto& d) { d.symbol = 13, d.valueText = u"v"; }, kOther, "v"},
      // Fit in modes 0 and 4 only.
      {"fit mode 0", [](auto& d) { d.fitText = u"H7"; }, kOther, "<>H7"},
      {"fit mode 4 spaced", [](auto& d) { d.fitText = u"H7", d.toleranceMode = 4, d.dataFlags = kFitSpace; },
       kOther, "<> H7"},
      {"fit mode 1 left out", [](auto& d) { d.fitText = u"H7", d.toleranceMode = 1; }, kOther, ""},
      // Limits.
      {"symmetric mode 0", [](auto& d) { d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.1"; }, kOther,
       "<>{\\H1.33x;(}%%p0.1{\\H1.33x;)}"},
      {"symmetric mode 0 plain",
       [](auto& d) { d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.1", d.dataFlags = kPlain; }, kOther,
       "<>\\H1.33x;(\\H.75x;%%p0.1\\H1.33x;)\\H.75x;"},
      {"symmetric mode 1",
       [](auto& d) { d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.1", d.toleranceMode = 1; }, kOther,
       "<>%%p0.1"},
      {"stack mode 0", [](auto& d) { d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.2"; }, kOther,
       "\\A0;<>{{\\H2.50x;(}\\S+0.1^-0.2;{\\H2.50x;)}}"},
      {"stack mode 0 plain",
       [](auto& d) { d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.2", d.dataFlags = kPlain; }, kOther,
       "\\A0;<>\\H2.50x;(\\H0.40x;\\S+0.1^-0.2;\\H2.50x;)\\H0.40x;"},
      {"stack mode 1",
       [](auto& d) { d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.2", d.toleranceMode = 1; }, kOther,
       "\\A0;<>{\\S+0.1^-0.2;}"},
      {"stack mode 3",
       [](auto& d) { d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.2", d.toleranceMode = 3; }, kOther,
       "\\A0;<>\\S+0.1/-0.2;"},
      {"one line mode 2",
       [](auto& d) { d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.2", d.toleranceMode = 2; }, kOther,
       "<>+0.1/-0.2"},
      {"mode 4 fit only",
       [](auto& d) {
         d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.2", d.toleranceMode = 4, d.fitText = u"H7";
       },
       kOther, "<>H7"},
      {"mode 5 nothing",
       [](auto& d) { d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.2", d.toleranceMode = 5; }, kOther,
       ""},
      {"upper only mode 0", [](auto& d) { d.upperDeviation = u"+0.1"; }, kOther, "\\A0;<>{\\S(+0.1)^;}"},
      {"lower only mode 0 unguarded", [](auto& d) { d.lowerDeviation = u"-0.2", d.dataFlags = kNoGuard; },
       kOther, "\\A0;<>{\\S^(-0.2);}"},
      {"fit and limits spaced",
       [](auto& d) {
         d.fitText = u"H7", d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.2", d.dataFlags = kFitSpace;
       },
       kOther, "\\A0;<> H7 {{\\H2.50x;(}\\S+0.1^-0.2;{\\H2.50x;)}}"},
      // The drafting standard's own stack (bit 0x4 or 0x80).
      {"standard 0x4 mode 0", [](auto& d) { d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.2"; }, 0x4,
       "\\A0;<>{\\H2.00x;(}{ \\S+0.1^-0.2;{\\H2.00x;)}}"},
      {"standard 0x80 mode 1",
       [](auto& d) { d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.2", d.toleranceMode = 1; }, 0x80,
       "\\A0;<>{ \\S+0.1^-0.2;}"},
      {"standard 0x80 mode 1 plain",
       [](auto& d) {
         d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.2", d.toleranceMode = 1, d.dataFlags = kPlain;
       },
       0x80, "\\A0;<> \\S+0.1^-0.2;"},
      {"standard 0x4 DIMTFAC 0.5 mode 0 plain",
       [](auto& d) {
         d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.2", d.dimtfac = 0.5, d.dataFlags = kPlain;
       },
       0x4, "\\A0;<>(\\H0.50x; \\S+0.1^-0.2;\\H2.00x;)"},
      // Note: plain, and split at its decorations.
      {"note", [](auto& d) { d.noteText = u"n"; }, kOther, "\\A0;<>\\Sn^;"},
      {"note decorated", [](auto& d) { d.noteText = u"a\\Lb\\l\\K\\Oc"; }, kOther,
       "\\A0;<>{\\Sa^;}{\\L\\Sb^;}{\\K\\O\\Sc^;}"},
      {"DIMTOLJ", [](auto& d) { d.noteText = u"n", d.dimtolj = 1; }, kOther, "\\A1;<>\\Sn^;"},
      {"\\A already first", [](auto& d) { d.prefixText = u"\\A2;", d.noteText = u"n"; }, kOther,
       "\\A2;<>\\Sn^;"},
      // The trailing guard.
      {"trailing space guarded", [](auto& d) { d.suffixText = u"mm "; }, kOther, "<>mm \\S;"},
      {"trailing space unguarded", [](auto& d) { d.suffixText = u"mm ", d.dataFlags = kNoGuard; }, kOther,
       "<>mm "},
      {"blank text unguarded", [](auto& d) { d.valueText = u"  "; }, kOther, "  "},
  };
}

TEST_F(KvBuildDimTextTest, CurrentRules) {
  const std::vector<Row> rows = CurrentRows();
  Check(rows.data(), rows.size(),
        [](KvsStringW& text, TestDimensionData& data) { KvBuildDimText(text, nullptr, data); });
}

// A host that reads DXF takes each text of the current rules as multiline text whose plain text holds no
// format code: a DXF with one MText per text is read and audited by ezdxf, and each text's plain form
// holds neither a backslash nor a brace.
TEST_F(KvBuildDimTextTest, CurrentRulesTextsReadAsPlainTextByEzdxf) {
  const std::vector<Row> rows = CurrentRows();
  int written = 0;
  for (const Row& row : rows) {
    kvs::testing::kvxctl::styleManagerAnswers().standard = row.standard;
    auto data = Record(row.setup);
    KvsStringW text;
    KvBuildDimText(text, nullptr, *data);
    if (text.IsEmpty()) continue;
    auto* mtext = new AcDbMText;
    ASSERT_EQ(mtext->setContents(text.GetString()), Acad::eOk);
    mtext->setLocation(AcGePoint3d(0, 10.0 * written++, 0));
    AcDbObject* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(id, mtext), Acad::eOk);
    space->close();
    mtext->close();
  }
  const std::filesystem::path file = kvs::testing::scratch() / "dimtexts.dxf";
  ASSERT_EQ(m_db->dxfOut(file.u16string().c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  ASSERT_TRUE(check.passed) << check.report;
  int plain = 0;
  for (const std::string& line : check.lines) {
    if (line.rfind("plain MTEXT ", 0) != 0) continue;
    ++plain;
    EXPECT_EQ(line.find_first_of("\\{}", 12), std::string::npos) << line;
  }
  EXPECT_EQ(plain, written) << check.report;
}

// With bit 0x8 the value follows the measurement: the record brings it up to date first, and the
// symbol and value depend on the kind and on the unit format (DIMALTU under DIMALT, else DIMLUNIT).
TEST_F(KvBuildDimTextTest, CurrentRulesValueFollowingTheMeasurement) {
  const auto follows = [](std::int32_t kind, std::int32_t symbol, const char16_t* prefix, std::int32_t unit) {
    return [=](TestDimensionData& d) {
      d.dataFlags = kFollows, d.kind = kind, d.symbol = symbol, d.prefixText = prefix, d.dimlunit = unit;
      d.valueText = u"v";
    };
  };
  const Row rows[] = {
      {"diametric symbol 0", follows(6, 0, u"", 2), kOther, "v"},
      {"diametric symbol 1", follows(6, 1, u"", 2), kOther, "Rv"},
      {"diametric symbol 4", follows(6, 4, u"", 2), kOther, "Mv"},
      {"diametric symbol 2 no prefix", follows(6, 2, u"", 2), kOther, ""},
      {"diametric symbol 2 prefix", follows(6, 2, u"P", 2), kOther, "P%%cv"},
      {"diametric private symbol", follows(6, 5, u"", 2), kOther, "{\\Q0;\xEE\x9C\x94}v"},
      {"diametric not decimal", follows(6, 2, u"P", 4), kOther, "Pv"},
      {"diametric not decimal no prefix", follows(6, 4, u"", 4), kOther, ""},
      {"radial symbol 1", follows(7, 1, u"", 2), kOther, ""},
      {"radial symbol 4", follows(7, 4, u"", 2), kOther, "Mv"},
      {"radial symbol 0", follows(7, 0, u"", 2), kOther, "v"},
      {"radial private symbol", follows(7, 12, u"", 2), kOther, "{\\Q0;\xEE\x9C\x90}v"},
      {"radial not decimal", follows(7, 4, u"", 4), kOther, ""},
      {"large radius symbol 1", follows(8, 1, u"", 2), kOther, ""},
      {"large radius symbol 1 prefix", follows(8, 1, u"P", 2), kOther, "PRv"},
      {"large radius not decimal", follows(8, 4, u"", 4), kOther, "Mv"},
      {"aligned symbol 2", follows(4, 2, u"", 2), kOther, "{\\Q0;%%C}<>"},
      {"aligned symbol 1", follows(4, 1, u"", 2), kOther, "R<>"},
      {"aligned symbol 9", follows(4, 9, u"", 2), kOther, "{\\Q0;SR}<>"},
      {"DIMALT chooses DIMALTU",
       [&](TestDimensionData& d) { follows(6, 2, u"P", 4)(d), d.dimFlags = KVS_DIMFLAG_ALT, d.dimaltu = 2; },
       kOther, "P%%cv"},
      {"DIMALT not decimal",
       [&](TestDimensionData& d) { follows(6, 2, u"P", 2)(d), d.dimFlags = KVS_DIMFLAG_ALT, d.dimaltu = 4; },
       kOther, "Pv"},
  };
  Check(rows, std::size(rows), [](KvsStringW& text, TestDimensionData& data) {
    KvBuildDimText(text, nullptr, data);
    EXPECT_THAT(data.calls, ElementsAre("updateMeasurement"));
  });
}

// Height factors inside codes keep their full stop whatever the process decimal point.
TEST_F(KvBuildDimTextTest, CodesKeepTheirFullStopUnderACommaDecimalPoint) {
  kvs::standin::SetDecimalPoint(u',');
  const Row rows[] = {
      {"stack plain under ','",
       [](auto& d) {
         d.frameKind = 1, d.dimtfac = 0.665, d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.2",
         d.toleranceMode = 1, d.dataFlags = kPlain;
       },
       kOther, "\\A0;\\H1.33x;[\\H0.75x;<>\\H0.67x;\\S+0.1^-0.2;\\H1.50x;\\H1.33x;]\\H0.75x;"},
  };
  Check(rows, std::size(rows),
        [](KvsStringW& text, TestDimensionData& data) { KvBuildDimText(text, nullptr, data); });
}

TEST_F(KvBuildDimTextTest, LoneLowerDeviationSpacer) {
  const auto lower = [](std::uint32_t flags) {
    return
        [=](TestDimensionData& d) { d.lowerDeviation = u"-0.2", d.toleranceMode = 1, d.dataFlags = flags; };
  };
  // The host lays the scratch text out as one line of height DIMTXT: K is 1, whose code step 11 removes.
  KvsStringW text;
  auto measured = Record(lower(0));
  KvBuildDimText(text, nullptr, *measured);
  EXPECT_EQ(Utf8(text), "\\A0;<>{\\S^-0.2;}{ }");
  const Row rows[] = {
      {"plain form", [&](TestDimensionData& d) { lower(kPlain)(d), d.dimtxt = 0; }, kOther,
       "\\A0;<>\\S^-0.2;\\H2.33x; \\H0.43x;"},
      {"no DIMTXT", [&](TestDimensionData& d) { lower(0)(d), d.dimtxt = 0; }, kOther,
       "\\A0;<>{\\S^-0.2;}{\\H2.33x; }"},
      {"no spacer under 0x400000", lower(kNoGuard), kOther, "\\A0;<>{\\S^-0.2;}"},
      {"no spacer with an upper deviation",
       [&](TestDimensionData& d) { lower(0)(d), d.upperDeviation = u"+0.1"; }, kOther,
       "\\A0;<>{\\S+0.1^-0.2;}"},
  };
  Check(rows, std::size(rows),
        [](KvsStringW& out, TestDimensionData& data) { KvBuildDimText(out, nullptr, data); });

  kvs::testing::faults().failAlways("host.mtext.boundingPoints");
  auto data = Record(lower(0));
  KvBuildDimText(text, nullptr, *data);
  EXPECT_EQ(Utf8(text), "\\A0;<>{\\S^-0.2;}{\\H2.33x; }");
}

}  // namespace KVS_UNITY_ID
}  // namespace

namespace {
namespace KVS_UNITY_ID {

constexpr std::int32_t kFormat1 = 1;

TEST_F(KvBuildDimTextTest, FormatOne) {
  const auto limits = [](const char16_t* upper, const char16_t* lower, std::int32_t mode) {
    return [=](TestDimensionData& d) {
      d.textFormat = kFormat1, d.upperDeviation = upper, d.lowerDeviation = lower, d.toleranceMode = mode;
    };
  };
  const Row rows[] = {
      {"empty", [](auto& d) { d.textFormat = kFormat1; }, kOther, "\\A1; "},
      {"rich text alone",
       [](auto& d) {
         d.textFormat = 0, d.valueText = u"{\\rtf1 x.5}", d.frameKind = 1, d.upperDeviation = u"+1";
       },
       kOther, "{\\rtf1 x.5}"},
      {"DIMDSEP in value and limits",
       [](auto& d) {
         d.textFormat = kFormat1, d.valueText = u"12.5", d.dimdsep = u',', d.upperDeviation = u"+0.1";
         d.lowerDeviation = u"-0.2", d.toleranceMode = 1;
       },
       kOther, "\\A1;12,5\\H.75x;\\S+0,1^-0,2;\\H1.33x; "},
      {"DIMDSEP that reads as a digit",
       [](auto& d) {
         d.textFormat = kFormat1, d.valueText = u"12.5", d.dimdsep = u'5', d.upperDeviation = u"+0.1";
         d.lowerDeviation = u"-0.05", d.toleranceMode = 1;
       },
       kOther, "\\A1;12.5\\H.75x;\\S+0.10^-0.05;\\H1.33x; "},
      {"frame, prefix, suffix, fit",
       [](auto& d) {
         d.textFormat = kFormat1, d.frameKind = 3, d.prefixText = u"P", d.suffixText = u"s",
         d.fitText = u"H7";
       },
       kOther, "\\H2.5x;\\W0.5;<\\W1;\\H.4x;\\A1;P sH7\\H2.5x;\\W0.5;>\\W1;\\H.4x;"},
      {"fit left out in mode 1",
       [](auto& d) { d.textFormat = kFormat1, d.frameKind = 1, d.fitText = u"H7", d.toleranceMode = 1; },
       kOther, "\\H1.5x;[\\H.67x;\\A1;\\H1.5x;]\\H.67x;"},
      {"symmetric mode 0", limits(u"+0.1", u"-0.1", 0), kOther,
       "\\A1;\\H1.33x;(\\H.75x;%%p0.1\\H1.33x;)\\H.75x; "},
      {"symmetric, signs the other way", limits(u"-0.1", u"+0.1", 0), kOther,
       "\\A1;\\H1.33x;(\\H.75x;%%p0.1\\H1.33x;)\\H.75x; "},
      {"stack mode 0", limits(u"+0.1", u"-0.2", 0), kOther,
       "\\A1;\\H1.33x;(\\H.75x;\\H.75x;\\S+0.1^-0.2;\\H1.33x;\\H1.33x;)\\H.75x; "},
      {"stack mode 3", limits(u"+0.1", u"-0.2", 3), kOther, "\\A1;\\H.75x;\\S+0.1/-0.2;\\H1.33x; "},
      {"lower only mode 0", limits(u"", u"-0.2", 0), kOther,
       "\\A1;\\H.75x;\\S^(-0.2);\\H1.33x;\\H1.67x; \\H.60x; "},
      {"upper only mode 0", limits(u"+0.1", u"", 0), kOther, "\\A1;\\H.75x;\\S (+0.1)^;\\H1.33x; "},
      {"a deviation of 0 is none", limits(u"0", u"-0.2", 1), kOther, "\\A1;\\H.75x;\\S^-0.2;\\H1.33x; "},
      {"no limits in mode 2", limits(u"+0.1", u"-0.2", 2), kOther, "\\A1; "},
      // Padding after the lower deviation's separator while either has a "0" there.
      {"padded", limits(u"+0.1", u"-0.05", 1), kOther, "\\A1;\\H.75x;\\S+0.10^-0.05;\\H1.33x; "},
      {"padding stops at other digits", limits(u"+0.15", u"-0.1", 1), kOther,
       "\\A1;\\H.75x;\\S+0.15^-0.1;\\H1.33x; "},
      {"padding ends with both texts", limits(u"+0.100", u"-0.0", 1), kOther,
       "\\A1;\\H.75x;\\S+0.100^-0.000;\\H1.33x; "},
      // Symbols as they stand.
      {"symbol on the value", [](auto& d) { d.textFormat = kFormat1, d.symbol = 2, d.valueText = u"v"; },
       kOther, "\\A1;%%cv "},
      {"following the measurement",
       [](auto& d) { d.textFormat = kFormat1, d.dataFlags = kFollows, d.kind = 4, d.symbol = 1; }, kOther,
       "\\A1;R<> "},
      {"diametric symbol 2",
       [](auto& d) {
         d.textFormat = kFormat1, d.dataFlags = kFollows, d.kind = 6, d.symbol = 2, d.valueText = u"v";
       },
       kOther, "\\A1;<> "},
      {"radial symbol 1",
       [](auto& d) {
         d.textFormat = kFormat1, d.dataFlags = kFollows, d.kind = 7, d.symbol = 1, d.valueText = u"v";
       },
       kOther, "\\A1;<> "},
      {"diametric symbol 1",
       [](auto& d) {
         d.textFormat = kFormat1, d.dataFlags = kFollows, d.kind = 6, d.symbol = 1, d.valueText = u"v";
       },
       kOther, "\\A1;Rv "},
      {"note", [](auto& d) { d.textFormat = kFormat1, d.noteText = u"n"; }, kOther, "\\A1; \\Sn^;"},
  };
  Check(rows, std::size(rows),
        [](KvsStringW& text, TestDimensionData& data) { KvBuildDimText(text, nullptr, data); });

  // The spaced form starts the fit part with a space.
  auto data = Record([](auto& d) { d.textFormat = kFormat1, d.fitText = u"H7"; });
  KvsStringW text;
  KvBuildDimTextV1Spaced(text, nullptr, *data);
  EXPECT_EQ(Utf8(text), "\\A1; H7 ");
  EXPECT_TRUE(data->calls.empty());
}

TEST_F(KvBuildDimTextTest, FormatOneTakesTheMeasurementTextForExactlyTheMeasurement) {
  auto dim = std::make_unique<AcDbRotatedDimension>();
  dim->setXLine1Point(AcGePoint3d(0, 0, 0));
  dim->setXLine2Point(AcGePoint3d(12.5, 0, 0));
  dim->setDimLinePoint(AcGePoint3d(0, 5, 0));
  dim->setDimdsep(u',');
  auto data = Record([](auto& d) { d.textFormat = kFormat1, d.valueText = u"<>", d.suffixText = u"mm"; });
  KvsStringW text;
  KvBuildDimText(text, dim.get(), *data);
  EXPECT_EQ(Utf8(text), "\\A1;12,50mm ");
}

TEST_F(KvBuildDimTextTest, FormatsTwoAndThree) {
  const auto upperOnly = [](std::int32_t format, double tfac) {
    return [=](TestDimensionData& d) { d.textFormat = format, d.upperDeviation = u"+0.1", d.dimtfac = tfac; };
  };
  const Row rows[] = {
      {"format 2 spaces and plain codes",
       [](auto& d) { d.textFormat = 2, d.prefixText = u"P", d.frameKind = 1; }, kOther,
       "\\H2.00x;[\\H0.50x;P <>\\H2.00x;]\\H0.50x;"},
      {"format 2 host keeps the text",
       [](auto& d) { d.textFormat = 2, d.valueText = u"raw", d.dataFlags = 0x2000, d.prefixText = u"P"; },
       kOther, "raw"},
      {"format 2 standard 0x4, empty deviation 0", upperOnly(2, 0.5), 0x4,
       "\\A0;<> \\H2.00x;(\\H0.25x; \\S+0.1^ 0;\\H2.00x;)\\H0.25x;"},
      {"format 3 standard 0x4", upperOnly(3, 0.5), 0x4, "\\A0;<> (\\H0.50x; \\S+0.1^ 0;\\H2.00x;)"},
      {"format 2 standard 0x80 is another", upperOnly(2, 1.0), 0x80, "\\A0;<> \\S(+0.1)^;"},
      {"format 3 no spacer",
       [](auto& d) { d.textFormat = 3, d.lowerDeviation = u"-0.2", d.toleranceMode = 1; }, kOther,
       "\\A0;<> \\S^-0.2;"},
      {"format 2 trailing guard kept", [](auto& d) { d.textFormat = 2, d.suffixText = u"mm "; }, kOther,
       "<>mm \\S;"},
  };
  Check(rows, std::size(rows),
        [](KvsStringW& text, TestDimensionData& data) { KvBuildDimText(text, nullptr, data); });

  // Called directly, format 2 falls back to format 1 for a format of 1 or less.
  auto data = Record([](auto& d) { d.textFormat = 1, d.prefixText = u"P"; });
  KvsStringW text;
  KvBuildDimTextV2(text, nullptr, *data);
  EXPECT_EQ(Utf8(text), "\\A1;P  ");
}

// The reference text: the current rules in their plain form, standard test 0x84, no guard or spacer.
TEST_F(KvBuildDimTextTest, ReferenceAgainstCurrentRules) {
  struct Case {
    const char* name;
    RowSetup setup;
    std::int32_t standard;
    const char* current;
    const char* reference;
  } cases[] = {
      {"prefix", [](auto& d) { d.prefixText = u"P"; }, kOther, "P<>", "P <>"},
      {"frame", [](auto& d) { d.frameKind = 1; }, kOther, "{\\H2.00x;[}<>{\\H2.00x;]}",
       "\\H2.00x;[\\H0.50x;<>\\H2.00x;]\\H0.50x;"},
      {"lone lower deviation", [](auto& d) { d.lowerDeviation = u"-0.2", d.toleranceMode = 1, d.dimtxt = 0; },
       kOther, "\\A0;<>{\\S^-0.2;}{\\H2.33x; }", "\\A0;<> \\S^-0.2;"},
      {"trailing space", [](auto& d) { d.suffixText = u"mm "; }, kOther, "<>mm \\S;", "<>mm "},
      {"standard 0x80",
       [](auto& d) { d.upperDeviation = u"+0.1", d.lowerDeviation = u"-0.2", d.toleranceMode = 1; }, 0x80,
       "\\A0;<>{ \\S+0.1^-0.2;}", "\\A0;<>  \\S+0.1^-0.2;"},
      {"format 1 as format 1", [](auto& d) { d.textFormat = 1, d.prefixText = u"P"; }, kOther, "\\A1;P  ",
       "\\A1;P  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::kvxctl::styleManagerAnswers().standard = c.standard;
    KvsStringW text;
    auto current = Record(c.setup);
    KvBuildDimText(text, nullptr, *current);
    EXPECT_EQ(Utf8(text), c.current);
    auto reference = Record(c.setup);
    KvBuildDimTextReference(text, nullptr, *reference);
    EXPECT_EQ(Utf8(text), c.reference);
  }
}

TEST_F(KvBuildDimTextTest, ConvertFormattedTextWithoutAFactory) {
  KvFormattedTextHolder holder;
  KvsStringW text(u"stale");
  KvConvertFormattedText(text, u"a\\Lb", holder);
  EXPECT_EQ(Utf8(text), "a\\Lb");
  EXPECT_TRUE(holder.empty());
  EXPECT_TRUE(kvs::testing::journal("kvtyp.formattext").empty());
}

TEST_F(KvBuildDimTextTest, ConvertFormattedTextKeepsOneObjectPerBuild) {
  kvs::testing::kvtyp::registerFormattedTextFactory();
  kvs::testing::kvtyp::setFormattedTextReplacement(u"b", u"B");
  {
    KvFormattedTextHolder holder;
    KvsStringW text;
    KvConvertFormattedText(text, u"a", holder);
    EXPECT_EQ(Utf8(text), "a");
    KvConvertFormattedText(text, u"b", holder);
    EXPECT_EQ(Utf8(text), "B");
    EXPECT_FALSE(holder.empty());
  }
  EXPECT_THAT(kvs::testing::journal("kvtyp.formattext").lines(),
              ElementsAre("made", "SetText a", "ProduceHostText 0.75 a", "SetText b",
                          "ProduceHostText 0.75 b", "released"));
  EXPECT_EQ(kvs::testing::kvtyp::liveFormattedTexts(), 0);

  // One build converts prefix, value, suffix and note through one object.
  kvs::testing::journal("kvtyp.formattext").clear();
  auto data = Record(
      [](auto& d) { d.prefixText = u"p", d.valueText = u"b", d.suffixText = u"s", d.noteText = u"n"; });
  KvsStringW text;
  KvBuildDimText(text, nullptr, *data);
  EXPECT_EQ(Utf8(text), "\\A0;pBs\\Sn^;");
  const auto lines = kvs::testing::journal("kvtyp.formattext").lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "made"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "released"), 1);
  EXPECT_EQ(kvs::testing::kvtyp::liveFormattedTexts(), 0);
}

TEST(KvDimSymbols, TableAndRange) {
  EXPECT_EQ(std::u16string(KvDimSymbol(2)), u"%%c");
  EXPECT_EQ(std::u16string(KvDimSymbol(3)), u"\u0004");
  EXPECT_EQ(std::u16string(KvDimSymbol(10)), u"S%%c");
  EXPECT_EQ(std::u16string(KvDimSymbol(12)), u"\uE710");
  EXPECT_EQ(std::u16string(KvDimSymbol(-1)), u"");
  EXPECT_EQ(std::u16string(KvDimSymbol(13)), u"");
}

}  // namespace KVS_UNITY_ID
}  // namespace
