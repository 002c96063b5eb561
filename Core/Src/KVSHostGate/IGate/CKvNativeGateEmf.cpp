// The native gate's metafile slots: a window of the current space, a set of objects, or a whole space
// drawn by CKvEmfExporter.
#include "CodeEmf/CKvEmfExporter.h"
#include "Documents/CKvDocumentManager.h"
#include "Documents/CKvDocumentSwitch.h"
#include "GateUtils/CurrentSpace.h"
#include "IGate/CKvNativeGate.h"
#include "Managers/IdLinkMap.h"
#include "Resources/GateStrings.h"

#include <IKvDocuments.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsEmfParams.h>

#include <Host/AcAp.h>
#include <Host/AcDbSymbolTables.h>
#include <MFC/Afx.h>

#include <string>

namespace {

// Strictly inside the window: an entity touching its border is left out.
bool InsideWindow(const AcDbExtents& box, const KvsEmfParams& options) {
  // All four comparisons are strict. With origin (0, 0), width 100 and height 50, a box from (10,
  // 10) to (99, 40) passes, while one whose right edge lies at exactly 100 fails.
  return box.minPoint().x > options.origin.x && box.minPoint().y > options.origin.y &&
         box.maxPoint().x < options.origin.x + options.width && box.maxPoint().y < options.origin.y + options.height;
}

// The work ids (made where missing) of the record's entities that pass the filter, erased ones skipped;
// E_FAIL when the record or its iterator is not available.
template <class Filter>
HRESULT SpaceEntityIds(const AcDbObjectId& recordId, KvsArray<kvsWorkID>& ids, Filter take) {
  AcDbBlockTableRecord* record = nullptr;
  if (acdbOpenObject(record, recordId, AcDb::kForRead) != Acad::eOk) return E_FAIL;
  AcDbBlockTableRecordIterator* iterator = nullptr;
  if (record->newIterator(iterator, true, true) != Acad::eOk || !iterator) {
    record->close();
    return E_FAIL;
  }
  for (iterator->start(true, true); !iterator->done(); iterator->step(true, true)) {
    AcDbEntity* entity = nullptr;
    // An entity that cannot be opened is passed over and the walk goes on, so one such object does
    // not fail the whole list.
    if (iterator->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
    if (take(*entity)) ids.Add(gIdsManager.getKvsIdByAcadId(entity->objectId(), true));
    entity->close();
  }
  // newIterator hands the iterator to the caller, so it is deleted here, while the record it walks
  // is still open.
  delete iterator;
  record->close();
  return S_OK;
}

}  // namespace

HRESULT CKvNativeGate::createEmf(HENHMETAFILE* metafile, const KvsEmfParams* options) {
  if (!options) return E_POINTER;
  // Without window selection an empty id set is passed on, which makes the overload below ask the
  // user to pick the objects.
  if (!options->selectByWindow) return createEmf(metafile, KvsArray<kvsWorkID>(), options);
  // Written as negated comparisons so that a NaN size, like zero or a negative one, also means "no
  // window" and draws the whole current space.
  if (!(options->width > 0.0) || !(options->height > 0.0)) {
    IKvDocumentPtr document = gKvDocManager.GetWorkingDocument();
    IKvDocumentPtr space;
    RETERRIF(!document.p || FAILED(document.p->getCurrentSpace(space)) || !space.p, E_FAIL);
    return createEmf(metafile, space.p->getWorkID(), options);
  }
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  RETERRIF(!database, E_FAIL);
  // The lock lasts until this method returns, so it also covers the sorting and the nested
  // createEmf call.
  AcAxDocLock lock(database);
  AcDbBlockTable* blocks = nullptr;
  if (database->getBlockTable(blocks, AcDb::kForRead) != Acad::eOk) return E_FAIL;
  AcDbObjectId recordId;
  const Acad::ErrorStatus found = blocks->getAt(KvGetCurrentSpaceName().c_str(), recordId);
  blocks->close();
  if (found != Acad::eOk) return E_FAIL;
  KvsArray<kvsWorkID> ids;
  const HRESULT hr = SpaceEntityIds(recordId, ids, [&](const AcDbEntity& entity) {
    AcDbExtents box;
    // An entity that reports no extents cannot be placed against the window and is left out.
    return entity.getGeomExtents(box) == Acad::eOk && InsideWindow(box, *options);
  });
  if (FAILED(hr)) return hr;
  // The result is not tested: SortByDrawOrder writes the ids back only after all its checks pass,
  // so on failure they keep the record's order and are still drawn.
  SortByDrawOrder(ids);
  return createEmf(metafile, ids, options);
}

HRESULT CKvNativeGate::createEmf(HENHMETAFILE* metafile, const KvsArray<kvsWorkID>& ids,
                                 const KvsEmfParams* options) {
  if (!metafile || !options) return E_POINTER;
  *metafile = nullptr;
  KvsArray<kvsWorkID> selected(ids);
  // An empty set from any caller leads to interactive selection; a cancelled, failed or empty pick
  // ends in E_ABORT. Only picked ids are sorted here, so ids passed in are drawn in the order
  // given.
  if (selected.GetSize() == 0) {
    const std::u16string prompt =
        kvs::gate::LoadGateString(AfxGetResourceHandle(), kvs::gate::IDS_SELECT_OBJECTS);
    if (!gpKvObjManager || FAILED(gpKvObjManager->SelectObjects(selected, 0, prompt.c_str())) ||
        selected.GetSize() == 0)
      return E_ABORT;
    SortByDrawOrder(selected);
  }
  AcDbObjectIdArray hostIds;
  RETERRIF(!gIdsManager.getIdsByKvsIds(hostIds, selected), E_FAIL);
  AcDbObjectIdArray mapped;
  for (int i = 0; i < hostIds.length(); ++i)
    if (!hostIds[i].isNull()) mapped.append(hostIds[i]);
  if (mapped.isEmpty()) return S_FALSE;
  // Either every object has a host id or nothing is drawn. If one of three host ids is null,
  // mapped holds two and the call fails; if all are null, the test above has already answered
  // S_FALSE.
  RETERRIF(mapped.length() != hostIds.length(), E_FAIL);

  // The first object's database picks the drawing to switch to, which is why the empty test must
  // come first. The switch object stays in scope until the export is done.
  CKvDocumentSwitch documentSwitch(mapped[0].database());
  CKvEmfExporter exporter;
  exporter.TakeParams(*options);
  HENHMETAFILE result = nullptr;
  if (!exporter.Export(mapped, result)) return E_FAIL;
  *metafile = result;
  return S_OK;
}

HRESULT CKvNativeGate::createEmf(HENHMETAFILE* metafile, const kvsWorkID& spaceId, const KvsEmfParams* options) {
  if (!options) return E_POINTER;
  // The metafile pointer is not tested here; the id-set overload does that before writing to it.
  const AcDbObjectId recordId = gIdsManager.getIdByKvsId(spaceId);
  CKvDocumentSwitch documentSwitch(recordId.database());
  KvsArray<kvsWorkID> ids;
  const HRESULT hr = SpaceEntityIds(recordId, ids, [](const AcDbEntity&) { return true; });
  if (FAILED(hr)) return hr;
  SortByDrawOrder(ids);
  return createEmf(metafile, ids, options);
}
