// The host application: its documents, the document manager, document reactors and locks, and the main
// and document windows.
#pragma once

#include <Host/AcBase.h>
#include <Host/AcRx.h>

#include <Windows/Types.h>

#include <string>
#include <vector>

class AcDbDatabase;
class AcEdInputPointManager;  // Host/AcEdInputPointManager.h
struct IDispatch;             // Windows/Com.h

namespace kvs::standin::host {
class DocumentList;
}

namespace AcAp {
// Lock modes of a document. kWrite, kAutoWrite, kProtectedAutoWrite and kXWrite lock for write.
enum DocLockMode : int {
  kNone = 0,
  kAutoWrite = 0x1,
  kNotLocked = 0x2,
  kWrite = 0x4,
  kProtectedAutoWrite = 0x8,
  kRead = 0x10,
  kXWrite = 0x20,
};
}  // namespace AcAp

// An open drawing: its database, its file name, its window (a child of the main window), its locks and
// the lines queued for it by sendStringToExecute. The document manager owns it; closing the document
// deletes its database and destroys its window.
class KVS_HOST_API AcApDocument {
 public:
  AcApDocument(const AcApDocument&) = delete;
  AcApDocument& operator=(const AcApDocument&) = delete;

  AcDbDatabase* database() const { return m_pDatabase; }
  const ACHAR* fileName() const { return m_fileName.c_str(); }
  // The mode of the newest lock not yet unlocked; kNotLocked without one.
  AcAp::DocLockMode myLockMode() const;
  // The number of locks not yet unlocked (lockDocument and AcAxDocLock).
  int lockCount() const { return static_cast<int>(m_locks.size()); }
  // The document's input point manager (Host/AcEdInputPointManager.h), made on first use; it goes with
  // the document.
  AcEdInputPointManager* inputPointManager() const;
  // The document's automation object (it answers IAcadDocument, Host/AcAutomation.h), made on first
  // use and kept by the document; one reference is added only when addReference is true. Null while a
  // test says the document has none (kvs::testing::host::setDocumentAutomationPresent).
  IDispatch* GetIDispatch(bool addReference) const;

 private:
  friend class kvs::standin::host::DocumentList;
  AcApDocument(AcDbDatabase* database, std::u16string fileName, HWND window);
  ~AcApDocument();

  struct QueuedLine {
    std::u16string text;
    bool echo;
  };

  AcDbDatabase* m_pDatabase;
  std::u16string m_fileName;
  HWND m_window;
  int m_testWriteLocks = 0;       // set by tests
  int m_openingLocks = 0;         // held while the document's drawing is read or built
  std::vector<int> m_locks;       // modes of lockDocument calls not yet unlocked, newest last
  std::vector<QueuedLine> m_queue;  // lines of sendStringToExecute not yet run, oldest first
};

// Receives the document manager's notifications; every member does nothing unless overridden. Each
// notification is journaled to "host.events" as "<event> <file name>" before the reactors are called,
// over a snapshot: a reactor added during an event misses it, one removed during it is not called.
class KVS_HOST_API AcApDocManagerReactor : public AcRxObject {
 public:
  virtual void documentCreated(AcApDocument* /*document*/) {}
  virtual void documentToBeDestroyed(AcApDocument* /*document*/) {}
  // After the document is gone; only its file name is left.
  virtual void documentDestroyed(const ACHAR* /*fileName*/) {}
  virtual void documentToBeActivated(AcApDocument* /*document*/) {}
  virtual void documentActivated(AcApDocument* /*document*/) {}
  virtual void documentBecameCurrent(AcApDocument* /*document*/) {}
};

// Walks the open documents in opening order (over a snapshot taken when it is made). The caller deletes
// it.
class KVS_HOST_API AcApDocumentIterator {
 public:
  virtual ~AcApDocumentIterator() = default;
  bool done() const { return m_index >= m_documents.size(); }
  void step() { ++m_index; }
  // Null when done.
  AcApDocument* document() const { return done() ? nullptr : m_documents[m_index]; }

 private:
  friend class AcApDocManager;
  explicit AcApDocumentIterator(std::vector<AcApDocument*> documents) : m_documents(std::move(documents)) {}

  std::vector<AcApDocument*> m_documents;
  std::size_t m_index = 0;
};

// The documents of the session, in opening order. The current document is the one host operations work
// in (its database becomes the working database); the active document is the one whose window has the
// focus. Activating a document makes it current as well.
//
// Event sequences ("host.events"; editor events through the editor reactors):
//   open:  commandWillStart OPEN, (document listed), databaseConstructed, beginDwgOpen, (read),
//          endDwgOpen, dwgFileOpened, (the new document current: setWorkingDatabase), documentCreated
//          (DWGTITLED 1), [kLoadDwgMsg to the loaded applications, Host/AcRxApp.h], documentActivated,
//          commandEnded OPEN.
//   new:   as open, reading the template when one is given; from the default drawing nothing is read
//          and the file events carry the new drawing's name ("Drawing<n>.dwg"); DWGTITLED 0.
//   close: commandWillStart CLOSE, documentToBeDestroyed, databaseToBeDestroyed, (delete),
//          documentDestroyed, commandEnded CLOSE, documentActivated (of the next document, if any).
// Each document's database announces itself once (databaseConstructed, databaseToBeDestroyed). A
// drawing that does not read ends with commandFailed OPEN (or NEW) and leaves no document. While
// activation is disabled, open and new make the new document current only while documentCreated runs
// (the previous current document comes back after it) and close activates no other document.
class KVS_HOST_API AcApDocManager {
 public:
  int documentCount() const;
  // Null when no document is open.
  AcApDocument* curDocument() const;
  AcApDocument* mdiActiveDocument() const;
  // The document whose database this is; null for none.
  AcApDocument* document(const AcDbDatabase* database) const;
  // A new iterator over the open documents; the caller deletes it.
  AcApDocumentIterator* newAcApDocumentIterator() const;

  // Makes the document current (and active when asked); its database becomes the working database.
  // documentBecameCurrent fires when the current document changes; activation fires as activateDocument.
  // eInvalidInput for a null or closed document.
  [[nodiscard]] Acad::ErrorStatus setCurDocument(AcApDocument* document, AcAp::DocLockMode mode = AcAp::kNone,
                                   bool activate = false);
  // Makes the document active and current: documentToBeActivated, documentBecameCurrent (when the
  // current document changes), documentActivated. Nothing fires for the active document.
  // eInvalidInput for a null or closed document; eNotApplicable while activation is disabled. The fault
  // point "host.activateDocument" makes the call throw std::runtime_error, nothing changed (a host
  // failure that escapes as an exception).
  Acad::ErrorStatus activateDocument(AcApDocument* document, bool passScript = false);

  // Locks the document; a write mode lets writes into its database (otherwise they answer 320).
  // Journaled to "host.locks" as "lock <file> <mode>"; fault "host.docLock" (keyed by the file name)
  // answers its status (status 0 answers eInvalidInput) and locks nothing. eInvalidInput for a null or closed document.
  Acad::ErrorStatus lockDocument(AcApDocument* document, AcAp::DocLockMode mode = AcAp::kWrite,
                                 const ACHAR* globalCommandName = nullptr,
                                 const ACHAR* localCommandName = nullptr, bool prompt = true);
  // Undoes the newest lock ("unlock <file>"); without one: misuse.
  Acad::ErrorStatus unlockDocument(AcApDocument* document);

  // Opens the drawing file as a new document (the open sequence above). Answers 0, or the status
  // scripted by kvs::testing::host::OpenDocumentAnswer (2: the host cannot open it now; 53: refused),
  // in which case nothing opens; a file that does not read answers readDwgFile's status.
  // eInvalidInput for a null or empty path.
  Acad::ErrorStatus appContextOpenDocument(const ACHAR* fileName);
  // Opens a new drawing "Drawing<n>.dwg" from the template file (readDwgFile), or from the default
  // drawing when templateName is null or empty (the new sequence above).
  Acad::ErrorStatus appContextNewDocument(const ACHAR* templateName);
  // Closes the document (the close sequence above); the application-context form and the plain form
  // behave alike. eInvalidInput for a null or closed document.
  Acad::ErrorStatus appContextCloseDocument(AcApDocument* document);
  Acad::ErrorStatus closeDocument(AcApDocument* document);

  // Document activation, enabled by default. Disabling answers the status of the fault point
  // "host.docActivation" when it fires (status 0 answers eInvalidInput) and changes nothing.
  Acad::ErrorStatus enableDocumentActivation();
  Acad::ErrorStatus disableDocumentActivation();
  bool isDocumentActivationEnabled() const;

  // Queues the text for the document's command line (run by the editor's queue drain, oldest first).
  // With activate, the document is activated first (when activation is enabled). eInvalidInput for a
  // null or closed document or a null text.
  Acad::ErrorStatus sendStringToExecute(AcApDocument* document, const ACHAR* text, bool activate = true,
                                        bool wrapUpInactiveDoc = false, bool echoString = true);

  // Document reactors, in the order added; adding one twice keeps one entry, removing one that is not
  // there does nothing. Journaled to "host.reactors" as "add documentManager" and "remove documentManager".
  void addReactor(AcApDocManagerReactor* reactor);
  void removeReactor(AcApDocManagerReactor* reactor);
};

// The document manager; null only while a test has removed it.
KVS_HOST_API AcApDocManager* acDocManagerPtr();
#define acDocManager acDocManagerPtr()

namespace kvs::standin::host {
// Adds the command line's file commands to the command stack, group "HOST_FILE" (again: nothing more):
// "SAVEAS <path>" saves the current drawing (AcDbDatabase::saveAs), "CLOSE" closes the current document
// and "OPEN <path>" opens a drawing, each over the document manager's orders; the rest of the line is
// the path (one pair of surrounding double quotes dropped). Each prints its outcome with acutPrintf.
KVS_HOST_API void addFileCommands();
// The file SAVEAS must never replace (the host run's script); an empty path sets none.
KVS_HOST_API void setSaveAsProtectedFile(const std::u16string& path);
}  // namespace kvs::standin::host

// Locks the document of a database (or the given document) for write for its lifetime: lockStatus()
// answers 0 when locked, eNoDocument (330) when the database belongs to no document (both count as
// locked), or the status of the fault point "host.docLock". The destructor unlocks what it locked.
class KVS_HOST_API AcAxDocLock {
 public:
  explicit AcAxDocLock(AcDbDatabase* database);
  explicit AcAxDocLock(AcApDocument* document);
  ~AcAxDocLock();
  AcAxDocLock(const AcAxDocLock&) = delete;
  AcAxDocLock& operator=(const AcAxDocLock&) = delete;

  Acad::ErrorStatus lockStatus() const { return m_status; }

 private:
  void Lock(AcApDocument* document);

  AcApDocument* m_pDocument = nullptr;  // the document locked; null when nothing was locked
  Acad::ErrorStatus m_status = Acad::eNoDocument;
};

// The host's main window (made with the first document); null before.
KVS_HOST_API HWND adsw_acadMainWnd();
// The window of the active document; null when no document is open.
KVS_HOST_API HWND adsw_acadDocWnd();
