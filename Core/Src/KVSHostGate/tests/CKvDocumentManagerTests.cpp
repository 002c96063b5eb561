// Tests of the documents manager: identity kept in the drawing across save and reopen, copies, the
// current-document override, finding and opening documents, and the object factories.
#include "Documents/ObjectFactories.h"
#include "DocumentTestFixture.h"
#include "EventsCaller/CEventsCaller.h"
#include "Managers/IdLinkMap.h"

#include <CKvDbConstraint.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>

#include "Documents/CDwgFileDialog.h"

#include <Host/AcAp.h>
#include <Host/Testing/HostTesting.h>
#include <MFC/Testing/FileDialogTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Script.h>
#include <Windows/User.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DocumentTest;

// Runs the documents manager against real drawing files and host documents, and checks which
// document object stands for which database. A test gets a document from gKvDocManager, reaches
// the implementation and its database through Impl, and compares pointers, stored ids, HRESULTs
// and the number of known documents. Two rules run through the cases: a database has one document,
// and a document either owns its database or borrows it from the host or the test. The manager,
// the host, the scripted answers and the faults are shared by the whole process, so a test sets up
// an answer or a fault before the call that meets it.
class DocumentManagerTest : public DocumentTest {
 protected:
  // A new owned drawing saved at path; its document is dropped again (which deletes the drawing).
  kvsWorkID SaveNewDrawing(const std::u16string& path) {
    IKvDocumentPtr document;
    EXPECT_EQ(gKvDocManager.NewDocument(document), S_OK);
    CKvDocument* own = Impl(document);
    const kvsWorkID id = own->getWorkID();
    EXPECT_EQ(own->database()->saveAs(path.c_str()), Acad::eOk);
    // Read before the Release: afterwards the test holds no reference, so own may no longer be
    // used, and DropDocument needs the database to know which document to drop.
    AcDbDatabase* database = own->database();
    document.Release();
    gKvDocManager.DropDocument(database);
    return id;
  }
  // Opens the drawing as a database only.
  IKvDocumentPtr OpenDatabase(const std::u16string& path, HRESULT expected = S_OK) {
    IKvDocumentPtr document;
    // The last argument keeps the host out of the opening; OpeningThroughTheHostFollowsItsAnswer
    // passes false there. A caller that expects the drawing to be open already gives S_FALSE as
    // expected.
    EXPECT_EQ(gKvDocManager.OpenDocument(document, path.c_str(), false, true), expected);
    return document;
  }
};

TEST_F(DocumentManagerTest, OneDocumentPerDatabaseWithItsIdentityStored) {
  IKvDocumentPtr first = gKvDocManager.GetOrCreateDocument(m_db, true);
  ASSERT_TRUE(!!first);
  IKvDocumentPtr again = gKvDocManager.GetOrCreateDocument(m_db, true);
  EXPECT_TRUE(again.IsSamePointer(first));
  EXPECT_FALSE(first->isSub());
  EXPECT_EQ(first->GetKindFlags(), 8u);
  EXPECT_EQ(first->getKey(), first->getWorkID());
  EXPECT_EQ(StoredId(first), first->getWorkID());

  AcDbDatabase other(true, true);
  // With false the manager looks up without creating, so a database it has not met gives null.
  EXPECT_TRUE(!gKvDocManager.GetOrCreateDocument(&other, false));
  EXPECT_TRUE(!gKvDocManager.GetOrCreateDocument(nullptr, true));
  // A database marked as being destroyed gets no document even when creation is asked for. The
  // mark is taken back at once because it points to a local database.
  gEventsCaller.m_pDestroyingDb = &other;
  EXPECT_TRUE(!gKvDocManager.GetOrCreateDocument(&other, true));
  gEventsCaller.m_pDestroyingDb = nullptr;
  // Only the document of m_db counts; the refused requests for other and for null left no entry
  // behind.
  EXPECT_EQ(gKvDocManager.documentCount(), 1);
}

TEST_F(DocumentManagerTest, SavedDrawingIsFoundAgainByItsStoredId) {
  const std::u16string path = Path("saved.dwg");
  const kvsWorkID id = SaveNewDrawing(path);
  // With no document left in memory, the id found after reopening can only come from the file.
  EXPECT_EQ(gKvDocManager.documentCount(), 0);

  IKvDocumentPtr reopened = OpenDatabase(path);
  ASSERT_TRUE(!!reopened);
  EXPECT_EQ(reopened->getWorkID(), id);
  EXPECT_TRUE(reopened->ownsDatabase());
  KvsStringW filePath;
  EXPECT_EQ(reopened->getFilePath(filePath), S_OK);
  EXPECT_EQ(std::u16string(filePath.GetString()), path);
  EXPECT_TRUE(gKvDocManager.GetDocumentById(id).IsSamePointer(reopened));
}

TEST_F(DocumentManagerTest, CopyOpenedBesideTheOriginalGetsANewStoredId) {
  const std::u16string original = Path("original.dwg");
  const std::u16string copy = Path("copy.dwg");
  const kvsWorkID id = SaveNewDrawing(original);
  // A plain file copy carries the stored id along, so both files now claim the same identity.
  std::filesystem::copy_file(std::filesystem::path(original), std::filesystem::path(copy));

  // The order decides who keeps the id: the original is opened first and holds it, and the copy,
  // meeting an id already in use, gets a new one.
  IKvDocumentPtr first = OpenDatabase(original);
  IKvDocumentPtr second = OpenDatabase(copy);
  ASSERT_TRUE(!!first && !!second);
  EXPECT_EQ(first->getWorkID(), id);
  EXPECT_NE(second->getWorkID(), id);
  // The new id must be written into the copy's drawing too, not just held by the document, while
  // the original's stored id stays as it was.
  EXPECT_EQ(StoredId(second), second->getWorkID());
  EXPECT_EQ(StoredId(first), id);
}

TEST_F(DocumentManagerTest, OpeningPaths) {
  const std::u16string path = Path("drawing.dwg");
  SaveNewDrawing(path);
  IKvDocumentPtr document;
  EXPECT_EQ(gKvDocManager.OpenDocument(document, u"", false, true), E_FAIL);
  EXPECT_EQ(gKvDocManager.OpenDocument(document, nullptr, false, true), E_FAIL);
  EXPECT_EQ(gKvDocManager.OpenDocument(document, Path("missing.dwg").c_str(), false, true), E_FAIL);
  // Checked after all three failures: none of them may leave a document in the output pointer or
  // an entry in the manager.
  EXPECT_TRUE(!document);
  EXPECT_EQ(gKvDocManager.documentCount(), 0);

  // Open already: the same document with S_FALSE, nothing read again.
  IKvDocumentPtr opened = OpenDatabase(path);
  IKvDocumentPtr again = OpenDatabase(path, S_FALSE);
  EXPECT_TRUE(again.IsSamePointer(opened));
  EXPECT_EQ(gKvDocManager.documentCount(), 1);
}

// A drawing the host refuses to read opens nothing (E_FAIL); the host's status is reported.
TEST_F(DocumentManagerTest, AReadRefusedByTheHostIsReportedWithItsStatus) {
  const std::u16string path = Path("refused.dwg");
  SaveNewDrawing(path);
  for (int status : {9010, 9011, 9012, 9013, 9014}) {
    SCOPED_TRACE(status);
    kvs::testing::faults().failAlways("host.readDwgFile", status);
    // The monitor keeps its texts across the rounds of the loop, so only those added after this
    // index belong to the current status.
    const std::size_t before = m_monitor.texts().size();
    IKvDocumentPtr document = OpenDatabase(path, E_FAIL);
    kvs::testing::faults().clear();
    EXPECT_TRUE(!document);
    EXPECT_EQ(gKvDocManager.documentCount(), 0);
    // 80004005 is E_FAIL in hexadecimal. For status 9010 the text reads "ERROR(80004005)
    // 'readDwgFile answered 9010: ", then the path and a closing quote; the comparison below also
    // demands that it is the only new text.
    const std::u16string reported =
        u"ERROR(80004005) 'readDwgFile answered " + kvs::standin::FromUtf8(std::to_string(status)) + u": " + path + u"'";
    const std::vector<std::u16string> texts = m_monitor.texts();
    EXPECT_EQ(std::vector<std::u16string>(texts.begin() + std::ptrdiff_t(before), texts.end()),
              std::vector<std::u16string>{reported});
  }
}

TEST_F(DocumentManagerTest, OpeningThroughTheHostFollowsItsAnswer) {
  const std::u16string path = Path("host.dwg");
  SaveNewDrawing(path);
  AcApDocManager* host = acDocManager;

  // A host answer of 53 ends the attempt with E_NOINTERFACE; unlike answer 2 below, it does not
  // lead to reading the file as a database.
  kvs::testing::script().add(kvs::testing::host::OpenDocumentAnswer(53));
  IKvDocumentPtr document;
  EXPECT_EQ(gKvDocManager.OpenDocument(document, path.c_str(), false, false), E_NOINTERFACE);
  EXPECT_TRUE(!document);

  // 2: the host cannot open it now, so it is read as a database the document owns.
  kvs::testing::script().add(kvs::testing::host::OpenDocumentAnswer(2));
  EXPECT_EQ(gKvDocManager.OpenDocument(document, path.c_str(), false, false), S_OK);
  ASSERT_TRUE(!!document);
  EXPECT_TRUE(document->ownsDatabase());
  EXPECT_EQ(host->documentCount(), 0);
  // Kept so that the database read in place of the host's document can be dropped; while it was
  // still known, the next open would find the drawing open already.
  AcDbDatabase* own = Impl(document)->database();
  document.Release();
  gKvDocManager.DropDocument(own);

  // No answer is scripted this time, so the host really opens the drawing. The document then
  // borrows the host's database instead of owning one.
  EXPECT_EQ(gKvDocManager.OpenDocument(document, path.c_str(), false, false), S_OK);
  ASSERT_TRUE(!!document);
  EXPECT_FALSE(document->ownsDatabase());
  ASSERT_EQ(host->documentCount(), 1);
  EXPECT_EQ(Impl(document)->database(), host->curDocument()->database());

  // The host shows it already: S_FALSE, nothing opened.
  IKvDocumentPtr again;
  EXPECT_EQ(gKvDocManager.OpenDocument(again, path.c_str(), false, false), S_FALSE);
  EXPECT_TRUE(again.IsSamePointer(document));
  EXPECT_EQ(host->documentCount(), 1);
}

TEST_F(DocumentManagerTest, OverrideWinsUntilItsDatabaseIsDropped) {
  AcApDocument* first = kvs::testing::host::openDocument();
  AcApDocument* second = kvs::testing::host::openDocument();
  // The drawing opened last is the working one. Overriding with the first therefore gives a result
  // that differs from the default.
  ASSERT_EQ(acdbHostApplicationServices()->workingDatabase(), second->database());
  IKvDocumentPtr override = gKvDocManager.GetOrCreateDocument(first->database(), true);

  EXPECT_EQ(gKvDocManager.SetCurrentDocument(override), S_OK);
  EXPECT_TRUE(gKvDocManager.GetCurrentDocument().IsSamePointer(override));
  EXPECT_EQ(gKvDocManager.GetCurrentDatabase(), first->database());

  // Dropping the overridden database must also end the override, or the current document would go
  // on naming a database the manager has let go. The test's own reference keeps the document
  // object alive for the last check.
  gKvDocManager.DropDocument(first->database());
  IKvDocumentPtr current = gKvDocManager.GetCurrentDocument();
  EXPECT_EQ(Impl(current)->database(), second->database());
  EXPECT_EQ(gKvDocManager.GetCurrentDatabase(), second->database());
  // The dropped document let its database go.
  EXPECT_EQ(Impl(override)->database(), nullptr);
}

TEST_F(DocumentManagerTest, FindingDocuments) {
  AcApDocument* host = kvs::testing::host::openDocument(u"Plan.dwg");
  kvs::testing::host::openDocument(u"Other.dwg");
  // The host's document is titled Plan.dwg, so this match shows that letter case is ignored.
  IKvDocumentPtr byHostName = gKvDocManager.GetDocumentByFileName(u"PLAN.DWG");
  ASSERT_TRUE(!!byHostName);
  EXPECT_EQ(Impl(byHostName)->database(), host->database());
  // A null name stands for the working document, whereas an unknown name gives null.
  EXPECT_TRUE(gKvDocManager.GetDocumentByFileName(nullptr).IsSamePointer(gKvDocManager.GetWorkingDocument()));
  EXPECT_TRUE(!gKvDocManager.GetDocumentByFileName(u"none.dwg"));

  // A database without a window is found by its file name among the known databases.
  const std::u16string path = Path("Held.dwg");
  SaveNewDrawing(path);
  IKvDocumentPtr held = OpenDatabase(path);
  std::u16string upper = path;
  // Raises ASCII letters only: u'd' is 100 and becomes 68, u'D'. Other units stay, so the folders
  // in the path change case as well, and the whole path has to match without regard to case.
  for (auto& unit : upper) unit = unit >= u'a' && unit <= u'z' ? unit - 32 : unit;
  EXPECT_TRUE(gKvDocManager.GetDocumentByFileName(upper.c_str()).IsSamePointer(held));

  KvsArray<IKvDocumentPtr> documents;
  EXPECT_EQ(gKvDocManager.GetDocuments(documents), S_OK);
  // Plan.dwg and Other.dwg are listed; the held database, which has no host window, is not, though
  // the manager knows it.
  EXPECT_EQ(documents.GetSize(), 2);
  EXPECT_EQ(gKvDocManager.GetDocumentById(kvsWorkID()).p, nullptr);
  // Done last because the steps above need the host's manager. Without it the call fails and also
  // empties the array, which still held two documents.
  kvs::testing::host::removeDocumentManager();
  EXPECT_EQ(gKvDocManager.GetDocuments(documents), E_FAIL);
  EXPECT_EQ(documents.GetSize(), 0);
}

TEST_F(DocumentManagerTest, NewDrawings) {
  IKvDocumentPtr held;
  ASSERT_EQ(gKvDocManager.NewDocument(held), S_OK);
  EXPECT_TRUE(held->ownsDatabase());
  // NewDocument makes a bare database that its document owns, so the host's count stays at zero;
  // NewHostDrawing below adds a host document instead.
  EXPECT_EQ(acDocManager->documentCount(), 0);

  AcApDocument* previous = kvs::testing::host::openDocument();
  IKvDocumentPtr inactive;
  ASSERT_EQ(gKvDocManager.NewHostDrawing(inactive, nullptr, false), S_OK);
  EXPECT_FALSE(inactive->ownsDatabase());
  EXPECT_EQ(acDocManager->documentCount(), 2);
  // The last argument chooses activation: with false the new drawing is added but the earlier one
  // stays active.
  EXPECT_EQ(acDocManager->mdiActiveDocument(), previous);

  IKvDocumentPtr active;
  ASSERT_EQ(gKvDocManager.NewHostDrawing(active, nullptr, true), S_OK);
  EXPECT_EQ(acDocManager->mdiActiveDocument()->database(), Impl(active)->database());
}

TEST_F(DocumentManagerTest, DetachingAndClosing) {
  IKvDocumentPtr owning;
  ASSERT_EQ(gKvDocManager.NewDocument(owning), S_OK);
  CKvDocument* own = Impl(owning);
  AcDbDatabase* database = own->database();
  // An owned database cannot be detached, as nobody would be left to delete it; the refusal leaves
  // it attached.
  EXPECT_EQ(own->DetachDatabase(), E_ACCESSDENIED);
  EXPECT_EQ(own->database(), database);
  // Closing deletes the owned database once; the document stays without one.
  EXPECT_EQ(owning->Close(true), S_OK);
  EXPECT_EQ(own->database(), nullptr);
  EXPECT_FALSE(owning->ownsDatabase());
  EXPECT_EQ(owning->Close(true), S_FALSE);
  gKvDocManager.DropDocument(database);

  IKvDocumentPtr plain = gKvDocManager.GetOrCreateDocument(m_db, true);
  EXPECT_EQ(plain->Close(false), E_FAIL);  // neither owned nor shown by the host
  // A borrowed database may be detached. A second call finds nothing to detach and answers
  // S_FALSE, and the name can no longer be read.
  EXPECT_EQ(Impl(plain)->DetachDatabase(), S_OK);
  EXPECT_EQ(Impl(plain)->DetachDatabase(), S_FALSE);
  KvsStringW name;
  EXPECT_EQ(plain->getName(name), E_FAIL);

  AcApDocument* host = kvs::testing::host::openDocument();
  IKvDocumentPtr shown = gKvDocManager.GetOrCreateDocument(host->database(), true);
  EXPECT_EQ(shown->CloseWithoutSaving(true), S_OK);
  EXPECT_EQ(acDocManager->documentCount(), 0);
}

TEST_F(DocumentManagerTest, DrawingFileDialogGivesTheChosenPath) {
  KvsDwgFileOptions options{nullptr, 0, 0, 2, 7};
  KvsStringW path(u"start.dwg");
  // Cancelling is tried first, while path still holds its starting value, to show that a cancelled
  // dialog leaves it alone.
  kvs::testing::script().add(kvs::testing::FileDialogAnswer(IDCANCEL, u""));
  EXPECT_EQ(gKvDocManager.DrawingFileDialog(path, &options), E_FAIL);
  EXPECT_EQ(std::u16string(path.GetString()), u"start.dwg");

  kvs::testing::script().add(kvs::testing::FileDialogAnswer(IDOK, u"/drawings/chosen.dwg"));
  EXPECT_EQ(gKvDocManager.DrawingFileDialog(path, &options), S_OK);
  EXPECT_EQ(std::u16string(path.GetString()), u"/drawings/chosen.dwg");
  EXPECT_EQ(options.nRelativePath, 0);
  EXPECT_EQ(options.nRelativeMode, 2);
}

// Drops the document of a database when the database is deleted, as the event bridge does.
class DropOnGoodbye : public AcDbDatabaseReactor {
 public:
  // Runs while the database is being deleted, so DropDocument is entered from inside that
  // deletion. The count shows how often the database said goodbye.
  void goodbye(const AcDbDatabase* database) override {
    ++calls;
    gKvDocManager.DropDocument(const_cast<AcDbDatabase*>(database));
  }
  int calls = 0;
};

TEST_F(DocumentManagerTest, OwnedDatabaseIsDeletedOnceWhenItsDocumentIsDroppedOnTheNotification) {
  for (const bool throughClose : {true, false}) {
    SCOPED_TRACE(throughClose ? "closed" : "dropped");
    IKvDocumentPtr document;
    ASSERT_EQ(gKvDocManager.NewDocument(document), S_OK);
    AcDbDatabase* database = Impl(document)->database();
    DropOnGoodbye bridge;
    database->addReactor(&bridge);
    // Only the object manager holds the document now, so dropping it destroys it.
    IKvDocument* held = document;
    document.Release();
    // Close deletes the database, whose goodbye drops the document while Close is still running.
    // DropDocument goes the other way: destroying the document deletes the database, and its
    // goodbye calls DropDocument again for the same database. Neither path may delete twice, so
    // the bridge must be called exactly once.
    if (throughClose)
      EXPECT_EQ(held->Close(false), S_OK);
    else
      gKvDocManager.DropDocument(database);
    EXPECT_EQ(bridge.calls, 1);
    EXPECT_EQ(gKvDocManager.documentCount(), 0);
  }
}

// A parameter object that remembers the document it was given.
class ParamsObject : public IKvDocumentParams {
 public:
  HRESULT SetDocument(IKvDocument* document) override {
    s_document = document;
    ++s_calls;
    return S_OK;
  }
  HRESULT ApplyTo(IKvDocument* /*document*/) override { return E_NOTIMPL; }
  // Being noexcept, this may return null, and the new expression then yields null without running
  // the constructor. Blocks from KvsNew go back through KvsDelete.
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
  static HRESULT Create(IKvObject** object) {
    *object = static_cast<IKvObject*>(new ParamsObject);
    return S_OK;
  }
  // Static because the factory makes the object and the test has no instance to ask. The pointer
  // holds no reference, and s_calls carries over until a test resets it.
  static inline IKvDocument* s_document = nullptr;
  static inline int s_calls = 0;

 protected:
  ParamsObject() { AddInterface(IID_IKvDocumentParams, static_cast<IKvDocumentParams*>(this)); }
};

TEST_F(DocumentManagerTest, OneParameterObjectServesTheDrawingAndItsSpaces) {
  ParamsObject::s_calls = 0;
  // Registered before the first params() call, which is what makes the manager's documents ask for
  // a parameter object.
  gpKvObjManager->RegisterFactory(CLSID_KvDocumentParams, &ParamsObject::Create, nullptr, -1, 0, 0);
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(m_db, true);
  IKvDocumentPtr model = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
  ASSERT_TRUE(!!top && !!model);

  // Asked through the model space first, on purpose: the object must still be given the drawing's
  // top document, and the top document must then hand out the same object without a second
  // SetDocument.
  IKvObject* fromSpace = model->params();
  ASSERT_NE(fromSpace, nullptr);
  EXPECT_EQ(top->params(), fromSpace);
  EXPECT_EQ(ParamsObject::s_calls, 1);
  EXPECT_EQ(ParamsObject::s_document, static_cast<IKvDocument*>(top));
}

TEST_F(DocumentManagerTest, ObjectFactoriesAreRegistered) {
  RegisterObjectFactories();
  for (const CLSID* classId : {&CLSID_CKvDbObjectFactory, &CLSID_CKvDbConstraintFactory}) {
    IKvObject* object = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(*classId, &object), S_OK);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isKindOf(*classId));
    // CreateObject hands the caller a reference in a raw pointer, so it has to be released by
    // hand.
    object->Release();
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
