// The style manager: layers, linetypes and their combo boxes, the colour dialog and the drawing values.
#include "Styles/CKvLayer.h"
#include "Styles/CKvLinetypeComboBox.h"
#include "Styles/CKvStyleManager.h"
#include "Styles/KvGetSysVarInt.h"
#include "Styles/KvScale.h"
#include "Styles/StyleTables.h"

#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "KVSHostGate/KvLayers.h"
#include "EntCvt/CEntCvt.h"
#include "EventsCaller/CEventsCaller.h"

#include <KvsDebug.h>

#include <Host/AcEd.h>

namespace {

// The implementing document of a platform document, with the reference that keeps it alive.
struct DocumentRef {
  // Serves layers, linetypes, their combo boxes, the colour dialog and a few drawing values,
  // mostly by turning a slot call into a short read of a host database. Name lists open a table,
  // copy the names and close it again within the call, while changes are handed on to
  // KvCreateLayer, setClayer and KvScale. The combo box methods only turn a document into its
  // database and forward to CKvLinetypeComboBox and its helpers. Methods that need a document's
  // database hold a DocumentRef, or resolve it through DocumentDatabase with the working database
  // as fallback.
  explicit DocumentRef(IKvDocumentPtr document) : holder(std::move(document)), p(AsDocument(holder.p)) {}
  // Must stay declared before p: members are initialised in declaration order, and p is taken from
  // holder.
  IKvDocumentPtr holder;
  CKvDocument* p;
};

// The colour of the database's current layer; an unset colour when there is none.
AcCmColor CurrentLayerColor(AcDbDatabase* database) {
  AcCmColor colour;
  AcDbObject* object = nullptr;
  if (!database || acdbOpenObject(object, database->clayer(), AcDb::kForRead) != Acad::eOk) return colour;
  // The cast gives null for an object of another class, which leaves the colour unset; the object
  // is closed either way.
  if (auto* layer = AcDbLayerTableRecord::cast(object)) colour = layer->color();
  object->close();
  return colour;
}

}  // namespace

// ---- Layers -----------------------------------------------------------------------------------------

IKvStyleManager::LayerPtr CKvStyleManager::GetLayer(const WCHAR* name) {
  // Unlike the style lookups, an empty name has no fallback here and gives an empty pointer.
  if (!KVS_WORKDB || !name || !*name) return LayerPtr();
  MObjPtr<CKvLayer> layer(new CKvLayer);
  if (!layer->Load(name)) return LayerPtr();
  return LayerPtr(layer.p);
}

KvsStringW CKvStyleManager::CurrentLayer() {
  AcDbDatabase* pDb = KVS_WORKDB;
  const KvsStringW name = pDb ? kvs::gate::SymbolRecordName(pDb->clayer()) : KvsStringW();
  // Every drawing has a layer "0", so it is the answer when there is no working database or the
  // name comes back empty.
  return name.IsEmpty() ? KvsStringW(u"0") : name;
}

HRESULT CKvStyleManager::SetCurrentLayer(const WCHAR* name) {
  AcDbDatabase* pDb = KVS_WORKDB;
  RETERRIF(!pDb, E_FAIL);
  AcDbLayerTable* pLT = nullptr;
  RETERRIF(Acad::eOk != pDb->getLayerTable(pLT, AcDb::kForRead), E_FAIL);
  // A new id is null and a null name never sets it, so the one test after the table is closed
  // refuses both a missing name and an unknown layer.
  AcDbObjectId id;
  if (name) pLT->getAt(name, id);
  pLT->close();
  RETERRIF(id.isNull(), E_INVALIDARG);
  // The host refuses a frozen layer: that is a failure, not success.
  RETERRIF(Acad::eOk != pDb->setClayer(id), E_FAIL);
  return S_OK;
}

HRESULT CKvStyleManager::GetLayerNames(KvsArray<KvsStringW>& names) {
  names.RemoveAll();
  AcDbDatabase* pDb = KVS_WORKDB;
  RETERRIF(!pDb, E_FAIL);
  // A drawing that is being destroyed is refused before its layer table is touched; names is
  // already empty then.
  RETERRIF(gEventsCaller.isInDestroy(pDb), E_FAIL);
  AcDbLayerTable* pLT = nullptr;
  if (pDb->getLayerTable(pLT, AcDb::kForRead) != Acad::eOk) {
    kvs::gate::TraceStyleTable(u"Cant get AcDbLayerTable", __FILE__, __LINE__);
    return E_FAIL;
  }
  kvs::gate::AppendRecordNames(*pLT, names, [](const AcDbSymbolTableRecord& record) { return !record.isDependent(); });
  pLT->close();
  return S_OK;
}

HRESULT CKvStyleManager::CreateLayer(const WCHAR* name, IKvLayer** layer) {
  if (layer) *layer = nullptr;
  // Held until the method returns, so the document outlives the use of its database below.
  const DocumentRef working(gKvDocManager.GetWorkingDocument());
  CKvDocument* pWD = working.p;
  RETERRIF(!pWD, E_FAIL);
  const KvsStringW stName(name ? name : u"");
  const HRESULT hr = KvCreateLayer(stName, NULL, pWD->m_pDbBase);
  if (FAILED(hr)) {
    ReportError(hr, u"ERRRET2 marco, expr:KvCreateLayer(stName, NULL, pWD->m_pDbBase) ", __FILE__, __LINE__);
    return hr;
  }
  if (layer) {
    LayerPtr made = GetLayer(stName);
    RETERRIF(!made, E_FAIL);
    *layer = made.Detach();
  }
  // The code from KvCreateLayer is passed on as it came, so a success code other than S_OK reaches
  // the caller.
  return hr;
}

// ---- Scale ------------------------------------------------------------------------------------------

HRESULT CKvStyleManager::SetCurrentScale(double rScale, bool fDrawing) {
  // The base must take the new scale first, because the value read back below replaces the
  // argument before KvScale sees it.
  ERRRET2(KvStyleManagerPrototype::SetCurrentScale(rScale, fDrawing));
  // The drafting-standard scale is the one the drawing's variables follow.
  rScale = GetCurrentScale(true);
  ERRRET2(KvScale::SetCurrentScale(rScale, fDrawing, KVS_WORKDB));
  return S_OK;
}

// ---- Linetypes and their combo boxes ----------------------------------------------------------------

HRESULT CKvStyleManager::GetLinetypeNames(KvsArray<KvsStringW>& names, IKvDocument* document) {
  names.RemoveAll();
  // A null document stands for the working one; the reference is kept while its database is
  // walked.
  const DocumentRef pDoc(document ? IKvDocumentPtr(document) : gKvDocManager.GetWorkingDocument());
  RETERRIF(!pDoc.p || !pDoc.p->m_pDbBase, E_FAIL);
  AcDbLinetypeTable* pLT = nullptr;
  RETERRIF(Acad::eOk != pDoc.p->m_pDbBase->getLinetypeTable(pLT, AcDb::kForRead), E_FAIL);
  AcDbLinetypeTableIterator* pLTI = nullptr;
  // The iterator belongs to this method. Nothing in the loop returns, an unreadable record only
  // being skipped, so the delete after it is reached.
  const Acad::ErrorStatus es = pLT->newIterator(pLTI);
  pLT->close();
  RETERRIF(es != Acad::eOk, E_FAIL);
  const AcDbObjectId byBlock = pDoc.p->m_pDbBase->byBlockLinetype();
  const AcDbObjectId byLayer = pDoc.p->m_pDbBase->byLayerLinetype();
  for (; !pLTI->done(); pLTI->step()) {
    AcDbLinetypeTableRecord* pLTR = nullptr;
    CONTINUEERRIF(Acad::eOk != pLTI->getRecord(pLTR, AcDb::kForRead), E_FAIL);
    const AcDbObjectId id = pLTR->objectId();
    // Only ByBlock and ByLayer are dropped; Continuous stays in this list, whereas the combo box
    // adds it separately.
    if (!pLTR->isDependent() && id != byBlock && id != byLayer) {
      const ACHAR* stName = nullptr;
      LOGERRIF(Acad::eOk != pLTR->getName(stName), E_FAIL);
      if (stName) names.Add(KvsStringW(stName));
    }
    pLTR->close();
  }
  delete pLTI;
  return S_OK;
}

HWND CKvStyleManager::CreateLinetypeCombo(int x, int y, int width, int height, HWND parent, UINT id,
                                          IKvDocument* document, bool withByObject, bool themed) {
  // A null document gives a null database, which CreateBox replaces with the working one.
  return CKvLinetypeComboBox::CreateBox(x, y, width, height, parent, id, DocumentDatabase(document), withByObject,
                                        themed);
}

void CKvStyleManager::DestroyLinetypeCombo(HWND window) {
  kvs::gate::DestroyLinetypeComboBox(window);
}

HRESULT CKvStyleManager::FillLinetypeCombo(HWND window, IKvDocument* document, bool withByObject, bool themed) {
  CKvLinetypeComboBox* pLTCB = kvs::gate::LinetypeComboBoxOf(window);
  RETERRIF(!pLTCB, E_INVALIDARG);
  AcDbDatabase* pBase = DocumentDatabase(document);
  // The fallback is needed here because Fill, unlike CreateBox, does not replace a null database:
  // Init refuses it.
  if (!pBase) pBase = KVS_WORKDB;
  RETERRIF(!pBase, E_FAIL);
  // Passes on the 1 that means the box was already up to date.
  return pLTCB->Fill(pBase, withByObject, themed);
}

KvsStringW CKvStyleManager::GetLinetypeName(std::int32_t code, IKvDocument* document) {
  AcDbDatabase* pDb = DocumentDatabase(document);
  if (!pDb) pDb = KVS_WORKDB;
  if (!pDb) return KvsStringW();
  switch (code) {
    case -3:
      return kvs::gate::SymbolRecordName(pDb->continuousLinetype());
    case -2:
      return kvs::gate::SymbolRecordName(pDb->byBlockLinetype());
    case -1:
      return kvs::gate::SymbolRecordName(pDb->byLayerLinetype());
    default:
      return KvsStringW();
  }
}

// ---- Colour, names and drawing values ---------------------------------------------------------------

DWORD CKvStyleManager::SelectColor(DWORD colour) {
  // chosen goes into the dialog as the preselected colour and comes out as the user's choice. The
  // layer colour lets the dialog show what ByLayer stands for at present.
  AcCmColor chosen = CEntCvt::ColorToAc(colour);
  const AcCmColor layerColour = CurrentLayerColor(KVS_WORKDB);
  // On cancel the caller's own word is returned, not one that went through the conversion and
  // back.
  if (!acedSetColorDialogTrueColor(chosen, true, layerColour, kAllTabs)) return colour;
  return CEntCvt::ColorFromAc(chosen);
}

KvsStringW CKvStyleManager::GetStandardStyleName() {
  return KvsStringW(u"DU Dizozevi");
}

std::int32_t CKvStyleManager::GetUnitsPrecision(bool linear) {
  AcDbDatabase* pDb = KVS_WORKDB;
  if (!pDb) return 0;
  return linear ? pDb->luprec() : pDb->auprec();
}

double CKvStyleManager::GetLinetypeScale() {
  AcDbDatabase* pDb = KVS_WORKDB;
  // Without a drawing the neutral factor 1.0 is given, so lengths multiplied by it stay unchanged.
  return pDb ? pDb->ltscale() : 1.0;
}

HRESULT CKvStyleManager::GetSnapModes(std::int32_t& osmode, std::int32_t& autosnap) {
  osmode = KvGetSysVarInt(u"OSMODE", 0);
  autosnap = KvGetSysVarInt(u"AUTOSNAP", 0);
  return S_OK;
}

bool CKvStyleManager::IsRtf(const WCHAR* text) {
  if (!text) return false;
  constexpr char16_t kHeader[] = u"{\\rtf";
  // Only the five visible characters are compared, not the terminator of kHeader, so a text
  // starting with {\rtf1 matches. The test is case-sensitive and allows no leading blank; {\rt
  // fails at index 4, where its terminator meets the f.
  for (int i = 0; i < 5; ++i) {
    if (text[i] != kHeader[i]) return false;  // a shorter text stops at its terminator
  }
  return true;
}

// Works as a simple claim: a non-zero value takes the free slot and gets 0, while a taken slot
// answers 1 and keeps its value. Calls with 7, 7, 0 and 9 give 0, 1, 0 and 0. Even the value
// already held is refused, and 0 releases the slot whoever took it.
DWORD CKvStyleManager::SetExclusive(DWORD value) {
  if (value == 0) {
    m_exclusive = 0;
    return 0;
  }
  if (m_exclusive != 0) return 1;
  m_exclusive = value;
  return 0;
}
