// Making the custom host object for a platform object of a class id.
#pragma once

#include "kvsBaseObject/kvsDbObject.h"

#include <Windows/Types.h>

// A new kvsDbObject in no database yet (the caller owns it): made by the constructor slot bound to the
// class id, so that it reports the bound host class, else a plain kvsDbObject; null only when the host
// heap fails.
kvsDbObject* NewDbObjectForClass(REFIID classId);
