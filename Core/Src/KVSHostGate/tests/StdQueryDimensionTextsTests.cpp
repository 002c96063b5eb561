// The property getters' dimension texts and enumerations: the parts of DIMPOST, the precision and
// tolerance texts, the centre mark, the fill colour words and the associative flag.
#include "GateHostFixture.h"

#include "EntCvt/CEntCvt.h"
#include "PropManager2/DimensionTextQueries.h"
#include "PropManager2/PropertyState.h"

#include <Host/AcCm.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>
#include <KvTyp/KvTypGeometry.h>
#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Brings the getters' wide texts to the narrow form used in the case tables.
std::string DimText(const KvsStringW& text) {
  return kvs::standin::ToUtf8(text.GetString());
}

// The lists live in the global property state, so old entries are removed first. Otherwise the new
// texts would be appended and each index would be shifted.
void FillList(StdPropertyNameList& list, std::initializer_list<const char16_t*> texts) {
  list.RemoveAll();
  for (const char16_t* text : texts) list.Add(KvsStringW(text));
}

// Fills each name list with short known texts, so that a result shows both which list a getter
// chose and which index it used.
class DimTextQueryTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    StdPropertyMaps& maps = gPropertyState.stdMaps;
    // The position in a list is the precision value, so 1 gives the second entry. Some lists share
    // their first text, such as "0" in the decimal and fractional ones, but the second entries all
    // differ, which is why most precision rows use 1.
    FillList(maps.decimalPrecisionNames, {u"0", u"0.0", u"0.00"});
    FillList(maps.scientificPrecisionNames, {u"0E+01", u"0.0E+01"});
    FillList(maps.engineeringPrecisionNames, {u"0'-0\"", u"0'-0.0\""});
    FillList(maps.architecturalPrecisionNames, {u"0'-0\"", u"0'-0 1/2\""});
    FillList(maps.fractionalPrecisionNames, {u"0", u"0 1/2"});
    FillList(maps.dmsPrecisionNames, {u"0d", u"0d00'"});
    FillList(maps.gradianPrecisionNames, {u"0g", u"0.0g"});
    FillList(maps.radianPrecisionNames, {u"0r", u"0.0r"});
    // The getters pick from these three lists by position, so the order matters: a symmetrical
    // tolerance is entry 1, and a centre mark of size zero is entry 2.
    FillList(maps.toleranceDisplayNames, {u"None", u"Symmetrical", u"Deviation", u"Limits", u"Basic"});
    FillList(maps.toleranceAlignmentNames, {u"Decimal separators", u"Operational symbols"});
    FillList(maps.centerMarkTypeNames, {u"Mark", u"Line", u"None"});
  }
  std::vector<std::string> Reports() const {
    std::vector<std::string> lines;
    // Only lines that begin with "ERROR" count, so other monitor output does not disturb the
    // comparison.
    for (const std::string& line : MonitorLines())
      if (line.rfind("ERROR", 0) == 0) lines.push_back(line);
    return lines;
  }
};

// Needs no fixture, since the split works on strings alone. The text is cut at the first "<" or
// ">", and a ">" right after it is dropped too: "pre>>suf" gives "pre" and "suf", while "a<b>c"
// gives "a" and "b>c". Without such a mark, as in "[]" or "mm", the whole text is the suffix.
TEST(DimensionPostText, SplitsAtTheFirstMark) {
  struct Case {
    const char16_t* text;
    const char16_t* prefix;
    const char16_t* suffix;
  } cases[] = {
      {u"<>mm", u"", u"mm"},    {u"\u00D8<>", u"\u00D8", u""}, {u"<> mm", u"", u" mm"},
      {u"[]", u"", u"[]"},      {u"mm", u"", u"mm"},           {u"", u"", u""},
      {u"a<b>c", u"a", u"b>c"}, {u"pre>>suf", u"pre", u"suf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.text));
    // The old content proves that both outputs are overwritten, even when the new part is empty.
    KvsStringW prefix(u"stale"), suffix(u"stale");
    SplitDimPost(KvsStringW(c.text), &prefix, &suffix);
    EXPECT_EQ(DimText(prefix), kvs::standin::ToUtf8(c.prefix));
    EXPECT_EQ(DimText(suffix), kvs::standin::ToUtf8(c.suffix));
    suffix = u"stale";
    // Either output may be null, and the other one must still get the same part as in the full
    // call.
    SplitDimPost(KvsStringW(c.text), nullptr, &suffix);
    EXPECT_EQ(DimText(suffix), kvs::standin::ToUtf8(c.suffix)) << "no place for the prefix";
    prefix = u"stale";
    SplitDimPost(KvsStringW(c.text), &prefix, nullptr);
    EXPECT_EQ(DimText(prefix), kvs::standin::ToUtf8(c.prefix)) << "no place for the suffix";
  }
}

// DIMLUNIT chooses the list and DIMDEC the entry. Format 6 uses the decimal list like format 2, so
// precision 2 gives "0.00". Both 3, one past the three decimal entries, and -1 give an empty text.
TEST_F(DimTextQueryTest, PrecisionByUnitFormat) {
  struct Case {
    int lunit;
    int dec;
    const char* text;
  } cases[] = {
      {1, 1, "0.0E+01"}, {2, 1, "0.0"}, {3, 1, "0'-0.0\""}, {4, 1, "0'-0 1/2\""}, {5, 1, "0 1/2"},
      {6, 2, "0.00"},    {2, 3, ""},    {2, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lunit) + " " + std::to_string(c.dec));
    AcDbRotatedDimension dimension;
    ASSERT_EQ(dimension.setDimlunit(c.lunit), Acad::eOk);
    ASSERT_EQ(dimension.setDimdec(c.dec), Acad::eOk);
    EXPECT_EQ(DimText(GetDimPrecisionName(&dimension)), c.text);
  }
}

// Works like the linear precision, but with DIMAUNIT and DIMADEC. Formats 0 and 4 share the
// decimal list. An index of -1, or 2 in the two-entry degree list, gives an empty text.
TEST_F(DimTextQueryTest, AnglePrecisionByAngleFormat) {
  struct Case {
    int aunit;
    int adec;
    const char* text;
  } cases[] = {
      {0, 1, "0.0"}, {1, 1, "0d00'"}, {2, 1, "0.0g"}, {3, 1, "0.0r"}, {4, 2, "0.00"}, {0, -1, ""}, {1, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.aunit) + " " + std::to_string(c.adec));
    AcDb3PointAngularDimension dimension;
    ASSERT_EQ(dimension.setDimaunit(c.aunit), Acad::eOk);
    ASSERT_EQ(dimension.setDimadec(c.adec), Acad::eOk);
    EXPECT_EQ(DimText(GetAnglePrecisionName(&dimension)), c.text);
  }
}

// The rows fix the order of the tests: DIMTOL wins over DIMLIM, and DIMLIM over a negative DIMGAP.
// The "different deviations" row has all three set and still gives "Deviation", because 0.1 and
// 0.2 differ; equal values give "Symmetrical".
TEST_F(DimTextQueryTest, ToleranceDisplay) {
  struct Case {
    const char* what;
    bool tol, lim;
    double tp, tm, gap;
    const char* text;
  } cases[] = {
      {"equal deviations", true, false, 0.1, 0.1, 0.625, "Symmetrical"},
      {"different deviations", true, true, 0.1, 0.2, -0.09, "Deviation"},
      {"limits", false, true, 0.1, 0.1, -0.09, "Limits"},
      {"basic", false, false, 0.0, 0.0, -0.09, "Basic"},
      {"none", false, false, 0.0, 0.0, 0.0, "None"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbAlignedDimension dimension;
    ASSERT_EQ(dimension.setDimtol(c.tol), Acad::eOk);
    ASSERT_EQ(dimension.setDimlim(c.lim), Acad::eOk);
    ASSERT_EQ(dimension.setDimtp(c.tp), Acad::eOk);
    ASSERT_EQ(dimension.setDimtm(c.tm), Acad::eOk);
    ASSERT_EQ(dimension.setDimgap(c.gap), Acad::eOk);
    EXPECT_EQ(DimText(GetToleranceDisplayName(&dimension)), c.text);
  }
}

// The alignment is the integer that directly follows the integer 392 in this application's data,
// used as an index into the alignment names. Without a complete pair the first name applies, while
// a pair with an index outside the list, 2 or -1, gives an empty text.
TEST_F(DimTextQueryTest, ToleranceAlignmentFromExtendedData) {
  const ACHAR* app = u"ACAD_DSTYLE_DIMTALN";
  struct Case {
    const char* what;
    // The chains are built along with the table and belong to this test, and each row releases its
    // own chain.
    resbuf* data;  // null: none
    const char* text;
  } cases[] = {
      {"no data", nullptr, "Decimal separators"},
      {"the pair", acutBuildList(kXdRegAppName, app, kXdInteger16, 392, kXdInteger16, 1, 0), "Operational symbols"},
      {"the pair after other items",
       acutBuildList(kXdRegAppName, app, kXdAsciiString, u"x", kXdInteger16, 5, kXdInteger16, 392, kXdInteger16, 1, 0),
       "Operational symbols"},
      {"no 392 pair", acutBuildList(kXdRegAppName, app, kXdInteger16, 5, kXdInteger16, 1, 0), "Decimal separators"},
      {"no integer after the pair",
       acutBuildList(kXdRegAppName, app, kXdInteger16, 392, kXdAsciiString, u"1", 0), "Decimal separators"},
      {"the pair last", acutBuildList(kXdRegAppName, app, kXdInteger16, 392, 0), "Decimal separators"},
      {"an index past the list", acutBuildList(kXdRegAppName, app, kXdInteger16, 392, kXdInteger16, 2, 0), ""},
      {"a negative index", acutBuildList(kXdRegAppName, app, kXdInteger16, 392, kXdInteger16, -1, 0), ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbRotatedDimension dimension;
    if (c.data) {
      ASSERT_EQ(dimension.setXData(c.data), Acad::eOk);
    }
    // Released before the query, so the getter can only be reading what the dimension itself
    // keeps. The pointer is dead after this, so a row's data can be used once.
    acutRelRb(c.data);
    EXPECT_EQ(DimText(GetToleranceAlignmentName(&dimension)), c.text);
  }
}

// Only the sign of DIMCEN counts: zero is "None", negative is "Line" and positive is "Mark". The
// size 2.5 itself has no influence.
TEST_F(DimTextQueryTest, CenterMarkBySign) {
  for (const auto& [size, text] : {std::pair{0.0, "None"}, std::pair{-2.5, "Line"}, std::pair{2.5, "Mark"}}) {
    SCOPED_TRACE(size);
    AcDbRadialDimension dimension;
    ASSERT_EQ(dimension.setDimcen(size), Acad::eOk);
    EXPECT_EQ(DimText(GetCenterMarkName(&dimension)), text);
  }
}

// Builds a colour that has only its method set, for the rows where the method alone decides the
// word.
AcCmColor ColorOf(AcCmEntityColor::ColorMethod method) {
  AcCmColor color;
  EXPECT_EQ(color.setColorMethod(method), Acad::eOk);
  return color;
}

// DIMTFILL decides first: 0 and 1 give fixed words although an index colour is set as well. Only 2
// looks at DIMTFILLCLR, where the colour's method is checked before its value, and a foreground
// colour gives the background word.
TEST_F(DimTextQueryTest, FillColourWords) {
  AcCmColor index, rgb;
  ASSERT_EQ(index.setColorIndex(3), Acad::eOk);
  ASSERT_EQ(rgb.setRGB(10, 20, 30), Acad::eOk);
  struct Case {
    const char* what;
    int fill;
    AcCmColor colour;
    DWORD word;
  } cases[] = {
      {"no fill", 0, index, KVS_COLOR_NONE},
      {"background", 1, index, KVS_COLOR_BACKGROUND},
      {"colour by layer", 2, ColorOf(AcCmEntityColor::kByLayer), KVS_COLOR_BYLAYER},
      {"colour by block", 2, ColorOf(AcCmEntityColor::kByBlock), KVS_COLOR_BYBLOCK},
      {"foreground", 2, ColorOf(AcCmEntityColor::kForeground), KVS_COLOR_BACKGROUND},
      {"colour none", 2, ColorOf(AcCmEntityColor::kNone), KVS_COLOR_NONE},
      {"index colour", 2, index, CEntCvt::ColorFromAc(index)},
      {"true colour", 2, rgb, CEntCvt::ColorFromAc(rgb)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbRotatedDimension dimension;
    ASSERT_EQ(dimension.setDimtfill(c.fill), Acad::eOk);
    ASSERT_EQ(dimension.setDimtfillclr(c.colour), Acad::eOk);
    EXPECT_EQ(GetDimFillColor(&dimension), c.word);
  }
  // If both colours converted to the same word, the last two rows could not tell them apart.
  EXPECT_NE(CEntCvt::ColorFromAc(rgb), CEntCvt::ColorFromAc(index));
}

// Each step builds on the state left by the one before, so the order matters. The stored red is
// ignored while the fill is off, appears once it is on, and gives way to the background word when
// the drawing's background is used.
TEST_F(DimTextQueryTest, MTextBackgroundColourWords) {
  AcCmColor red;
  ASSERT_EQ(red.setColorIndex(1), Acad::eOk);
  AcDbMText text;
  ASSERT_EQ(text.setBackgroundFillColor(red), Acad::eOk);
  EXPECT_EQ(GetMTextBackgroundColor(&text), KVS_COLOR_NONE);
  ASSERT_EQ(text.setBackgroundFill(true), Acad::eOk);
  EXPECT_EQ(GetMTextBackgroundColor(&text), CEntCvt::ColorFromAc(red));
  ASSERT_EQ(text.setUseBackgroundColor(true), Acad::eOk);
  EXPECT_EQ(GetMTextBackgroundColor(&text), KVS_COLOR_BACKGROUND);
}

// The "ACAD_DIMASSOC" entry of the extension dictionary; a dimension without a dictionary is reported.
TEST_F(DimTextQueryTest, AssociativeByExtensionDictionaryEntry) {
  // Makes a dimension in the drawing that has an extension dictionary, with or without the entry,
  // and leaves everything closed so that the loop below can open it by id.
  auto withDictionary = [&](bool entry) {
    const AcDbObjectId id = Append(new AcDbRotatedDimension);
    AcDbObject* dimension = nullptr;
    EXPECT_EQ(acdbOpenObject(dimension, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(dimension->createExtensionDictionary(), Acad::eOk);
    // The id has to be read while the dimension is still open, since the pointer must not be used
    // after close.
    const AcDbObjectId dictionaryId = dimension->extensionDictionary();
    dimension->close();
    if (entry) {
      AcDbDictionary* dictionary = nullptr;
      EXPECT_EQ(acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite), Acad::eOk);
      // A plain dictionary is enough as the entry, because the getter is expected to answer true
      // for it: the key's presence counts, not the class of the object behind it.
      auto* association = new AcDbDictionary;
      AcDbObjectId associationId;
      EXPECT_EQ(dictionary->setAt(u"ACAD_DIMASSOC", association, associationId), Acad::eOk);
      // setAt gives the new object to the database but leaves it open, so it needs its own close
      // besides that of the dictionary.
      association->close();
      dictionary->close();
    }
    return id;
  };
  struct Case {
    const char* what;
    AcDbObjectId id;
    bool associative;
  } cases[] = {
      {"entry present", withDictionary(true), true},
      {"entry absent", withDictionary(false), false},
      {"no dictionary", Append(new AcDbRotatedDimension), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbDimension* dimension = nullptr;
    ASSERT_EQ(acdbOpenObject(dimension, c.id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(IsDimAssociative(dimension), c.associative);
    dimension->close();
  }
  // Exactly one report is expected over all three rows, and it comes from the dimension without a
  // dictionary. A dictionary that merely lacks the entry is a normal "not associative" and stays
  // silent.
  EXPECT_EQ(Reports(), std::vector<std::string>{"ERROR(80004005) 'RETERRIF3 marco, expr: "
                                                "Acad::eOk!=acdbOpenObject(pD, p->extensionDictionary(), "
                                                "AcDb::kForRead) '"});
}

}  // namespace KVS_UNITY_ID
}  // namespace
