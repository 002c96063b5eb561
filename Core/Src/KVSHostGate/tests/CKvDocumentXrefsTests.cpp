// Tests of the external references of a document: the reference's own drawing and names, attaching,
// reloading, binding, re-pathing and listing them.
#include "DocumentTestFixture.h"

#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEdXref.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/XrefTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DocumentTest;

// A saved drawing of one line, attached to the working drawing as the reference "Site".
class XrefDocumentTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    m_path = SaveDrawing("part.dwg");
    m_site = Attach(m_db, u"Site", m_path);
    kvs::testing::journal("host.xrefs").clear();
  }
  void TearDown() override {
    Forget();
    for (AcDbDatabase* side : m_sides) gIdsManager.PurgeDatabase(side);
    DocumentTest::TearDown();
  }

  // A drawing of one line saved in the scratch folder; its path.
  static std::u16string SaveDrawing(const char* name) {
    AcDbDatabase drawing(true, true);
    AcDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(acdbOpenObject(model, drawing.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0));
    EXPECT_EQ(model->appendAcDbEntity(line), Acad::eOk);
    line->close();
    model->close();
    const std::u16string path = Path(name);
    EXPECT_EQ(drawing.saveAs(path.c_str()), Acad::eOk);
    return path;
  }
  // Attaches the drawing at path to database as a resolved reference; the block's id.
  AcDbObjectId Attach(AcDbDatabase* database, const char16_t* name, const std::u16string& path) {
    AcDbObjectId id;
    EXPECT_EQ(kvs::testing::host::attachXref(database, name, path.c_str(), false, true, &id), Acad::eOk);
    m_sides.push_back(XrefDatabase(id));
    return id;
  }
  static AcDbDatabase* XrefDatabase(const AcDbObjectId& id) {
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, id, AcDb::kForRead) != Acad::eOk) return nullptr;
    AcDbDatabase* database = record->xrefDatabase(true);
    record->close();
    return database;
  }
  static std::u16string PathName(const AcDbObjectId& id) {
    AcDbBlockTableRecord* record = nullptr;
    if (acdbOpenObject(record, id, AcDb::kForRead) != Acad::eOk) return u"?";
    const ACHAR* path = nullptr;
    record->pathName(path);
    std::u16string text = path ? path : u"";
    record->close();
    return text;
  }
  static std::u16string Text(HRESULT (IKvDocument::*read)(KvsStringW&), IKvDocument* document) {
    KvsStringW text;
    EXPECT_EQ((document->*read)(text), S_OK);
    return text.GetString();
  }
  static std::vector<std::string> XrefJournal() { return kvs::testing::journal("host.xrefs").lines(); }

  std::u16string m_path;
  AcDbObjectId m_site;
  std::vector<AcDbDatabase*> m_sides;
};

TEST_F(XrefDocumentTest, ReferenceSpaceWorksOnTheReferencesDrawingAndAnswersItsPath) {
  IKvDocumentPtr site = gKvDocManager.GetSpaceDocument(m_site, false);
  ASSERT_TRUE(!!site);
  EXPECT_EQ(site->GetKindFlags(), KVS_DOC_KIND_XREF);
  EXPECT_EQ(Impl(site)->database(), XrefDatabase(m_site));
  EXPECT_NE(Impl(site)->database(), m_db);
  EXPECT_EQ(Text(&IKvDocument::getName, site), m_path);
  EXPECT_EQ(Text(&IKvDocument::getFilePath, site), m_path);

  // Layouts answer their layout names.
  IKvDocumentPtr paper = gKvDocManager.GetSpaceDocument(m_db->paperSpaceId(), false);
  EXPECT_EQ(Text(&IKvDocument::getName, paper), u"Layout1");
  IKvDocumentPtr model = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
  EXPECT_EQ(Text(&IKvDocument::getName, model), u"Model");
}

TEST_F(XrefDocumentTest, AttachGivesTheWorkIdOfTheNewReference) {
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, true);
  kvsWorkID id;
  ASSERT_EQ(top->attachXref(m_path.c_str(), u"Part", id), S_OK);
  const AcDbObjectId block = gIdsManager.getIdByKvsId(id);
  EXPECT_EQ(PathName(block), m_path);
  m_sides.push_back(XrefDatabase(block));
  ASSERT_NE(m_sides.back(), nullptr);

  kvs::testing::faults().failAlways("host.xref.attach");
  EXPECT_EQ(top->attachXref(m_path.c_str(), u"Other", id), E_FAIL);
  EXPECT_TRUE(
      Logged("RETERRIF marco, expr: eOk != (es = acdbAttachXref(KVS_WORKDB, stFileName, stBlockName, "
             "idXRef)) "));
}

TEST_F(XrefDocumentTest, AttachRefusedByTheDrawingLock) {
  AcApDocument* host = kvs::testing::host::openDocument(u"Plan.dwg");
  ASSERT_EQ(acdbHostApplicationServices()->workingDatabase(), host->database());
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(host->database(), true);
  kvs::testing::faults().failAlways("host.docLock");
  kvsWorkID id;
  EXPECT_EQ(top->attachXref(m_path.c_str(), u"Part", id), E_ACCESSDENIED);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: Acad::eOk != docLock.lockStatus() "));
  EXPECT_TRUE(XrefJournal().empty());
}

TEST_F(XrefDocumentTest, ReloadMovesTheDocumentToTheNewDrawing) {
  IKvDocumentPtr site = gKvDocManager.GetSpaceDocument(m_site, false);
  AcDbDatabase* before = Impl(site)->database();
  EXPECT_EQ(site->reloadXref(), S_OK);
  AcDbDatabase* after = XrefDatabase(m_site);
  m_sides.push_back(after);
  EXPECT_NE(after, before);
  EXPECT_EQ(Impl(site)->database(), after);
  EXPECT_EQ(XrefJournal(), std::vector<std::string>{"reload Site"});

  kvs::testing::faults().failAlways("host.xref.reload");
  EXPECT_EQ(site->reloadXref(), E_FAIL);
  EXPECT_TRUE(
      Logged("RETERRIF marco, expr: Acad::eOk != (es = acedXrefReload(idBlocks, true, "
             "m_idTableRecord.database())) "));
  EXPECT_EQ(Impl(site)->database(), after);
}

TEST_F(XrefDocumentTest, BindMakesTheReferenceAnOrdinaryBlock) {
  IKvDocumentPtr site = gKvDocManager.GetSpaceDocument(m_site, false);
  kvs::testing::faults().failAlways("host.xref.bind");
  EXPECT_EQ(site->bindXref(true), E_FAIL);
  EXPECT_TRUE(
      Logged("RETERRIF marco, expr: Acad::eOk != (es = acdbBindXrefs(m_idTableRecord.database(), "
             "idBlocks, bInsert, false, true)) "));
  EXPECT_EQ(site->GetKindFlags(), KVS_DOC_KIND_XREF);
  kvs::testing::faults().clear();

  EXPECT_EQ(site->bindXref(true), S_OK);
  EXPECT_EQ(XrefJournal().back(), "bind Site insert");
  EXPECT_EQ(site->GetKindFlags(), KVS_DOC_KIND_SUB);
  EXPECT_EQ(Impl(site)->database(), m_db);
  AcDbBlockTableRecord* record = nullptr;
  ASSERT_EQ(acdbOpenObject(record, m_site, AcDb::kForRead), Acad::eOk);
  EXPECT_FALSE(record->isFromExternalReference());
  EXPECT_EQ(record->kvsEntityIds().size(), 1u);
  record->close();
}

TEST_F(XrefDocumentTest, SetPathReloadsAndEntersTheNewDrawingUnderTheDocumentsId) {
  IKvDocumentPtr site = gKvDocManager.GetSpaceDocument(m_site, false);
  std::u16string samePath = m_path;
  for (char16_t& c : samePath) c = static_cast<char16_t>(std::towupper(c));
  EXPECT_EQ(site->setXrefPath(samePath.c_str()), S_FALSE);
  EXPECT_TRUE(XrefJournal().empty());

  const std::u16string moved = SaveDrawing("moved.dwg");
  AcDbDatabase* before = Impl(site)->database();
  EXPECT_EQ(site->setXrefPath(moved.c_str()), S_OK);
  AcDbDatabase* after = XrefDatabase(m_site);
  m_sides.push_back(after);
  EXPECT_NE(after, before);
  EXPECT_EQ(PathName(m_site), moved);
  EXPECT_EQ(Impl(site)->database(), after);
  EXPECT_TRUE(gKvDocManager.GetOrCreateDocument(after, false).IsSamePointer(site));
  EXPECT_EQ(XrefJournal(), std::vector<std::string>{"reload Site"});

  // A record that does not open is a failure, not a success without change.
  kvs::testing::host::failOpen(m_site, Acad::eWasOpenForWrite);
  EXPECT_EQ(site->setXrefPath(m_path.c_str()), E_FAIL);
  kvs::testing::faults().clear();
  EXPECT_EQ(PathName(m_site), moved);
}

// Kept as the platform has it: a document whose path is the old one passes the call to its references,
// and a reference whose path is not the old one takes the new path.
TEST_F(XrefDocumentTest, RepathPassesTheCallOnFromADocumentOfTheOldPath) {
  const std::u16string topPath = Path("top.dwg");
  ASSERT_EQ(m_db->saveAs(topPath.c_str()), Acad::eOk);
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, true);
  EXPECT_EQ(top->repathXrefs(topPath.c_str(), topPath.c_str()), S_FALSE);

  const std::u16string moved = SaveDrawing("moved.dwg");
  EXPECT_EQ(top->repathXrefs(topPath.c_str(), moved.c_str()), S_OK);
  m_sides.push_back(XrefDatabase(m_site));
  EXPECT_EQ(PathName(m_site), moved);
}

// Each nested reference passes the call on one level deeper; past 32 levels the walk stops.
TEST_F(XrefDocumentTest, RepathStopsPastThirtyTwoNestedLevels) {
  struct Case {
    int levels;
    HRESULT expected;
  };
  for (const Case c : {Case{32, S_FALSE}, Case{33, E_OUTOFMEMORY}}) {
    SCOPED_TRACE(c.levels);
    const AcDbObjectId first = Attach(m_db, c.levels == 32 ? u"Chain32" : u"Chain33", m_path);
    AcDbDatabase* holder = XrefDatabase(first);
    for (int level = 2; level <= c.levels; ++level) holder = XrefDatabase(Attach(holder, u"Nested", m_path));
    IKvDocumentPtr chain = gKvDocManager.GetSpaceDocument(first, false);
    EXPECT_EQ(chain->repathXrefs(m_path.c_str(), u"elsewhere.dwg"), c.expected);
    EXPECT_EQ(Logged("RETERRIF marco, expr: depth > kMaxRepathDepth "), c.expected == E_OUTOFMEMORY);
  }
  // Every reference's path was the old one: nothing was re-pathed.
  for (const std::string& line : XrefJournal()) EXPECT_EQ(line.rfind("attach ", 0), 0u) << line;
}

TEST_F(XrefDocumentTest, TopDocumentListsItsReferences) {
  Attach(m_db, u"Road", m_path);
  AddBlock(u"Door");
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, true);
  KvsArray<IKvDocumentPtr> references;
  ASSERT_EQ(top->getXrefDocuments(references), S_OK);
  ASSERT_EQ(references.GetSize(), 2);
  EXPECT_EQ(Impl(references[0])->tableRecordId(), m_site);
  EXPECT_EQ(Text(&IKvDocument::getName, references[1]), m_path);
  IKvDocumentPtr model = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
  EXPECT_EQ(model->getXrefDocuments(references), S_FALSE);
  EXPECT_EQ(references.GetSize(), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
