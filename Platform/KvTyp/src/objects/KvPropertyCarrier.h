// The platform's own property carrier ({00000048-0001-AAAA-AAAA-050B00000000}), made by the object
// manager: it keeps the properties it is given and answers them as a property source.
#pragma once

#include <KT/KT.h>

namespace kvs::standin::kvtyp {

// The carrier's factory: a new, empty, unbound carrier (count 0) into *object; E_POINTER for a null
// out pointer.
HRESULT MakePropertyCarrier(IKvObject** object);

}  // namespace kvs::standin::kvtyp
