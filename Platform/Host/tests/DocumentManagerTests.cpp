// The document manager's operations with events: open, new, close, activation and the document reactors.
#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcEd.h>
#include <Host/AcEdReactor.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::databaseName;
using kvs::testing::host::openDocument;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Returns what the journal has gathered since the last clear, in order. The tests match it with
// ElementsAre, so an extra, missing or reordered event fails them.
std::vector<std::string> Events() { return kvs::testing::journal("host.events").lines(); }
// Call this after setup and between steps, or earlier events end up in the next exact match.
void ClearEvents() { kvs::testing::journal("host.events").clear(); }

// A drawing file in the scratch folder, saved from a new database (its events are cleared).
std::u16string SavedDrawing(const char* name) {
  // Callers get the path even if the save fails, because a function that returns a value can use
  // EXPECT but not a fatal ASSERT.
  const std::u16string path = kvs::standin::FromUtf8((kvs::testing::scratch() / name).string());
  // This database takes the number db1. Clearing the journal does not restart the numbering, so a
  // test that calls this helper once sees its first opened database as db2.
  auto* database = new AcDbDatabase();
  EXPECT_EQ(database->saveAs(path.c_str()), Acad::eOk);
  delete database;
  // The clear comes after the delete so that the events of the destruction are dropped along with
  // those of the construction and the save.
  ClearEvents();
  return path;
}

std::optional<int> DwgTitled() {
  resbuf value{};
  // A failed read gives nullopt instead of the zero in the empty buffer, which would otherwise
  // pass for an untitled drawing in a comparison with 0.
  if (acedGetVar(u"DWGTITLED", &value) != RTNORM) return std::nullopt;
  return value.resval.rint;
}

// Records the state the manager shows while the editor events run.
struct EditorProbe : AcEditorReactor {
  std::vector<std::string> seen;
  void databaseConstructed(AcDbDatabase* database) override {
    // Asks the manager, from inside the notification, whether the database already belongs to a
    // document. The bool is promoted to int, so the text ends in listed=1 or listed=0.
    seen.push_back("constructed listed=" + std::to_string(acDocManager->document(database) != nullptr));
  }
  // Runs while the database still exists, so the lookup tells whether the manager drops its entry
  // before or after this event.
  void databaseToBeDestroyed(AcDbDatabase* database) override {
    seen.push_back("toBeDestroyed listed=" + std::to_string(acDocManager->document(database) != nullptr));
  }
};

// Calls a hook at each document event, so tests can act inside the notifications.
struct DocumentProbe : AcApDocManagerReactor {
  std::vector<std::string> seen;
  std::function<void(const std::string&)> hook;
  // The event is recorded before the hook runs, so it stays in the list whatever the hook does to
  // the reactors. Without a hook the probe just records. The hook gets the bare event name, while
  // the list holds the name and the file, as in "created Drawing1.dwg".
  void Note(const std::string& event, const std::u16string& file) {
    seen.push_back(event + " " + kvs::standin::ToUtf8(file));
    if (hook) hook(event);
  }
  void documentCreated(AcApDocument* d) override { Note("created", d->fileName()); }
  void documentToBeDestroyed(AcApDocument* d) override { Note("toBeDestroyed", d->fileName()); }
  // By this event the document is gone, so the name arrives as a string and not through a document
  // pointer.
  void documentDestroyed(const ACHAR* file) override { Note("destroyed", file); }
  void documentToBeActivated(AcApDocument* d) override { Note("toBeActivated", d->fileName()); }
  void documentActivated(AcApDocument* d) override { Note("activated", d->fileName()); }
  void documentBecameCurrent(AcApDocument* d) override { Note("becameCurrent", d->fileName()); }
};

TEST(DocumentManager, OpenReadsTheDrawingIntoANewTitledActiveDocument) {
  const std::u16string path = SavedDrawing("site.dwg");
  const std::string file = kvs::standin::ToUtf8(path);
  EditorProbe editor;
  DocumentProbe documents;
  acedEditor->addReactor(&editor);
  acDocManager->addReactor(&documents);

  ASSERT_EQ(acDocManager->appContextOpenDocument(path.c_str()), Acad::eOk);
  AcApDocument* document = acDocManager->curDocument();
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(std::u16string(document->fileName()), path);
  EXPECT_EQ(acDocManager->mdiActiveDocument(), document);
  EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), document->database());
  EXPECT_EQ(DwgTitled(), 1);
  // The file is read and made the working database before documentCreated fires, and the whole
  // sequence sits between the start and end of the OPEN command.
  EXPECT_THAT(Events(), ElementsAre("commandWillStart OPEN", "databaseConstructed db2", "beginDwgOpen " + file,
                                    "endDwgOpen " + file + " db2", "dwgFileOpened db2 " + file,
                                    "setWorkingDatabase db2", "documentCreated " + file,
                                    "documentActivated " + file, "commandEnded OPEN"));
  // The database resolves to its document already at construction, well before documentCreated is
  // sent.
  EXPECT_THAT(editor.seen, ElementsAre("constructed listed=1"));
  // Opening sends neither toBeActivated nor becameCurrent to document reactors; those two belong
  // to a switch between documents that are already open.
  EXPECT_THAT(documents.seen, ElementsAre("created " + file, "activated " + file));
  acedEditor->removeReactor(&editor);
}

TEST(DocumentManager, NewStartsFromTheDefaultDrawingOrATemplateUntitled) {
  const std::u16string templatePath = SavedDrawing("base.dwt");
  const std::string templateFile = kvs::standin::ToUtf8(templatePath);

  ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
  // The saved template did not use up a drawing number, so the first new document is Drawing1.
  EXPECT_EQ(std::u16string(acDocManager->curDocument()->fileName()), u"Drawing1.dwg");
  EXPECT_EQ(DwgTitled(), 0);
  // With no template, the read events carry the name of the new document itself.
  EXPECT_THAT(Events(), ElementsAre("commandWillStart NEW", "databaseConstructed db2",
                                    "beginDwgOpen Drawing1.dwg", "endDwgOpen Drawing1.dwg db2",
                                    "dwgFileOpened db2 Drawing1.dwg", "setWorkingDatabase db2",
                                    "documentCreated Drawing1.dwg", "documentActivated Drawing1.dwg",
                                    "commandEnded NEW"));
  ClearEvents();

  ASSERT_EQ(acDocManager->appContextNewDocument(templatePath.c_str()), Acad::eOk);
  EXPECT_EQ(std::u16string(acDocManager->curDocument()->fileName()), u"Drawing2.dwg");
  EXPECT_EQ(DwgTitled(), 0);
  // Here the read events name the template but the document events name Drawing2.dwg, so the
  // template's path does not become the document's file name. The numbers run on: db1 saved the
  // template, db2 is Drawing1 and db3 is Drawing2.
  EXPECT_THAT(Events(), ElementsAre("commandWillStart NEW", "databaseConstructed db3",
                                    "beginDwgOpen " + templateFile, "endDwgOpen " + templateFile + " db3",
                                    "dwgFileOpened db3 " + templateFile, "setWorkingDatabase db3",
                                    "documentCreated Drawing2.dwg", "documentActivated Drawing2.dwg",
                                    "commandEnded NEW"));
  EXPECT_EQ(acDocManager->documentCount(), 2);
}

TEST(DocumentManager, RefusedOrUnreadableOpenLeavesNoDocument) {
  const std::u16string missing = kvs::standin::FromUtf8((kvs::testing::scratch() / "none.dwg").string());
  const std::u16string path = SavedDrawing("site.dwg");
  EditorProbe editor;
  acedEditor->addReactor(&editor);

  // Scripted answers come back unchanged and nothing happens.
  for (int answer : {2, 53}) {
    SCOPED_TRACE(answer);
    // Each pass adds one answer for the one open that follows. The path is valid, so the refusal
    // can come from the script alone.
    kvs::testing::script().add(kvs::testing::host::OpenDocumentAnswer(answer));
    EXPECT_EQ(acDocManager->appContextOpenDocument(path.c_str()), answer);
    EXPECT_TRUE(Events().empty());
  }
  // Null and empty paths are turned down before the command starts. The journal is not cleared
  // after these two calls, so the exact match further down also proves that they fired nothing.
  EXPECT_EQ(acDocManager->appContextOpenDocument(nullptr), Acad::eInvalidInput);
  EXPECT_EQ(acDocManager->appContextOpenDocument(u""), Acad::eInvalidInput);

  // A file that does not read: the status of the read, the database deleted while still listed.
  const Acad::ErrorStatus status = acDocManager->appContextOpenDocument(missing.c_str());
  EXPECT_EQ(status, Acad::eFileAccessErr);
  EXPECT_EQ(acDocManager->documentCount(), 0);
  EXPECT_EQ(acDocManager->curDocument(), nullptr);
  EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), nullptr);
  const std::string file = kvs::standin::ToUtf8(missing);
  // A failed read ends in commandFailed, with no endDwgOpen and no document event. The database
  // built for the read is destroyed before the command reports its failure.
  EXPECT_THAT(Events(), ElementsAre("commandWillStart OPEN", "databaseConstructed db2", "beginDwgOpen " + file,
                                    "databaseToBeDestroyed db2", "goodbye db2", "commandFailed OPEN"));
  EXPECT_THAT(editor.seen, ElementsAre("constructed listed=1", "toBeDestroyed listed=1"));

  // The host heap refuses the new database.
  kvs::testing::faults().failNth("host.heap", 1);
  // The fault is set for one failure, so the open at the end of this test succeeds again.
  EXPECT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOutOfMemory);
  EXPECT_EQ(acDocManager->documentCount(), 0);

  // A scripted 0 opens as usual.
  kvs::testing::script().add(kvs::testing::host::OpenDocumentAnswer(0));
  EXPECT_EQ(acDocManager->appContextOpenDocument(path.c_str()), Acad::eOk);
  EXPECT_EQ(acDocManager->documentCount(), 1);
  acedEditor->removeReactor(&editor);
}

TEST(DocumentManager, CloseDestroysTheDocumentThenActivatesTheNext) {
  // No drawing is saved here first, so the numbers line up: the first document is Drawing1 with
  // db1, the second Drawing2 with db2. The second, opened last, is the active one.
  AcApDocument* first = openDocument();
  AcApDocument* second = openDocument();
  ASSERT_TRUE(first && second);
  ClearEvents();
  EditorProbe editor;
  DocumentProbe documents;
  acedEditor->addReactor(&editor);
  acDocManager->addReactor(&documents);

  ASSERT_EQ(acDocManager->appContextCloseDocument(second), Acad::eOk);
  // The destruction happens inside the CLOSE command, while the switch to the remaining document
  // comes after commandEnded. Between the two, the database goes before documentDestroyed is sent.
  EXPECT_THAT(Events(), ElementsAre("commandWillStart CLOSE", "documentToBeDestroyed Drawing2.dwg",
                                    "databaseToBeDestroyed db2", "goodbye db2", "documentDestroyed Drawing2.dwg",
                                    "commandEnded CLOSE", "setWorkingDatabase db1",
                                    "documentActivated Drawing1.dwg"));
  // The closing document still owns its database in the manager's list when the database announces
  // its end.
  EXPECT_THAT(editor.seen, ElementsAre("toBeDestroyed listed=1"));
  EXPECT_EQ(acDocManager->curDocument(), first);
  EXPECT_EQ(acDocManager->mdiActiveDocument(), first);
  // The pointer is stale by now and serves only as a value that matches no open document.
  EXPECT_EQ(acDocManager->appContextCloseDocument(second), Acad::eInvalidInput);
  ClearEvents();

  // The plain close of the last document: nothing left to activate.
  ASSERT_EQ(acDocManager->closeDocument(first), Acad::eOk);
  EXPECT_THAT(Events(), ElementsAre("commandWillStart CLOSE", "documentToBeDestroyed Drawing1.dwg",
                                    "databaseToBeDestroyed db1", "goodbye db1", "documentDestroyed Drawing1.dwg",
                                    "commandEnded CLOSE"));
  EXPECT_EQ(acDocManager->documentCount(), 0);
  EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), nullptr);
  EXPECT_EQ(adsw_acadDocWnd(), nullptr);
  acedEditor->removeReactor(&editor);
}

TEST(DocumentManager, ActivationFiresItsEventsAndCanBeDisabled) {
  AcApDocument* first = openDocument();
  AcApDocument* second = openDocument();
  DocumentProbe documents;
  acDocManager->addReactor(&documents);

  // The second document is active after setup, so this is a real switch and fires all three
  // events.
  ASSERT_EQ(acDocManager->activateDocument(first), Acad::eOk);
  EXPECT_EQ(acDocManager->activateDocument(first), Acad::eOk);  // already active: nothing fires
  EXPECT_THAT(documents.seen, ElementsAre("toBeActivated Drawing1.dwg", "becameCurrent Drawing1.dwg",
                                          "activated Drawing1.dwg"));
  documents.seen.clear();
  // Changes the current document without activating it. From here on the two differ: the second is
  // current while the first stays the active window's document, and the checks below rely on this
  // split.
  ASSERT_EQ(acDocManager->setCurDocument(second), Acad::eOk);
  EXPECT_THAT(documents.seen, ElementsAre("becameCurrent Drawing2.dwg"));
  EXPECT_EQ(acDocManager->mdiActiveDocument(), first);

  // Disabling refused by the fault changes nothing.
  kvs::testing::faults().failNth("host.docActivation", 1, Acad::eNotApplicable);
  // The status given to the fault comes back unchanged. The fault is spent by this call, so the
  // next attempt to disable succeeds.
  EXPECT_EQ(acDocManager->disableDocumentActivation(), Acad::eNotApplicable);
  EXPECT_TRUE(acDocManager->isDocumentActivationEnabled());

  ASSERT_EQ(acDocManager->disableDocumentActivation(), Acad::eOk);
  EXPECT_FALSE(acDocManager->isDocumentActivationEnabled());
  EXPECT_EQ(acDocManager->activateDocument(second), Acad::eNotApplicable);
  ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);  // listed, not activated
  EXPECT_EQ(acDocManager->documentCount(), 3);
  EXPECT_EQ(acDocManager->mdiActiveDocument(), first);
  // The new document became neither active nor current, so the split set up earlier is intact.
  EXPECT_EQ(acDocManager->curDocument(), second);

  ASSERT_EQ(acDocManager->enableDocumentActivation(), Acad::eOk);
  // The second document is already current but not active, so this call still has work to do and
  // brings the two together again.
  EXPECT_EQ(acDocManager->activateDocument(second), Acad::eOk);
  EXPECT_EQ(acDocManager->mdiActiveDocument(), second);
}

TEST(DocumentManager, ReactorsAreCalledOverASnapshot) {
  AcApDocument* first = openDocument();
  // A second document is needed so that activating the first is a change; activating the active
  // document fires nothing.
  openDocument();
  DocumentProbe adder, late, removed;
  // Acts during the first of the three activation events, which leaves two later events to show
  // the effect of the changes.
  adder.hook = [&](const std::string& event) {
    if (event != "toBeActivated") return;
    acDocManager->addReactor(&late);
    acDocManager->removeReactor(&removed);
  };
  acDocManager->addReactor(&adder);
  acDocManager->addReactor(&adder);  // kept once
  // Registered after adder, so its turn in the first event comes after the hook has already
  // removed it.
  acDocManager->addReactor(&removed);

  ASSERT_EQ(acDocManager->activateDocument(first), Acad::eOk);
  // Each event appears once although adder was registered twice.
  EXPECT_THAT(adder.seen, ElementsAre("toBeActivated Drawing1.dwg", "becameCurrent Drawing1.dwg",
                                      "activated Drawing1.dwg"));
  // The late reactor misses the event during which it was added, because that event's list was
  // already taken. The next event takes a new list and includes it.
  EXPECT_THAT(late.seen, ElementsAre("becameCurrent Drawing1.dwg", "activated Drawing1.dwg"));
  // The removed reactor was in the list taken for toBeActivated, yet it is not called. A reactor
  // must therefore still be registered when its turn comes, which lets one be removed in the
  // middle of a notification.
  EXPECT_TRUE(removed.seen.empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
