// Databases announcing themselves (made, read, deleted), the new drawing's current document while it is
// created, the append's objectModified, the undo replay and header variables set two ways.
#include "HostTestObjects.h"

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcEd.h>
#include <Host/AcEdReactor.h>
#include <Host/Testing/EventTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddClosed;
using kvs::testing::host::idName;
using kvs::testing::host::UndoStep;
using kvs::testing::host::ValueObject;
using testing::ElementsAre;

// The journal is one list shared by whatever the host does, in order of happening. The tests
// compare it whole with ElementsAre, so a missing, extra, doubled or misplaced event fails them.
std::vector<std::string> Events() { return kvs::testing::journal("host.events").lines(); }
// Setup writes to the journal too, so the tests call this between setup and the step under test;
// otherwise the setup's lines would head the expected list.
void ClearEvents() { kvs::testing::journal("host.events").clear(); }

// A drawing saved from a side database made here (its events cleared).
std::u16string SavedDrawing(const char* name) {
  const std::u16string path = kvs::standin::FromUtf8((kvs::testing::scratch() / name).string());
  // Made with new so that its delete comes before ClearEvents, which then drops the farewell lines
  // as well. This database takes the name db1 and names are not reused, which is why the next one
  // made in a test is db2.
  auto* database = new AcDbDatabase(true, true);
  EXPECT_EQ(database->saveAs(path.c_str()), Acad::eOk);
  delete database;
  ClearEvents();
  return path;
}

// Gives -1 when the variable can't be read, so that a failed read can't pass for the values 0 and
// 1 the tests expect.
int DwgTitled() {
  resbuf value{};
  return acedGetVar(u"DWGTITLED", &value) == RTNORM ? value.resval.rint : -1;
}

// Follows a database that belongs to no document through its whole life. The journal is read after
// the delete, so one list shows that each announcement comes once and that the farewells come
// last.
TEST(DatabaseEvents, SideDatabaseAnnouncesItselfOnceFromMadeToDeleted) {
  const std::u16string path = SavedDrawing("side.dwg");
  const std::string file = kvs::standin::ToUtf8(path);

  // Built without the default drawing, since readDwgFile fills an empty database.
  auto* side = new AcDbDatabase(false, true);
  ASSERT_EQ(side->readDwgFile(path.c_str()), Acad::eOk);
  delete side;
  EXPECT_THAT(Events(), ElementsAre("databaseConstructed db2", "beginDwgOpen " + file, "endDwgOpen " + file + " db2",
                                    "dwgFileOpened db2 " + file, "databaseToBeDestroyed db2", "goodbye db2"));
  ClearEvents();

  // A read that fails ends after beginDwgOpen; a null name reads nothing and announces nothing.
  const std::u16string missing = kvs::standin::FromUtf8((kvs::testing::scratch() / "none.dwg").string());
  // A fresh database, named db3 although db2 is already gone. Both failing reads go through it,
  // and the expected list holds a single beginDwgOpen, the one for the missing file.
  auto* failing = new AcDbDatabase(false, true);
  EXPECT_EQ(failing->readDwgFile(missing.c_str()), Acad::eFileAccessErr);
  EXPECT_EQ(failing->readDwgFile(nullptr), Acad::eInvalidInput);
  delete failing;
  EXPECT_THAT(Events(), ElementsAre("databaseConstructed db3", "beginDwgOpen " + kvs::standin::ToUtf8(missing),
                                    "databaseToBeDestroyed db3", "goodbye db3"));
}

// The database is read and made the working one before its document is announced, and on closing
// it says goodbye between documentToBeDestroyed and documentDestroyed. Code handling
// documentDestroyed can therefore no longer reach the database.
TEST(DatabaseEvents, OpenAndCloseAnnounceTheDocumentsDatabaseExactlyOnce) {
  const std::u16string path = SavedDrawing("site.dwg");
  const std::string file = kvs::standin::ToUtf8(path);
  ASSERT_EQ(acDocManager->appContextOpenDocument(path.c_str()), Acad::eOk);
  ASSERT_EQ(acDocManager->appContextCloseDocument(acDocManager->curDocument()), Acad::eOk);
  EXPECT_THAT(Events(), ElementsAre("commandWillStart OPEN", "databaseConstructed db2", "beginDwgOpen " + file,
                                    "endDwgOpen " + file + " db2", "dwgFileOpened db2 " + file,
                                    "setWorkingDatabase db2", "documentCreated " + file, "documentActivated " + file,
                                    "commandEnded OPEN", "commandWillStart CLOSE", "documentToBeDestroyed " + file,
                                    "databaseToBeDestroyed db2", "goodbye db2", "documentDestroyed " + file,
                                    "commandEnded CLOSE"));
}

// Reads DWGTITLED and the current document inside documentCreated.
struct CreatedProbe : AcApDocManagerReactor {
  std::vector<std::string> seen;
  // Takes the values inside the callback because they may hold only there: with activation
  // disabled, another document is current again by the time the creating call returns.
  void documentCreated(AcApDocument* document) override {
    seen.push_back(kvs::standin::ToUtf8(document->fileName()) + " titled=" + std::to_string(DwgTitled()) +
                   " current=" + std::to_string(acDocManager->curDocument() == document));
  }
};

// Three ways to get a document are compared: new from the default drawing, new from a named file
// with activation disabled, and a plain open. The databases count on from the saved one: opened is
// db2, the new drawings are db3 and db4.
TEST(DatabaseEvents, NewDrawingIsCurrentWhileCreatedAndItsTitledFlagIsItsOwn) {
  const std::u16string path = SavedDrawing("titled.dwg");
  const std::string file = kvs::standin::ToUtf8(path);
  ASSERT_EQ(acDocManager->appContextOpenDocument(path.c_str()), Acad::eOk);
  // Kept so that this document can be activated again later and recognised as the one that comes
  // back.
  AcApDocument* opened = acDocManager->curDocument();
  CreatedProbe probe;
  // Added after the first open, so the probe's first entry belongs to the first new drawing.
  acDocManager->addReactor(&probe);
  ClearEvents();

  // From the default drawing: the file events carry the new drawing's name, nothing is read.
  ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
  EXPECT_THAT(Events(), ElementsAre("commandWillStart NEW", "databaseConstructed db3", "beginDwgOpen Drawing2.dwg",
                                    "endDwgOpen Drawing2.dwg db3", "dwgFileOpened db3 Drawing2.dwg",
                                    "setWorkingDatabase db3", "documentCreated Drawing2.dwg",
                                    "documentActivated Drawing2.dwg", "commandEnded NEW"));

  // With activation disabled the new document is current only while it is created.
  ASSERT_EQ(acDocManager->activateDocument(opened), Acad::eOk);
  // Comes after activateDocument, which has to work first, and before ClearEvents, so that the
  // switch back to the opened document leaves no lines in the next list.
  ASSERT_EQ(acDocManager->disableDocumentActivation(), Acad::eOk);
  ClearEvents();
  ASSERT_EQ(acDocManager->appContextNewDocument(path.c_str()), Acad::eOk);
  // The file events carry the file that is read, while the document gets a name of its own,
  // Drawing3.dwg. In place of documentActivated there is a second setWorkingDatabase, which
  // returns to db2, the opened document's database.
  EXPECT_THAT(Events(), ElementsAre("commandWillStart NEW", "databaseConstructed db4", "beginDwgOpen " + file,
                                    "endDwgOpen " + file + " db4", "dwgFileOpened db4 " + file,
                                    "setWorkingDatabase db4", "documentCreated Drawing3.dwg",
                                    "setWorkingDatabase db2", "commandEnded NEW"));
  EXPECT_EQ(acDocManager->curDocument(), opened);
  // The variable answers for the current document: 1 here for the opened file, though the probe
  // read 0 a moment before while Drawing3.dwg was current.
  EXPECT_EQ(DwgTitled(), 1);
  // Undoes the disable above, so that the open below runs with activation on.
  ASSERT_EQ(acDocManager->enableDocumentActivation(), Acad::eOk);

  ASSERT_EQ(acDocManager->appContextOpenDocument(path.c_str()), Acad::eOk);
  // A drawing made from a file still counts as untitled, as its own file name was never chosen;
  // only the plain open reads 1, and does so already inside documentCreated.
  EXPECT_THAT(probe.seen, ElementsAre("Drawing2.dwg titled=0 current=1", "Drawing3.dwg titled=0 current=1",
                                      file + " titled=1 current=1"));
  // The probe lives on this function's stack, so the manager must let go of it before the function
  // returns.
  acDocManager->removeReactor(&probe);
}

// The append row: objectAppended while open for write, objectModified at the close unless switched off.
TEST(DatabaseEvents, AppendSendsObjectModifiedAtItsCloseUnlessSwitchedOff) {
  AcApDocument* document = kvs::testing::host::openDocument();
  // Changing a document's database needs a write lock on the document, so this comes before the
  // appends.
  kvs::testing::host::setDocumentWriteLocks(document, 1);
  AcDbDatabase* db = document->database();
  ClearEvents();
  // Listens on the database itself, beside the journal, and notes what the journal's lines don't
  // tell: whether the object is still open for write when objectAppended arrives.
  struct Probe : AcDbDatabaseReactor {
    std::vector<std::string> seen;
    void objectAppended(const AcDbDatabase*, const AcDbObject* object) override {
      seen.push_back("appended write=" + std::to_string(object->isWriteEnabled()));
    }
    void objectModified(const AcDbDatabase*, const AcDbObject*) override { seen.push_back("modified"); }
  } probe;
  db->addReactor(&probe);

  const AcDbObjectId first = AddClosed(db, new ValueObject);
  // Stays off for the rest of the test, so it covers the third object below as well as the second.
  kvs::testing::host::setModifiedAfterAppend(false);
  const AcDbObjectId second = AddClosed(db, new ValueObject);
  EXPECT_THAT(Events(), ElementsAre("objectAppended " + idName(first), "objectModified " + idName(first),
                                    "objectAppended " + idName(second)));
  EXPECT_THAT(probe.seen, ElementsAre("appended write=1", "modified", "appended write=1"));

  // Switched off, a change after the append still reports itself at the close.
  ClearEvents();
  // Appended by hand rather than with AddClosed, because the change has to fall between the append
  // and the close.
  auto* changed = new ValueObject;
  AcDbObjectId third;
  ASSERT_EQ(db->addAcDbObject(third, changed), Acad::eOk);
  changed->setValue(3);
  changed->close();
  EXPECT_THAT(Events(), ElementsAre("objectAppended " + idName(third), "objectModified " + idName(third)));
  db->removeReactor(&probe);
}

// The replay is given as a list of steps and must send them in that order. Object a appears first
// and last, with b between, so grouping the notifications by object or by kind would show.
TEST(DatabaseEvents, UndoReplayNotifiesBetweenTheCommandsStartAndEnd) {
  AcApDocument* document = kvs::testing::host::openDocument();
  kvs::testing::host::setDocumentWriteLocks(document, 1);
  AcDbDatabase* db = document->database();
  const AcDbObjectId a = AddClosed(db, new ValueObject);
  const AcDbObjectId b = AddClosed(db, new ValueObject);
  struct Probe : AcDbDatabaseReactor {
    std::vector<std::string> seen;
    void objectModified(const AcDbDatabase*, const AcDbObject* o) override { seen.push_back("modified " + idName(o->objectId())); }
    void objectErased(const AcDbDatabase*, const AcDbObject* o, bool erased) override {
      seen.push_back("erased " + idName(o->objectId()) + " " + std::to_string(erased));
    }
    void objectReAppended(const AcDbDatabase*, const AcDbObject* o) override { seen.push_back("reAppended " + idName(o->objectId())); }
  } probe;
  db->addReactor(&probe);
  ClearEvents();

  // An unerase arrives as objectErased with its flag false, hence the trailing 0 for b.
  kvs::testing::host::replayUndo(u"U", {{UndoStep::kModified, a}, {UndoStep::kUnerased, b}, {UndoStep::kReAppended, a}});
  EXPECT_THAT(Events(), ElementsAre("commandWillStart U", "objectModified " + idName(a), "objectErased " + idName(b) + " 0",
                                    "objectReAppended " + idName(a), "commandEnded U"));
  EXPECT_THAT(probe.seen, ElementsAre("modified " + idName(a), "erased " + idName(b) + " 0", "reAppended " + idName(a)));

  ClearEvents();
  // Both calls are refused before anything is sent: the journal stays empty, so no
  // commandWillStart is left without its commandEnded.
  EXPECT_THROW(kvs::testing::host::replayUndo(u"LINE", {}), kvs::testing::StandInMisuse);
  EXPECT_THROW(kvs::testing::host::replayUndo(u"REDO", {{UndoStep::kModified, AcDbObjectId::kNull}}),
               kvs::testing::StandInMisuse);
  EXPECT_TRUE(Events().empty());
  // The misuse above was provoked on purpose, and this tells the test support so.
  kvs::testing::acknowledgeMisuse();
  db->removeReactor(&probe);
}

// acedSetVar sends headerSysVarChanged then sysVarChanged; a direct setter only headerSysVarChanged.
TEST(DatabaseEvents, HeaderVariablesNotifyOnceThroughTheEditorOrTheDatabase) {
  AcApDocument* document = kvs::testing::host::openDocument();
  kvs::testing::host::setDocumentWriteLocks(document, 1);
  AcDbDatabase* db = document->database();
  ClearEvents();

  resbuf value{};
  // The type code has to match the union member filled in: a real goes with rreal.
  value.restype = RTREAL;
  value.resval.rreal = 2.0;
  ASSERT_EQ(acedSetVar(u"CELTSCALE", &value), RTNORM);
  EXPECT_THAT(Events(), ElementsAre("headerSysVarChanged db1 CELTSCALE", "sysVarChanged CELTSCALE 1"));
  EXPECT_EQ(db->celtscale(), 2.0);

  struct Row {
    // Serves as the trace label and as the variable's name in the expected event, so it must be
    // spelled as the event spells it.
    const char* name;
    std::function<Acad::ErrorStatus()> set;
    std::function<Acad::ErrorStatus()> refuse;  // empty: the setter takes every value
  };
  // Two rows set the value the database already has, TEXTSTYLE and DIMSTYLE, and still expect an
  // event. DIMSTYLE's refused value is a valid id of the wrong kind, a text style.
  const Row rows[] = {
      {"LTSCALE", [&] { return db->setLtscale(2.0); }, [&] { return db->setLtscale(0.0); }},
      {"CELTSCALE", [&] { return db->setCeltscale(0.5); }, [&] { return db->setCeltscale(-1.0); }},
      {"PSLTSCALE", [&] { return db->setPsltscale(false); }, {}},
      {"DIMSCALE", [&] { return db->setDimscale(4.0); }, [&] { return db->setDimscale(-1.0); }},
      {"TEXTSIZE", [&] { return db->setTextsize(3.5); }, [&] { return db->setTextsize(0.0); }},
      {"LIMMIN", [&] { return db->setLimmin(AcGePoint2d(-1, -2)); },
       [&] { return db->setLimmin(AcGePoint2d(std::nan(""), 0)); }},
      {"LIMMAX", [&] { return db->setLimmax(AcGePoint2d(100, 50)); }, {}},
      {"SAVEPROXYGRAPHICS", [&] { return db->setSaveproxygraphics(0); }, [&] { return db->setSaveproxygraphics(2); }},
      {"TEXTSTYLE", [&] { return db->setTextstyle(db->textstyle()); }, [&] { return db->setTextstyle(AcDbObjectId::kNull); }},
      {"DIMSTYLE", [&] { return db->setDimstyle(db->dimstyle()); }, [&] { return db->setDimstyle(db->textstyle()); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ClearEvents();
    EXPECT_EQ(row.set(), Acad::eOk);
    if (row.refuse) {
      // Runs before the events are compared, so the single expected line also proves that a
      // refused value sends nothing.
      EXPECT_EQ(row.refuse(), Acad::eInvalidInput);
    }
    EXPECT_THAT(Events(), ElementsAre(std::string("headerSysVarChanged db1 ") + row.name));
  }
  // Read after the refused calls, so these show that a refusal leaves the earlier value: LTSCALE
  // stays 2.0 after the attempt to set 0.0. CELTSCALE is 0.5 here, the row having replaced the
  // editor's 2.0.
  EXPECT_EQ(db->ltscale(), 2.0);
  EXPECT_EQ(db->celtscale(), 0.5);
  EXPECT_FALSE(db->psltscale());
  EXPECT_EQ(db->dimscale(), 4.0);
  EXPECT_EQ(db->limmin(), AcGePoint2d(-1, -2));
  EXPECT_EQ(db->saveproxygraphics(), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
