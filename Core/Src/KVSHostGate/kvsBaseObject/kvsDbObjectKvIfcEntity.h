// The legacy entity class "kvsDbObjectKvIfcEntity": older drawings hold its records in the current
// layout under that class name. Its objects are kvsDbObjects whose converter only names the old class.
#pragma once

#include "IGate/KvsHostCallbacks.h"

#include <KvsIds.h>

#include <Host/AcRx.h>

// The platform class its objects are made for.
inline constexpr CLSID CLSID_KvIfcEntity = KvsPlatformGuid(0x00000029, KVS_GUID_GROUP_0004);

// The class's pseudo-constructor: a kvsDbObject for the class above (a plain one when that gives
// nothing) with the converter below that reads the host fields only once; null when the heap fails.
AcRxObject* KvIfcEntityPseudoConstructor();
// Names the old class "KvIfcEntity" in the record; changes nothing else and answers 0.
HRESULT KvIfcEntityConverter(AcDbDwgFiler* filer, GUID* classId, IKvsStream* stream, double* scale,
                             LegacyReadRecord* record, AcDbObjectIdArray* ids);
