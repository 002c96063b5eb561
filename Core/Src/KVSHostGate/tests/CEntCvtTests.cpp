// Tests of the display-property conversions: colours, lineweights, linetype codes and names, linetypes
// loaded from the support folders, text styles and appending to spaces.
#include "EntCvt/CEntCvt.h"
#include "EntCvt/EntCvtStyleNames.h"

#include "GateHostFixture.h"
#include "StyleManagerScope.h"

#include <Host/AcDbSymbolTables.h>
#include <Host/AcGiTextStyle.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/SupportPathTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;
using kvs::testing::gate::GateHostTest;

// Test names are ASCII: a trace text for them.
std::string Ascii(const char16_t* text) { return std::string(text, text + std::char_traits<char16_t>::length(text)); }

// The expected colours are built with one host setter each, so a row states how a colour is kept
// as well as which one: red is IndexColor(1) in one row and TrueColor(255, 0, 0) in another.
AcCmColor IndexColor(Adesk::Int16 index) {
  AcCmColor color;
  color.setColorIndex(index);
  return color;
}
AcCmColor TrueColor(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue) {
  AcCmColor color;
  color.setRGB(red, green, blue);
  return color;
}
AcCmColor MethodColor(AcCmEntityColor::ColorMethod method) {
  AcCmColor color;
  color.setColorMethod(method);
  return color;
}

// ---- Colours ---------------------------------------------------------------------------------

TEST(EntCvtColours, WordToHost) {
  // The high byte chooses the kind of colour and the low three hold blue, green and red, with red
  // lowest. With 0x00 an exact palette match becomes an index and anything else a true colour;
  // 0xF0 keeps a true colour even where an index would match. High bytes without a meaning of
  // their own here, such as 0x12, end as index 7.
  struct Row {
    DWORD word;
    AcCmColor expected;
  } rows[] = {
      {0x00000000, IndexColor(7)},         {0x00FFFFFF, IndexColor(7)},
      {0x000000FF, IndexColor(1)},         {0xF00000FF, TrueColor(255, 0, 0)},
      {0x000000FE, TrueColor(254, 0, 0)},  // nearest index 1, not exact: stays a true colour
      {0x00585858, IndexColor(8)},  // an index colour's RGB finds its index again
      {0xFE000000, MethodColor(AcCmEntityColor::kByLayer)},
      {0xFD000000, MethodColor(AcCmEntityColor::kByBlock)},
      {0xFC000000, IndexColor(7)},         {0xFF000000, IndexColor(7)},
      {0xFA000000, IndexColor(7)},         {0x12FFFFFF, IndexColor(7)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.word);
    EXPECT_EQ(CEntCvt::ColorToAc(row.word), row.expected);
    EXPECT_EQ(CEntCvt::ColorToAcEntityColor(row.word), row.expected.entityColor());
  }
}

// The way back is not a strict inverse. Foreground gives 0 and index 7 gives 0x00FFFFFF, yet both
// words convert to index 7, and the word for no colour, 0xFA000000, also comes back as index 7.
TEST(EntCvtColours, HostToWord) {
  AcCmColor foreground = MethodColor(AcCmEntityColor::kForeground);
  AcCmColor none = MethodColor(AcCmEntityColor::kNone);
  struct Row {
    AcCmColor color;
    DWORD expected;
  } rows[] = {
      {MethodColor(AcCmEntityColor::kByBlock), 0xFD000000}, {MethodColor(AcCmEntityColor::kByLayer), 0xFE000000},
      {foreground, 0},                                       {none, 0xFA000000},
      {IndexColor(1), 0x000000FF},                           {IndexColor(7), 0x00FFFFFF},
      {IndexColor(8), 0x00585858},                           {TrueColor(1, 2, 3), 0xF0030201},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.expected);
    EXPECT_EQ(CEntCvt::ColorFromAc(row.color), row.expected);
  }
  // 256 and 0 are no palette entries but the host's numbers for by layer and by block, so they
  // give the special words.
  EXPECT_EQ(CEntCvt::ColorFromIndex(256), 0xFE000000u);
  EXPECT_EQ(CEntCvt::ColorFromIndex(0), 0xFD000000u);
  EXPECT_EQ(CEntCvt::ColorFromIndex(1), 0x000000FFu);
}

TEST(EntCvtColours, IndexFromColor) {
  // The result tells whether the match is exact, but the index is filled in either way: 0x00595858
  // is one step of red away from index 8 and answers 8 with false.
  struct Row {
    DWORD word;
    Adesk::UInt16 index;
    bool exact;
  } rows[] = {
      {0xFE000000, 256, true}, {0xFD000000, 0, true},  {0x00000000, 7, true},  {0x00FFFFFF, 7, true},
      {0x000000FF, 1, true},   {0x000000FE, 1, false}, {0x00585858, 8, true},  {0x00595858, 8, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.word);
    // 999 is no colour index, so a call that failed to write its output would show.
    Adesk::UInt16 index = 999;
    EXPECT_EQ(CEntCvt::IndexFromColor(row.word, index), row.exact);
    EXPECT_EQ(index, row.index);
  }
}

// ---- Lineweights -----------------------------------------------------------------------------

TEST(EntCvtLineWeights, BothWays) {
  // Platform values below zero are codes: -1, -2 and -5 have a host meaning, and the other
  // negative ones listed fall to weight 0. A width between host weights moves to one of them, as
  // 27, between 25 and 30, becomes 25.
  struct Row {
    std::int32_t platform;
    AcDb::LineWeight host;
  } toHost[] = {
      {-1, AcDb::kLnWtByLayer}, {-2, AcDb::kLnWtByBlock}, {-3, AcDb::kLnWt000}, {-4, AcDb::kLnWt000},
      {-5, AcDb::kLnWtByLwDefault}, {-9, AcDb::kLnWt000}, {0, AcDb::kLnWt000}, {27, AcDb::kLnWt025},
      {211, AcDb::kLnWt211},
  };
  for (const Row& row : toHost) {
    SCOPED_TRACE(row.platform);
    EXPECT_EQ(CEntCvt::LineWeightToAc(row.platform), row.host);
  }
  // The host value is a plain int so that a row can hold numbers without an enumerator, such as
  // -7. Only the default weight changes its number, from -3 to -5; unknown negative values become
  // -4, which goes back to the host as weight 0.
  struct Back {
    int host;
    std::int32_t platform;
  } fromHost[] = {{-3, -5}, {-2, -2}, {-1, -1}, {-4, -4}, {-7, -4}, {0, 0}, {25, 25}};
  for (const Back& row : fromHost) {
    SCOPED_TRACE(row.host);
    EXPECT_EQ(CEntCvt::LineWeightFromAc(static_cast<AcDb::LineWeight>(row.host)), row.platform);
  }
}

// ---- Linetypes -------------------------------------------------------------------------------

class EntCvtLinetypeTest : public GateHostTest {
 protected:
  // The caches outlive a single test, so they are emptied once the drawing and the style manager
  // are in place. Linetype codes such as 1001 then start afresh, whatever ran before.
  void SetUp() override {
    GateHostTest::SetUp();
    m_styles.emplace();
    CEntCvt::ResetCaches();
  }
  // Runs in the reverse order of SetUp: cached ids go first, then the style manager, and the base
  // class's host state last.
  void TearDown() override {
    CEntCvt::ResetCaches();
    m_styles.reset();
    GateHostTest::TearDown();
  }

  // Optional so that the scope can begin after the base SetUp and end before the base TearDown,
  // instead of living as long as the fixture.
  std::optional<kvs::testing::gate::StyleManagerScope> m_styles;

  AcDbObjectId AddLinetype(const char16_t* name) {
    return AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, name);
  }
  // A record that cannot be opened gives a text of its own, so a failed comparison tells it apart
  // from a record with an empty name.
  static std::u16string NameOf(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return u"<cannot open>";
    const ACHAR* name = nullptr;
    AcDbSymbolTableRecord::cast(object)->getName(name);
    // The name pointer belongs to the record, so the text is copied before the record is closed.
    std::u16string text = name ? name : u"";
    object->close();
    return text;
  }
};

TEST_F(EntCvtLinetypeTest, CodesToIds) {
  const AcDbObjectId dashed = AddLinetype(u"KV_DASHED");  // the style manager's standard code 3
  // The codes -1 and -2 go to the two special linetypes, and 1, 2 and 107 all to the continuous
  // one. Code 3 goes through a name, so it needs a record of that name in the drawing.
  struct Row {
    std::int32_t code;
    AcDbObjectId expected;
  } rows[] = {
      {-1, m_db->byLayerLinetype()},     {-2, m_db->byBlockLinetype()},     {1, m_db->continuousLinetype()},
      {2, m_db->continuousLinetype()},   {107, m_db->continuousLinetype()}, {3, dashed},
      {4, AcDbObjectId::kNull},  // standard, but not in the drawing
      {1001, AcDbObjectId::kNull},  // never handed out
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(CEntCvt::GetLinetypeId(row.code, m_db), row.expected);
  }
  EXPECT_EQ(CEntCvt::GetLinetypeId(3), dashed) << "null: the working database";
  // From here there is no drawing to fall back on, and even by layer, which needs no table lookup
  // by name, answers null.
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_TRUE(CEntCvt::GetLinetypeId(-1).isNull()) << "no database at all";
}

TEST_F(EntCvtLinetypeTest, ExternalReferencePrefixesStandardNames) {
  AcDbBlockTable* blocks = nullptr;
  ASSERT_EQ(m_db->getBlockTable(blocks, AcDb::kForWrite), Acad::eOk);
  auto* block = new AcDbBlockTableRecord;
  block->setName(u"PLAN");
  AcDbObjectId blockId;
  // Once added, the block belongs to the drawing, so it is closed here and not deleted.
  ASSERT_EQ(blocks->add(blockId, block), Acad::eOk);
  block->close();
  blocks->close();
  const AcDbObjectId dashed = AddLinetype(u"KV_DASHED");
  // Both the plain and the prefixed name exist, so the id returned shows which of them was looked
  // up.
  const AcDbObjectId xrefDashed = AddLinetype(u"PLAN|KV_DASHED");
  m_db->kvsSetXrefBlockId(blockId);

  EXPECT_EQ(kvs::gate::XrefNamePrefix(m_db), u"") << "a block that is no reference";
  EXPECT_EQ(CEntCvt::GetLinetypeId(3, m_db), dashed);

  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, blockId, AcDb::kForWrite), Acad::eOk);
  // Nothing but this flag changes between the two lookups of code 3, and the answer must move from
  // the plain record to the prefixed one; an id kept for the code across the change would be
  // wrong.
  AcDbBlockTableRecord::cast(object)->kvsSetFromExternalReference(true);
  object->close();
  EXPECT_EQ(kvs::gate::XrefNamePrefix(m_db), u"PLAN");
  EXPECT_EQ(CEntCvt::GetLinetypeId(3, m_db), xrefDashed);
  EXPECT_EQ(CEntCvt::GetLinetypeId(1, m_db), m_db->continuousLinetype()) << "continuous: no prefix";
  EXPECT_EQ(kvs::gate::XrefNamePrefix(nullptr), u"");
  // Takes the reference block away again, so the drawing ends the test as it began.
  m_db->kvsSetXrefBlockId(AcDbObjectId::kNull);
}

TEST_F(EntCvtLinetypeTest, IdsToCodesHandOutCodesFrom1001) {
  const AcDbObjectId dashed = AddLinetype(u"kv_dashed");
  const AcDbObjectId first = AddLinetype(u"ZIGZAG");
  const AcDbObjectId second = AddLinetype(u"WAVES");
  EXPECT_EQ(CEntCvt::GetLinetypeCode(m_db->byLayerLinetype()), -1);
  EXPECT_EQ(CEntCvt::GetLinetypeCode(m_db->byBlockLinetype()), -2);
  EXPECT_EQ(CEntCvt::GetLinetypeCode(dashed), 3) << "standard names ignore case";
  // Codes from 1001 follow the order in which linetypes are first asked for, so the order of these
  // calls is part of the test. A standard name keeps its own code and uses up none of them.
  EXPECT_EQ(CEntCvt::GetLinetypeCode(first), 1001);
  EXPECT_EQ(CEntCvt::GetLinetypeCode(second), 1002);
  EXPECT_EQ(CEntCvt::GetLinetypeCode(first), 1001) << "a code is handed out once";
  EXPECT_EQ(CEntCvt::GetLinetypeCode(AcDbObjectId::kNull), 0);

  EXPECT_EQ(CEntCvt::GetLinetypeId(1002, m_db), second);
  Erase(second);  // purged
  // The code stays handed out, but a lookup by code does not answer with an erased record.
  EXPECT_TRUE(CEntCvt::GetLinetypeId(1002, m_db).isNull());
}

TEST_F(EntCvtLinetypeTest, IdsByName) {
  const AcDbObjectId zigzag = AddLinetype(u"ZIGZAG");
  EXPECT_EQ(CEntCvt::GetLinetypeIdByName(u"bylayer", m_db), m_db->byLayerLinetype());
  EXPECT_EQ(CEntCvt::GetLinetypeIdByName(u"BYBLOCK", m_db), m_db->byBlockLinetype());
  EXPECT_EQ(CEntCvt::GetLinetypeIdByName(u"zigzag", m_db), zigzag);
  // Unlike the lookup by code, the lookup by name still answers the id after the record is erased.
  Erase(zigzag);
  EXPECT_EQ(CEntCvt::GetLinetypeIdByName(u"ZIGZAG", m_db), zigzag) << "erased records count";
  EXPECT_TRUE(CEntCvt::GetLinetypeIdByName(u"", m_db).isNull());
  // False as the last argument keeps the search inside the drawing.
  EXPECT_TRUE(CEntCvt::GetLinetypeIdByName(u"MISSING", m_db, false).isNull());
}

void WriteFile(const fs::path& file, const char* text) {
  fs::create_directories(file.parent_path());
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a test searches the folder.
  std::ofstream(file) << text;
}

TEST_F(EntCvtLinetypeTest, MissingLinetypeLoadsFromSupportSubfolder) {
  // The search has to get past three things: an empty first folder, a linetype file without the
  // wanted name, and a subfolder level before Extra.lin.
  const fs::path empty = kvs::testing::scratch() / "Empty";
  const fs::path support = kvs::testing::scratch() / "Support";
  fs::create_directories(empty);
  WriteFile(support / "other.LIN", "*OTHER,other\nA,1,-1\n");
  WriteFile(support / "Deep" / "Extra.lin", "; extra linetypes\n*KVS_ZIGZAG,zig zag\nA,.5,-.25,0,-.25\n");
  kvs::testing::host::setSupportPath(empty.u16string() + u";" + support.u16string());

  const AcDbObjectId id = CEntCvt::GetLinetypeIdByName(u"KVS_ZIGZAG", m_db, true);
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(NameOf(id), u"KVS_ZIGZAG");
  // Loading is switched off for this call, so the id can come only from the record that the call
  // before has added.
  EXPECT_EQ(CEntCvt::GetLinetypeIdByName(u"KVS_ZIGZAG", m_db, false), id) << "now in the drawing";
  EXPECT_TRUE(CEntCvt::GetLinetypeIdByName(u"NOWHERE", m_db, true).isNull());

  // A document's drawing is written only under a lock, which the load takes and gives back.
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  // This is another drawing, so the linetype must be loaded a second time; the record made above
  // belongs to m_db.
  EXPECT_FALSE(CEntCvt::GetLinetypeIdByName(u"KVS_ZIGZAG", document->database(), true).isNull());
  kvs::testing::host::closeDocument(document);
}

TEST_F(EntCvtLinetypeTest, LinkLoopInSupportFolderEnds) {
  const fs::path loop = kvs::testing::scratch() / "Loop";
  fs::create_directories(loop / "inner");
  // The link leads from inside the folder back to its top, so a search that followed it would go
  // round without end.
  fs::create_directory_symlink(loop, loop / "inner" / "back");
  WriteFile(loop / "inner" / "z.lin", "*KVS_LOOPED,found\nA,1,-1\n");
  const fs::path elsewhere = kvs::testing::scratch() / "Elsewhere";
  WriteFile(elsewhere / "hidden.lin", "*KVS_HIDDEN,behind a link\nA,1,-1\n");
  fs::create_directory_symlink(elsewhere, loop / "inner" / "ext");
  // A name that does not exist makes the search visit everything, whereas a name it finds could
  // end it before it reaches the link.
  EXPECT_TRUE(FindLinetypeInFolder(loop.u16string().c_str(), u"NOWHERE", m_db).isNull());
  EXPECT_TRUE(FindLinetypeInFolder(loop.u16string().c_str(), u"KVS_HIDDEN", m_db).isNull())
      << "links to folders are not followed";
  // The real file beside the two links must still be found, so skipping links does not skip the
  // folder that holds them.
  EXPECT_FALSE(FindLinetypeInFolder(loop.u16string().c_str(), u"KVS_LOOPED", m_db).isNull());
}

TEST_F(EntCvtLinetypeTest, NonAsciiNameLoadedFromAFolderIsFoundInAnyCase) {
  const fs::path folder = kvs::testing::scratch() / "Floors";
  // The file holds the capital letter as the two UTF-8 bytes C3 89, and the search below asks for
  // the small letter, so both decoding and case folding beyond ASCII are needed.
  WriteFile(folder / "floors.lin", "*\xC3\x89TAGE,floor line\nA,1,-0.5\n");  // "ÉTAGE"
  const AcDbObjectId id = FindLinetypeInFolder(folder.u16string().c_str(), u"\u00e9tage", m_db);
  ASSERT_FALSE(id.isNull());
  // The record takes the spelling of the file, not that of the request.
  EXPECT_EQ(NameOf(id), u"\u00c9TAGE");
  EXPECT_EQ(CEntCvt::GetLinetypeIdByName(u"\u00c9tage", m_db, false), id);
}

TEST_F(EntCvtLinetypeTest, SupportFoldersKeepCaseAndDropDuplicates) {
  // The second entry repeats the first apart from case and a closing slash, the third is empty,
  // and the platform folder below repeats the last in the same way. Two folders remain, each in
  // the spelling that came first.
  kvs::testing::host::setSupportPath(u"/Lib/LineTypes;/lib/linetypes/;;/Other");
  kvs::testing::kvtyp::context().setName(7, u"/OTHER/");
  std::vector<std::u16string> folders;
  GetSupportFolders(folders);
  EXPECT_EQ(folders, (std::vector<std::u16string>{u"/Lib/LineTypes", u"/Other"}));

  kvs::testing::kvtyp::context().setName(7, u"/Platform/");
  kvs::testing::faults().failAlways("host.automation.Files");
  // The list still holds two folders from the call before, so the single entry expected afterwards
  // also shows that the function replaces the contents instead of adding to them.
  GetSupportFolders(folders);
  EXPECT_EQ(folders, (std::vector<std::u16string>{u"/Platform/"})) << "a failed chain leaves the platform folder";
}

// ---- Per-drawing settings --------------------------------------------------------------------

TEST_F(EntCvtLinetypeTest, TextLineSettingsFromParameter1078) {
  auto& params = kvs::testing::kvtyp::defParams();
  params.setRealParam(2009, 0.75);
  params.setParam(6244, 1);
  // A plain number gives mode 2 with that number, and a fraction gives mode 1, where 1/4 yields 4.
  // Text that cannot be read as either, or is empty, gives mode 0 and value 0.
  struct Row {
    const char16_t* text;
    std::int32_t mode;
    double value;
  } rows[] = {{u"2.5", 2, 2.5}, {u"abc", 0, 0.0}, {u"", 0, 0.0}, {u"1/4", 1, 4.0}, {u"x/y", 0, 0.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(&row - rows);
    params.setValueParam(1078, KVSVariant(row.text));
    // Without a new stamp the call would answer with the record cached for the previous row.
    kvs::testing::kvtyp::objManager().bumpStamp();
    const KvsTextLineSettings settings = CEntCvt::GetTextLineSettings(m_db, 0x8000);
    EXPECT_EQ(settings.mode, row.mode);
    EXPECT_DOUBLE_EQ(settings.value, row.value);
    EXPECT_DOUBLE_EQ(settings.secondValue, 0.75);
    EXPECT_EQ(settings.flag, 1);
  }
  // The last row left a record of mode 0 in the cache. The new text would give mode 2 with 7, so
  // the next two calls show the old record and the third, with another standard, a fresh read.
  params.setValueParam(1078, KVSVariant(u"7"));
  EXPECT_EQ(CEntCvt::GetTextLineSettings(m_db, 0x8000).mode, 0) << "cached until the stamp changes";
  EXPECT_EQ(CEntCvt::GetTextLineSettings(nullptr, 0x8000).mode, 0) << "no database: the old record";
  EXPECT_EQ(CEntCvt::GetTextLineSettings(m_db, 1).value, 7.0) << "another standard reads again";
}

TEST_F(EntCvtLinetypeTest, LineCodeRecords) {
  const AcDbObjectId dashed = AddLinetype(u"KV_DASHED");
  auto& styles = kvs::testing::kvxctl::styleManagerAnswers().styles;
  styles.setLineTypeColor(3, 0x000000FF);
  styles.setLineTypeWeight(3, 35);
  KvsLineCodeRecord record = CEntCvt::GetLineCodeRecord(3, m_db, 0x8000);
  EXPECT_EQ(record.color, 0x000000FFu);
  EXPECT_EQ(record.lineWeight, 35);
  EXPECT_EQ(record.linetypeId, dashed);
  // The weight changes from 35 to 50 without a new stamp, so the cached 35 has to be answered
  // until the stamp moves.
  styles.setLineTypeWeight(3, 50);
  EXPECT_EQ(CEntCvt::GetLineCodeRecord(3, m_db, 0x8000).lineWeight, 35) << "cached";
  kvs::testing::kvtyp::objManager().bumpStamp();
  EXPECT_EQ(CEntCvt::GetLineCodeRecord(3, m_db, 0x8000).lineWeight, 50);
}

// ---- Text styles -----------------------------------------------------------------------------

class EntCvtTextStyleTest : public EntCvtLinetypeTest {
 protected:
  // The shape file flag is set before the record goes into the table. A record with it is found by
  // name but refused as a text style with E_INVALIDARG, unlike a missing name, which gives
  // E_HANDLE.
  AcDbObjectId AddTextStyle(const char16_t* name, bool shapeFile = false) {
    auto* record = new AcDbTextStyleTableRecord;
    record->setIsShapeFile(shapeFile);
    return AddRecord(&AcDbDatabase::getTextStyleTable, record, name);
  }
};

TEST_F(EntCvtTextStyleTest, LooksUpRecordsAndRefuses) {
  const AcDbObjectId standard = AddTextStyle(u"KvText");  // the style manager's standard style
  AddTextStyle(u"Shapes", true);
  struct Row {
    const char16_t* name;
    AcDbDatabase* database;
    HRESULT hr;
    AcDbObjectId id;
  } rows[] = {
      {u"kvtext", m_db, S_OK, standard}, {u"", m_db, S_OK, standard},   {nullptr, m_db, S_OK, standard},
      {u"Missing", m_db, E_HANDLE, {}},  {u"Shapes", m_db, E_INVALIDARG, {}}, {u"KvText", nullptr, E_INVALIDARG, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(&row - rows);
    // Each row has to do its own lookup; an answer cached by an earlier row could hide a wrong
    // result.
    CEntCvt::ResetCaches();
    // The output starts as a valid id of another kind, so the rows that fail also show that it is
    // set to null.
    AcDbObjectId id = m_db->byLayerLinetype();
    EXPECT_EQ(CEntCvt::GetTextStyleId(id, row.name, row.database, false), row.hr);
    EXPECT_EQ(id, row.id);
  }
  // A table that cannot be opened gives E_FAIL, which differs from the answers for a missing name
  // and for a bad argument. The last row emptied the caches, so no stored id can stand in.
  kvs::testing::host::failOpen(m_db->textStyleTableId(), Acad::eWasOpenForWrite);
  AcDbObjectId id;
  EXPECT_EQ(CEntCvt::GetTextStyleId(id, u"KvText", m_db, false), E_FAIL);
}

TEST_F(EntCvtTextStyleTest, CacheHoldsUntilTheStampChanges) {
  const AcDbObjectId standard = AddTextStyle(u"KvText");
  AcDbObjectId id;
  ASSERT_EQ(CEntCvt::GetTextStyleId(id, u"KvText", m_db, true), S_OK);
  // From here the table cannot be opened, so a success below can come only from the cache, and the
  // failure after the new stamp shows that the cached id was dropped.
  kvs::testing::host::failOpen(m_db->textStyleTableId(), Acad::eWasOpenForWrite);
  EXPECT_EQ(CEntCvt::GetTextStyleId(id, u"KvText", m_db, true), S_OK) << "served from the cache";
  EXPECT_EQ(id, standard);
  EXPECT_EQ(CEntCvt::GetTextStyleId(id, u"", m_db, false), S_OK) << "the empty name uses the cache";
  kvs::testing::kvtyp::objManager().bumpStamp();
  EXPECT_EQ(CEntCvt::GetTextStyleId(id, u"KvText", m_db, true), E_FAIL);
}

// The graphics style of a record with the text's height, oblique angle and width factor put over it:
// 0, -10 and 0 (and values below 0) keep the record's, as does a change within 0.0001; the record's
// style is cached per name until the stamp moves; a name without a record gives the default style
// with the text's values and false.
TEST_F(EntCvtTextStyleTest, GraphicsStyleWithTheTextsValues) {
  const AcDbObjectId id = AddTextStyle(u"KvText");
  AcDbTextStyleTableRecord* record = nullptr;
  ASSERT_EQ(acdbOpenObject(record, id, AcDb::kForWrite), Acad::eOk);
  record->setTextSize(2.5);
  record->setObliquingAngle(0.2);
  record->setXScale(0.8);
  record->close();
  // The first three numbers go in with the text and the last three are expected. 2.50005 is within
  // 0.0001 of the record's 2.5 and leaves it, while 2.5002 replaces it. An oblique angle of 0 is a
  // real value and replaces 0.2, since -10 is what stands for no change.
  struct Row {
    double height, oblique, width;
    double size, obliquing, xScale;
  } rows[] = {
      {0.0, -10.0, 0.0, 2.5, 0.2, 0.8},           {2.50005, 0.20005, 0.80005, 2.5, 0.2, 0.8},
      {3.0, 0.5, 1.25, 3.0, 0.5, 1.25},           {-1.0, -10.0, -2.0, 2.5, 0.2, 0.8},
      {2.5002, 0.0, 0.8, 2.5002, 0.0, 0.8},
  };
  // The rows share one cached style. The row after the one with height 3 must read 2.5 again, so
  // the text's values may go into the returned copy but not into the cache.
  for (const Row& row : rows) {
    SCOPED_TRACE(&row - rows);
    AcGiTextStyle style;
    ASSERT_TRUE(KvGetGiTextStyle(style, u"KvText", m_db, row.height, row.oblique, row.width));
    EXPECT_EQ(std::u16string(style.styleName()), u"KvText");
    EXPECT_DOUBLE_EQ(style.textSize(), row.size);
    EXPECT_DOUBLE_EQ(style.obliquingAngle(), row.obliquing);
    EXPECT_DOUBLE_EQ(style.xScale(), row.xScale);
  }

  kvs::testing::host::failOpen(m_db->textStyleTableId(), Acad::eWasOpenForWrite);
  AcGiTextStyle style;
  EXPECT_TRUE(KvGetGiTextStyle(style, u"KvText", m_db, 0.0, -10.0, 0.0)) << "served from the cache";
  EXPECT_DOUBLE_EQ(style.textSize(), 2.5);
  kvs::testing::kvtyp::objManager().bumpStamp();
  EXPECT_FALSE(KvGetGiTextStyle(style, u"KvText", m_db, 0.0, -10.0, 0.0)) << "the stamp moved";
  // The calls that follow need the text style table to open again.
  kvs::testing::faults().clear();

  // The empty name is the style manager's current text style.
  ASSERT_TRUE(KvGetGiTextStyle(style, u"", m_db, 0.0, -10.0, 0.0));
  EXPECT_EQ(std::u16string(style.styleName()), u"KvText");
  EXPECT_DOUBLE_EQ(style.textSize(), 2.5);

  // The result is false, yet the style is still filled: the height 1.5 is taken over, while -10
  // and 0 leave the default angle 0 and width factor 1.
  EXPECT_FALSE(KvGetGiTextStyle(style, u"Missing", m_db, 1.5, -10.0, 0.0));
  EXPECT_EQ(std::u16string(style.styleName()), u"");
  EXPECT_DOUBLE_EQ(style.textSize(), 1.5);
  EXPECT_DOUBLE_EQ(style.xScale(), 1.0);
  EXPECT_DOUBLE_EQ(style.obliquingAngle(), 0.0);
  AddTextStyle(u"Missing");
  EXPECT_TRUE(KvGetGiTextStyle(style, u"Missing", m_db, 1.5, -10.0, 0.0)) << "a miss is not cached";

  // ResetCaches drops the styles: a record changed since is read again.
  ASSERT_EQ(acdbOpenObject(record, id, AcDb::kForWrite), Acad::eOk);
  // The stamp is left alone here, so the new size of 4 can be seen only because ResetCaches drops
  // the stored style.
  record->setTextSize(4.0);
  record->close();
  CEntCvt::ResetCaches();
  ASSERT_TRUE(KvGetGiTextStyle(style, u"KvText", m_db, 0.0, -10.0, 0.0));
  EXPECT_DOUBLE_EQ(style.textSize(), 4.0);
}

// ---- Standard names --------------------------------------------------------------------------

TEST(EntCvtStandardNames, LocalTextsBothWays) {
  using namespace kvs::gate;
  // The second field is the expected answer in both tables: the local text in the first, the
  // standard name in the second.
  struct Row {
    const char16_t* name;
    const char16_t* local;
  };
  // Until loaded there are no local texts: every name stays.
  for (const char16_t* name : {u"ByBlock", u"ByLayer", u"Continuous", u"Dashed"}) {
    SCOPED_TRACE(Ascii(name));
    EXPECT_EQ(ToLocalStandardName(name), name);
    EXPECT_EQ(FromLocalStandardName(name), name);
  }
  // Starts from the names in force, so the other entries keep their values when the changed set is
  // loaded.
  StandardNames names = GetStandardNames();
  names[kStdLocalByBlock] = u"ParBloc";
  names[kStdLocalByLayer] = u"ParCalque";
  names[kStdLocalContinuous] = u"Continu";
  names[kStdLocalByObject] = u"ParObjet";
  LoadStandardNames(names);
  // Case is ignored in the comparison. ByObject stays as it is although a local text for it is
  // loaded, and so does a name that is not one of the standard ones.
  const Row toLocal[] = {
      {u"ByBlock", u"ParBloc"}, {u"BYLAYER", u"ParCalque"}, {u"continuous", u"Continu"},
      {u"ByObject", u"ByObject"}, {u"Dashed", u"Dashed"}, {u"", u""},
  };
  for (const Row& row : toLocal) {
    SCOPED_TRACE(Ascii(row.name));
    EXPECT_EQ(ToLocalStandardName(row.name), row.local);
  }
  const Row fromLocal[] = {
      {u"ParBloc", u"ByBlock"}, {u"PARCALQUE", u"ByLayer"}, {u"continu", u"Continuous"},
      {u"ParObjet", u"ParObjet"}, {u"ByBlock", u"ByBlock"}, {u"", u""},
  };
  for (const Row& row : fromLocal) {
    SCOPED_TRACE(Ascii(row.name));
    EXPECT_EQ(FromLocalStandardName(row.name), row.local);
  }
  // The loaded names are shared state outside this test, so they are put back; otherwise later
  // tests would meet the French texts.
  ResetStandardNames();
  EXPECT_EQ(ToLocalStandardName(u"ByBlock"), u"ByBlock");
}

// ---- Spaces ----------------------------------------------------------------------------------

using EntCvtSpaceTest = GateHostTest;

TEST_F(EntCvtSpaceTest, AppendsToModelAndPaperSpace) {
  for (const AcDbObjectId& space : {m_db->modelSpaceId(), m_db->paperSpaceId()}) {
    // After a successful append the drawing owns the entity, which is still open; it is therefore
    // closed below and not deleted.
    auto* entity = new AcDbEntity;
    AcDbObjectId id;
    ASSERT_TRUE(AddToSpace(entity, id, space));
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(entity->ownerId(), space);
    entity->close();
  }
  AcDbObject* model = nullptr;
  ASSERT_EQ(acdbOpenObject(model, m_db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  // Two entities were appended, and a count of one shows that the other did not land in model
  // space as well.
  EXPECT_EQ(AcDbBlockTableRecord::cast(model)->kvsEntityIds().size(), 1u);
  model->close();
}

TEST_F(EntCvtSpaceTest, RefusesWhatIsNoSpace) {
  // The entity is refused both times, so it stays with the test, which deletes it at the end.
  auto* entity = new AcDbEntity;
  AcDbObjectId id;
  EXPECT_FALSE(AddToSpace(entity, id, m_db->layerTableId())) << "not a block record";
  // The space itself is a valid one here; the refusal comes from its record failing to open.
  kvs::testing::host::failOpen(m_db->modelSpaceId(), Acad::eWasOpenForWrite);
  EXPECT_FALSE(AddToSpace(entity, id, m_db->modelSpaceId()));
  EXPECT_TRUE(id.isNull());
  delete entity;
}

}  // namespace KVS_UNITY_ID
}  // namespace
