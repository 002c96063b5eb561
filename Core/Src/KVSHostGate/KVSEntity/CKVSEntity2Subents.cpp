// The mix-in's edge sub-entities and the search for the mix-in of a host object.
#include "KVSEntity/CKVSEntity2.h"

#include <Host/AcDbSubent.h>

Acad::ErrorStatus CKVSEntity2::getGsMarkersAtSubentPath(const AcDbFullSubentPath& /*path*/,
                                                        AcArray<Adesk::GsMarker>& /*markers*/) const {
  assertReadEnabled();
  return Acad::eOk;
}

Acad::ErrorStatus CKVSEntity2::getSubentPathsAtGsMarker(AcDb::SubentType /*type*/, Adesk::GsMarker /*marker*/,
                                                        const AcGePoint3d& /*pickPoint*/,
                                                        const AcGeMatrix3d& /*viewXform*/, int& numPaths,
                                                        AcDbFullSubentPath*& paths, int /*numInserts*/,
                                                        AcDbObjectId* /*entAndInsertStack*/) const {
  assertReadEnabled();
  numPaths = 0;
  paths = nullptr;
  return Acad::eOk;
}

AcDbEntity* CKVSEntity2::subentPtr(const AcDbFullSubentPath& /*path*/) const {
  assertReadEnabled();
  return nullptr;
}

CKVSEntity2* GetKVSEntity2(const AcRxObject* object) {
  return dynamic_cast<CKVSEntity2*>(const_cast<AcRxObject*>(object));
}
