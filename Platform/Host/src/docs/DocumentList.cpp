// The session's documents: opening, closing, the current and active document, and their windows.
#include "docs/DocumentList.h"

#include "db/DatabaseRegistry.h"
#include "module/HostReset.h"

#include <Host/AcDb.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>

#include <algorithm>

namespace kvs::standin::host {

namespace {

constexpr const char16_t* kMainWindowClass = u"AcHostMainFrame";
constexpr const char16_t* kDocumentWindowClass = u"AcHostDocument";

// Registers the class unless it is registered already.
void RegisterWindowClass(const char16_t* name) {
  WNDCLASSW windowClass{};
  windowClass.lpszClassName = name;
  RegisterClassW(&windowClass);
}

}  // namespace

DocumentList& DocumentList::Instance() {
  static DocumentList* list = new DocumentList;  // never destroyed: documents may outlive statics
  return *list;
}

HWND DocumentList::EnsureMainWindow() {
  if (m_mainWindow && IsWindow(m_mainWindow)) return m_mainWindow;
  RegisterWindowClass(kMainWindowClass);
  RegisterWindowClass(kDocumentWindowClass);
  m_mainWindow = CreateWindowExW(0, kMainWindowClass, u"", WS_OVERLAPPED, 0, 0, 1024, 768, nullptr, nullptr,
                                 nullptr, nullptr);
  return m_mainWindow;
}

AcApDocument* DocumentList::Open(std::u16string fileName) {
  ++m_openedCount;
  if (fileName.empty()) fileName = u"Drawing" + FromUtf8(std::to_string(m_openedCount)) + u".dwg";
  HWND window = CreateWindowExW(0, kDocumentWindowClass, fileName.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 1024,
                                768, EnsureMainWindow(), nullptr, nullptr, nullptr);
  auto* database = new AcDbDatabase();
  if (!database) {  // the host heap failed
    DestroyWindow(window);
    return nullptr;
  }
  auto* document = new AcApDocument(database, std::move(fileName), window);
  m_documents.push_back(document);
  SetActive(document);
  SetCurrent(document);
  return document;
}

bool DocumentList::IsOpen(const AcApDocument* document) const {
  return document && std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end();
}

AcApDocument* DocumentList::DocumentOf(const AcDbDatabase* database) const {
  if (!database) return nullptr;
  auto found = std::find_if(m_documents.begin(), m_documents.end(),
                            [database](const AcApDocument* d) { return d->database() == database; });
  return found == m_documents.end() ? nullptr : *found;
}

void DocumentList::DetachDatabase(const AcDbDatabase* database) {
  if (AcApDocument* document = DocumentOf(database)) document->m_pDatabase = nullptr;
}

bool DocumentList::IsWriteLocked(const AcDbDatabase* database) const {
  const AcApDocument* document = DocumentOf(database);
  if (!document) return true;
  if (document->m_testWriteLocks > 0) return true;
  return std::any_of(document->m_locks.begin(), document->m_locks.end(), [](int mode) {
    return (mode & (AcAp::kWrite | AcAp::kAutoWrite | AcAp::kProtectedAutoWrite | AcAp::kXWrite)) != 0;
  });
}

Acad::ErrorStatus DocumentList::Lock(AcApDocument* document, AcAp::DocLockMode mode) {
  if (!IsOpen(document)) return Acad::eInvalidInput;
  const std::string file = kvs::testing::text(document->m_fileName);
  if (auto injected = kvs::testing::faults().check("host.docLock", file))
    return static_cast<Acad::ErrorStatus>(*injected);
  document->m_locks.push_back(mode);
  kvs::testing::record("host.locks", "lock", file + " " + std::to_string(static_cast<int>(mode)));
  return Acad::eOk;
}

Acad::ErrorStatus DocumentList::Unlock(AcApDocument* document) {
  if (!IsOpen(document)) return Acad::eInvalidInput;
  if (document->m_locks.empty()) kvs::testing::misuse("unlockDocument without a lock");
  document->m_locks.pop_back();
  kvs::testing::record("host.locks", "unlock", kvs::testing::text(document->m_fileName));
  return Acad::eOk;
}

void DocumentList::SetCurrent(AcApDocument* document) {
  m_pCurrent = document;
  acdbHostApplicationServices()->setWorkingDatabase(document ? document->database() : nullptr);
}

void DocumentList::Close(AcApDocument* document) {
  if (!IsOpen(document)) kvs::testing::misuse("closeDocument of a document that is not open");
  m_documents.erase(std::find(m_documents.begin(), m_documents.end(), document));
  AcApDocument* successor = m_documents.empty() ? nullptr : m_documents.front();
  const bool workingWasMine = acdbHostApplicationServices()->workingDatabase() == document->database();
  if (m_pActive == document) m_pActive = successor;
  if (m_pCurrent == document) m_pCurrent = successor;
  if (workingWasMine)
    acdbHostApplicationServices()->setWorkingDatabase(m_pCurrent ? m_pCurrent->database() : nullptr);
  Destroy(document);
}

void DocumentList::CloseAllSilently() {
  ClearWorkingDatabase();
  std::vector<AcApDocument*> documents;
  documents.swap(m_documents);
  m_pCurrent = m_pActive = nullptr;
  for (AcApDocument* document : documents) Destroy(document);
  if (m_mainWindow) DestroyWindow(m_mainWindow);
  m_mainWindow = nullptr;
  m_openedCount = 0;
  m_managerPresent = true;
}

// The document is already out of the list, so its database may be deleted.
void DocumentList::Destroy(AcApDocument* document) {
  if (document->m_window) DestroyWindow(document->m_window);
  delete document->m_pDatabase;
  delete document;
}

}  // namespace kvs::standin::host

using kvs::standin::host::DocumentList;
using kvs::standin::host::EnsureReset;

AcApDocument::AcApDocument(AcDbDatabase* database, std::u16string fileName, HWND window)
    : m_pDatabase(database), m_fileName(std::move(fileName)), m_window(window) {}

AcApDocument::~AcApDocument() = default;

int AcApDocManager::documentCount() const { return DocumentList::Instance().Count(); }

AcApDocument* AcApDocManager::curDocument() const { return DocumentList::Instance().Current(); }

AcApDocument* AcApDocManager::mdiActiveDocument() const { return DocumentList::Instance().Active(); }

AcApDocument* AcApDocManager::document(const AcDbDatabase* database) const {
  return DocumentList::Instance().DocumentOf(database);
}

Acad::ErrorStatus AcApDocManager::setCurDocument(AcApDocument* document, AcAp::DocLockMode, bool activate) {
  DocumentList& list = DocumentList::Instance();
  if (!list.IsOpen(document)) return Acad::eInvalidInput;
  if (activate) list.SetActive(document);
  list.SetCurrent(document);
  return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::activateDocument(AcApDocument* document, bool) {
  return setCurDocument(document, AcAp::kNone, true);
}

Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument* document, AcAp::DocLockMode mode, const ACHAR*,
                                               const ACHAR*, bool) {
  return DocumentList::Instance().Lock(document, mode);
}

Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument* document) {
  return DocumentList::Instance().Unlock(document);
}

AcApDocManager* acDocManagerPtr() {
  static AcApDocManager manager;
  EnsureReset();
  return DocumentList::Instance().ManagerPresent() ? &manager : nullptr;
}

HWND adsw_acadMainWnd() {
  EnsureReset();
  return DocumentList::Instance().MainWindow();
}

HWND adsw_acadDocWnd() {
  EnsureReset();
  AcApDocument* active = DocumentList::Instance().Active();
  return active ? DocumentList::WindowOf(*active) : nullptr;
}

namespace kvs::testing::host {

AcApDocument* openDocument(std::u16string fileName) {
  EnsureReset();
  return DocumentList::Instance().Open(std::move(fileName));
}

void closeDocument(AcApDocument* document) {
  EnsureReset();
  DocumentList::Instance().Close(document);
}

HWND documentWindow(const AcApDocument* document) {
  return document ? DocumentList::WindowOf(*document) : nullptr;
}

void removeDocumentManager() {
  EnsureReset();
  DocumentList::Instance().RemoveManager();
}

}  // namespace kvs::testing::host
