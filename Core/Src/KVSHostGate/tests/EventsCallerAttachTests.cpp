// The event bridge attached to the drawings open at load and detached from them at unload, and the
// bridge's registrations over a whole load and unload of the module.
#include "BridgeHostFixture.h"
#include "scenario/LinkedGate.h"
#include "scenario/ScenarioSetup.h"

#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <CKvDbEntity.h>
#include <IKvDocuments.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEdReactor.h>
#include <Host/Testing/AppTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::BridgeTest;
using Lines = std::vector<std::string>;

bool HasRegApp(AcDbDatabase* database, const ACHAR* name) {
  AcDbRegAppTable* table = nullptr;
  if (database->getRegAppTable(table, AcDb::kForRead) != Acad::eOk) return false;
  const bool has = table->has(name);
  table->close();
  return has;
}

// The host.reactors lines of the bridge's per-drawing registrations (filters and transaction reactors).
Lines DrawingReactorLines() {
  Lines lines;
  for (const std::string& line : kvs::testing::journal("host.reactors").lines())
    if (line.find("ssgetFilter") != std::string::npos || line.find("transaction") != std::string::npos)
      lines.push_back(line);
  return lines;
}

// Three open drawings: a never-saved one, one saved under a "/" path, and one whose document has lost
// its database. Each drawing with a database holds a platform data stream.
class AttachTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    m_fresh = kvs::testing::host::openDocument(u"Drawing2.dwg");
    m_saved = kvs::testing::host::openDocument(u"/drawings/Saved.dwg");
    m_bare = kvs::testing::host::openDocument(u"Drawing3.dwg");
    ASSERT_TRUE(m_fresh && m_saved && m_bare);
    m_bareDb = kvs::testing::host::takeDocumentDatabase(m_bare);
    // The saved drawing is the working one, locked as by the command that loads the module.
    acdbHostApplicationServices()->setWorkingDatabase(m_saved->database());
    kvs::testing::host::setDocumentWriteLocks(m_saved, 1);
    for (AcApDocument* document : {m_fresh, m_saved}) {
      IKvDocumentPtr platform = gKvDocManager.GetOrCreateDocument(document->database(), true);
      ASSERT_TRUE(platform);
      Impl(platform)->markDataChanged();
      ASSERT_EQ(Impl(platform)->WriteDocData(), S_OK);
    }
    Clear();
  }
  void TearDown() override {
    kvs::testing::host::setDocumentWriteLocks(m_saved, 0);
    Forget();
    for (AcApDocument* document : {m_fresh, m_saved}) gIdsManager.PurgeDatabase(document->database());
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    for (AcApDocument* document : {m_fresh, m_saved, m_bare}) kvs::testing::host::closeDocument(document);
    delete m_bareDb;
    kvs::testing::faults().clear();
    BridgeTest::TearDown();
  }

  // Whether the drawing still holds its platform data stream.
  static bool HoldsPlatformData(AcApDocument* document) {
    IKvDocumentPtr platform = gKvDocManager.GetOrCreateDocument(document->database(), true);
    return platform && Impl(platform)->ReadDocData() == S_OK;
  }

  AcApDocument* m_fresh = nullptr;
  AcApDocument* m_saved = nullptr;
  AcApDocument* m_bare = nullptr;
  AcDbDatabase* m_bareDb = nullptr;
};

TEST_F(AttachTest, AttachBindsEachDrawingAndDetachUndoesIt) {
  AttachOpenDocuments();
  EXPECT_TRUE(HasRegApp(m_saved->database(), u"KVS_DIM1"));
  EXPECT_TRUE(HasRegApp(m_saved->database(), u"KvsXdata5"));
  EXPECT_FALSE(HoldsPlatformData(m_fresh)) << "the never-saved drawing is cleaned";
  EXPECT_TRUE(HoldsPlatformData(m_saved)) << "a \"/\" path is a saved drawing";
  const std::string fresh = IdText(gKvDocManager.GetOrCreateDocument(m_fresh->database(), false));
  const std::string saved = IdText(gKvDocManager.GetOrCreateDocument(m_saved->database(), false));
  EXPECT_EQ(Dispatched(), (Lines{"KvWriteDocumentVersion " + fresh, "KvWriteDocumentVersion " + saved}));
  const std::string freshDb = kvs::testing::host::databaseName(m_fresh->database());
  const std::string savedDb = kvs::testing::host::databaseName(m_saved->database());
  EXPECT_EQ(DrawingReactorLines(),
            (Lines{"add ssgetFilter Drawing2.dwg 15", "add transaction " + freshDb,
                   "add ssgetFilter /drawings/Saved.dwg 15", "add transaction " + savedDb}));
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: !pDoc || !pDoc->database() "));
  // The database reactor hears an append to the drawing.
  const auto appendedNotices = [this] {
    Clear();
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    AcDbObjectId id;
    EXPECT_EQ(m_saved->database()->addAcDbObject(id, line), Acad::eOk);
    line->close();
    return Calls("kvtyp.objmgr", "OnObjectAppended").size();
  };
  EXPECT_EQ(appendedNotices(), 1u);

  Clear();
  DetachOpenDocuments();
  EXPECT_EQ(DrawingReactorLines(),
            (Lines{"remove ssgetFilter Drawing2.dwg", "remove transaction " + freshDb,
                   "remove ssgetFilter /drawings/Saved.dwg", "remove transaction " + savedDb,
                   "remove ssgetFilter Drawing3.dwg"}));
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: !pBase "));
  EXPECT_EQ(appendedNotices(), 0u);
}

// A side database the bridge attached to when it was read (an external reference's, one a command
// read) is detached at unload as the drawings are; one destroyed before is forgotten, not touched.
TEST_F(AttachTest, DetachReachesSideDatabasesAndForgetsDestroyedOnes) {
  auto* side = new AcDbDatabase(true, true);
  auto* gone = new AcDbDatabase(true, true);
  const std::string sideDb = kvs::testing::host::databaseName(side);
  const std::string goneDb = kvs::testing::host::databaseName(gone);
  gEventsCaller.dwgFileOpened(side, u"/xrefs/Side.dwg");
  gEventsCaller.dwgFileOpened(gone, u"/xrefs/Gone.dwg");
  gEventsCaller.databaseToBeDestroyed(gone);
  delete gone;

  Clear();
  DetachOpenDocuments();
  const Lines lines = DrawingReactorLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "remove transaction " + sideDb), lines.end());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "remove transaction " + goneDb), lines.end());
  EXPECT_TRUE(gEventsCaller.AttachedDatabases().empty());
  Clear();
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  EXPECT_EQ(side->addAcDbObject(line), Acad::eOk);
  line->close();
  EXPECT_TRUE(Calls("kvtyp.objmgr", "OnObjectAppended").empty())
      << "the bridge no longer hears the side database";
  gIdsManager.PurgeDatabase(side);
  delete side;
}

// Through the documents' reference slot: the drawing read for a reference attached while the bridge
// listens is heard, and left at unload as the open drawings are.
TEST_F(AttachTest, ReferenceAttachedThroughItsDocumentIsLeftAtUnload) {
  const std::u16string path = (kvs::testing::scratch() / "Part.dwg").u16string();
  {
    AcDbDatabase part(true, true);
    ASSERT_EQ(part.saveAs(path.c_str()), Acad::eOk);
  }
  AttachOpenDocuments();
  acedEditor->addReactor(&gEventsCaller);
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_saved->database(), true);
  kvsWorkID id;
  ASSERT_EQ(top->attachXref(path.c_str(), u"Part", id), S_OK);
  acedEditor->removeReactor(&gEventsCaller);
  AcDbBlockTableRecord* record = nullptr;
  ASSERT_EQ(acdbOpenObject(record, gIdsManager.getIdByKvsId(id), AcDb::kForRead), Acad::eOk);
  AcDbDatabase* side = record->xrefDatabase();
  record->close();
  ASSERT_NE(side, nullptr);
  const auto appendLine = [side] {
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
    EXPECT_EQ(side->addAcDbObject(line), Acad::eOk);
    line->close();
  };
  Clear();
  appendLine();
  EXPECT_FALSE(Calls("kvtyp.objmgr", "OnObjectAppended").empty()) << "the bridge hears the reference's drawing";

  DetachOpenDocuments();
  Clear();
  appendLine();
  EXPECT_TRUE(Calls("kvtyp.objmgr", "OnObjectAppended").empty()) << "no bridge reactor is left on it";
  gIdsManager.PurgeDatabase(side);
}

// Without the platform's version stamp the drawings are bound all the same; without a document
// manager neither step runs.
TEST_F(AttachTest, MissingStampOrDocumentManager) {
  kvs::testing::makeExportMissing(u"kvxctl.dll", "KvWriteDocumentVersion");
  AttachOpenDocuments();
  EXPECT_TRUE(Dispatched().empty());
  EXPECT_EQ(DrawingReactorLines().size(), 4u);
  DetachOpenDocuments();

  Clear();
  kvs::testing::host::removeDocumentManager();
  AttachOpenDocuments();
  DetachOpenDocuments();
  EXPECT_TRUE(DrawingReactorLines().empty());
  const Lines lines = MonitorLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("RETERRIF3VOID marco, expr: !pDI ") != std::string::npos; }),
            2);
}

}  // namespace KVS_UNITY_ID
}  // namespace

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::AttachedGate;
using kvs::testing::gate::ScenarioSetup;

// The lines of a channel that start with the text.
Lines Starting(const char* channel, const std::string& start) {
  Lines lines;
  for (const std::string& line : kvs::testing::journal(channel).lines())
    if (line.rfind(start, 0) == 0) lines.push_back(line);
  return lines;
}

// A whole load and unload of the gate: every service reactor the bridge became is removed again.
TEST(BridgeSession, UnloadLeavesNoServiceReactorOfTheBridge) {
  kvs::testing::journal("host.reactors").clear();
  {
    AttachedGate gate;
    ScenarioSetup scenario(gate);
  }
  for (const std::string registry :
       {"editor", "documentManager", "longTransaction", "layoutManager", "theme PropertyPalette"}) {
    SCOPED_TRACE(registry);
    // The document manager also hears the tab manager, whose layout the start-up loads.
    const std::size_t added = Starting("host.reactors", "add " + registry).size();
    EXPECT_EQ(added, registry == std::string("documentManager") ? 2u : 1u);
    EXPECT_EQ(Starting("host.reactors", "remove " + registry).size(), added);
  }
}

// A drawing made after load gets the selection filter when it is created and the database and
// transaction reactors when its file is read.
TEST(BridgeSession, ADrawingMadeAfterLoadIsAttached) {
  AttachedGate gate;
  ScenarioSetup scenario(gate);
  kvs::testing::journal("host.reactors").clear();
  ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
  AcApDocument* made = acDocManager->curDocument();
  ASSERT_NE(made, nullptr);
  const std::string name = kvs::standin::ToUtf8(made->fileName());
  EXPECT_EQ(kvs::testing::journal("host.reactors").lines(),
            (Lines{"add transaction " + kvs::testing::host::databaseName(made->database()),
                   "add ssgetFilter " + name + " 15"}));
  gIdsManager.PurgeDatabase(made->database());
  acDocManager->appContextCloseDocument(made);
}

// A drawing holding a platform object saved, closed and opened again; what the reopening showed.
struct Reopening {
  kvsWorkID savedId;      // the platform document of the drawing when it was saved
  kvsWorkID boundId;      // the platform document bound to the reopened drawing
  Lines bound;            // the dispatcher's OnDocumentBound lines of the reopening
  bool modeKept = false;  // the object manager's mode after the read is the one before
  bool reported = false;  // the object manager heard of an appended object during the read
};

void SaveCloseAndReopen(ScenarioSetup& scenario, Reopening& result) {
  {
    IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(scenario.database(), false);
    ASSERT_TRUE(!!document);
    result.savedId = document->getWorkID();
    IKvObject* object = nullptr;
    ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &object), S_OK);
    MObjPtr<IKvObject> shape;
    shape.Attach(object);
    kvs::testing::testShapeOf(object)->covering().Add(
        KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0))));
    ASSERT_EQ(gpKvDocManager->GetWorkingDocument()->AddObjectToDocument(object), S_OK);
  }
  const std::u16string file = (kvs::testing::scratch() / "bridge.dwg").u16string();
  ASSERT_EQ(scenario.database()->saveAs(file.c_str()), Acad::eOk);
  gIdsManager.PurgeDatabase(scenario.database());
  scenario.closeDocument();

  const DWORD mode = kvs::testing::kvtyp::objManager().mode();
  for (const char* channel : {"kvxctl.dispatcher", "kvtyp.objmgr"}) kvs::testing::journal(channel).clear();
  ASSERT_EQ(acDocManager->appContextOpenDocument(file.c_str()), Acad::eOk);
  AcApDocument* reopened = acDocManager->curDocument();
  ASSERT_NE(reopened, nullptr);
  result.modeKept = kvs::testing::kvtyp::objManager().mode() == mode;
  result.reported = !Starting("kvtyp.objmgr", "OnObjectAppended").empty();
  result.bound = Starting("kvxctl.dispatcher", "OnDocumentBound");
  if (IKvDocumentPtr bound = gKvDocManager.GetOrCreateDocument(reopened->database(), false); !!bound)
    result.boundId = bound->getWorkID();
  gIdsManager.PurgeDatabase(reopened->database());
  acDocManager->appContextCloseDocument(reopened);
}

std::string GuidText(const kvsWorkID& id) {
  WCHAR text[40] = {};
  StringFromGUID2(id.guid, text, 40);
  return kvs::standin::ToUtf8(text);
}

// Saved, closed and opened again, a drawing holding a platform object is bound as an opened drawing
// (is-new 0); the read leaves the object manager's mode as it was and reports none of the objects read.
TEST(BridgeSession, AReopenedDrawingIsBoundAsOpenedAndItsReadReportsNothing) {
  AttachedGate gate;
  ScenarioSetup scenario(gate);
  Reopening result;
  SaveCloseAndReopen(scenario, result);
  ASSERT_FALSE(result.boundId.isNull());
  EXPECT_EQ(result.bound, Lines{"OnDocumentBound " + GuidText(result.boundId) + " 0"});
  EXPECT_TRUE(result.modeKept);
  EXPECT_FALSE(result.reported);
}

// The reopened drawing's platform document is the one of the id stored in it, although the platform
// object read with the drawing asks for its document before the read has ended.
TEST(BridgeSession, AReopenedDrawingFindsItsPlatformDocumentByItsStoredId) {
  AttachedGate gate;
  ScenarioSetup scenario(gate);
  Reopening result;
  SaveCloseAndReopen(scenario, result);
  EXPECT_EQ(result.boundId, result.savedId);
}

}  // namespace KVS_UNITY_ID
}  // namespace
