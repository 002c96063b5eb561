// CKvDocument: copies of objects or of a whole block into another document, through a temporary
// drawing written out of this one and inserted into the target.
#include <Host/AcAp.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Documents/CKvDocument.h"
#include "Managers/IdLinkMap.h"

namespace {

// KVS_E_DOC_BLOCK_TABLE_LOCKED when the target's block table does not open for write,
// KVS_E_DOC_NAME_TAKEN when it holds the name; S_OK without a name.
HRESULT CheckBlockName(AcDbDatabase* target, const WCHAR* blockName) {
  if (!blockName || !*blockName) return S_OK;
  AcDbBlockTable* pBT = nullptr;
  RETERRIF(Acad::eOk != target->getBlockTable(pBT, AcDb::kForWrite), KVS_E_DOC_BLOCK_TABLE_LOCKED);
  const bool taken = pBT->has(blockName);
  pBT->close();
  RETERRIF(taken, KVS_E_DOC_NAME_TAKEN);
  return S_OK;
}

// Writes the entities out of source (base point as given) and inserts them into the target: as a block
// of that name, or without a name into its model space transformed by xform.
HRESULT WriteAndInsert(AcDbDatabase* source, const AcDbObjectIdArray& ids, const AcGePoint3d& base,
                       AcDbDatabase* target, const WCHAR* blockName, const AcGeMatrix3d& xform) {
  AcDbDatabase* pTempDb = nullptr;
  Acad::ErrorStatus es = source->wblock(pTempDb, ids, base);
  RETERRIF(Acad::eOk != es || !pTempDb, E_FAIL);
  const std::unique_ptr<AcDbDatabase> temporary(pTempDb);
  AcAxDocLock lock(target);
  if (blockName && *blockName) {
    AcDbObjectId idBlock;
    es = target->insert(idBlock, blockName, pTempDb, AcDbObjectId());
  } else {
    es = target->insert(xform, pTempDb);
  }
  RETERRIF(Acad::eOk != es, E_FAIL);
  return S_OK;
}

// The base point of a copy: a single block reference's insertion point, otherwise the minimum point of
// the union of the objects' extents (the origin when none has extents). The objects are opened last to
// first; one that does not open fails the copy.
HRESULT BasePoint(const AcDbObjectIdArray& ids, AcGePoint3d& base) {
  base = AcGePoint3d::kOrigin;
  bool any = false;
  for (int i = ids.length() - 1; i >= 0; --i) {
    AcDbEntity* pEnt = nullptr;
    RETERRIF(Acad::eOk != acdbOpenObject(pEnt, ids[i], AcDb::kForRead), E_FAIL);
    if (const auto* reference = AcDbBlockReference::cast(pEnt); reference && ids.length() == 1) {
      base = reference->position();
      pEnt->close();
      return S_OK;
    }
    AcDbExtents extents;
    if (pEnt->getGeomExtents(extents) == Acad::eOk) {
      const AcGePoint3d low = extents.minPoint();
      base =
          any ? AcGePoint3d(std::min(base.x, low.x), std::min(base.y, low.y), std::min(base.z, low.z)) : low;
      any = true;
    }
    pEnt->close();
  }
  return S_OK;
}

}  // namespace

HRESULT CKvDocument::CopyObjectsTo(const KvsArray<kvsWorkID>& ids, IKvDocument* target,
                                   const WCHAR* blockName, const KvGeMatrix3d* matrix) {
  CKvDocument* pTarget = AsDocument(target);
  RETERRIF(!m_pDbBase || !pTarget || !pTarget->m_pDbBase, E_FAIL);
  RETERRIF(pTarget->isSub(), E_FAIL);
  {
    AcAxDocLock lock(pTarget->m_pDbBase);
    if (const HRESULT hr = CheckBlockName(pTarget->m_pDbBase, blockName); FAILED(hr)) return hr;
  }
  AcDbObjectIdArray hostIds;
  gIdsManager.getIdsByKvsIds(hostIds, ids);
  AcGePoint3d base;
  {
    AcAxDocLock lock(m_pDbBase);
    if (const HRESULT hr = BasePoint(hostIds, base); FAILED(hr)) return hr;
  }
  if (matrix) base.transformBy(kv2ac(*matrix));
  return WriteAndInsert(m_pDbBase, hostIds, base, pTarget->m_pDbBase, blockName, AcGeMatrix3d::kIdentity);
}

HRESULT CKvDocument::CopyDocumentTo(IKvDocument* target, const WCHAR* blockName, const KvGeMatrix3d* matrix) {
  CKvDocument* pTarget = AsDocument(target);
  if (!isSub() || !m_pDbBase || !pTarget || !pTarget->m_pDbBase || pTarget->isSub()) return E_NOTIMPL;
  {
    AcAxDocLock lock(pTarget->m_pDbBase);
    if (const HRESULT hr = CheckBlockName(pTarget->m_pDbBase, blockName); FAILED(hr)) return hr;
  }
  // The block's own entities (not erased), written out at its origin.
  AcDbObjectIdArray hostIds;
  AcGePoint3d origin;
  {
    AcDbBlockTableRecord* pBTR = nullptr;
    RETERRIF(Acad::eOk != acdbOpenObject(pBTR, gIdsManager.getIdByKvsId(m_idDocument), AcDb::kForRead),
             E_FAIL);
    origin = pBTR->origin();
    AcDbBlockTableRecordIterator* pBTRI = nullptr;
    pBTR->newIterator(pBTRI);
    for (; pBTRI && !pBTRI->done(); pBTRI->step()) {
      AcDbObjectId id;
      if (pBTRI->getEntityId(id) == Acad::eOk) hostIds.append(id);
    }
    const bool walked = pBTRI != nullptr;
    delete pBTRI;
    pBTR->close();
    RETERRIF(!walked, E_FAIL);
  }
  const AcGeMatrix3d xform = matrix ? kv2ac(*matrix) : AcGeMatrix3d::kIdentity;
  return WriteAndInsert(m_pDbBase, hostIds, origin, pTarget->m_pDbBase, blockName, xform);
}
