// The mix-in's explode and intersections.
#include "KVSEntity/CKVSEntity2.h"

#include <Host/AcGePlane.h>

HRESULT CKVSEntity2::explode(AcDbVoidPtrArray& /*entitySet*/, const AcDbEntity* /*entity*/) const {
  assertReadEnabled();
  if (!m_pDbObject.p || !m_pDbObject->m_pSink.p) return E_FAIL;
  return S_OK;
}

Acad::ErrorStatus CKVSEntity2::intersectWith(const AcDbEntity* /*thisEntity*/, const AcDbEntity* other,
                                             AcDb::Intersect /*type*/, const AcGePlane* /*plane*/,
                                             AcGePoint3dArray& /*points*/, Adesk::GsMarker /*thisGsMarker*/,
                                             Adesk::GsMarker /*otherGsMarker*/) const {
  if (!other) return Acad::eNullEntityPointer;
  return Acad::eOk;
}
