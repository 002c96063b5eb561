// DXF files: a small drawing made through the host's API written out and read back by ezdxf, the
// group encoding, and the drawings refused with nothing left behind.
#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbProxy.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>
#include <Host/AcDbXline.h>
#include <Host/Testing/DxfTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "dxf/DxfEncoder.h"

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;
using kvs::standin::host::DxfEncoder;
using ::testing::Contains;
using ::testing::HasSubstr;

std::u16string Wide(const fs::path& path) { return path.u16string(); }

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// The groups of one value each, and what the file holds for them.
TEST(DxfEncoder, TextRealsHandlesAndChunks) {
  struct Row {
    const char* name;
    std::function<bool(DxfEncoder&)> write;
    std::string text;
  } rows[] = {
      {"line break and caret escaped", [](DxfEncoder& e) { e.Text(1, u"A\nB^C\r\t"); return true; }, "  1\nA^JB^ C^M^I\n"},
      {"nul and other controls", [](DxfEncoder& e) { e.Text(1, std::u16string(u"a\0b\x1F", 4)); return true; },
       "  1\na^@b^_\n"},
      {"UTF-8", [](DxfEncoder& e) { e.Text(8, u"Слой"); return true; }, "  8\n\xD0\xA1\xD0\xBB\xD0\xBE\xD0\xB9\n"},
      {"shortest real that reads back", [](DxfEncoder& e) { return e.Real(40, 0.1); }, " 40\n0.1\n"},
      {"whole real keeps a point", [](DxfEncoder& e) { return e.Real(40, -5.0); }, " 40\n-5.0\n"},
      {"tiny real", [](DxfEncoder& e) { return e.Real(40, 5e-324); }, " 40\n5e-324\n"},
      {"asked precision", [](DxfEncoder& e) { return e.Real(40, 2.0 / 3.0, 4); }, " 40\n0.6667\n"},
      {"not finite", [](DxfEncoder& e) { return !e.Real(40, std::nan("")) && !e.Real(40, INFINITY); }, ""},
      {"point", [](DxfEncoder& e) { const double p[3] = {1, 2.5, 0}; return e.Point(10, p); },
       " 10\n1.0\n 20\n2.5\n 30\n0.0\n"},
      {"2D point", [](DxfEncoder& e) { const double p[3] = {-1, 3, 0}; return e.Point(10, p, -1, true); },
       " 10\n-1.0\n 20\n3.0\n"},
      {"point not finite", [](DxfEncoder& e) { const double p[3] = {1, NAN, 0}; return !e.Point(10, p); }, ""},
      {"handle", [](DxfEncoder& e) { e.Handle(5, 0x2AF); e.Handle(330, 0); return true; }, "  5\n2AF\n330\n0\n"},
      {"binary chunk", [](DxfEncoder& e) { const unsigned char b[] = {0x00, 0xAB, 0x7F}; e.Binary(1004, b, 3); return true; },
       "1004\n00AB7F\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string out;
    DxfEncoder encoder(out);
    EXPECT_TRUE(row.write(encoder));
    EXPECT_EQ(out, row.text);
  }
  // Reals read back to the same double.
  for (const double value : {0.1 + 0.2, std::numbers::pi, 1e300, -2.2250738585072014e-308, 123456789.125}) {
    const std::string text = DxfEncoder::RealText(value);
    EXPECT_EQ(std::stod(text), value) << text;
  }
}

// Reals take std::to_chars's shortest form (".0" after a whole number), whichever way they are
// formatted: zeros and short decimals on their own path, the rest through the general algorithm. The
// values sit at the edges of the short path: the choice between fixed and scientific notation, the
// digit and decimal limits, signs.
TEST(DxfEncoder, RealsAreTheShortestRoundTripForm) {
  const auto expected = [](double value) {
    char text[64];
    std::string form(text, std::to_chars(text, text + sizeof text, value).ptr);
    return form.find_first_of(".e") == std::string::npos ? form + ".0" : form;
  };
  std::vector<double> values = {0.0, -0.0, 1.0, 20.0, 99999.0, 100000.0, 120000.0, 1e6, 123456789.0,
                                999999999999999.0, 1e15, 1e15 + 2, 0.25, 10.5, 0.1, 0.01, 0.001, 1e-4,
                                1.5e-4, 1e-5, 1e-6, 1.25e-6, 1e-7, 0.1 + 0.2, 1.0 / 3.0, 123456.789012,
                                12345678901.234567, 5e-324, 1e300, std::numbers::pi};
  for (int i = 0; i < 2000; ++i) values.push_back(i * 0.37 - 300.0);
  for (double step = 1; step < 1e16; step *= 7.3) values.push_back(std::floor(step));
  for (double value : values) {
    for (double signed_ : {value, -value}) {
      SCOPED_TRACE(signed_);
      EXPECT_EQ(DxfEncoder::RealText(signed_), expected(signed_));
    }
  }
}

// Text longer than what goes out in one piece, and characters outside the basic plane: a pair is
// written whole wherever it falls, a lone surrogate as U+FFFD.
TEST(DxfEncoder, LongTextAndSurrogates) {
  const std::u16string pair = u"\U0001F600";
  const std::string pairUtf8 = "\xF0\x9F\x98\x80";
  const std::string replacement = "\xEF\xBF\xBD";
  struct Row {
    const char* name;
    std::u16string text;
    std::string expected;
  } rows[] = {
      {"pair inside a short text", u"a" + pair + u"b", "a" + pairUtf8 + "b"},
      {"lone surrogates", std::u16string(u"x") + char16_t(0xD800) + u"y" + char16_t(0xDC00),
       "x" + replacement + "y" + replacement},
      {"high surrogate last", std::u16string(u"z") + char16_t(0xDBFF), "z" + replacement},
      {"long text with carets", std::u16string(200, u'^'),
       [] {
         std::string caret;
         for (int i = 0; i < 200; ++i) caret += "^ ";
         return caret;
       }()},
  };
  std::vector<Row> all(std::begin(rows), std::end(rows));
  // A pair at every position around the lengths where the text is cut into pieces.
  for (std::size_t at = 60; at < 300; ++at) {
    all.push_back({"pair in a long text", std::u16string(at, u'q') + pair + u"\n",
                   std::string(at, 'q') + pairUtf8 + "^J"});
  }
  for (const Row& row : all) {
    SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(row.text.size()) + " units");
    std::string out;
    DxfEncoder(out).Text(1, row.text);
    EXPECT_EQ(out, "  1\n" + row.expected + "\n");
    EXPECT_EQ(DxfEncoder::Escape(row.text), row.expected);
  }
}

// Each kind of unit at every place of a text of printable ASCII, for the lengths around the four units
// taken at a time: escaped as it is alone, and the letters around it kept in order.
TEST(DxfEncoder, UnitsEscapeAlikeAnywhereInAText) {
  const struct {
    char16_t unit;
    std::string escaped;
  } kinds[] = {{u' ', " "},        {u']', "]"},         {u'_', "_"},         {u'~', "~"},
               {0x7F, "\x7F"},     {u'^', "^ "},        {u'\0', "^@"},       {0x1F, "^_"},
               {0x80, "\xC2\x80"}, {0x141, "\xC5\x81"}, {0x421, "\xD0\xA1"}, {0xFFFF, "\xEF\xBF\xBF"}};
  for (const auto& kind : kinds) {
    for (std::size_t length = 1; length <= 13; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::u16string text;
        std::string expected;
        for (std::size_t i = 0; i < length; ++i) {
          const char letter = static_cast<char>('A' + i * 5 % 26);
          text += i == at ? kind.unit : char16_t(letter);
          expected += i == at ? kind.escaped : std::string(1, letter);
        }
        SCOPED_TRACE("unit " + std::to_string(kind.unit) + " at " + std::to_string(at) + " of " +
                     std::to_string(length));
        EXPECT_EQ(DxfEncoder::Escape(text), expected);
      }
    }
  }
}

class DxfOut : public testing::Test {
 public:
  void SetUp() override { m_db = new AcDbDatabase(false, true); }
  void TearDown() override { delete m_db; }

  fs::path Path(const char* name) const { return kvs::testing::scratch() / name; }

  // Adds the record of that name to the table get opens; its id.
  template <class Table>
  AcDbObjectId AddRecord(Acad::ErrorStatus (AcDbDatabase::*get)(Table*&, AcDb::OpenMode),
                         AcDbSymbolTableRecord* record, const char16_t* name) {
    Table* table = nullptr;
    EXPECT_EQ((m_db->*get)(table, AcDb::kForWrite), Acad::eOk);
    record->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, record), Acad::eOk);
    record->close();
    table->close();
    return id;
  }

  // Appends the entity to model space and closes it; the entity is set up by prepare while open.
  AcDbObjectId Append(AcDbEntity* entity, const std::function<void(AcDbEntity&)>& prepare = {}) {
    AcDbBlockTableRecord* space = nullptr;
    AcDbObject* opened = nullptr;
    EXPECT_EQ(acdbOpenObject(opened, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    space = AcDbBlockTableRecord::cast(opened);
    entity->setDatabaseDefaults(m_db);
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
    if (prepare) prepare(*entity);
    entity->close();
    space->close();
    return id;
  }

  void AddToNamedObjects(const char16_t* key, AcDbObject* object) {
    AcDbDictionary* named = nullptr;
    ASSERT_EQ(m_db->getNamedObjectsDictionary(named, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(named->setAt(key, object, id), Acad::eOk);
    object->close();
    named->close();
  }

  AcDbDatabase* m_db = nullptr;
};

// Each byte value, 300 of them: three chunks of at most 127 bytes.
std::vector<unsigned char> XdataBytes() {
  std::vector<unsigned char> bytes(300);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
  return bytes;
}

std::string Hex(const std::vector<unsigned char>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char b : bytes) text += {digits[b >> 4], digits[b & 0xF]};
  return text;
}

TEST_F(DxfOut, ASmallDrawingReadsBackInEzdxf) {
  const AcDbObjectId layer = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Слой");
  AddRecord(&AcDbDatabase::getRegAppTable, new AcDbRegAppTableRecord, u"KvsXdata5");
  const AcDbObjectId style = AddRecord(&AcDbDatabase::getDimStyleTable, new AcDbDimStyleTableRecord, u"Plan");

  const std::vector<unsigned char> bytes = XdataBytes();
  Append(new AcDbLine({0, 0, 0}, {10, 0, 0}), [&](AcDbEntity& line) {
    EXPECT_EQ(line.setLayer(layer), Acad::eOk);
    resbuf* xdata = acutBuildList(kXdRegAppName, u"KvsXdata5", kXdBinaryChunk, 127, bytes.data(), kXdBinaryChunk,
                                  127, bytes.data() + 127, kXdBinaryChunk, 46, bytes.data() + 254, 0);
    EXPECT_EQ(line.setXData(xdata), Acad::eOk);
    acutRelRb(xdata);
  });
  Append(new AcDbArc({1, 2, 0}, AcGeVector3d::kZAxis, 3, 0, std::numbers::pi / 2));
  Append(new AcDbText({0, 5, 0}, u"A\nB^C"));
  auto* filled = new AcDbMText;  // a background fill in the drawing's colour
  filled->setContents(u"R20");
  filled->setBackgroundFill(true);
  filled->setUseBackgroundColor(true);
  filled->setBackgroundScaleFactor(1.1);
  Append(filled);
  Append(new AcDbRotatedDimension, [&](AcDbEntity& dimension) {
    EXPECT_EQ(AcDbDimension::cast(&dimension)->setDimensionStyle(style), Acad::eOk);
  });
  auto* xrecord = new AcDbXrecord;
  const unsigned char blob[3] = {1, 2, 3};
  resbuf* chain = acutBuildList(300, u"KvDocData", 90, 3, 310, 3, blob, 0);
  ASSERT_EQ(xrecord->setFromRbChain(*chain), Acad::eOk);
  acutRelRb(chain);
  AddToNamedObjects(u"KVS_DICT", xrecord);

  const fs::path file = Path("small.dxf");
  ASSERT_EQ(m_db->dxfOut(Wide(file).c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  ASSERT_TRUE(check.passed) << check.report;
  for (const std::string& line : {
           std::string("header $ACADVER AC1032"),
           std::string("layer Слой"),
           std::string("entity LINE layer=Слой start=(0,0,0) end=(10,0,0) color=256 ltscale=1"),
           std::string("entity ARC layer=0 center=(1,2,0) radius=3 angles=0,90"),
           std::string(R"(entity TEXT layer=0 text="A\nB^C")"),
           std::string(R"(entity DIMENSION layer=0 style="Plan" block="*D1")"),
           "xdata LINE KvsXdata5 " + Hex(bytes),
           std::string("dictionary KVS_DICT XRECORD"),
           std::string("xrecord KVS_DICT 300=KvDocData 90=3 310=010203"),
       })
    EXPECT_THAT(check.lines, Contains(line)) << check.report;
  EXPECT_THAT(ReadText(file), HasSubstr("  1\nA^JB^ C\n")) << "the text is escaped in the file";
  EXPECT_EQ(Entries(kvs::testing::scratch()), std::vector<std::string>{"small.dxf"}) << "no temporary left";
}

// The owner handles of a drawing whose objects took stubs given back by another drawing (so the stubs
// are in no address order) and are owned by many records: each names its owner's record.
TEST_F(DxfOut, OwnersAreNamedWhateverTheOrderOfTheStubs) {
  {
    // Its stubs go back to the pool when it is deleted; the objects added below take them, last first.
    AcDbDatabase given(false, true);
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, given.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    for (int i = 0; i < 600; ++i) {
      auto* line = new AcDbLine({0, double(i), 0}, {3, double(i), 0});
      EXPECT_EQ(space->appendAcDbEntity(line), Acad::eOk);
      line->close();
    }
    space->close();
  }
  constexpr int kBlocks = 20, kLinesPerBlock = 20, kSpaceLines = 100;
  for (int b = 0; b < kBlocks; ++b) {
    const std::u16string name = u"B" + std::u16string(1, char16_t(u'A' + b));
    const AcDbObjectId id = AddRecord(&AcDbDatabase::getBlockTable, new AcDbBlockTableRecord, name.c_str());
    AcDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(acdbOpenObject(block, id, AcDb::kForWrite), Acad::eOk);
    for (int i = 0; i < kLinesPerBlock; ++i) {
      auto* line = new AcDbLine({0, double(i), 0}, {1, double(i), 0});
      line->setDatabaseDefaults(m_db);
      EXPECT_EQ(block->appendAcDbEntity(line), Acad::eOk);
      line->close();
    }
    block->close();
  }
  for (int i = 0; i < kSpaceLines; ++i) Append(new AcDbLine({0, double(i), 0}, {2, double(i), 0}));

  const fs::path file = Path("owners.dxf");
  ASSERT_EQ(m_db->dxfOut(Wide(file).c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  ASSERT_TRUE(check.passed) << check.report;
  const auto spaceLines = std::count_if(check.lines.begin(), check.lines.end(), [](const std::string& line) {
    return line.starts_with("entity LINE");
  });
  EXPECT_EQ(spaceLines, kSpaceLines);
}

// Drawings the writer refuses, and a folder it cannot write: the status, no file, no temporary, an
// existing file unchanged.
TEST_F(DxfOut, RefusalsLeaveNothingBehind) {
  struct Row {
    const char* name;
    std::function<void(DxfOut&)> add;
    Acad::ErrorStatus status;
    bool existing;
  } rows[] = {
      {"zombie", [](DxfOut& t) {
         auto* zombie = new AcDbZombieObject;
         zombie->kvsKeep(u"KvsGone", u"AcDbObject", {1, 2, 3});
         t.AddToNamedObjects(u"GONE", zombie);
       }, Acad::eNotImplementedYet, true},
      {"proxy", [](DxfOut& t) {
         auto* proxy = new AcDbProxyEntity;
         proxy->kvsKeep(u"KvsBroken", u"AcDbEntity", {4, 5});
         t.Append(proxy);
       }, Acad::eNotImplementedYet, false},
      {"class without a DXF form", [](DxfOut& t) { t.Append(new AcDbXline); }, Acad::eNotImplementedYet, true},
      {"coordinate not finite", [](DxfOut& t) {
         t.Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, std::nan(""), 0)));
       }, Acad::eFilerError, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    delete m_db;
    m_db = new AcDbDatabase(false, true);
    row.add(*this);
    const fs::path file = Path("out.dxf");
    if (row.existing) std::ofstream(file) << "old";
    EXPECT_EQ(m_db->dxfOut(Wide(file).c_str()), row.status);
    const std::vector<std::string> left = row.existing ? std::vector<std::string>{"out.dxf"} : std::vector<std::string>{};
    EXPECT_EQ(Entries(kvs::testing::scratch()), left);
    if (row.existing) {
      EXPECT_EQ(ReadText(file), "old");
    }
    fs::remove(file);
  }
  // A folder that cannot be written (a file stands where it should be).
  std::ofstream(Path("plain")) << "x";
  EXPECT_EQ(m_db->dxfOut(Wide(Path("plain") / "out.dxf").c_str()), Acad::eFileAccessErr);
  EXPECT_EQ(Entries(kvs::testing::scratch()), std::vector<std::string>{"plain"});
  EXPECT_EQ(m_db->dxfOut(nullptr), Acad::eInvalidInput);
}

}  // namespace KVS_UNITY_ID
}  // namespace
