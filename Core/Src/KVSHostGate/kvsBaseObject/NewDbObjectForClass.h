// Making the custom host entity for a platform class id, through a replaceable hook whose default
// asks the constructor pool of the class registration.
#pragma once

#include "Pseudo/KvsDbObject.h"

#include <Windows/Types.h>

using NewDbObjectForClassHook = kvsDbObject* (*)(REFIID classId);

// A new custom entity for the class id, in no database yet (the caller owns it), through the installed
// hook; null only when the host heap fails.
kvsDbObject* NewDbObjectForClass(REFIID classId);
// The default: an object of the run-time class bound to the class id in the constructor pool, else a
// plain kvsDbObject on the host heap.
kvsDbObject* NewDbObjectForClassDefault(REFIID classId);
// Installs a body (null: the default); answers the body installed before.
NewDbObjectForClassHook SetNewDbObjectForClassHook(NewDbObjectForClassHook hook);
