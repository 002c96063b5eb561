// The session's documents: listing and closing, the current and active document, locks, queues,
// document reactors and the host's windows.
#include "docs/DocumentList.h"

#include "db/DatabaseRegistry.h"
#include "editor/EditorWindows.h"
#include "editor/InputPoints.h"
#include "editor/ScriptedInput.h"
#include "module/HostReset.h"
#include "select/PickFirstSets.h"
#include "select/SelectionFilters.h"
#include "services/AutomationModel.h"

#include <Host/AcDb.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <algorithm>

namespace kvs::standin::host {

namespace {

constexpr const char16_t* kMainWindowClass = u"AcHostMainFrame";
constexpr const char16_t* kDocumentWindowClass = u"AcHostDocument";
constexpr int kWriteModes = AcAp::kWrite | AcAp::kAutoWrite | AcAp::kProtectedAutoWrite | AcAp::kXWrite;

// Registers the class unless it is registered already.
void RegisterWindowClass(const char16_t* name, WNDPROC procedure = nullptr) {
  WNDCLASSW windowClass{};
  windowClass.lpszClassName = name;
  windowClass.lpfnWndProc = procedure;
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
  RegisterWindowClass(kDocumentWindowClass, &DocumentWindowProc);  // posted Enter and Escape end an input
  m_mainWindow = CreateWindowExW(0, kMainWindowClass, u"", WS_OVERLAPPED, 0, 0, 1024, 768, nullptr, nullptr,
                                 nullptr, nullptr);
  if (m_mainWindow) MakeEditorWindows(m_mainWindow);
  return m_mainWindow;
}

AcApDocument* DocumentList::List(AcDbDatabase* database, std::u16string fileName) {
  const int number = NextDrawingNumber();
  if (fileName.empty()) fileName = u"Drawing" + FromUtf8(std::to_string(number)) + u".dwg";
  HWND window = CreateWindowExW(0, kDocumentWindowClass, fileName.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 1024,
                                768, EnsureMainWindow(), nullptr, nullptr, nullptr);
  auto* document = new AcApDocument(database, std::move(fileName), window);
  m_documents.push_back(document);
  return document;
}

AcApDocument* DocumentList::Open(std::u16string fileName) {
  AcApDocument* document = List(nullptr, std::move(fileName));
  AcDbDatabase* database = nullptr;
  {
    ConstructedHold silent;  // the test's silent open sends no events
    database = new AcDbDatabase();
  }
  if (!database) {  // the host heap failed
    Unlist(document, false);
    Destroy(document);
    return nullptr;
  }
  document->m_pDatabase = database;
  SetActive(document);
  SetCurrent(document);
  return document;
}

void DocumentList::Rename(AcApDocument& document, std::u16string fileName) {
  document.m_fileName = std::move(fileName);
  if (document.m_window) SetWindowTextW(document.m_window, document.m_fileName.c_str());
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

AcDbDatabase* DocumentList::TakeDatabase(AcApDocument* document) {
  if (!IsOpen(document)) return nullptr;
  AcDbDatabase* database = document->m_pDatabase;
  document->m_pDatabase = nullptr;
  if (database && acdbHostApplicationServices()->workingDatabase() == database) ClearWorkingDatabase();
  return database;
}

std::string DocumentList::Name(const AcApDocument* document) {
  return document ? kvs::testing::text(document->m_fileName) : "null";
}

bool DocumentList::IsWriteLocked(const AcDbDatabase* database) const {
  const AcApDocument* document = DocumentOf(database);
  if (!document) return true;
  if (document->m_testWriteLocks > 0 || document->m_openingLocks > 0) return true;
  return std::any_of(document->m_locks.begin(), document->m_locks.end(),
                     [](int mode) { return (mode & kWriteModes) != 0; });
}

Acad::ErrorStatus DocumentList::Lock(AcApDocument* document, AcAp::DocLockMode mode) {
  if (!IsOpen(document)) return Acad::eInvalidInput;
  const std::string file = Name(document);
  if (auto injected = kvs::testing::faults().check("host.docLock", file))
    return *injected ? static_cast<Acad::ErrorStatus>(*injected) : Acad::eInvalidInput;
  document->m_locks.push_back(mode);
  kvs::testing::record("host.locks", "lock", file + " " + std::to_string(static_cast<int>(mode)));
  return Acad::eOk;
}

Acad::ErrorStatus DocumentList::Unlock(AcApDocument* document) {
  if (!IsOpen(document)) return Acad::eInvalidInput;
  if (document->m_locks.empty()) kvs::testing::misuse("unlockDocument without a lock");
  document->m_locks.pop_back();
  kvs::testing::record("host.locks", "unlock", Name(document));
  return Acad::eOk;
}

void DocumentList::Queue(AcApDocument& document, std::u16string text, bool echo) {
  document.m_queue.push_back({std::move(text), echo});
}

bool DocumentList::TakeQueuedLine(AcApDocument* document, std::u16string& text, bool& echo) {
  if (!IsOpen(document) || document->m_queue.empty()) return false;
  text = std::move(document->m_queue.front().text);
  echo = document->m_queue.front().echo;
  document->m_queue.erase(document->m_queue.begin());
  return true;
}

std::vector<std::u16string> DocumentList::QueuedLines(const AcApDocument& document) {
  std::vector<std::u16string> lines;
  for (const auto& line : document.m_queue) lines.push_back(line.text);
  return lines;
}

void DocumentList::Fire(const char* event, const std::string& file,
                        const std::function<void(AcApDocManagerReactor&)>& call) {
  kvs::testing::record("host.events", event, file);
  m_reactors.Notify(call);
}

void DocumentList::SetCurrent(AcApDocument* document) {
  m_pCurrent = document;
  acdbHostApplicationServices()->setWorkingDatabase(document ? document->database() : nullptr);
}

void DocumentList::Unlist(AcApDocument* document, bool promoteSuccessor) {
  m_documents.erase(std::find(m_documents.begin(), m_documents.end(), document));
  AcApDocument* successor = promoteSuccessor && !m_documents.empty() ? m_documents.front() : nullptr;
  const bool workingWasMine =
      document->database() && acdbHostApplicationServices()->workingDatabase() == document->database();
  if (m_pActive == document) m_pActive = successor;
  if (m_pCurrent == document) m_pCurrent = successor;
  if (!workingWasMine) return;
  if (promoteSuccessor)
    acdbHostApplicationServices()->setWorkingDatabase(m_pCurrent ? m_pCurrent->database() : nullptr);
  else
    ClearWorkingDatabase();
}

void DocumentList::Close(AcApDocument* document) {
  if (!IsOpen(document)) kvs::testing::misuse("closeDocument of a document that is not open");
  Unlist(document, true);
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
  m_activationEnabled = true;
  m_reactors.Clear();
}

// The document is already out of the list, so its database may be deleted.
void DocumentList::Destroy(AcApDocument* document) {
  if (document->m_window) DestroyWindow(document->m_window);
  AcDbDatabase* database = document->m_pDatabase;
  document->m_pDatabase = nullptr;
  delete database;
  SelectionFilters::Forget(document);
  PickFirstSets::Forget(document);
  InputPoints::Forget(document);
  ForgetDocumentAutomation(document);
  delete document;
}

}  // namespace kvs::standin::host

AcApDocument::AcApDocument(AcDbDatabase* database, std::u16string fileName, HWND window)
    : m_pDatabase(database), m_fileName(std::move(fileName)), m_window(window) {}

AcApDocument::~AcApDocument() = default;

AcAp::DocLockMode AcApDocument::myLockMode() const {
  return m_locks.empty() ? AcAp::kNotLocked : static_cast<AcAp::DocLockMode>(m_locks.back());
}
