// CKvDocument: checks and settings of the drawing: the layer check before placing objects, undo
// recording, the custom summary information and the album kept by the outside album module.
#include "Documents/AlbumModule.h"
#include "Documents/CKvDocument.h"
#include "Documents/DocumentLock.h"
#include "KVSHostGate/KvLayers.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Resources/GateStrings.h"
#include "Styles/StyleTables.h"

#include <Host/AcDbSummaryInfo.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <Windows/Kernel.h>

#include <memory>
#include <optional>
#include <string>

namespace {

// Whether the layer is locked; nullopt when it does not open.
std::optional<bool> IsLockedLayer(const AcDbObjectId& id) {
  AcDbLayerTableRecord* layer = nullptr;
  if (acdbOpenObject(layer, id, AcDb::kForRead) != Acad::eOk) return std::nullopt;
  const bool locked = layer->isLocked();
  layer->close();
  return locked;
}

// The named layer of the database; null when it has none or the table does not open.
AcDbObjectId FindLayer(AcDbDatabase* database, const WCHAR* name) {
  AcDbObjectId id;
  AcDbLayerTable* table = nullptr;
  if (database->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return id;
  table->getAt(name, id);
  table->close();
  return id;
}

// A text of the gate's string table, formatted with the layer name when it takes one.
KvsStringW GateText(kvs::gate::GateStringId id, const WCHAR* layerName = nullptr) {
  const std::u16string text = kvs::gate::LoadGateString(GetModuleInstance(), id);
  KvsStringW message;
  if (layerName)
    message.Format(text.c_str(), layerName);
  else
    message = text.c_str();
  return message;
}

// The summary information copy of a drawing, deleted with the holder.
using SummaryInfo = std::unique_ptr<AcDbDatabaseSummaryInfo>;

// A heap text the summary information hands out, freed with the holder.
struct HostText {
  ACHAR* text = nullptr;
  ~HostText() { acutDelString(text); }
};

// Reads the drawing's summary information under its lock, for one operation. The database parameter
// carries the document member's name, which the reported texts give.
HRESULT OpenSummaryInfo(AcDbDatabase* m_pDbBase, const CDocumentLock& docLock, SummaryInfo& held) {
  RETERRIF(Acad::eOk != docLock.lockStatus(), E_ACCESSDENIED);
  Acad::ErrorStatus es = Acad::eOk;
  AcDbDatabaseSummaryInfo* pDBSI = nullptr;
  RETERRIF(Acad::eOk != (es = acdbGetSummaryInfo(m_pDbBase, pDBSI)), E_FAIL);
  // A read answered as success without information is a failure.
  RETERRIF(!pDBSI, E_FAIL);
  held.reset(pDBSI);
  return S_OK;
}

}  // namespace

bool CKvDocument::CheckLayerWritable(const WCHAR* layerName) {
  AcDbDatabase* database = KVS_WORKDB;
  if (!database) return true;
  KvsStringW message;
  bool refused = true;
  if (!layerName || !*layerName) {
    const std::optional<bool> locked = IsLockedLayer(database->clayer());
    refused = locked.value_or(true);
    if (locked.value_or(false)) message = GateText(kvs::gate::IDS_CURRENT_LAYER_READ_ONLY);
  } else if (const AcDbObjectId id = FindLayer(database, layerName); !id.isNull()) {
    const std::optional<bool> locked = IsLockedLayer(id);
    refused = locked.value_or(true);
    if (locked.value_or(false)) message = GateText(kvs::gate::IDS_LAYER_READ_ONLY, layerName);
  } else {
    const HRESULT hr = KvCreateLayer(layerName, nullptr, database);
    if (hr == S_OK) return false;
    message = GateText(
        hr == E_INVALIDARG ? kvs::gate::IDS_INVALID_LAYER_NAME : kvs::gate::IDS_LAYER_READ_ONLY, layerName);
  }
  if (!message.IsEmpty() && gpKvContext) gpKvContext->ShowMessage(message, KVS_MESSAGE_ERROR);
  return refused;
}

HRESULT CKvDocument::DisableUndoRecording(bool disable) {
  RETERRIF(!m_pDbBase, E_UNEXPECTED);
  if (isSub()) return E_FAIL;
  if (m_bOwnDatabase) return S_FALSE;
  const bool recording = m_pDbBase->undoRecording();
  if (disable != recording) return S_FALSE;
  m_pDbBase->disableUndoRecording(disable);
  return S_OK;
}

HRESULT CKvDocument::getSummaryInfoKeys(KvsArray<KvsStringW>& keys) {
  keys.RemoveAll();
  const CDocumentLock docLock(m_pDbBase);
  SummaryInfo held;
  if (const HRESULT hr = OpenSummaryInfo(m_pDbBase, docLock, held); FAILED(hr)) return hr;
  AcDbDatabaseSummaryInfo* pDBSI = held.get();
  Acad::ErrorStatus es = Acad::eOk;
  for (int i = 0; i < pDBSI->numCustomInfo(); ++i) {
    HostText key;
    HostText value;
    ACHAR*& stKey = key.text;
    ACHAR*& stValue = value.text;
    CONTINUEERRIF(Acad::eOk != (es = pDBSI->getCustomSummaryInfo(i, stKey, stValue)), E_FAIL);
    if (stKey && *stKey && stValue && *stValue) keys.Add(KvsStringW(stKey));
  }
  return S_OK;
}

HRESULT CKvDocument::getSummaryInfo(const KvsStringW& key, KVSVariant& value) {
  const CDocumentLock docLock(m_pDbBase);
  SummaryInfo held;
  if (const HRESULT hr = OpenSummaryInfo(m_pDbBase, docLock, held); FAILED(hr)) return hr;
  AcDbDatabaseSummaryInfo* pDBSI = held.get();
  HostText text;
  ACHAR*& stValue = text.text;
  const Acad::ErrorStatus es = pDBSI->getCustomSummaryInfo(key.GetString(), stValue);
  if (es == Acad::eKeyNotFound) return E_INVALIDARG;
  // An empty value counts as none.
  if (stValue && !*stValue) acutDelString(stValue);
  RETERRIF(es != Acad::eOk || !stValue, E_FAIL);
  value = KvsStringW(stValue);
  return S_OK;
}

HRESULT CKvDocument::setSummaryInfo(const KvsStringW& key, const KVSVariant& value) {
  const CDocumentLock docLock(m_pDbBase);
  SummaryInfo held;
  if (const HRESULT hr = OpenSummaryInfo(m_pDbBase, docLock, held); FAILED(hr)) return hr;
  AcDbDatabaseSummaryInfo* pDBSI = held.get();
  KVSVariant text(value);
  const KvsStringW stValue(static_cast<const WCHAR*>(text));
  HostText existing;
  Acad::ErrorStatus es = pDBSI->getCustomSummaryInfo(key.GetString(), existing.text) == Acad::eOk
                             ? pDBSI->setCustomSummaryInfo(key.GetString(), stValue.GetString())
                             : pDBSI->addCustomSummaryInfo(key.GetString(), stValue.GetString());
  RETERRIF(es != Acad::eOk, E_FAIL);
  RETERRIF(Acad::eOk != (es = acdbPutSummaryInfo(pDBSI, m_pDbBase)), E_FAIL);
  return S_OK;
}

// ---- Albums ----------------------------------------------------------------------------------------

namespace {

using GetDocumentAlbumFn = HRESULT (*)(void* document, void** album);
using SetDocumentAlbumFn = HRESULT (*)(void* document, void* album);

// The export of the name; null without the module or the export.
template <class Fn>
Fn AlbumExport(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

HRESULT CKvDocument::getAlbums(MComQIPtr<IKvObject, &IID_IKvObject>& albums) {
  albums.Release();
  const auto getAlbum = AlbumExport<GetDocumentAlbumFn>(AlbumModule(), "GetDocumentAlbum");
  if (!getAlbum) return E_NOINTERFACE;
  void* album = nullptr;
  const HRESULT hr = getAlbum(static_cast<IKvDocument*>(this), &album);
  if (auto* object = static_cast<IKvObject*>(album)) {
    albums = object;
    object->Release();
  }
  return hr;
}

HRESULT CKvDocument::setAlbum(IKvObject* album) {
  const auto setDocumentAlbum = AlbumExport<SetDocumentAlbumFn>(AlbumModule(), "SetDocumentAlbum");
  if (!setDocumentAlbum) return E_NOINTERFACE;
  return setDocumentAlbum(static_cast<IKvDocument*>(this), album);
}
