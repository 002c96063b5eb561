// Exploding host entities into host parts.
#include "KVSHostGate/KvExplode.h"

#include "KVSHostGate/KvGetEntityGeometryList.h"

HRESULT KvExplodeEntity(AcDbEntity* entity, AcDbVoidPtrArray& parts, AcDbDatabase* database, bool, bool, bool, bool) {
  return KvGetEntityGeometryListDefault(entity, parts, database);
}

HRESULT KvGetEntityGeometryList(AcDbEntity* entity, AcDbVoidPtrArray& parts, AcDbDatabase* database, bool, bool, bool,
                                bool) {
  return KvGetEntityGeometryListDefault(entity, parts, database);
}
