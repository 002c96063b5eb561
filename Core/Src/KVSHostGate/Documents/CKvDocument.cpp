// CKvDocument: identity, kind, names, closing and the parameter object of a platform document.
#include "Documents/CKvDocument.h"

#include "Documents/CKvDocumentManager.h"
#include "IGate/CKvsNativeView.h"

#include <KvsDebug.h>
#include <KvTyp/KvTyp.h>

#include <Host/AcAp.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbSymbolTables.h>

#include <Windows/Kernel.h>
#include <Windows/Strings.h>

namespace {

// The display name of model space.
constexpr const WCHAR* kModelName = u"Model";

// The host document of a database; null without one or without a document manager.
AcApDocument* HostDocumentOf(AcDbDatabase* database) {
  AcApDocManager* manager = acDocManager;
  return manager ? manager->document(database) : nullptr;
}

// The block table record of a sub-document, open for read (erased ones too); null when it does not open
// as one.
AcDbBlockTableRecord* OpenRecord(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, AcDb::kForRead, true) != Acad::eOk) return nullptr;
  if (auto* record = AcDbBlockTableRecord::cast(object)) return record;
  object->close();
  return nullptr;
}

// The name of the layout of a space record; "" when it has none or the layout does not open.
KvsStringW LayoutName(const AcDbBlockTableRecord& record) {
  KvsStringW name;
  AcDbLayout* layout = nullptr;
  if (acdbOpenObject(layout, record.getLayoutId(), AcDb::kForRead) != Acad::eOk) return name;
  const ACHAR* layoutName = nullptr;
  if (layout->getLayoutName(layoutName) == Acad::eOk && layoutName) name = layoutName;
  layout->close();
  return name;
}

}  // namespace

CKvDocument* AsDocument(IKvObject* object) {
  void* answer = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IKvDocument2, &answer)) || !answer) return nullptr;
  auto* document = static_cast<CKvDocument*>(answer);
  document->Release();
  return document;
}

const ACHAR* DatabaseFileName(const AcDbDatabase* database) {
  const ACHAR* name = nullptr;
  if (database->getFilename(name) != Acad::eOk || !name) return u"";
  return name;
}

CKvDocument::CKvDocument() = default;

CKvDocument::~CKvDocument() {
  AcDbDatabase* owned = m_bOwnDatabase ? m_pDbBase : nullptr;
  // Cleared first, so that a notification of the deletion finds nothing left to delete.
  m_bOwnDatabase = false;
  m_pDbBase = nullptr;
  delete owned;
  if (gpKvObjManager)
    for (std::int32_t i = 0; i < m_subDocuments.GetSize(); ++i) gpKvObjManager->UnregisterObject(m_subDocuments[i]);
}

HRESULT CKvDocument::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && riid == IID_IKvDocument2) {
    *ppv = this;
    AddRef();
    return S_OK;
  }
  return IKvDocument::QueryInterface(riid, ppv);
}

HRESULT CKvDocument::getName(KvsStringW& name) {
  RETERRIF(!m_pDbBase, E_FAIL);
  name.Empty();
  if (!isSub()) {
    name = DatabaseFileName(m_pDbBase);
    if (name.IsEmpty())
      if (AcApDocument* document = HostDocumentOf(m_pDbBase)) name = document->fileName();
    return S_OK;
  }
  AcDbBlockTableRecord* record = OpenRecord(m_idTableRecord);
  if (!record) return S_OK;
  const ACHAR* recordName = nullptr;
  record->getName(recordName);
  if (!recordName) recordName = u"";
  if (m_bXref) {
    const ACHAR* path = nullptr;
    record->pathName(path);
    name = path ? path : u"";
  } else if (m_bLayout) {
    name = _wcsicmp(recordName, ACDB_MODEL_SPACE) == 0 ? KvsStringW(kModelName) : LayoutName(*record);
  }
  if (name.IsEmpty()) name = recordName;
  record->close();
  return S_OK;
}

HRESULT CKvDocument::getFilePath(KvsStringW& path) {
  RETERRIF(!m_pDbBase, E_FAIL);
  path.Empty();
  // An external reference answers the path it is loaded from; a top document marked as a side database
  // keeps its file name.
  if (m_bXref && isSub()) {
    AcDbBlockTableRecord* record = OpenRecord(m_idTableRecord);
    if (!record) return E_FAIL;
    const ACHAR* recordPath = nullptr;
    record->pathName(recordPath);
    path = recordPath ? recordPath : u"";
    record->close();
    return path.IsEmpty() ? E_FAIL : S_OK;
  }
  if (AcApDocument* document = HostDocumentOf(m_pDbBase)) path = document->fileName();
  if (path.IsEmpty()) path = DatabaseFileName(m_pDbBase);
  return path.IsEmpty() ? E_FAIL : S_OK;
}

IKvDocumentPtr CKvDocument::GetParentDocument() {
  IKvDocumentPtr parent;
  if (!isSub() || !gpKvObjManager) return parent;
  IKvObject* object = nullptr;
  if (gpKvObjManager->GetObjectByID(m_idTop, &object) != S_OK || !object) return parent;
  parent = object;
  object->Release();
  return parent;
}

kvsWorkID CKvDocument::getKey() { return isSub() ? m_idTop : m_idDocument; }

DWORD CKvDocument::GetKindFlags() {
  if (!isSub()) return KVS_DOC_KIND_TOP;
  if (m_bLayout) return m_bModel ? KVS_DOC_KIND_MODEL : KVS_DOC_KIND_LAYOUT;
  if (m_bXref) return KVS_DOC_KIND_XREF;
  return KVS_DOC_KIND_SUB;
}

HRESULT CKvDocument::Close(bool save) {
  if (!m_pDbBase) return S_FALSE;
  if (m_bOwnDatabase) {
    AcDbDatabase* owned = m_pDbBase;
    // Cleared before the deletion: the bridge may drop this document on the notification.
    m_bOwnDatabase = false;
    m_pDbBase = nullptr;
    delete owned;
    return S_OK;
  }
  AcApDocument* pDoc = HostDocumentOf(m_pDbBase);
  RETERRIF(!pDoc, E_FAIL);
  AcApDocManager* manager = acDocManager;
  const Acad::ErrorStatus status = save ? manager->appContextCloseDocument(pDoc) : manager->closeDocument(pDoc);
  return status == Acad::eOk ? S_OK : E_FAIL;
}

HRESULT CKvDocument::CloseWithoutSaving(bool /*save*/) { return Close(false); }

HRESULT CKvDocument::DetachDatabase() {
  if (m_bOwnDatabase) return E_ACCESSDENIED;
  if (!m_pDbBase) return S_FALSE;
  m_pDbBase = nullptr;
  return S_OK;
}

IKvObject* CKvDocument::params() {
  if (m_params) return m_params;
  if (isSub()) {
    IKvDocumentPtr parent = GetParentDocument();
    if (!parent) return nullptr;
    m_params = parent->params();
    return m_params;
  }
  if (!gpKvObjManager) return nullptr;
  IKvObject* created = nullptr;
  if (FAILED(gpKvObjManager->CreateObject(CLSID_KvDocumentParams, &created)) || !created) return nullptr;
  m_params = created;
  created->Release();
  MComQIPtr<IKvDocumentParams, &IID_IKvDocumentParams> params;
  params = static_cast<IKvObject*>(m_params);
  if (params) params->SetDocument(this);
  return m_params;
}

// The document of the database's current space; E_FAIL, with space empty, without a database or when
// that space has no document.
HRESULT CKvDocument::getCurrentSpace(IKvDocumentPtr& space) {
  space.Release();
  if (!m_pDbBase) return E_FAIL;
  space = gKvDocManager.GetSpaceDocument(m_pDbBase->currentSpaceId(), false);
  return space ? S_OK : E_FAIL;
}

// ---- The native view -----------------------------------------------------------------------------------

namespace {
CKvDocument::CreateViewHook gCreateViewHook = nullptr;
}  // namespace

HRESULT CKvDocument::CreateView(IKvsNativeViewPtr& view) {
  if (gCreateViewHook) return gCreateViewHook(*this, view);
  view = new CKvsNativeView;
  RETERRIF(!view.p, E_OUTOFMEMORY);
  return S_OK;
}

CKvDocument::CreateViewHook CKvDocument::SetCreateViewHook(CreateViewHook hook) {
  const CreateViewHook previous = gCreateViewHook;
  gCreateViewHook = hook;
  return previous;
}
