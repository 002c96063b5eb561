// Layers and symbol names of a drawing.
#include "KVSHostGate/KvLayers.h"

#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "EntCvt/CEntCvt.h"
#include "Styles/StyleTables.h"

#include <IKvDocuments.h>
#include <KvsDebug.h>
#include <KvxCtl/KvxCtl.h>
#include <Windows/Strings.h>

#include <Host/AcAp.h>

#include <string_view>

namespace {

constexpr const WCHAR* kInvisibleLayer = u"QX_INVISIBLE";
// The colour index of the unplotted layer.
constexpr Adesk::UInt16 kUnplottedColorIndex = 254;

void Answer(AcDbObjectId* id, const AcDbObjectId& value) {
  if (id) *id = value;
}

bool SameText(const WCHAR* a, const WCHAR* b) { return std::u16string_view(a) == std::u16string_view(b); }

// The layer definition the database's platform document gives for the name; false when the database
// has no platform document or the document does not define the layer.
bool DocumentLayerDefinition(AcDbDatabase* pDb, const WCHAR* name, KvsLayerDefinition& definition) {
  IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(pDb, false);
  if (!document) return false;
  MComQIPtr<IKvDocumentParams, &IID_IKvDocumentParams> params(document->params());
  return params && params->GetLayerDefinition(name, definition) == S_OK;
}

// The properties a new layer gets by its name (the record is not in the database yet).
void SetNewLayerProperties(AcDbLayerTableRecord* pLTR, const WCHAR* name, AcDbDatabase* pDb) {
  const WCHAR* unplotted = KvGetUnplottedLayerName();
  if (unplotted && *unplotted && lstrcmpiW(name, unplotted) == 0) {
    pLTR->setIsPlottable(false);
    AcCmColor color;
    (void)color.setColorIndex(kUnplottedColorIndex);  // a constant
    pLTR->setColor(color);
    return;
  }
  if (SameText(name, kInvisibleLayer)) {
    pLTR->setIsOff(true);
    return;
  }
  KvsLayerDefinition definition;
  if (!DocumentLayerDefinition(pDb, name, definition)) return;
  pLTR->setColor(CEntCvt::ColorToAc(definition.color));
  // The conversion answers only lineweights the host takes; the linetype is the drawing's own record.
  (void)pLTR->setLineWeight(CEntCvt::LineWeightToAc(definition.lineWeight));
  const AcDbObjectId linetype = CEntCvt::GetLinetypeIdByName(definition.linetype, pDb, true);
  if (!linetype.isNull()) (void)pLTR->setLinetypeObjectId(linetype);
  pLTR->setIsPlottable(definition.plottable);
  // The platform's description: the layer is made without one the host refuses.
  LOGERRIF(!definition.description.IsEmpty() && pLTR->setDescription(definition.description) != Acad::eOk,
           E_FAIL);
}

}  // namespace

HRESULT KvCreateLayer(const WCHAR* name, AcDbObjectId* id, AcDbDatabase* database) {
  AcDbDatabase* pDb = database;
  if (!name || !pDb) return E_POINTER;
  if (!*name) {
    Answer(id, pDb->clayer());
    return S_FALSE;
  }
  AcAxDocLock lock(pDb);
  AcDbLayerTable* pLT = nullptr;
  if (Acad::eOk != pDb->getLayerTable(pLT, AcDb::kForWrite)) {
    ReportError(E_FAIL, u"RETERRIF marco, expr: Acad::eOk != pDb->getSymbolTable(pLT, AcDb::kForWrite) ",
                __FILE__, __LINE__);
    return E_FAIL;
  }
  AcDbObjectId existing;
  if (pLT->getAt(name, existing) == Acad::eOk) {
    pLT->close();
    Answer(id, existing);
    return S_FALSE;
  }
  auto* pLTR = new AcDbLayerTableRecord;
  if (acdbSNValid(name, 0) != RTNORM || pLTR->setName(name) != Acad::eOk) {
    delete pLTR;
    pLT->close();
    return E_INVALIDARG;
  }
  SetNewLayerProperties(pLTR, name, pDb);
  AcDbObjectId made;
  if (pLT->add(made, pLTR) != Acad::eOk) {
    delete pLTR;
    pLT->close();
    return E_FAIL;
  }
  pLTR->close();
  pLT->close();
  Answer(id, made);
  return S_OK;
}

AcDbObjectId KvGetLayerId(AcDbObjectId& id, const WCHAR* name, bool create, AcDbDatabase* database) {
  AcDbDatabase* pDb = database;
  id = AcDbObjectId();
  RETERRIF3(!pDb, E_INVALIDARG, id);
  if (!name || !*name) {
    id = pDb->clayer();
    return id;
  }
  AcDbLayerTable* pLT = nullptr;
  RETERRIF3(Acad::eOk != pDb->getLayerTable(pLT, AcDb::kForRead), E_FAIL, id);
  AcDbObjectId idLayer;
  if (pLT->getAt(name, idLayer) != Acad::eOk) idLayer = AcDbObjectId();
  pLT->close();
  if (idLayer.isNull() && create) {
    const KvsStringW stName(name);
    ERRRET3(KvCreateLayer(stName, &idLayer, pDb), id);
  }
  id = idLayer;
  return id;
}

ACHAR* KvGetSymbolName(const AcDbObjectId& id) { return KvGetSymbolName<AcDbSymbolTableRecord>(id); }

HRESULT KvGetLayerNames(KvsArray<KvsStringW>& names, AcDbDatabase* database) {
  names.RemoveAll();
  AcDbDatabase* pDb = database;
  AcDbLayerTable* pLT = nullptr;
  if (!pDb || pDb->getLayerTable(pLT, AcDb::kForRead) != Acad::eOk) {
    kvs::gate::TraceStyleTable(u"Cant get AcDbLayerTable", __FILE__, __LINE__);
    return E_FAIL;
  }
  // A table without an iterator is traced there and leaves the list empty.
  kvs::gate::AppendRecordNames(*pLT, names, [](const AcDbSymbolTableRecord& record) { return !record.isDependent(); });
  pLT->close();
  return S_OK;
}
