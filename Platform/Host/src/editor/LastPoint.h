// LASTPOINT, the last point the user entered, as the editor's inputs read and write it.
#pragma once

#include <Host/AcGe.h>

namespace kvs::standin::host {

// The origin when the variable cannot be read.
AcGePoint3d LastPoint();
// Sets it as acedSetVar does (journaled and notified).
void SetLastPoint(const AcGePoint3d& point);

}  // namespace kvs::standin::host
