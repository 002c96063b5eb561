// The platform's start and stop of the gate: the three exports its core calls by name, and the three
// functions the module registers with the platform's expression parser.
#pragma once

#include <Windows/Types.h>

// Connects the gate's sinks, reads the gate's settings, registers the module's commands and object
// factories, creates the 3D server and the parser core.
extern "C" __attribute__((visibility("default"))) void KVSInit();
// Runs once the platform has finished its own start: context menus, the scale pane, held-back host
// commands, the geometry hook.
extern "C" __attribute__((visibility("default"))) void KVSReInit();
// Takes back what KVSInit and KVSReInit gave the platform; answers the sink's unadvise result.
extern "C" __attribute__((visibility("default"))) HRESULT KVSUnInit();

// Parser functions. argCount points to the number of argument records in args; a record's numeric value
// is the double at byte offset 48. Each answers 1 on success and 0 on failure.
// Sets ORTHOMODE of the working database from its one argument (non-zero or NaN: on).
extern "C" __attribute__((visibility("default"))) int EnableORTOMode(int* argCount, void* args);
// Remembers ORTHOMODE of the working database.
extern "C" __attribute__((visibility("default"))) int SaveORTOMode(int* argCount, void* args);
// Sets ORTHOMODE of the working database to the remembered value (off until saved).
extern "C" __attribute__((visibility("default"))) int RestoreORTOMode(int* argCount, void* args);
