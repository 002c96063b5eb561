// The adapter's exchange with its host dimension: writing back and transforming.
#include "Dimensions/KvDbDimension.h"

#include <Host/AcDbDimensions.h>

HRESULT KvDbDimension::update() { return S_FALSE; }

HRESULT KvDbDimension::transform(const KvGeMatrix3d& matrix) { return CDbEntityPrototype::transform(matrix); }
