// The host application: its documents, the document manager and the main and document windows.
#pragma once

#include <Host/AcBase.h>

#include <Windows/Types.h>

#include <string>
#include <vector>

class AcDbDatabase;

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

// An open drawing: its database, its file name and its window (a child of the main window). The
// document manager owns it; closing the document deletes its database and destroys its window.
class KVS_HOST_API AcApDocument {
 public:
  AcApDocument(const AcApDocument&) = delete;
  AcApDocument& operator=(const AcApDocument&) = delete;

  AcDbDatabase* database() const { return m_pDatabase; }
  const ACHAR* fileName() const { return m_fileName.c_str(); }

 private:
  friend class kvs::standin::host::DocumentList;
  AcApDocument(AcDbDatabase* database, std::u16string fileName, HWND window);
  ~AcApDocument();

  AcDbDatabase* m_pDatabase;
  std::u16string m_fileName;
  HWND m_window;
  int m_testWriteLocks = 0;       // set by tests
  std::vector<int> m_locks;       // modes of lockDocument calls not yet unlocked, newest last
};

// The documents of the session, in opening order. The current document is the one host operations work
// in (its database becomes the working database); the active document is the one whose window has the
// focus. Activating a document makes it current as well.
class KVS_HOST_API AcApDocManager {
 public:
  int documentCount() const;
  // Null when no document is open.
  AcApDocument* curDocument() const;
  AcApDocument* mdiActiveDocument() const;
  // The document whose database this is; null for none.
  AcApDocument* document(const AcDbDatabase* database) const;

  // Makes the document current (and active when asked); its database becomes the working database.
  // eInvalidInput for a null or closed document.
  Acad::ErrorStatus setCurDocument(AcApDocument* document, AcAp::DocLockMode mode = AcAp::kNone,
                                   bool activate = false);
  // Makes the document active and current. eInvalidInput for a null or closed document.
  Acad::ErrorStatus activateDocument(AcApDocument* document, bool passScript = false);

  // Locks the document; a write mode lets writes into its database (otherwise they answer 320).
  // Journaled to "host.locks" as "lock <file> <mode>"; fault "host.docLock" (keyed by the file name)
  // answers its status and locks nothing. eInvalidInput for a null or closed document.
  Acad::ErrorStatus lockDocument(AcApDocument* document, AcAp::DocLockMode mode = AcAp::kWrite,
                                 const ACHAR* globalCommandName = nullptr,
                                 const ACHAR* localCommandName = nullptr, bool prompt = true);
  // Undoes the newest lock ("unlock <file>"); without one: misuse.
  Acad::ErrorStatus unlockDocument(AcApDocument* document);
};

// The document manager; null only while a test has removed it.
KVS_HOST_API AcApDocManager* acDocManagerPtr();
#define acDocManager acDocManagerPtr()

// The host's main window (made with the first document); null before.
KVS_HOST_API HWND adsw_acadMainWnd();
// The window of the active document; null when no document is open.
KVS_HOST_API HWND adsw_acadDocWnd();
