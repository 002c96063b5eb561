// The adapter's entity slots: scales, matrix, explode and the association container.
#include "Dimensions/KvDbDimension.h"

#include <Host/AcDbDimensions.h>

HRESULT KvDbDimension::resetScales() { return CDbEntity::resetScales(); }

HRESULT KvDbDimension::attachAssociations() { return S_OK; }

double KvDbDimension::getScale() { return m_dimScale; }

HRESULT KvDbDimension::getMatrix(KvGeMatrix3d& matrix) {
  matrix.setToIdentity();
  return E_FAIL;
}

HRESULT KvDbDimension::explode(kvsGeomEntArray& /*pieces*/) { return E_FAIL; }
