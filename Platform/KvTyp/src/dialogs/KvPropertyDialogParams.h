// The object manager's maker of the property dialog's parameter object.
#pragma once

#include <KT/KT.h>

namespace kvs::standin::kvtyp {

// A new parameter object with one reference for the caller; S_OK.
HRESULT MakePropertyDialogParams(IKvObject** object);

}  // namespace kvs::standin::kvtyp
