// Test control of deep clones: the host's clone sequence run with any deep-clone context.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbIdMapping.h>

namespace kvs::testing::host {

// Deep-clones the entities of a database into one of its block records as deepCloneObjects does (the
// same checks, eInvalidInput otherwise), but with the given context on the map: beginDeepClone <db>
// <context> → clones and objectAppended → beginDeepCloneXlation → translation → endDeepClone. The fault
// point "host.clone" (keyed by the database's journal name) fires after translation: the clones are
// undone and abortDeepClone goes out in place of endDeepClone; status 0 answers eInvalidInput.
KVS_HOST_API Acad::ErrorStatus runDeepClone(const AcDbObjectIdArray& ids, const AcDbObjectId& block,
                                            AcDb::DeepCloneType context, AcDbIdMapping& map);

}  // namespace kvs::testing::host
