// The "KVS_DIM1" extended data of host dimensions: reading into the dimension data record (full and
// damaged chains, the association container, versions and host classes, old symbol fonts, decimal
// marks, the plain text), writing back, the round trip and the DXF a host reader takes.
#include "DimensionDataRecord.h"
#include "GateHostFixture.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"

#include <Host/AcDbDictionary.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/DxfTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KvxCtl/Testing/KvxCtlTextTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::TestDimensionData;
using ::testing::Contains;

constexpr const ACHAR* kApp = u"KVS_DIM1";

std::string Utf8(const std::u16string& text) { return kvs::standin::ToUtf8(text); }
std::string Utf8(const KvsStringW& text) { return kvs::standin::ToUtf8(text.GetString()); }

// One xdata item: its group code and its value (number for 1070/1071, text otherwise).
struct Item {
  Adesk::Int16 code;
  std::int32_t number = 0;
  std::u16string text;
};
using Chain = std::vector<Item>;

Item Text(const char16_t* text) { return {kXdAsciiString, 0, text}; }
Item Long(std::int32_t value) { return {kXdInteger32, value, u""}; }

// A full chain of the version: the eight texts "p", "12,5", "s", "m", "+0,1", "-0,2", "H7", "n", then
// symbol 3, mode 2, frame 1, value follows 1 and the stored kind.
Chain FullChain(std::int32_t version = 3, std::int32_t storedKind = 0x4000 | 0x105) {
  return {{kXdRegAppName, 0, kApp}, Long(version), Text(u"p"),  Text(u"12,5"), Text(u"s"),
          Text(u"m"),              Text(u"+0,1"),  Text(u"-0,2"), Text(u"H7"), Text(u"n"),
          Long(3),                 Long(2),        Long(1),       Long(1),      Long(storedKind)};
}

resbuf* Build(const Chain& chain) {
  resbuf* head = nullptr;
  resbuf** tail = &head;
  for (const Item& item : chain) {
    resbuf* node = acutNewRb(item.code);
    if (kvsRbKind(item.code) == KvsRbKind::kText) node->resval.rstring = acutNewString(item.text.c_str());
    else if (item.code == kXdInteger16) node->resval.rint = static_cast<Adesk::Int16>(item.number);
    else node->resval.rlong = item.number;
    *tail = node;
    tail = &node->rbnext;
  }
  return head;
}

// The chain as "code=value" words.
std::string Describe(const resbuf* chain) {
  std::ostringstream out;
  for (const resbuf* node = chain; node; node = node->rbnext) {
    out << (node == chain ? "" : " ") << node->restype << '=';
    if (kvsRbKind(node->restype) == KvsRbKind::kText) out << Utf8(std::u16string(node->resval.rstring));
    else out << node->resval.rlong;
  }
  return out.str();
}

// Every field "KVS_DIM1" and the plain text can reach, as one line.
std::string Fields(const KvDimensionData& d) {
  std::ostringstream out;
  out << "format=" << d.textFormat << " kind=" << d.kind << " symbol=" << d.symbol << " mode=" << d.toleranceMode
      << " frame=" << d.frameKind << " flags=" << std::hex << d.dataFlags << std::dec << " [" << Utf8(d.prefixText)
      << '|' << Utf8(d.valueText) << '|' << Utf8(d.suffixText) << '|' << Utf8(d.markerText) << '|'
      << Utf8(d.upperDeviation) << '|' << Utf8(d.lowerDeviation) << '|' << Utf8(d.fitText) << '|'
      << Utf8(d.noteText) << ']';
  return out.str();
}

// A record with values in every field the reader touches.
void Fill(TestDimensionData& d, std::int32_t textFormat) {
  d.textFormat = textFormat;
  d.kind = 21;
  d.symbol = 9, d.toleranceMode = 4, d.frameKind = 3;
  d.dataFlags = KVS_DIMDATA_HOST_KEEPS_TEXT | KVS_DIMDATA_DEFAULT_TEXT_POSITION;
  d.prefixText = u"P0", d.valueText = u"V0", d.suffixText = u"S0", d.markerText = u"M0";
  d.upperDeviation = u"U0", d.lowerDeviation = u"L0", d.fitText = u"F0", d.noteText = u"N0";
}

class Dim1Test : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    KvHugeRadius::rxInit();
    KvOffsetDimension::rxInit();
    KvArcDimension::rxInit();
    AddRecord(&AcDbDatabase::getRegAppTable, new AcDbRegAppTableRecord, kApp);
    kvs::testing::host::checkHeapBlocksAtEnd();
  }
  void TearDown() override {
    kvs::standin::SetDecimalPoint(u'.');
    GateHostTest::TearDown();
  }

  // A new dimension of the class in model space, closed.
  template <class T = AcDbRotatedDimension>
  AcDbObjectId NewDim() {
    return Append(new T);
  }
  AcDbObjectId NewDim(const std::function<AcDbDimension*()>& make) { return Append(make()); }

  void SetChain(const AcDbObjectId& id, const Chain& chain) {
    resbuf* rb = Build(chain);
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(object->setXData(rb), Acad::eOk) << Describe(rb);
    object->close();
    acutRelRb(rb);
  }
  // The dimension's "KVS_DIM1" items as words; "" when it has none.
  std::string ChainOf(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return "cannot open";
    resbuf* chain = object->xData(kApp);
    object->close();
    const std::string words = Describe(chain);
    acutRelRb(chain);
    return words;
  }
  // Edits the dimension open for write.
  void Edit(const AcDbObjectId& id, const std::function<void(AcDbDimension&)>& edit) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    edit(*AcDbDimension::cast(object));
    object->close();
  }
  HRESULT Read(const AcDbObjectId& id, KvDimensionData& data) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
    const HRESULT hr = data.readDim1(AcDbDimension::cast(object));
    object->close();
    return hr;
  }
  void Write(const AcDbObjectId& id, KvDimensionData& data) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    data.writeDim1(AcDbDimension::cast(object));
    object->close();
  }
  // Gives the dimension an extension dictionary holding an entry of the name.
  void AddExtensionEntry(const AcDbObjectId& id, const ACHAR* name) {
    Edit(id, [](AcDbDimension& d) { EXPECT_EQ(d.createExtensionDictionary(), Acad::eOk); });
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, ExtensionDictionary(id), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId entry;
    auto* xrecord = new AcDbXrecord;
    EXPECT_EQ(AcDbDictionary::cast(object)->setAt(name, xrecord, entry), Acad::eOk);
    xrecord->close();
    object->close();
  }
  AcDbObjectId ExtensionDictionary(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
    const AcDbObjectId dictionary = object->extensionDictionary();
    object->close();
    return dictionary;
  }
  // A text style of the font, made the dimension's DIMTXSTY; its id.
  AcDbObjectId UseFont(const AcDbObjectId& id, const ACHAR* styleName, const ACHAR* font) {
    auto* style = new AcDbTextStyleTableRecord;
    EXPECT_EQ(style->setFileName(font), Acad::eOk);
    const AcDbObjectId styleId = AddRecord(&AcDbDatabase::getTextStyleTable, style, styleName);
    Edit(id, [&](AcDbDimension& d) { EXPECT_EQ(d.setDimtxsty(styleId), Acad::eOk); });
    return styleId;
  }
};

TEST_F(Dim1Test, FullChainReadIntoTheRecord) {
  const AcDbObjectId id = NewDim();
  SetChain(id, FullChain());
  TestDimensionData data;
  Fill(data, 5);
  data.dataFlags = KVS_DIMDATA_DEFAULT_TEXT_POSITION;
  EXPECT_EQ(Read(id, data), S_OK);
  // A rotated dimension keeps the stored kind's low byte; 0x4000 of item 15 sets 0x2000.
  EXPECT_EQ(Fields(data), "format=1 kind=5 symbol=3 mode=2 frame=1 flags=a008 [p|12,5|s|m|+0,1|-0,2|H7|n]");
  EXPECT_TRUE(data.calls.empty());
}

TEST_F(Dim1Test, NullDimensionIsAPointerError) {
  TestDimensionData data;
  Fill(data, 1);
  const std::string before = Fields(data);
  EXPECT_EQ(data.readDim1(nullptr), E_POINTER);
  data.writeDim1(nullptr);
  EXPECT_EQ(Fields(data), before);
}

// The association container's entry wins: nothing is read, with or without "KVS_DIM1"; another entry
// of the extension dictionary changes nothing.
TEST_F(Dim1Test, AssociationContainerWins) {
  struct Case {
    const char* name;
    bool dim1;
    const ACHAR* entry;
    HRESULT expected;
  } cases[] = {
      {"container and KVS_DIM1", true, u"KV_XOBJECT1", S_FALSE},
      {"container alone", false, u"KV_XOBJECT1", S_FALSE},
      {"another entry", true, u"OTHER", S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId id = NewDim();
    if (c.dim1) SetChain(id, FullChain());
    AddExtensionEntry(id, c.entry);
    TestDimensionData data;
    Fill(data, 1);  // under the oldest rules the plain text would otherwise be taken
    const std::string before = Fields(data);
    EXPECT_EQ(Read(id, data), c.expected);
    if (c.expected == S_FALSE) {
      EXPECT_EQ(Fields(data), before);
    }
  }
}

// Version 1 leaves the kind and bit 0x2000; from version 2 the kind comes from item 15 unless the host
// class fixes it, and 0x2000 follows item 15's 0x4000.
TEST_F(Dim1Test, KindByVersionAndHostClass) {
  using Make = std::function<AcDbDimension*()>;
  struct Case {
    const char* name;
    Make make;
    std::int32_t version;
    std::int32_t stored;
    std::int32_t kind;
    bool keepsText;
  } cases[] = {
      {"version 1 rotated", [] { return new AcDbRotatedDimension; }, 1, 0x4000 | 4, 21, true},
      {"version 1 radial", [] { return new AcDbRadialDimension; }, 1, 0, 21, true},
      {"version 0", [] { return new AcDbAlignedDimension; }, 0, 0x4000 | 4, 21, true},
      {"rotated keeps the stored low byte", [] { return new AcDbRotatedDimension; }, 2, 0x1201, 1, false},
      {"radial", [] { return new AcDbRadialDimension; }, 3, 0x4000 | 1, 7, true},
      {"huge radius", [] { return new KvHugeRadius; }, 3, 7, 8, false},
      {"three-point angular", [] { return new AcDb3PointAngularDimension; }, 3, 1, 10, false},
      {"arc dimension", [] { return new KvArcDimension; }, 3, 10, 11, false},
      {"diametric", [] { return new AcDbDiametricDimension; }, 3, 1, 6, false},
      {"ordinate", [] { return new AcDbOrdinateDimension; }, 3, 1, 17, false},
      {"aligned", [] { return new AcDbAlignedDimension; }, 3, 1, 4, false},
      {"offset dimension", [] { return new KvOffsetDimension; }, 3, 1, 4, false},
      {"two-line angular keeps", [] { return new AcDb2LineAngularDimension; }, 3, 0x4000 | 9, 9, true},
      {"arc length keeps", [] { return new AcDbArcDimension; }, 3, 12, 12, false},
      // Items 11 to 15 are read as their low 16 bits, sign-extended: 0x14005 is 0x4005.
      {"high bits dropped", [] { return new AcDbRotatedDimension; }, 3, 0x14005, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId id = NewDim(c.make);
    SetChain(id, FullChain(c.version, c.stored));
    TestDimensionData data;
    Fill(data, 5);
    EXPECT_EQ(Read(id, data), S_OK);
    EXPECT_EQ(data.kind, c.kind);
    EXPECT_EQ(data.hasDataFlag(KVS_DIMDATA_HOST_KEEPS_TEXT), c.keepsText);
    EXPECT_EQ(Utf8(data.noteText), "n");  // the texts and items 11 to 14 are read by every version
    EXPECT_EQ(data.frameKind, 1);
  }
}

// "TKVL.SHX" and "GOST.SHX" in any case convert each of the eight texts; another font, or a style that
// cannot be opened, stores them unchanged.
TEST_F(Dim1Test, OldSymbolFontsConvertEveryText) {
  struct Case {
    const char* name;
    const ACHAR* font;
    bool failOpen;
    std::size_t converted;
  } cases[] = {
      {"TKVL.SHX", u"TKVL.SHX", false, 8},
      {"gost.shx", u"gost.shx", false, 8},
      {"another font", u"gost2.shx", false, 0},
      {"style cannot be opened", u"GOST.SHX", true, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& answers = kvs::testing::kvxctl::oldSymbolAnswers();
    answers.texts.clear();
    answers.replacements = {{u"H7", u"h7"}, {u"p", u"P!"}};
    const AcDbObjectId id = NewDim();
    SetChain(id, FullChain());
    const std::u16string styleName = u"S" + std::u16string(1, static_cast<char16_t>(u'0' + n++));
    const AcDbObjectId style = UseFont(id, styleName.c_str(), c.font);
    if (c.failOpen) kvs::testing::host::failOpen(style, Acad::eWasOpenForWrite);
    TestDimensionData data;
    EXPECT_EQ(Read(id, data), S_OK);
    EXPECT_EQ(answers.texts.size(), c.converted);
    const bool converted = c.converted != 0;
    EXPECT_EQ(Utf8(data.prefixText), converted ? "P!" : "p");
    EXPECT_EQ(Utf8(data.fitText), converted ? "h7" : "H7");
    if (converted) {
      EXPECT_EQ(answers.texts.front(), u"p");
    }
  }
}

// Decimal marks written under the process's point become DIMDSEP; a value text with a height code keeps
// its characters.
TEST_F(Dim1Test, DecimalMarksFollowTheDimensionSeparator) {
  kvs::standin::SetDecimalPoint(u',');
  const AcDbObjectId plain = NewDim();
  SetChain(plain, FullChain());
  TestDimensionData data;
  EXPECT_EQ(Read(plain, data), S_OK);
  EXPECT_EQ(Fields(data).substr(Fields(data).find('[')), "[p|12.5|s|m|+0.1|-0.2|H7|n]");

  Chain heights = FullChain();
  heights[3] = Text(u"\\H0,7x;12,5");
  const AcDbObjectId coded = NewDim();
  SetChain(coded, heights);
  EXPECT_EQ(Read(coded, data), S_OK);
  EXPECT_EQ(Utf8(data.valueText), "\\H0,7x;12,5");
  EXPECT_EQ(Utf8(data.upperDeviation), "+0.1");

  // With the separator equal to the process's point, or one that would read as part of a number,
  // nothing changes.
  for (const ACHAR separator : {u',', u'5', u'-', u'e'}) {
    SCOPED_TRACE(Utf8(std::u16string(1, separator)));
    Edit(plain, [&](AcDbDimension& d) { EXPECT_EQ(d.setDimdsep(separator), Acad::eOk); });
    EXPECT_EQ(Read(plain, data), S_OK);
    EXPECT_EQ(Utf8(data.valueText), "12,5");
    EXPECT_EQ(Utf8(data.upperDeviation), "+0,1");
  }
}

// Without usable data only the plain text is taken, and only under the oldest text rules.
TEST_F(Dim1Test, PlainTextWithoutData) {
  using Make = std::function<AcDbDimension*()>;
  struct Case {
    const char* name;
    Make make;
    const ACHAR* text;
    std::int32_t format;
    std::int32_t symbol;
    bool follows;
    const char* value;
  } cases[] = {
      {"diametric measurement", [] { return new AcDbDiametricDimension; }, u"", 1, 2, true, "V0"},
      {"radial R<>", [] { return new AcDbRadialDimension; }, u"R<>", 1, 1, true, "V0"},
      {"huge radius", [] { return new KvHugeRadius; }, u"", 0, 1, true, "V0"},
      {"rotated", [] { return new AcDbRotatedDimension; }, u"<>", 1, 0, true, "V0"},
      {"own text", [] { return new AcDbDiametricDimension; }, u"%%c20H7", 1, 0, false, "%%c20H7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId id = NewDim(c.make);
    Edit(id, [&](AcDbDimension& d) { EXPECT_EQ(d.setDimensionText(c.text), Acad::eOk); });
    TestDimensionData data;
    Fill(data, c.format);
    data.dataFlags = c.follows ? 0 : KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT;
    EXPECT_EQ(Read(id, data), S_FALSE);
    EXPECT_EQ(data.symbol, c.symbol);
    EXPECT_EQ(data.hasDataFlag(KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT), c.follows);
    EXPECT_EQ(Utf8(data.valueText), c.value);
    EXPECT_EQ(data.textFormat, c.format);
    EXPECT_EQ(Utf8(data.prefixText), "P0");

    // Under later rules nothing is taken.
    Fill(data, 2);
    const std::string before = Fields(data);
    EXPECT_EQ(Read(id, data), S_FALSE);
    EXPECT_EQ(Fields(data), before);
  }
}

// Every damaged form of a valid chain: cut after each item, each item with another group code, each
// integer at the edges of its range. A cut or retyped chain is handled as no data at all (S_FALSE and
// exactly what a dimension without the data gives, none of its items applied); an integer changed in
// range is data like any other and is read as its low 16 bits.
TEST_F(Dim1Test, DamagedChainsAreNoData) {
  struct Damage {
    std::string name;
    Chain chain;
    bool usable;
  };
  std::vector<Damage> damages;
  const Chain good = FullChain();
  for (std::size_t keep = 1; keep < good.size(); ++keep)
    damages.push_back({"cut to " + std::to_string(keep), Chain(good.begin(), good.begin() + keep), false});
  for (std::size_t at = 1; at < good.size(); ++at) {
    Chain retyped = good;
    retyped[at] = good[at].code == kXdAsciiString ? Long(7) : Text(u"7");
    damages.push_back({"text/integer swap at " + std::to_string(at), retyped, false});
    if (good[at].code != kXdInteger32) continue;
    retyped[at] = Item{kXdInteger16, 7, u""};
    damages.push_back({"16-bit integer at " + std::to_string(at), retyped, false});
    for (const std::int32_t edge : {INT_MAX, INT_MIN, -1}) {
      Chain edged = good;
      edged[at].number = edge;
      damages.push_back({"value " + std::to_string(edge) + " at " + std::to_string(at), edged, true});
    }
  }
  // A longer chain keeps its first fifteen items.
  Chain longer = good;
  longer.push_back(Text(u"later"));
  damages.push_back({"sixteenth item", longer, true});

  // What a dimension without the data gives under each rule.
  const AcDbObjectId bare = NewDim<AcDbRadialDimension>();
  Edit(bare, [](AcDbDimension& d) { EXPECT_EQ(d.setDimensionText(u"R<>"), Acad::eOk); });
  std::vector<std::string> without;
  for (const std::int32_t format : {1, 5}) {
    TestDimensionData data;
    Fill(data, format);
    EXPECT_EQ(Read(bare, data), S_FALSE);
    without.push_back(Fields(data));
  }

  const AcDbObjectId id = NewDim<AcDbRadialDimension>();
  Edit(id, [](AcDbDimension& d) { EXPECT_EQ(d.setDimensionText(u"R<>"), Acad::eOk); });
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    SetChain(id, damage.chain);
    for (std::size_t rule = 0; rule < 2; ++rule) {
      TestDimensionData data;
      Fill(data, rule == 0 ? 1 : 5);
      const HRESULT hr = Read(id, data);
      if (!damage.usable) {
        EXPECT_EQ(hr, S_FALSE);
        EXPECT_EQ(Fields(data), without[rule]);
        continue;
      }
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(data.textFormat, 1);
      EXPECT_EQ(Utf8(data.prefixText), "p");
      EXPECT_GE(data.symbol, SHRT_MIN);
      EXPECT_LE(data.symbol, SHRT_MAX);
    }
  }
}

TEST_F(Dim1Test, WriterRewritesOnlyExistingData) {
  TestDimensionData data;
  Fill(data, 5);
  data.kind = 7;
  data.dataFlags |= KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT;

  const AcDbObjectId without = NewDim();
  Write(without, data);
  EXPECT_EQ(ChainOf(without), "");

  const AcDbObjectId with = NewDim<AcDbRadialDimension>();
  SetChain(with, FullChain(1, 0));
  Write(with, data);
  EXPECT_EQ(ChainOf(with),
            "1001=KVS_DIM1 1071=3 1000=P0 1000=V0 1000=S0 1000=M0 1000=U0 1000=L0 1000=F0 1000=N0 "
            "1071=9 1071=4 1071=3 1071=1 1071=16391");  // 7 with 0x4000 for bit 0x2000

  // Empty texts are empty items; without 0x2000 the kind stands alone.
  TestDimensionData empty;
  empty.kind = 4;
  Write(with, empty);
  EXPECT_EQ(ChainOf(with),
            "1001=KVS_DIM1 1071=3 1000= 1000= 1000= 1000= 1000= 1000= 1000= 1000= 1071=0 1071=0 1071=0 1071=0 1071=4");
}

TEST_F(Dim1Test, WriteThenReadGivesTheRecordBack) {
  const AcDbObjectId id = NewDim<AcDbRadialDimension>();
  SetChain(id, FullChain());
  TestDimensionData written;
  Fill(written, 1);
  written.kind = KVS_DIMKIND_RADIAL;
  written.dataFlags |= KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT;
  Write(id, written);
  TestDimensionData read;
  Fill(read, 4);
  read.prefixText = read.noteText = u"other", read.kind = 0, read.dataFlags = 0;
  read.dataFlags = KVS_DIMDATA_DEFAULT_TEXT_POSITION;
  EXPECT_EQ(Read(id, read), S_OK);
  EXPECT_EQ(Fields(read), Fields(written));
}

// A host reader takes the dimension's "KVS_DIM1" data from DXF with its fourteen items after the name
// in order.
TEST_F(Dim1Test, DxfReaderTakesTheItems) {
  const AcDbObjectId id = NewDim();
  Edit(id, [](AcDbDimension& d) {
    auto& rotated = *AcDbRotatedDimension::cast(&d);
    rotated.setXLine1Point(AcGePoint3d(0, 0, 0));
    rotated.setXLine2Point(AcGePoint3d(10, 0, 0));
    rotated.setDimLinePoint(AcGePoint3d(0, 5, 0));
  });
  SetChain(id, FullChain());
  TestDimensionData data;
  Fill(data, 1);
  data.valueText = u"";
  Write(id, data);
  const std::filesystem::path file = kvs::testing::scratch() / "dim1.dxf";
  ASSERT_EQ(m_db->dxfOut(file.u16string().c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  ASSERT_TRUE(check.passed) << check.report;
  EXPECT_THAT(check.lines, Contains("xitems DIMENSION KVS_DIM1 1071=3 1000=\"P0\" 1000=\"\" 1000=\"S0\" "
                                    "1000=\"M0\" 1000=\"U0\" 1000=\"L0\" 1000=\"F0\" 1000=\"N0\" 1071=9 1071=4 "
                                    "1071=3 1071=0 1071=16405"))
      << check.report;
}

}  // namespace KVS_UNITY_ID
}  // namespace
