// Exporting host objects to a new drawing file.
//
// Implementation notes: the new drawing gets a platform document as soon as it exists, so the
// platform's parameters and the ZEVove module's data can follow the objects. Where the export gives up
// after that, it only deletes the database: the database's destruction notice drops its document.
// After a successful write-out the export drops the document itself before deleting the database.
#include "GateUtils/ExportObjectsToFile.h"

#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "GateUtils/HostAnswers.h"
#include "KVSHostGate/KvDimStyles.h"
#include "KVSHostGate/KvReplaceByParts.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "Resources/GateStrings.h"
#include "Styles/StyleTables.h"

#include <IKvEntities.h>
#include <KvMVGlobal.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcAp.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbSymbolTables.h>
#include <MFC/Afx.h>
#include <MFC/AfxDlgs.h>
#include <Windows/Kernel.h>

#include <set>

namespace {

constexpr double kFormatMargin = 40.0;  // times the current scale, around the objects
constexpr double kZoomMargin = 1.1;
constexpr int kExportDrawingVersion = 33;
constexpr const WCHAR* kDrawingFilter = u"Dwg file (*.dwg)|*.dwg|";

// True when the upper corner is nowhere below the lower one (an empty box is not).
bool IsValid(const AcDbExtents& extents) {
  const AcGePoint3d low = extents.minPoint(), high = extents.maxPoint();
  return low.x <= high.x && low.y <= high.y && low.z <= high.z;
}

// ---- Step 1: the objects ----

// The user's selection as host ids (ids without a host object are left out).
HRESULT SelectIds(AcDbObjectIdArray& ids) {
  const std::u16string prompt = kvs::gate::LoadGateString(AfxGetResourceHandle(), kvs::gate::IDS_SELECT_OBJECTS);
  KvsArray<kvsWorkID> selected;
  if (!gpKvObjManager || FAILED(gpKvObjManager->SelectObjects(selected, 0, prompt.c_str()))) return E_FAIL;
  AcDbObjectIdArray hostIds;
  gIdsManager.getIdsByKvsIds(hostIds, selected);
  for (int i = 0; i < hostIds.length(); ++i)
    if (!hostIds[i].isNull()) ids.append(hostIds[i]);
  return ids.isEmpty() ? E_FAIL : S_OK;
}

// Every entity of the working drawing's current space.
HRESULT CurrentSpaceIds(AcDbObjectIdArray& ids) {
  IKvDocumentPtr current = gKvDocManager.GetCurrentSpaceDocument();
  CKvDocument* pAS = AsDocument(current.p);
  RETERRIF(!pAS, E_FAIL);
  AcDbBlockTableRecord* pSpaceRecord = nullptr;
  RETERRIF(Acad::eOk != acdbOpenObject(pSpaceRecord, pAS->m_idTableRecord, AcDb::kForRead), E_FAIL);
  AcDbBlockTableRecordIterator* pIter = nullptr;
  pSpaceRecord->newIterator(pIter);
  if (!pIter) pSpaceRecord->close();
  RETERRIF(!pIter, E_FAIL);
  for (pIter->start(); !pIter->done(); pIter->step()) {
    AcDbEntity* pEntity = nullptr;
    CONTINUEERRIF(Acad::eOk != pIter->getEntity(pEntity, AcDb::kForRead), E_FAIL);
    ids.append(pEntity->objectId());
    pEntity->close();
  }
  delete pIter;
  pSpaceRecord->close();
  return S_OK;
}

// Appends the ids given that are not listed yet, in their order: an id given twice is written once, and
// a single block reference given twice still gives the base point.
void AppendOnce(const KvsArray<AcDbObjectId>& given, AcDbObjectIdArray& ids, std::set<AcDbObjectId>& listed) {
  for (int i = 0; i < given.GetSize(); ++i)
    if (listed.insert(given[i]).second) ids.append(given[i]);
}

// The ids given, then the current space's entities that are not among them, so an entity given (once
// or more) that is also in the space is written once.
HRESULT GivenAndSpaceIds(const KvsArray<AcDbObjectId>& given, AcDbObjectIdArray& ids) {
  AcDbObjectIdArray space;
  if (FAILED(CurrentSpaceIds(space))) return E_FAIL;
  std::set<AcDbObjectId> listed;
  AppendOnce(given, ids, listed);
  for (int i = 0; i < space.length(); ++i)
    if (listed.count(space[i]) == 0) ids.append(space[i]);
  return S_OK;
}

// ---- Step 3: the ZEVove module, when something loaded it ----

IKvMVGlobal* LoadedMVGlobal() {
  HMODULE module = GetModuleHandleW(KVS_MV_MODULE);
  if (!module) return nullptr;
  auto** global = reinterpret_cast<IKvMVGlobal**>(reinterpret_cast<void*>(GetProcAddress(module, KVS_MV_GLOBAL_EXPORT)));
  return global ? *global : nullptr;
}

// The module keeps document data only for these products.
bool MVProduct() {
  const std::int32_t product = gpKvContext ? gpKvContext->GetProductCode() : 0;
  return product == 8 || product == 2;
}

// ---- Step 4: base point and extents ----

// extents: of every entity that opens; base: a single block reference's position, else the lower
// corner of the extents (the origin when no entity has extents).
void MeasureObjects(const AcDbObjectIdArray& ids, AcGePoint3d& base, AcDbExtents& extents) {
  bool blockBase = false;
  for (int i = ids.length() - 1; i >= 0; --i) {
    AcDbEntity* pEntity = nullptr;
    if (FAILED(OpenObject(pEntity, ids[i], AcDb::kForRead)) || !pEntity) continue;
    if (ids.length() == 1) {
      if (AcDbBlockReference* pRef = AcDbBlockReference::cast(pEntity)) {
        base = pRef->position();
        blockBase = true;
      }
    }
    AcDbExtents entityExtents;
    if (pEntity->getGeomExtents(entityExtents) == Acad::eOk) extents.addExt(entityExtents);
    CloseObject(pEntity);
  }
  if (blockBase) return;
  base = IsValid(extents) ? extents.minPoint() : AcGePoint3d();
}

// ---- Step 6: the drawing format ----

// The format added to the working drawing for the export; empty when there is none or it was dropped.
struct Format {
  MComQIPtr<IKvObject, &IID_IKvObject> object;
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> dbObject;  // the format's secondary interface
};

// Makes the format around the extents and adds it to the working drawing; base becomes its base point.
// Without the format (not made, or dropped by the user's edit) the export goes on without one.
Format AddFormat(const AcDbExtents& extents, bool edit, AcGePoint3d& base, AcDbObjectIdArray& ids) {
  Format format;
  IKvObject* created = nullptr;
  if (!gpKvObjManager || FAILED(gpKvObjManager->CreateObject(CLSID_KvDrawingFormat, &created)) || !created) {
    KvsLogRecord(__FILE__, __LINE__).Append(u"Can not create format");
    return format;
  }
  format.object = created;
  created->Release();
  MComQIPtr<IKvEntity, &IID_IKvEntity> entity;
  entity = static_cast<IKvObject*>(format.object);
  format.dbObject = static_cast<IKvObject*>(format.object);
  if (!entity || !format.dbObject) {
    KvsLogRecord(__FILE__, __LINE__).Append(u"Can not create format");
    return Format();
  }

  // Objects without extents get a format around the base point.
  const bool hasExtents = IsValid(extents);
  kvsBoundBlock box(ac2kv(hasExtents ? extents.minPoint() : base), ac2kv(hasExtents ? extents.maxPoint() : base));
  box.setToBox(true);
  box.swell(kFormatMargin * (gpKvStyleManager ? gpKvStyleManager->GetCurrentScale(true) : 1.0));
  entity->setBox(box);
  gpKvObjManager->AddObject(format.object);
  KvGePoint3d point = ac2kv(base);
  entity->getBasePoint(point);
  base = kv2ac(point);
  if (edit && entity->onEdit(point, KVS_EDIT_PLACE) != 0) {
    gpKvObjManager->RemoveObject(format.object->getWorkID());
    return Format();
  }
  format.dbObject->update();
  ids.append(gIdsManager.getIdByKvsId(format.object->getWorkID()));
  return format;
}

// ---- Step 10: the zoom of the new drawing ----

// The current viewport of the new drawing's current space shows its extents with a margin, centred.
void ZoomToExtents(AcDbDatabase* pDb) {
  // Empty until an entity adds its extents.
  AcDbExtents extents;
  AcDbBlockTableRecord* pSpace = nullptr;
  if (acdbOpenObject(pSpace, pDb->currentSpaceId(), AcDb::kForRead) != Acad::eOk) return;
  AcDbBlockTableRecordIterator* pIter = nullptr;
  if (pSpace->newIterator(pIter) == Acad::eOk && pIter) {
    for (pIter->start(); !pIter->done(); pIter->step()) {
      AcDbEntity* pEntity = nullptr;
      if (pIter->getEntity(pEntity, AcDb::kForRead) != Acad::eOk) continue;
      AcDbExtents entityExtents;
      if (pEntity->getGeomExtents(entityExtents) == Acad::eOk) extents.addExt(entityExtents);
      pEntity->close();
    }
  }
  delete pIter;
  const AcDbObjectId layoutId = pSpace->getLayoutId();
  pSpace->close();

  if (!IsValid(extents)) return;
  AcDbLayout* pLayout = nullptr;
  if (acdbOpenObject(pLayout, layoutId, AcDb::kForRead) != Acad::eOk) return;
  pLayout->close();
  AcDbViewportTable* pViewports = nullptr;
  if (pDb->getViewportTable(pViewports, AcDb::kForRead) != Acad::eOk) return;
  AcDbViewportTableRecord* pView = nullptr;
  const Acad::ErrorStatus es = pViewports->getAt(u"*Active", pView, AcDb::kForWrite);
  pViewports->close();
  if (es != Acad::eOk) return;
  const AcGePoint3d low = extents.minPoint(), high = extents.maxPoint();
  // Extents of no width or height (the objects on one line) are refused: the view keeps its own size.
  LOGERRIF(
      !AllTaken({pView->setWidth(kZoomMargin * (high.x - low.x)),
                 pView->setHeight(kZoomMargin * (high.y - low.y)),
                 pView->setCenterPoint(AcGePoint2d(0.0, 0.0)), pView->setTarget(low + (high - low) / 2.0)}),
      E_FAIL);
  pView->close();
}

// ---- Step 11: the file ----

// The path the user gives in the module's save dialog; false when cancelled.
bool AskPath(KvsStringW& path) {
  CFileDialog dialog(FALSE, u"dwg", nullptr, OFN_HIDEREADONLY, kDrawingFilter);
  if (dialog.DoModal() != IDOK) return false;
  path = static_cast<const WCHAR*>(dialog.GetPathName());
  return true;
}

}  // namespace

HRESULT ExportObjectsToFile(const KvsArray<AcDbObjectId>& ids, const KvsExportParams& options) {
  AcDbObjectIdArray objects;
  if (options.bAllObjects) {
    if (FAILED(GivenAndSpaceIds(ids, objects))) return E_FAIL;
  } else if (ids.GetSize() == 0) {
    if (FAILED(SelectIds(objects))) return E_FAIL;
  } else {
    std::set<AcDbObjectId> listed;
    AppendOnce(ids, objects, listed);
  }

  AcDbDatabase* pWorkDb = KVS_WORKDB;
  RETERRIF(!pWorkDb, E_FAIL);
  AcAxDocLock lock(pWorkDb);
  auto* pNewDb = new AcDbDatabase(true, true);
  RETERRIF(!pNewDb, E_OUTOFMEMORY);
  IKvDocumentPtr newDocument = gKvDocManager.GetOrCreateDocument(pNewDb, true);
  // Gives up the new drawing: no reference to its document outlives the database.
  auto discard = [&] {
    newDocument.Release();
    delete pNewDb;
  };

  IKvMVGlobal* pMV = LoadedMVGlobal();
  const bool mvDocuments = pMV && MVProduct();
  if (newDocument) {
    IKvDocumentPtr currentDocument = gKvDocManager.GetCurrentDocument();
    if (currentDocument) {
      MComQIPtr<IKvDocumentParams, &IID_IKvDocumentParams> params;
      params = currentDocument->params();
      if (params) params->ApplyTo(newDocument);
    }
    if (mvDocuments) {
      KvMVDocumentState state;
      pMV->ReadDocumentState(currentDocument, state);
      pMV->WriteDocumentState(newDocument, state);
    }
  }

  AcGePoint3d base;
  AcDbExtents extents;
  MeasureObjects(objects, base, extents);
  if (gpKvDefParamManager && gpKvDefParamManager->GetDefParam(KVS_PARAM_STANDARD_STYLES, 0x8000, 0))
    RefreshDrawingStyles(pNewDb, false, true);
  const Format format = options.bFormat ? AddFormat(extents, options.bEditFormat, base, objects) : Format();

  AcDbDatabase* pTempDb = nullptr;
  const Acad::ErrorStatus written = pWorkDb->wblock(pTempDb, objects, AcGePoint3d());
  // The format was added to the working drawing only to be written out with the objects.
  if (format.dbObject) format.dbObject->erase();
  if (written != Acad::eOk || !pTempDb) {
    delete pTempDb;
    discard();
    return E_FAIL;
  }
  // The objects' base point lands on the new drawing's origin.
  const Acad::ErrorStatus inserted = pNewDb->insert(AcGeMatrix3d::translation(AcGePoint3d() - base), pTempDb, true);
  delete pTempDb;
  // Saving the drawing without the objects would report an export that did not happen.
  if (inserted != Acad::eOk) discard();
  RETERRIF(inserted != Acad::eOk, E_FAIL);
  if (newDocument && mvDocuments) pMV->AttachDocument(newDocument);

  ZoomToExtents(pNewDb);
  KvsStringW path = options.path;
  if (path.IsEmpty() && !AskPath(path)) {
    discard();
    return S_FALSE;
  }
  if (options.bExplode) KvExplodeAllModuleEntities(pNewDb, true);

  const Acad::ErrorStatus saved = pNewDb->saveAs(path, true, kExportDrawingVersion);
  newDocument.Release();
  gKvDocManager.DropDocument(pNewDb);
  discard();
  return saved == Acad::eOk ? S_OK : E_FAIL;
}
