// Test control of dynamic blocks beyond AcDbDynBlockReference's own: the true name a definition keeps.
#pragma once

#include <Host/AcDb.h>

namespace kvs::testing::host {

// The definition record (closed; opened for write here, the open's status on failure) keeps the dynamic
// block's true name as the host does: xdata of "AcDbDynamicBlockTrueName" (registered here) whose one
// item is the name under RTSTR (5005), a code setXData refuses otherwise. Such xdata is filed out but
// refused when read back, so a test that saves the drawing does not set it.
KVS_HOST_API Acad::ErrorStatus setDynamicBlockTrueName(AcDbObjectId definitionId, const ACHAR* trueName);

}  // namespace kvs::testing::host
