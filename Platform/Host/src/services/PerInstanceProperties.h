// The per-instance property protocols of the database class.
#pragma once

#include <Host/AcRx.h>

namespace kvs::standin::host {

// Attaches the per-instance property sources and the per-class extension factory to the database
// class, as host extensions (kept by the reset).
void AddPerInstancePropertyExtensions(AcRxClass* databaseClass);

}  // namespace kvs::standin::host
