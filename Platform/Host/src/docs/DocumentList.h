// The documents of the session, the current and active ones, and the host's windows.
#pragma once

#include <Host/AcAp.h>

#include <string>
#include <vector>

namespace kvs::standin::host {

// Implementation notes: documents are kept in opening order. The main window is made with the first
// document and lives until the reset; each document's window is its child, titled with the file name.
// The window classes are registered again whenever the main window is made, since the Windows reset
// forgets every class.
class DocumentList {
 public:
  static DocumentList& Instance();

  AcApDocument* Open(std::u16string fileName);
  void Close(AcApDocument* document);
  // Closes every document without events, destroys the main window and brings the manager back.
  void CloseAllSilently();

  int Count() const { return static_cast<int>(m_documents.size()); }
  bool IsOpen(const AcApDocument* document) const;
  AcApDocument* DocumentOf(const AcDbDatabase* database) const;
  // Called by a database deleted behind its document's back: the document keeps no dangling pointer.
  void DetachDatabase(const AcDbDatabase* database);
  AcApDocument* Current() const { return m_pCurrent; }
  AcApDocument* Active() const { return m_pActive; }
  void SetCurrent(AcApDocument* document);
  void SetActive(AcApDocument* document) { m_pActive = document; }

  HWND MainWindow() const { return m_mainWindow; }
  static HWND WindowOf(const AcApDocument& document) { return document.m_window; }

  // True unless the database belongs to a document that holds no write lock.
  bool IsWriteLocked(const AcDbDatabase* database) const;
  static void SetTestWriteLocks(AcApDocument& document, int count) { document.m_testWriteLocks = count; }
  Acad::ErrorStatus Lock(AcApDocument* document, AcAp::DocLockMode mode);
  Acad::ErrorStatus Unlock(AcApDocument* document);

  bool ManagerPresent() const { return m_managerPresent; }
  void RemoveManager() { m_managerPresent = false; }

 private:
  HWND EnsureMainWindow();
  void Destroy(AcApDocument* document);

  std::vector<AcApDocument*> m_documents;
  AcApDocument* m_pCurrent = nullptr;
  AcApDocument* m_pActive = nullptr;
  HWND m_mainWindow = nullptr;
  int m_openedCount = 0;  // documents opened since the reset, for default file names
  bool m_managerPresent = true;
};

}  // namespace kvs::standin::host
