// Replacing entities by their exploded parts.
#include "KVSHostGate/KvReplaceByParts.h"

#include <Host/AcDbDictionary.h>
#include <Host/AcDbSortentsTable.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEdInput.h>
#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <MFC/Afx.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "KVSHostGate/AssociativityContainers.h"
#include "KVSHostGate/KvExplode.h"
#include "KVSHostGate/KvModuleEntities.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "Resources/GateStrings.h"

namespace {

// Erases the parts appended already (they would stand beside the entity they were to replace).
void EraseParts(AcDbObjectIdArray& ids) {
  for (int k = 0; k < ids.length(); ++k) {
    AcDbEntity* appended = nullptr;
    if (acdbOpenObject(appended, ids[k], AcDb::kForWrite) != Acad::eOk) continue;
    appended->erase();
    appended->close();
  }
  ids.removeAll();
}

// Appends the parts to the block, collecting their ids; each appended part leaves the holder. When the
// block refuses one, the parts appended so far are erased (the holder deletes the rest): false, the
// block as it was.
bool AppendParts(AcDbBlockTableRecord* block, KvExplodedParts& parts, AcDbObjectIdArray& ids) {
  for (int i = 0; i < parts.Length(); ++i) {
    AcDbEntity* part = parts.At(i);
    AcDbObjectId id;
    if (block->appendAcDbEntity(id, part) != Acad::eOk) {
      EraseParts(ids);
      return false;
    }
    parts.Take(i)->close();
    ids.append(id);
  }
  return true;
}

// Marks each entity modified (its graphics are about to change) and collects its work id, made when
// missing.
KvsArray<kvsWorkID> TouchAndCollect(const AcDbObjectIdArray& ids) {
  KvsArray<kvsWorkID> workIds;
  for (int i = 0; i < ids.length(); ++i) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, ids[i], AcDb::kForWrite) == Acad::eOk) {
      object->assertWriteEnabled();
      object->close();
    }
    workIds.Add(gIdsManager.getKvsIdByAcadId(ids[i], true));
  }
  return workIds;
}

struct ProgressRelease {
  void operator()(IKvsProgress* progress) const { progress->Release(); }
};

}  // namespace

HRESULT KvReplaceByParts(const AcDbObjectId& id, bool recursive, bool moduleOnly) {
  AcDbEntity* pEnt = nullptr;
  if (OpenObject(pEnt, id, AcDb::kForWrite) != S_OK || !pEnt) return E_FAIL;
  KvExplodedParts parts;
  HRESULT exploded = E_FAIL;
  try {
    exploded = recursive
                   ? KvGetEntityGeometryList(pEnt, parts.Array(), pEnt->database(), moduleOnly, true, true, true)
                   : KvExplodeEntity(pEnt, parts.Array(), pEnt->database(), moduleOnly, true, true, true);
  } catch (...) {
    // The entity is not left open behind an explode that throws.
    CloseObject(pEnt);
    throw;
  }
  if (FAILED(exploded)) {
    // A failed recursive explode hands out a clone of the entity; nothing of it is kept.
    CloseObject(pEnt);
    return E_FAIL;
  }
  AcDbBlockTableRecord* pBlock = nullptr;
  if (acdbOpenObject(pBlock, pEnt->ownerId(), AcDb::kForWrite) != Acad::eOk) {
    CloseObject(pEnt);
    return E_FAIL;
  }
  AcDbObjectIdArray partIds;
  if (!AppendParts(pBlock, parts, partIds)) {
    pBlock->close();
    CloseObject(pEnt);
    return E_FAIL;
  }
  AcDbSortentsTable* pSort = nullptr;
  if (pBlock->getSortentsTable(pSort, AcDb::kForWrite, true) == Acad::eOk) {
    pSort->moveAbove(partIds, id);
    pSort->close();
  }
  pBlock->close();
  const Acad::ErrorStatus erased = pEnt->erase();
  // An entity that stays must not keep its parts beside it.
  LOGERRIF(erased != Acad::eOk, E_FAIL);
  if (erased != Acad::eOk) EraseParts(partIds);
  CloseObject(pEnt);
  return erased == Acad::eOk ? S_OK : E_FAIL;
}

HRESULT KvExplodeAllModuleEntities(AcDbDatabase* database, bool quiet) {
  AcDbDatabase* pDb = database ? database : acdbHostApplicationServices()->workingDatabase();
  RETERRIF(!pDb, E_FAIL);
  const std::unique_ptr<IKvsProgress, ProgressRelease> progress(gpKvContext ? gpKvContext->GetProgress(0, 0) : nullptr);
  AcDbObjectIdArray ids;
  KvListModuleEntities(ids, pDb);
  if (gpKvObjManager) gpKvObjManager->OnIdsHandedOver(TouchAndCollect(ids));

  // Only the entities replaced by their parts count: one that stays (a locked layer, a failed explode)
  // is not exploded.
  const int count = ids.length();
  int exploded = 0;
  for (int k = 0; k < count; ++k) {
    if (progress) progress->SetPos(100 * k / count);
    if (SUCCEEDED(KvReplaceByParts(ids[k], true, false))) ++exploded;
  }

  for (const auto& [containerId, ownerId] : FindContainers(pDb)) {
    AcDbObject* container = nullptr;
    if (acdbOpenObject(container, containerId, AcDb::kForRead) != Acad::eOk) continue;
    if (container->upgradeOpen() == Acad::eOk && container->erase() == Acad::eOk) {
      ++exploded;
      if (gpKvObjManager) gpKvObjManager->OnIdChanged(gIdsManager.getKvsIdByAcadId(ownerId, false));
    }
    container->close();
  }

  if (!quiet) {
    const std::u16string format =
        kvs::gate::LoadGateString(AfxGetResourceHandle(), kvs::gate::IDS_OBJECTS_EXPLODED);
    if (!format.empty()) acutPrintf(format.c_str(), exploded);
  }
  if (gpKvObjManager) gpKvObjManager->OnIdsHandedOver(KvsArray<kvsWorkID>());
  return S_OK;
}
