// The 2D constraint record: emptying it, and the sub-entity ids of its operands.
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypValues.h>

// Resets a 2D constraint record to its unset state, with -1 as the segment index that means none,
// and builds operand sub-entity ids through gpKvSubentIdent.
void Kvs2dConstraintInfo::setNull() {
  type = 0;
  for (int i = 0; i < 3; ++i) {
    idObject[i].setNull();
    idSubentObject[i].setNull();
    idxPolylineSegment[i] = -1;
    ptRefOnObj[i] = KvGePoint3d();
  }
  ptDimPos = KvGePoint3d();
  sectorType = 0;
  param = kParamUnset;
  strVarName.Empty();
  strVarExpr.Empty();
  idDimension.setNull();
  idVariable.setNull();
  bImplied = false;
}

kvsWorkID Kvs2dConstraintInfo::makeSubentId(const kvsWorkID& object, KvSubentTypeEnum type, SubentSubType subType,
                                            std::int32_t index) {
  kvsWorkID id;
  if (object.isNull() || !gpKvSubentIdent) return id;
  // The index is confined to the low 24 bits before subType is merged in: 0x1000005 becomes 5, and
  // negative indexes become 0.
  const std::int32_t low = index < 0 ? 0 : (index & 0xFFFFFF);
  if (FAILED(gpKvSubentIdent->makeSubentID(object, type, low | subType, id))) id.setNull();
  return id;
}
