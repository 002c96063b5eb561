// The adapter's exchange with its host dimension: reading, writing back, refreshing and transforming.
#include "Dimensions/KvDbDimension.h"

#include <Host/AcDbDimensions.h>

HRESULT KvDbDimension::readFromHost(AcDbEntity* /*pEnt*/) { return E_NOTIMPL; }

HRESULT KvDbDimension::update() { return S_FALSE; }

HRESULT KvDbDimension::refreshFromHost() { return S_FALSE; }

HRESULT KvDbDimension::transform(const KvGeMatrix3d& matrix) { return CDbEntityPrototype::transform(matrix); }
