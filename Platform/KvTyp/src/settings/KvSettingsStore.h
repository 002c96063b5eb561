// The object manager's maker of the settings store object.
#pragma once

#include <KT/KT.h>

namespace kvs::standin::kvtyp {

// A new store with one reference for the caller; E_FAIL (and null) while the test control makes it
// absent.
HRESULT MakeSettingsStore(IKvObject** object);

}  // namespace kvs::standin::kvtyp
