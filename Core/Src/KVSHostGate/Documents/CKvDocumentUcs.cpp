// The document's user coordinate system: the host editor's current one.
#include "Documents/CKvDocument.h"

#include <Host/AcEd.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

HRESULT CKvDocument::GetUCS(KvGeMatrix3d& ucs) {
  AcGeMatrix3d aucs;
  RETERRIF(Acad::eOk != acedGetCurrentUCS(aucs), E_FAIL);
  ucs = ac2kv(aucs);
  return S_OK;
}

HRESULT CKvDocument::SetUCS(const KvGeMatrix3d& ucs) {
  RETERRIF(Acad::eOk != acedSetCurrentUCS(kv2ac(ucs)), E_FAIL);
  return S_OK;
}
