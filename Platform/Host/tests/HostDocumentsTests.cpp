// Documents: opening and closing, the current and active document, their windows and the working database.
#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::closeDocument;
using kvs::testing::host::databaseName;
using kvs::testing::host::documentWindow;
using kvs::testing::host::openDocument;

// Exercises the document manager: opening, switching, locking, queuing text, iterating and
// closing. Most tests open documents through the testing helpers and then compare three things
// that can move separately: the current document, the active document with its window, and the
// working database read here. Databases are named db1, db2 and so on in the order they are
// created, and journals and misuse messages are matched by those names. Deliberate misuse is
// expected as an exception or a log entry and is acknowledged before the test ends.
AcDbDatabase* Working() { return acdbHostApplicationServices()->workingDatabase(); }

TEST(HostDocuments, OpenedDocumentsHaveRealWindowsAndBecomeCurrent) {
  AcApDocManager* manager = acDocManager;
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->documentCount(), 0);
  EXPECT_EQ(manager->curDocument(), nullptr);
  EXPECT_EQ(adsw_acadDocWnd(), nullptr);

  AcApDocument* first = openDocument();
  AcApDocument* second = openDocument(u"Site.dwg");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(std::u16string(first->fileName()), u"Drawing1.dwg");
  EXPECT_EQ(std::u16string(second->fileName()), u"Site.dwg");
  EXPECT_EQ(manager->documentCount(), 2);
  EXPECT_EQ(manager->curDocument(), second);
  EXPECT_EQ(manager->mdiActiveDocument(), second);
  // The manager also finds a document from its database, here for one that is no longer current.
  EXPECT_EQ(manager->document(first->database()), first);
  EXPECT_EQ(Working(), second->database());

  const HWND window = documentWindow(second);
  EXPECT_EQ(adsw_acadDocWnd(), window);
  EXPECT_TRUE(IsWindow(window) && IsWindow(adsw_acadMainWnd()));
  EXPECT_NE(window, documentWindow(first));
  EXPECT_EQ(kvs::standin::GetWindowClassName(window), u"AcHostDocument");
  // Each opening makes the new document's database the working one, so two openings give two
  // lines.
  EXPECT_THAT(kvs::testing::journal("host.events").lines(),
              testing::ElementsAre("setWorkingDatabase db1", "setWorkingDatabase db2"));
}

TEST(HostDocuments, SwitchingAndClosingMoveTheCurrentDocumentAndWorkingDatabase) {
  AcApDocument* first = openDocument();
  AcApDocument* second = openDocument();
  ASSERT_TRUE(first && second);

  // Current without activation: the working database follows, the document window does not.
  EXPECT_EQ(acDocManager->setCurDocument(first), Acad::eOk);
  EXPECT_EQ(Working(), first->database());
  // The window still belongs to the second document; it changes only with activateDocument below.
  EXPECT_EQ(adsw_acadDocWnd(), documentWindow(second));
  EXPECT_EQ(acDocManager->activateDocument(first), Acad::eOk);
  EXPECT_EQ(adsw_acadDocWnd(), documentWindow(first));
  EXPECT_EQ(acDocManager->activateDocument(nullptr), Acad::eInvalidInput);

  // Taken before closing, because the document cannot be asked for its window afterwards.
  const HWND firstWindow = documentWindow(first);
  closeDocument(first);
  EXPECT_FALSE(IsWindow(firstWindow));
  EXPECT_EQ(acDocManager->documentCount(), 1);
  EXPECT_EQ(acDocManager->curDocument(), second);
  EXPECT_EQ(adsw_acadDocWnd(), documentWindow(second));
  EXPECT_EQ(Working(), second->database());
  // The pointer now names a closed document, and the manager refuses it instead of making it
  // current.
  EXPECT_EQ(acDocManager->setCurDocument(first), Acad::eInvalidInput);

  // A working database that belongs to no document stays when a document closes.
  AcDbDatabase loose;
  acdbHostApplicationServices()->setWorkingDatabase(&loose);
  closeDocument(second);
  EXPECT_EQ(acDocManager->documentCount(), 0);
  EXPECT_EQ(adsw_acadDocWnd(), nullptr);
  EXPECT_EQ(Working(), &loose);
  // Must come before the local database goes out of scope: destroying a database while it is the
  // working one counts as misuse.
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);

  EXPECT_THROW(closeDocument(second), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();
}

TEST(HostDocuments, DeletingAnInUseDatabaseIsMisuseAndLeavesNoDanglingPointer) {
  AcApDocument* document = openDocument();
  ASSERT_NE(document, nullptr);
  auto* loose = new AcDbDatabase();
  acdbHostApplicationServices()->setWorkingDatabase(loose);
  // The document's own database was created first and took db1.
  EXPECT_EQ(databaseName(loose), "db2");

  delete loose;
  EXPECT_EQ(Working(), nullptr);
  // The document drops its pointer as well, so it answers null instead of an address that has been
  // freed.
  delete document->database();
  EXPECT_EQ(document->database(), nullptr);
  EXPECT_THAT(kvs::testing::misuseLog(),
              testing::ElementsAre("AcDbDatabase db2 deleted while it is the working database",
                                   "AcDbDatabase db1 deleted while its document is open"));
  // The deleted database is recognised by its address and refused with an exception.
  EXPECT_THROW(acdbHostApplicationServices()->setWorkingDatabase(loose), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();
}

TEST(HostDocuments, DocLockLocksTheDocumentOfADatabaseForItsLifetime) {
  AcApDocument* document = openDocument();
  ASSERT_NE(document, nullptr);
  AcDbDatabase loose;
  {
    AcAxDocLock byDatabase(document->database());
    // Locks add up: one taken by database and one by document give a count of 2 on the same
    // document.
    AcAxDocLock byDocument(document);
    EXPECT_EQ(byDatabase.lockStatus(), Acad::eOk);
    EXPECT_EQ(byDocument.lockStatus(), Acad::eOk);
    EXPECT_EQ(document->lockCount(), 2);
    EXPECT_EQ(document->myLockMode(), AcAp::kWrite);

    // Without a document the lock counts as held: 330.
    AcAxDocLock none(&loose);
    // The cast picks the database constructor, as a bare nullptr would fit the document one too.
    AcAxDocLock null(static_cast<AcDbDatabase*>(nullptr));
    EXPECT_EQ(none.lockStatus(), Acad::eNoDocument);
    EXPECT_EQ(null.lockStatus(), Acad::eNoDocument);

    // Makes the next lock on this document fail, the first one counted from here.
    kvs::testing::faults().failNth("host.docLock", 1, Acad::eLockViolation, "Drawing1.dwg");
    AcAxDocLock refused(document->database());
    EXPECT_EQ(refused.lockStatus(), Acad::eLockViolation);
    // The refused lock is not counted, so its destructor must not release anything either.
    EXPECT_EQ(document->lockCount(), 2);
  }
  EXPECT_EQ(document->lockCount(), 0);
  EXPECT_EQ(document->myLockMode(), AcAp::kNotLocked);
  // Five lock objects give two locks and two unlocks; the two without a document and the refused
  // one leave no trace.
  EXPECT_THAT(kvs::testing::journal("host.locks").lines(),
              testing::ElementsAre("lock Drawing1.dwg 4", "lock Drawing1.dwg 4", "unlock Drawing1.dwg",
                                   "unlock Drawing1.dwg"));
}

TEST(HostDocuments, StringsToExecuteQueueInOrderAndMayActivateTheDocument) {
  AcApDocument* first = openDocument();
  AcApDocument* second = openDocument();
  ASSERT_TRUE(first && second);

  // The last argument says whether to activate the document. With false the text is queued and the
  // second stays active; the call below omits it and activates the first.
  EXPECT_EQ(acDocManager->sendStringToExecute(first, u"LINE ", false), Acad::eOk);
  EXPECT_EQ(acDocManager->mdiActiveDocument(), second);
  EXPECT_EQ(acDocManager->sendStringToExecute(first, u"0,0\n"), Acad::eOk);
  EXPECT_EQ(acDocManager->mdiActiveDocument(), first);
  EXPECT_THAT(kvs::testing::host::queuedLines(first), testing::ElementsAre(u"LINE ", u"0,0\n"));
  EXPECT_TRUE(kvs::testing::host::queuedLines(second).empty());
  EXPECT_EQ(acDocManager->sendStringToExecute(first, nullptr), Acad::eInvalidInput);
  closeDocument(second);
  EXPECT_EQ(acDocManager->sendStringToExecute(second, u"X"), Acad::eInvalidInput);
}

TEST(HostDocuments, IteratorWalksTheOpenDocumentsInOpeningOrder) {
  std::vector<AcApDocument*> opened = {openDocument(), openDocument(), openDocument()};
  // Closing the middle one shows that the remaining two keep their relative order.
  closeDocument(opened[1]);
  opened.erase(opened.begin() + 1);

  // The caller owns the iterator and has to delete it.
  std::unique_ptr<AcApDocumentIterator> iterator(acDocManager->newAcApDocumentIterator());
  std::vector<AcApDocument*> walked;
  for (; !iterator->done(); iterator->step()) walked.push_back(iterator->document());
  EXPECT_EQ(walked, opened);
  // Past the end the iterator answers null, so reading it after done() is defined.
  EXPECT_EQ(iterator->document(), nullptr);
}

TEST(HostDocuments, RemovedManagerAnswersNullForTheTest) {
  kvs::testing::host::removeDocumentManager();
  EXPECT_EQ(acDocManager, nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
