// The platform's start and stop of the gate: the three exports its core calls by name, and the three
// functions the module registers with the platform's expression parser.
#pragma once

#include <KvsParser.h>
#include <Windows/Types.h>

#include <cstdint>

// Connects the gate's sinks, reads the gate's settings, registers the module's commands and object
// factories, creates the 3D server and the parser core.
extern "C" __attribute__((visibility("default"))) void KVSInit();
// Runs once the platform has finished its own start: context menus, the scale pane, held-back host
// commands, the geometry hook.
extern "C" __attribute__((visibility("default"))) void KVSReInit();
// Takes back what KVSInit and KVSReInit gave the platform; answers the sink's unadvise result.
extern "C" __attribute__((visibility("default"))) HRESULT KVSUnInit();

// Parser functions (KvsParserFunction): count points to the number of argument records in arguments.
// Each answers 1 on success and 0 on failure.
// Sets ORTHOMODE of the working database from its one argument (non-zero or NaN: on).
extern "C" __attribute__((visibility("default"))) std::int32_t EnableORTOMode(std::int32_t* count,
                                                                             KvsParserArg* arguments);
// Remembers ORTHOMODE of the working database.
extern "C" __attribute__((visibility("default"))) std::int32_t SaveORTOMode(std::int32_t* count,
                                                                           KvsParserArg* arguments);
// Sets ORTHOMODE of the working database to the remembered value (off until saved).
extern "C" __attribute__((visibility("default"))) std::int32_t RestoreORTOMode(std::int32_t* count,
                                                                              KvsParserArg* arguments);

// Whether the platform's product code (8 or 32) marks the reduced product: no parser functions, the tab
// manager's "Manager" in place of the browser, neither forced drawing nor the dimension container repair.
bool KvIsReducedProduct(std::int32_t code);

// The start-up state: the parser core (null when the parser is not loaded or until KVSInit), the
// library KVSReInit loaded (null when none), and the remembered ORTHOMODE.
IKvsStdCore* GetParserCore();
HMODULE GetStartupLibrary();
// Releases the parser core, frees the library and forgets the remembered ORTHOMODE (the module's
// detach, and tests).
void ResetPlatformStartup();
