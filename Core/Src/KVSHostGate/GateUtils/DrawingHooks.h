// Drawing-wide routines other components provide, each through a replaceable hook: exploding a
// drawing's platform objects.
#pragma once

#include <Windows/Types.h>

#include <Host/AcDb.h>

#include <cstdint>

// ---- Exploding a drawing's platform objects ----
using ExplodeAllObjectsHook = HRESULT (*)(AcDbDatabase* database, std::uint8_t flag);
// Explodes every platform object of the database (null: the working one) into host entities, through
// the installed hook; the default explodes nothing and answers S_OK.
HRESULT ExplodeAllObjects(AcDbDatabase* database, std::uint8_t flag);
ExplodeAllObjectsHook SetExplodeAllObjectsHook(ExplodeAllObjectsHook hook);
