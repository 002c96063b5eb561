// The mix-in's world and viewport drawing.
#include "KVSEntity/CKVSEntity2.h"

#include <Host/AcGi.h>

HRESULT CKVSEntity2::worldDraw(AcGiWorldDraw* /*draw*/, AcDbEntity* entity, bool /*markers*/) {
  assertReadEnabled();
  if (!entity || !m_pDbObject.p) return E_FAIL;
  return S_OK;
}

HRESULT CKVSEntity2::viewportDraw(AcGiViewportDraw* /*draw*/, AcDbEntity* entity) {
  assertReadEnabled();
  if (!entity || !m_pDbObject.p) return E_FAIL;
  return S_OK;
}
