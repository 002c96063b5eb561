// Test control of the host's partial undo.
#pragma once

#include <Host/AcBase.h>

namespace kvs::testing::host {

// Makes the next AcDbObject::applyPartialUndo (the base's, as a subclass reaches it) throw a
// std::runtime_error once, after its journal line; cleared at each test's reset.
KVS_HOST_API void throwInPartialUndoOnce();

}  // namespace kvs::testing::host
