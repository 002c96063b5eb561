// Making the custom host entity for a platform class id, through a replaceable hook: the class
// registration installs a body that knows the run-time classes bound to class ids.
#pragma once

#include "Pseudo/KvsDbObject.h"

#include <Windows/Types.h>

using NewDbObjectForClassHook = kvsDbObject* (*)(REFIID classId);

// A new custom entity for the class id, in no database yet (the caller owns it), through the installed
// hook; null only when the host heap fails.
kvsDbObject* NewDbObjectForClass(REFIID classId);
// The default: no class id is bound to a run-time class yet, so a plain kvsDbObject on the host heap.
kvsDbObject* NewDbObjectForClassDefault(REFIID classId);
// Installs a body (null: the default); answers the body installed before.
NewDbObjectForClassHook SetNewDbObjectForClassHook(NewDbObjectForClassHook hook);
