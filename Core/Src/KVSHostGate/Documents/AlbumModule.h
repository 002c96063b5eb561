// The outside album module WrenGate, whose exports give documents their albums. One handle for the
// module's whole life: the album objects it hands out carry its code and may outlive their documents.
#pragma once

#include <Windows/Types.h>

// The album module, loaded at the first call by absolute path from the folder of the platform's KvxCtl
// library and kept; null (tried again at the next call) when that library or the module is missing.
HMODULE AlbumModule();
// Frees the album module when it was loaded (at the module's unload).
void FreeAlbumModule();
