// The session's current user coordinate system.
#pragma once

#include <Host/AcGe.h>

namespace kvs::standin::host {

// The matrix acedGetCurrentUCS answers; the editor reset puts the identity back.
AcGeMatrix3d& CurrentUcs();

}  // namespace kvs::standin::host
