// The documents of the session, the current and active ones, their locks and queues, the document
// reactors, and the host's windows.
#pragma once

#include "module/ReactorList.h"

#include <Host/AcAp.h>

#include <functional>
#include <string>
#include <vector>

namespace kvs::standin::host {

// Implementation notes: documents are kept in opening order. The main window is made with the first
// document and lives until the reset; each document's window is its child, titled with the file name.
// The window classes are registered again whenever the main window is made, since the Windows reset
// forgets every class. The reset closes every document silently and forgets the reactors.
class DocumentList {
 public:
  static DocumentList& Instance();

  // Lists a document for the database (made by the caller; null until it is made) without events.
  AcApDocument* Open(std::u16string fileName);
  AcApDocument* List(AcDbDatabase* database, std::u16string fileName);
  void SetDatabase(AcApDocument& document, AcDbDatabase* database) { document.m_pDatabase = database; }
  // Gives the document a new file name (after a save under another name), its window's title too.
  void Rename(AcApDocument& document, std::u16string fileName);
  // Unlists the document; the database is left to the caller. With promoteSuccessor the first remaining
  // document takes its place as current and active (the working database follows, journaled); without,
  // none does and a working database of the document's is cleared silently.
  void Unlist(AcApDocument* document, bool promoteSuccessor);
  // Unlists and destroys the document (window and database) without events.
  void Close(AcApDocument* document);
  // Closes every document without events, destroys the main window, brings the manager back, enables
  // activation and forgets the document reactors.
  void CloseAllSilently();
  // Destroys an unlisted document: its window, its database (unless already taken) and itself.
  void Destroy(AcApDocument* document);

  int Count() const { return static_cast<int>(m_documents.size()); }
  const std::vector<AcApDocument*>& Documents() const { return m_documents; }
  bool IsOpen(const AcApDocument* document) const;
  AcApDocument* DocumentOf(const AcDbDatabase* database) const;
  // Called by a database deleted behind its document's back: the document keeps no dangling pointer.
  void DetachDatabase(const AcDbDatabase* database);
  // Takes the open document's database away (test control); null for a document not open.
  AcDbDatabase* TakeDatabase(AcApDocument* document);
  AcApDocument* Current() const { return m_pCurrent; }
  AcApDocument* Active() const { return m_pActive; }
  void SetCurrent(AcApDocument* document);
  void SetActive(AcApDocument* document) { m_pActive = document; }
  // The file name, in UTF-8, for journals.
  static std::string Name(const AcApDocument* document);

  HWND MainWindow() const { return m_mainWindow; }
  // The main window, made when missing.
  HWND EnsureMainWindow();
  static HWND WindowOf(const AcApDocument& document) { return document.m_window; }

  // True unless the database belongs to a document that holds no write lock.
  bool IsWriteLocked(const AcDbDatabase* database) const;
  static void SetTestWriteLocks(AcApDocument& document, int count) { document.m_testWriteLocks = count; }
  // Held while the document's drawing is read or built, so its objects can be made.
  static void HoldOpeningLock(AcApDocument& document, bool hold) { document.m_openingLocks += hold ? 1 : -1; }
  Acad::ErrorStatus Lock(AcApDocument* document, AcAp::DocLockMode mode);
  Acad::ErrorStatus Unlock(AcApDocument* document);

  // The execute queue of a document: lines are added at the back and taken from the front.
  static void Queue(AcApDocument& document, std::u16string text, bool echo);
  // Takes the oldest queued line of the document; false when its queue is empty (or it is not open).
  bool TakeQueuedLine(AcApDocument* document, std::u16string& text, bool& echo);
  static std::vector<std::u16string> QueuedLines(const AcApDocument& document);

  bool ActivationEnabled() const { return m_activationEnabled; }
  void SetActivationEnabled(bool enabled) { m_activationEnabled = enabled; }

  // The document reactors, in the order added.
  void AddReactor(AcApDocManagerReactor* reactor) { m_reactors.Add(reactor); }
  void RemoveReactor(AcApDocManagerReactor* reactor) { m_reactors.Remove(reactor); }
  // Journals "<event> <file>" to host.events, then calls every document reactor over a snapshot.
  void Fire(const char* event, const std::string& file, const std::function<void(AcApDocManagerReactor&)>& call);

  // The number of documents opened since the reset, counting this one; for default file names.
  int NextDrawingNumber() { return ++m_openedCount; }

  bool ManagerPresent() const { return m_managerPresent; }
  void RemoveManager() { m_managerPresent = false; }

 private:

  std::vector<AcApDocument*> m_documents;
  ReactorList<AcApDocManagerReactor> m_reactors;
  AcApDocument* m_pCurrent = nullptr;
  AcApDocument* m_pActive = nullptr;
  HWND m_mainWindow = nullptr;
  int m_openedCount = 0;  // documents opened since the reset, for default file names
  bool m_managerPresent = true;
  bool m_activationEnabled = true;
};

}  // namespace kvs::standin::host
