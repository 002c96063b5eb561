// The callbacks a custom host entity runs for the platform object it carries.
#pragma once

#include <Windows/Types.h>

class AcDbEntity;
class IKvObject;

// The callback a custom host entity runs when it is filed, with the platform object it carries and the
// host filer.
using KvsHostFilingCallback = HRESULT (*)(AcDbEntity* entity, IKvObject* object, void* filer);
// The callback a custom host entity runs once, when the low-level gate's slot 2 first opens it.
using KvsHostOneTimeCallback = HRESULT (*)(AcDbEntity* entity, IKvObject* object);
