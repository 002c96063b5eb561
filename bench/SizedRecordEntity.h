// A host curve whose DWG record has the items and the size of a custom entity's record in the filing
// benchmarks' drawings (CustomEntityDrawing.h), its block filed as plain bytes: what the host's own filing
// costs for a record of that size, with none of the gate's or the platform's work.
#pragma once

#include <Host/AcDb.h>

namespace kvs::bench {

// Registers the class (once), so that its objects can be made and read back from a file.
void PrepareSizedRecords();

// An entity of that class; PrepareSizedRecords must have run.
AcDbEntity* NewSizedRecordEntity(double y);

}  // namespace kvs::bench
