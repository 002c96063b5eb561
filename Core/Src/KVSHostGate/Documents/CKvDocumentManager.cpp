// CKvDocumentManager: documents of databases and spaces, the current document, opening and making
// drawings.
#include "Documents/CKvDocumentManager.h"

#include "Documents/CDwgFileDialog.h"
#include "Documents/CKvDocument.h"
#include "Documents/DocumentStreams.h"
#include "EventsCaller/CEventsCaller.h"
#include "Managers/IdLinkMap.h"
#include "Managers/ObjManagerModeScope.h"

#include <KvsDebug.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypStream.h>

#include <Host/AcAp.h>
#include <Host/AcDbSymbolTables.h>

#include <Windows/Com.h>
#include <Windows/Strings.h>
#include <Windows/User.h>

#include <vector>

namespace {

// The host's answer to an open that it refuses.
constexpr auto kRefused = static_cast<Acad::ErrorStatus>(53);

// True when the object manager holds an object under the id.
bool IsKnown(const kvsWorkID& id) {
  IKvObject* object = nullptr;
  // A lookup that answers S_OK hands out a reference that isn't needed here, so it is released at
  // once. An S_OK without an object still counts as known.
  if (gpKvObjManager->GetObjectByID(id, &object) != S_OK) return false;
  if (object) object->Release();
  return true;
}

// Reports a host status that failed an open (the caller answers E_FAIL), so that the reason shows on the
// debug monitor: "<operation> answered <status>: <path>".
void ReportOpenFailure(const WCHAR* operation, Acad::ErrorStatus status, const WCHAR* path) {
  KvsStringW text;
  text.Format(u"%s answered %d: %s", operation, static_cast<int>(status), path);
  ReportError(E_FAIL, text.GetString(), __FILE__, __LINE__);
}

}  // namespace

// The initializer reads the old global pointer before the body overwrites it; swapping the two
// steps would make m_previous point to this object. Managers therefore nest, and the last one
// built has to be destroyed first.
CKvDocumentManager::CKvDocumentManager() : m_previous(gpKvDocManager) { gpKvDocManager = this; }

CKvDocumentManager::~CKvDocumentManager() {
  // Restored before the override is released, so code that runs while that document goes away
  // doesn't reach a half-destroyed manager through the global pointer.
  gpKvDocManager = m_previous;
  m_current.Release();
}

// ---- Documents of databases ----------------------------------------------------------------------

IKvDocumentPtr CKvDocumentManager::LoadedDocument(const kvsWorkID& id) {
  IKvDocumentPtr document;
  IKvObject* object = nullptr;
  // A null id, an unknown id and an empty answer all end in a null pointer, so callers need only
  // one test.
  if (id.isNull() || gpKvObjManager->GetObjectByID(id, &object) != S_OK || !object) return document;
  // The smart pointer must hold the object before the lookup's own reference is given back on the
  // next line.
  document = object;
  object->Release();
  return document;
}

// A database in the table gets its existing document whatever create says. If the object manager
// no longer has that document, the answer is null and no second one is made.
IKvDocumentPtr CKvDocumentManager::GetOrCreateDocument(AcDbDatabase* database, bool create) {
  if (!database || gEventsCaller.isInDestroy(database)) return IKvDocumentPtr();
  kvsWorkID id;
  if (m_byDatabase.Lookup(database, id)) return LoadedDocument(id);
  if (!create) return IKvDocumentPtr();

  auto* made = new CKvDocument;
  if (!made) return IKvDocumentPtr();
  IKvDocumentPtr document = static_cast<IKvDocument*>(made);
  made->m_pDbBase = database;
  GUID guid{};
  CoCreateGuid(&guid);
  // This id is provisional: ReadOrStoreIdentity below either replaces it with the one stored in
  // the drawing or writes it there.
  made->m_idDocument = kvsWorkID(guid);
  bool databaseOnly = false;
  // OpenDocument enters the path before the open starts, so a document made while the open is
  // still running already learns whether it owns its database. For other paths the member keeps
  // its initial value.
  if (m_opening.Lookup(KvsStringW(DatabaseFileName(database)), databaseOnly)) made->m_bOwnDatabase = databaseOnly;

  // Has to come before the registration and the table entry: both use m_idDocument, which this
  // call may change. Registered earlier, the document would be filed under an id it no longer has.
  ReadOrStoreIdentity(*made);
  gpKvObjManager->RegisterObject(made);
  m_byDatabase.SetAt(database, made->m_idDocument);
  return document;
}

// The identity stored in the drawing becomes the document's work id unless another document has it
// already (a copy of the drawing, or a drawing made from a template); then, as when none is stored,
// the document's own id is written into the drawing.
void CKvDocumentManager::ReadOrStoreIdentity(CKvDocument& document) {
  KvsStreamPtr stream;
  // Without a stream the document simply keeps its generated id and the drawing isn't touched.
  if (FAILED(kvsCreateStream(stream, KVS_STREAM_MEMORY))) return;
  DWORD kind = KVS_STREAM_COPY;
  if (document.readCustomData(KVS_DOCUMENT_ID, stream, true) == S_OK) {
    stream->setMode(KVS_STREAM_COPY);
    kvsWorkID stored;
    if (SUCCEEDED(stream->readWorkID(stored, 0)) && !stored.isNull()) {
      // Example: drawing A is loaded under id X and a file copy of it is opened. The copy also
      // stores X, which is known by now, so the copy keeps its generated id Y and Y overwrites X
      // in the copy.
      if (!IsKnown(stored)) {
        document.m_idDocument = stored;
        return;
      }
      kind = KVS_STREAM_MEMORY;
    }
  }
  // The stream used for reading is replaced by a fresh one, so the id is not written behind the
  // data just read. Its kind depends on whether a taken id was found above.
  if (FAILED(kvsCreateStream(stream, kind))) return;
  if (FAILED(stream->writeWorkID(document.m_idDocument, 0xFFFFFFFF))) return;
  document.writeCustomData(KVS_DOCUMENT_ID, stream, true);
}

IKvDocumentPtr CKvDocumentManager::GetSpaceDocument(const AcDbObjectId& recordId, bool openErased) {
  const kvsWorkID workId = gIdsManager.getKvsIdByAcadId(recordId, true);
  // A space that is already loaded is answered without opening its record, so openErased matters
  // only for the first request.
  if (IKvDocumentPtr loaded = LoadedDocument(workId); !!loaded) return loaded;
  // The top document comes first because the sub-document records its id and is entered in its
  // list.
  IKvDocumentPtr top = GetOrCreateDocument(recordId.database(), true);
  CKvDocument* topDocument = AsDocument(top);
  // An id without a database also ends here, before that database is used for a transaction below.
  if (!topDocument) return IKvDocumentPtr();

  AcDbObject* object = nullptr;
  AcDbTransactionManager* transactions = nullptr;
  // When the direct open fails, the record is fetched through a transaction instead. From here on,
  // a non-null transactions pointer tells which way was taken, and so whether to end the
  // transaction or close the object.
  if (acdbOpenObject(object, recordId, AcDb::kForRead, openErased) != Acad::eOk) {
    transactions = recordId.database()->transactionManager();
    if (!transactions->startTransaction()) return IKvDocumentPtr();
    transactions->getObject(object, recordId, AcDb::kForRead, openErased);
  }
  auto* record = AcDbBlockTableRecord::cast(object);
  if (!record) {
    if (transactions) transactions->endTransaction();
    else if (object) object->close();
    return IKvDocumentPtr();
  }

  auto* made = new CKvDocument;
  IKvDocumentPtr document = static_cast<IKvDocument*>(made);
  if (made) {
    made->m_idTableRecord = recordId;
    made->m_pDbBase = record->database();
    // A reference's space works on the reference's own drawing; one that was never loaded has none, and
    // keeps the drawing holding its record, so its path can still be read and set.
    made->m_bXref = record->isFromExternalReference();
    if (made->m_bXref && record->xrefDatabase(true)) made->m_pDbBase = record->xrefDatabase(true);
    made->m_bLayout = record->isLayout();
    const ACHAR* name = nullptr;
    record->getName(name);
    made->m_bModel = made->m_bLayout && name && _wcsicmp(name, ACDB_MODEL_SPACE) == 0;
    made->m_idDocument = workId;
    made->m_idTop = topDocument->m_idDocument;
    // The document of an erased record is neither registered nor listed: it lives only as long as
    // callers hold it, and a later request for the same record builds another.
    if (!record->isErased()) {
      gpKvObjManager->RegisterObject(made);
      topDocument->m_subDocuments.AddUnique(workId);
    }
  }
  if (transactions) transactions->endTransaction();
  else record->close();
  return document;
}

void CKvDocumentManager::EnterDatabase(AcDbDatabase* database, const kvsWorkID& id, AcDbDatabase* replaced) {
  kvsWorkID held;
  // The id is compared so that an entry which meanwhile belongs to another document stays in the
  // table.
  if (replaced && m_byDatabase.Lookup(replaced, held) && held == id) m_byDatabase.RemoveKey(replaced);
  if (database) m_byDatabase.SetAt(database, id);
}

void CKvDocumentManager::DropDocument(AcDbDatabase* pBase) {
  RETERRIF3VOID(!pBase, E_INVALIDARG);
  kvsWorkID id;
  if (!m_byDatabase.Lookup(pBase, id)) return;
  // Forgotten first: releasing the document may delete its own database, whose notification drops
  // the database again.
  m_byDatabase.RemoveKey(pBase);
  // This reference keeps the document alive through the steps below, including its removal from
  // the object manager.
  IKvDocumentPtr document = LoadedDocument(id);
  if (!document) return;
  // The override is compared directly: asking for the current document could make one for the
  // working database while documents are being dropped.
  if (m_current.IsSamePointer(document)) SetCurrentDocument(nullptr);
  if (CKvDocument* own = AsDocument(document)) own->DetachDatabase();
  gpKvObjManager->UnregisterObject(id);
}

void CKvDocumentManager::DropAllDocuments() {
  // The keys are copied first because DropDocument removes entries, which would disturb a walk
  // over the map. A database already dropped by a nested notification is no longer found and is
  // skipped; its pointer serves only as a key.
  std::vector<AcDbDatabase*> databases;
  for (KVSPOSITION position = m_byDatabase.GetStartPosition(); position;) {
    AcDbDatabase* database = nullptr;
    kvsWorkID id;
    m_byDatabase.GetNextAssoc(position, database, id);
    databases.push_back(database);
  }
  for (AcDbDatabase* database : databases) DropDocument(database);
  m_byDatabase.RemoveAll();
}

AcApDocument* CKvDocumentManager::FindHostDocument(const WCHAR* fileName) {
  AcApDocManager* manager = acDocManager;
  if (!fileName || !manager) return nullptr;
  AcApDocumentIterator* iterator = manager->newAcApDocumentIterator();
  if (!iterator) return nullptr;
  AcApDocument* found = nullptr;
  for (; !iterator->done() && !found; iterator->step())
    if (_wcsicmp(iterator->document()->fileName(), fileName) == 0) found = iterator->document();
  delete iterator;
  return found;
}

// ---- The current document ------------------------------------------------------------------------

IKvDocumentPtr CKvDocumentManager::GetWorkingDocument() {
  return GetOrCreateDocument(acdbHostApplicationServices()->workingDatabase(), true);
}

IKvDocumentPtr CKvDocumentManager::GetCurrentSpaceDocument() {
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  if (!database) return IKvDocumentPtr();
  return GetSpaceDocument(database->currentSpaceId(), false);
}

// Null clears the override, after which GetCurrentDocument follows the working database again.
HRESULT CKvDocumentManager::SetCurrentDocument(IKvDocument* document) {
  m_current = document;
  return S_OK;
}

IKvDocumentPtr CKvDocumentManager::GetCurrentDocument() {
  if (!!m_current) return m_current;
  return GetWorkingDocument();
}

// Unlike GetCurrentDocument, this never makes a document: without an override it answers the
// working database directly.
AcDbDatabase* CKvDocumentManager::GetCurrentDatabase() {
  if (CKvDocument* current = AsDocument(m_current.p)) return current->database();
  return acdbHostApplicationServices()->workingDatabase();
}

// ---- Finding documents -----------------------------------------------------------------------------

IKvDocumentPtr CKvDocumentManager::GetDocumentByFileName(const WCHAR* fileName) {
  if (!fileName) return GetWorkingDocument();
  // Host documents are searched first and get a document if they have none yet. The table walk
  // below then finds drawings that were read as a database only.
  if (AcApDocument* host = FindHostDocument(fileName)) return GetOrCreateDocument(host->database(), true);
  for (KVSPOSITION position = m_byDatabase.GetStartPosition(); position;) {
    AcDbDatabase* database = nullptr;
    kvsWorkID id;
    m_byDatabase.GetNextAssoc(position, database, id);
    if (lstrcmpiW(DatabaseFileName(database), fileName) == 0) return GetOrCreateDocument(database, true);
  }
  return IKvDocumentPtr();
}

IKvDocumentPtr CKvDocumentManager::GetDocumentById(const kvsWorkID& id) {
  if (id.isNull()) return IKvDocumentPtr();
  if (IKvDocumentPtr loaded = LoadedDocument(id); !!loaded) return loaded;
  // An id that isn't loaded is translated to a host object id and tried as a block table record,
  // so an unloaded space gets its document here.
  return GetSpaceDocument(gIdsManager.getIdByKvsId(id), false);
}

HRESULT CKvDocumentManager::GetDocuments(KvsArray<IKvDocumentPtr>& documents) {
  // Cleared before anything can fail, so E_FAIL leaves an empty array. Only drawings open in the
  // host are listed, not those held as a database only.
  documents.RemoveAll();
  AcApDocManager* manager = acDocManager;
  AcApDocumentIterator* iterator = manager ? manager->newAcApDocumentIterator() : nullptr;
  if (!iterator) return E_FAIL;
  for (; !iterator->done(); iterator->step())
    if (IKvDocumentPtr document = GetOrCreateDocument(iterator->document()->database(), true); !!document)
      documents.Add(document);
  delete iterator;
  return S_OK;
}

// ---- Opening and making drawings ---------------------------------------------------------------------

HRESULT CKvDocumentManager::DrawingFileDialog(KvsStringW& path, KvsDwgFileOptions* options) {
  CDwgFileDialog dialog(path.GetString(), options);
  // Cancelling leaves the caller's path as it was.
  if (dialog.DoModal() != IDOK) return E_FAIL;
  if (options) {
    options->nRelativePath = dialog.m_options.nRelativePath;
    options->nRelativeMode = dialog.m_options.nRelativeMode;
  }
  path = dialog.GetPathName().GetString();
  return S_OK;
}

HRESULT CKvDocumentManager::OpenDocument(IKvDocumentPtr& document, const WCHAR* path, bool activate,
                                         bool databaseOnly) {
  // S_FALSE means the drawing was already available and is returned without being activated;
  // E_NOINTERFACE means the host refused it; other failures give E_FAIL, or E_OUTOFMEMORY from the
  // database path.
  if (!path || !*path) return E_FAIL;
  document = GetDocumentByFileName(path);
  if (!!document) {
    CKvDocument* existing = AsDocument(document);
    AcDbDatabase* database = existing ? existing->database() : nullptr;
    // A database-only request is content with any existing document. A full open also needs a host
    // document for the database; otherwise the pointer is released and the drawing is opened in
    // the host.
    if (databaseOnly || (database && acDocManager && acDocManager->document(database))) return S_FALSE;
    document.Release();
  }

  const KvsStringW key(path);
  m_opening.SetAt(key, databaseOnly);
  HRESULT hr = E_FAIL;
  try {
    Acad::ErrorStatus status = Acad::eOk;
    if (!databaseOnly) status = acDocManager ? acDocManager->appContextOpenDocument(path) : Acad::eNoDocument;
    if (!databaseOnly && status == Acad::eOk) {
      // The host's open call returns only a status, so the new document is found again by its
      // path. Success without a match becomes E_FAIL.
      if (AcApDocument* host = FindHostDocument(path)) document = GetOrCreateDocument(host->database(), true);
      hr = !document ? E_FAIL : S_OK;
    } else if (!databaseOnly && status == kRefused) {
      hr = E_NOINTERFACE;
    } else if (databaseOnly || status == Acad::eNotApplicable) {
      // Also the fallback when the host answers eNotApplicable. The path is then still entered as
      // not database-only, and AdoptDatabase sets the ownership afterwards.
      hr = OpenAsDatabase(document, path);
    } else {
      ReportOpenFailure(u"appContextOpenDocument", status, path);
    }
  } catch (...) {
    hr = E_FAIL;
  }
  // Reached after exceptions too, since the catch above swallows them. A leftover entry would set
  // the ownership flag of a later document with this path.
  m_opening.RemoveKey(key);
  if (!!document && activate && !databaseOnly) document->Activate();
  return hr;
}

// Reads the drawing into a database of its own, held by the document.
HRESULT CKvDocumentManager::OpenAsDatabase(IKvDocumentPtr& document, const WCHAR* path) {
  // Built without a default drawing, as readDwgFile requires, and without a link to a host
  // document.
  auto* database = new AcDbDatabase(false, true);
  if (!database) return E_OUTOFMEMORY;
  Acad::ErrorStatus status;
  {
    // The inner block ends the mode and the lock before the database is deleted or adopted.
    ObjManagerModeScope mode(32);
    AcAxDocLock lock(database);
    status = database->readDwgFile(path, 2);
  }
  if (status != Acad::eOk) {
    delete database;
    ReportOpenFailure(u"readDwgFile", status, path);
    return E_FAIL;
  }
  return AdoptDatabase(database, document);
}

HRESULT CKvDocumentManager::NewDocument(IKvDocumentPtr& document) {
  // Here the default drawing is built, because no file will fill the database.
  auto* database = new AcDbDatabase(true, true);
  if (!database) return E_OUTOFMEMORY;
  return AdoptDatabase(database, document);
}

// The document of a database the manager made: it owns the database from now on; without a document
// the database is deleted again.
HRESULT CKvDocumentManager::AdoptDatabase(AcDbDatabase* database, IKvDocumentPtr& document) {
  document = GetOrCreateDocument(database, true);
  CKvDocument* made = AsDocument(document);
  if (!made) {
    delete database;
    return E_FAIL;
  }
  made->m_bOwnDatabase = true;
  return S_OK;
}

HRESULT CKvDocumentManager::NewHostDrawing(IKvDocumentPtr& document, const WCHAR* /*reserved*/, bool activate) {
  document.Release();
  AcApDocManager* manager = acDocManager;
  if (!manager) return E_FAIL;
  // Remembered because making a drawing can change the active one; without activate, the earlier
  // drawing is made active again.
  AcApDocument* previous = manager->mdiActiveDocument();
  // The count is a second check beside the status: with 2 documents before, only 3 or more
  // afterwards count as success.
  const int before = manager->documentCount();
  if (manager->appContextNewDocument(nullptr) != Acad::eOk || manager->documentCount() <= before) return E_FAIL;
  AcApDocument* made = nullptr;
  AcApDocumentIterator* iterator = manager->newAcApDocumentIterator();
  // Each step overwrites made, so the last document the iterator gives is taken as the new one.
  for (; iterator && !iterator->done(); iterator->step()) made = iterator->document();
  delete iterator;
  if (!made) return E_FAIL;
  if (activate) manager->activateDocument(made);
  else if (previous) manager->activateDocument(previous);
  document = GetOrCreateDocument(made->database(), true);
  return !document ? E_FAIL : S_OK;
}
