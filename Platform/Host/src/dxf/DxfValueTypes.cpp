// The value type of each DXF group code (the table is in DxfValueTypes.h).
#include <Host/AcDbFiler.h>

#include "dxf/DxfValueTypes.h"

KvsDxfValueType kvsDxfValueType(int groupCode) { return kvs::standin::host::DxfValueType(groupCode); }
