// The callbacks a custom host entity runs for the platform object it carries.
#pragma once

#include <Windows/Types.h>

class AcDbDwgFiler;
class AcDbEntity;
class AcDbObjectIdArray;
class IKvObject;
class IKvsStream;
struct LegacyReadRecord;

// The legacy converter a custom host entity of an older drawing runs when it is read (its filing
// callback). It reads the old record from filer and answers 0 when it could: it sets *classId to the
// platform class, writes the platform object's own data into stream, may change *scale (the first
// scale of the wrapper stream), fills record and appends the host ids the data refers to, in the order
// the data reads them, to ids. Any other answer fails the read.
using KvsHostFilingCallback = HRESULT (*)(AcDbDwgFiler* filer, GUID* classId, IKvsStream* stream, double* scale,
                                          LegacyReadRecord* record, AcDbObjectIdArray* ids);
// The callback a custom host entity runs once, when the low-level gate's slot 2 first opens it.
using KvsHostOneTimeCallback = HRESULT (*)(AcDbEntity* entity, IKvObject* object);
