// The value type of each DXF group code (the table is in DxfValueTypes.h).
#include "dxf/DxfValueTypes.h"

#include <Host/AcDbFiler.h>

KvsDxfValueType kvsDxfValueType(int groupCode) {
  return kvs::standin::host::DxfValueType(groupCode);
}
