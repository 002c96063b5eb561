// The property getters' queries of names and styles: linetype, transparency, hyperlink, dimension
// style, text style and multiline style names, the annotative flag, and the name caches that last until
// the caches are emptied (at every command start).
#include "GateHostFixture.h"

#include "EntCvt/EntCvtStyleNames.h"
#include "PropManager2/PropertyCaches.h"
#include "PropManager2/StyleNameQueries.h"

#include <Host/AcCm.h>
#include <Host/AcDbAnnotative.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbHyperlink.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <KvxCtl/Testing/KvxCtlTextTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Converts to UTF-8 so that names compare with narrow literals.
std::string NameText(const KvsStringW& text) {
  return kvs::standin::ToUtf8(text.GetString());
}

// Renames a closed symbol table record.
void RenameRecord(const AcDbObjectId& id, const ACHAR* name) {
  // The record must be closed beforehand, because opening for write fails while it is open
  // elsewhere or while an open failure is set for it. The rename is checked with EXPECT, so the
  // record is closed even when setName fails.
  AcDbSymbolTableRecord* record = nullptr;
  ASSERT_EQ(acdbOpenObject(record, id, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(record->setName(name), Acad::eOk);
  record->close();
}

// Adds the style records the tests ask for, and filters the monitor's lines so that a test can
// state that a query failed silently or with a report.
class StyleNameQueryTest : public kvs::testing::gate::GateHostTest {
 protected:
  void TearDown() override {
    // TransparencyTexts replaces the standard names, which live outside the fixture. Resetting
    // them after each test keeps its German names from reaching the next one.
    kvs::gate::ResetStandardNames();
    GateHostTest::TearDown();
  }
  AcDbObjectId AddTextStyle(const ACHAR* name) {
    return AddRecord(&AcDbDatabase::getTextStyleTable, new AcDbTextStyleTableRecord, name);
  }
  AcDbObjectId AddDimStyle(const ACHAR* name) {
    return AddRecord(&AcDbDatabase::getDimStyleTable, new AcDbDimStyleTableRecord, name);
  }
  // The lines the monitor received that report a failure.
  std::vector<std::string> Reports() const {
    std::vector<std::string> lines;
    for (const std::string& line : MonitorLines())
      if (line.rfind("ERROR", 0) == 0) lines.push_back(line);
    return lines;
  }
};

TEST_F(StyleNameQueryTest, LinetypeDisplayNames) {
  const AcDbObjectId dashed =
      AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"DASHED");
  const AcDbObjectId broken =
      AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"BROKEN");
  kvs::testing::host::failOpen(broken, Acad::eWasOpenForWrite);
  // A null id has to read as "ByBlock", the same as the drawing's by-block linetype. A record that
  // cannot be opened gives an empty name, and the check after the loop requires that this leaves
  // no error report.
  struct Case {
    const char* what;
    AcDbObjectId id;
    const char* name;
  } cases[] = {
      {"null", AcDbObjectId(), "ByBlock"},
      {"by block", m_db->byBlockLinetype(), "ByBlock"},
      {"by layer", m_db->byLayerLinetype(), "ByLayer"},
      {"continuous", m_db->continuousLinetype(), "Continuous"},
      {"another record", dashed, "DASHED"},
      {"a record that does not open", broken, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NameText(GetLinetypeDisplayName(c.id)), c.name);
  }
  EXPECT_TRUE(Reports().empty());
}

TEST_F(StyleNameQueryTest, TransparencyTexts) {
  // The names differ from the English words on purpose of the check: a getter that returned a
  // fixed "ByLayer" would fail here.
  kvs::gate::StandardNames names;
  names[kvs::gate::kStdLocalByLayer] = u"VonLayer";
  names[kvs::gate::kStdLocalByBlock] = u"VonBlock";
  kvs::gate::LoadStandardNames(names);
  AcCmTransparency byBlock;
  byBlock.setMethod(AcCmTransparency::kByBlock);
  // The constructor takes an opacity from 0 to 255, while the text gives the transparent share in
  // percent. 191 / 255 is about 75 % opaque, so "25" is expected; 255 gives "0" and 0 gives "100".
  struct Case {
    const char* what;
    AcCmTransparency transparency;
    const char* text;
  } cases[] = {
      {"by layer", AcCmTransparency(), "VonLayer"},
      {"by block", byBlock, "VonBlock"},
      {"75 % opaque", AcCmTransparency(191), "25"},
      {"opaque", AcCmTransparency(255), "0"},
      {"clear", AcCmTransparency(0), "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AcDbLine line;
    ASSERT_EQ(line.setTransparency(c.transparency), Acad::eOk);
    EXPECT_EQ(NameText(GetTransparencyText(&line)), c.text);
  }
}

// The first link's description; no extension or no links give an empty text (the collections the
// extension makes are deleted, which the leak check holds).
TEST_F(StyleNameQueryTest, FirstHyperlinkDescription) {
  AcDbLine line;
  EXPECT_EQ(NameText(GetEntityHyperlink(&line)), "");
  line.kvsSetHyperlinks({{u"https://one.example", u"First", u""}, {u"https://two.example", u"Second", u""}});
  EXPECT_EQ(NameText(GetEntityHyperlink(&line)), "First");

  AcRxClass* entityClass = AcDbEntity::desc();
  // The extension is registered on the class and so is shared by all entities, not just this line.
  // delX hands back the removed object, which is kept so that it can be registered again.
  AcRxObject* extension = entityClass->delX(AcDbEntityHyperlinkPE::desc());
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(NameText(GetEntityHyperlink(&line)), "");
  // Without this the later tests in the process would find no hyperlink extension. The check above
  // is an EXPECT, so a failure there still reaches this line.
  entityClass->addX(AcDbEntityHyperlinkPE::desc(), extension);
}

// The user-visible name through the platform's conversion, asked once per record until the next command
// starts; a record that does not open gives an empty name, kept the same way.
TEST_F(StyleNameQueryTest, DimensionStyleNamesAreConvertedAndKept) {
  // Just "ISO-25" has a converted name. Any other style name, such as the renamed one below, comes
  // back as it is stored.
  kvs::testing::kvxctl::dimStyleNameAnswers().userNames = {{u"ISO-25", u"ISO 25 metric"}};
  const AcDbObjectId iso = AddDimStyle(u"ISO-25");
  const AcDbObjectId broken = AddDimStyle(u"BROKEN");
  // Emptied after the styles are made, so that the journal holds just the conversions the queries
  // below ask for.
  kvs::testing::journal("kvxctl.dimstyles").clear();

  EXPECT_EQ(NameText(GetDimStyleName(iso)), "ISO 25 metric");
  kvs::testing::host::failOpen(broken, Acad::eWasOpenForWrite);
  EXPECT_EQ(NameText(GetDimStyleName(broken)), "");
  // From here on the broken record would open again, so an empty name for it can come just from
  // the cache.
  kvs::testing::faults().clear();
  RenameRecord(iso, u"ISO-25 renamed");
  EXPECT_EQ(NameText(GetDimStyleName(iso)), "ISO 25 metric") << "kept within the command";
  EXPECT_EQ(NameText(GetDimStyleName(broken)), "") << "an empty name is kept too";
  // A single conversion for four requests: the repeated ISO-25 request is answered from the cache,
  // and the broken record fails before it has a name to convert.
  EXPECT_EQ(kvs::testing::journal("kvxctl.dimstyles").lines(),
            std::vector<std::string>{"KvDimStyleSys2User ISO-25"});

  // Stands in for the start of the next command. Both records are read afresh, which brings up the
  // new name and the name that could not be read before.
  ClearPropertyCaches();
  EXPECT_EQ(NameText(GetDimStyleName(iso)), "ISO-25 renamed");
  EXPECT_EQ(NameText(GetDimStyleName(broken)), "BROKEN");
  EXPECT_TRUE(Reports().empty());
}

TEST_F(StyleNameQueryTest, TextStyleNamesAreKept) {
  const AcDbObjectId notes = AddTextStyle(u"Notes");
  EXPECT_EQ(NameText(GetTextStyleName(notes)), "Notes");
  // Set after the first request, so the next one succeeds just when it is answered without opening
  // the record.
  kvs::testing::host::failOpen(notes, Acad::eWasOpenForWrite);
  EXPECT_EQ(NameText(GetTextStyleName(notes)), "Notes") << "the second request opens nothing";
  // RenameRecord has to open the record for write, so the failure must be lifted first.
  kvs::testing::faults().clear();
  RenameRecord(notes, u"Labels");
  EXPECT_EQ(NameText(GetTextStyleName(notes)), "Notes");
  ClearPropertyCaches();
  EXPECT_EQ(NameText(GetTextStyleName(notes)), "Labels");
  EXPECT_EQ(NameText(GetTextStyleName(AcDbObjectId())), "");
}

// The dimension's text style; a null DIMTXSTY stands for the drawing's current text style without a
// report, and a record that does not open is reported once.
TEST_F(StyleNameQueryTest, DimensionTextStyleName) {
  const AcDbObjectId notes = AddTextStyle(u"Notes");
  const AcDbObjectId labels = AddTextStyle(u"Labels");
  // The current style differs from the one set on the first dimension, so the two sources of the
  // name can be told apart.
  ASSERT_EQ(m_db->setTextstyle(labels), Acad::eOk);
  AcDbRotatedDimension styled, unstyled;
  ASSERT_EQ(styled.setDimtxsty(notes), Acad::eOk);

  EXPECT_EQ(NameText(GetDimTextStyleName(&styled)), "Notes");
  EXPECT_EQ(NameText(GetDimTextStyleName(&unstyled)), "Labels");
  EXPECT_TRUE(Reports().empty());

  // The name was read successfully just above. The empty result expected now shows that this query
  // opens the record again instead of using a name kept from the first call.
  kvs::testing::host::failOpen(notes, Acad::eWasOpenForWrite);
  EXPECT_EQ(NameText(GetDimTextStyleName(&styled)), "");
  // The report carries the source text of the failed check, including its variable names, so
  // rewording that expression in the query changes this line.
  EXPECT_EQ(Reports(), std::vector<std::string>{"ERROR(80004005) 'RETERRIF3 marco, expr: "
                                                "Acad::eOk!=acdbOpenObject(pTSTR, objID, AcDb::kForRead) '"});
  EXPECT_NE(m_monitor.records().back().file.find("PropManager2"), std::string::npos);
}

TEST_F(StyleNameQueryTest, MultilineStyleName) {
  AcDbObjectId styleId;
  {
    auto* style = new AcDbMlineStyle;
    ASSERT_EQ(style->setName(u"DOUBLE"), Acad::eOk);
    // The style gets an id in the database but no dictionary entry, so the name can come just from
    // the style object itself.
    ASSERT_EQ(m_db->addAcDbObject(styleId, style), Acad::eOk);
    style->close();
  }
  // The second multiline has no style set and has to give an empty name, as does a style that
  // cannot be opened.
  AcDbMline styled, unstyled;
  ASSERT_EQ(styled.setStyle(styleId), Acad::eOk);
  EXPECT_EQ(NameText(GetMlineStyleName(&styled)), "DOUBLE");
  EXPECT_EQ(NameText(GetMlineStyleName(&unstyled)), "");
  kvs::testing::host::failOpen(styleId, Acad::eWasOpenForWrite);
  EXPECT_EQ(NameText(GetMlineStyleName(&styled)), "");
}

TEST_F(StyleNameQueryTest, AnnotativeThroughTheExtension) {
  const AcDbObjectId lineId = Append(new AcDbLine);
  AcDbObject* line = nullptr;
  // Opened for write because the flag is changed below while the same pointer is used for both
  // queries.
  ASSERT_EQ(acdbOpenObject(line, lineId, AcDb::kForWrite), Acad::eOk);
  EXPECT_FALSE(IsAnnotative(line));
  // The flag is set through the protocol extension found on the line, the same route the test
  // expects IsAnnotative to read it by.
  auto* extension = AcDbAnnotativeObjectPE::cast(line->queryX(AcDbAnnotativeObjectPE::desc()));
  ASSERT_NE(extension, nullptr);
  ASSERT_EQ(extension->setAnnotative(line, true), Acad::eOk);
  EXPECT_TRUE(IsAnnotative(line));
  line->close();

  AcDbDictionary dictionary;  // an object without the extension
  EXPECT_FALSE(IsAnnotative(&dictionary));
}

}  // namespace KVS_UNITY_ID
}  // namespace
