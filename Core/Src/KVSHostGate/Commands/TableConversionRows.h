// The table conversion commands "ConvertTable", "ConvertTableA" and "ConvertTableN": one conversion
// with its mode (0, 1, 2). A wiring row until the table conversion supplies its body; the default only
// reports the call to the debugger output.
#pragma once

#include "KVSHostGate/WiringRow.h"

extern WiringRow<void(int mode)> ConvertTable;

// The fixed entry points the command table keeps; each calls the row with its mode.
void KvConvertTableCommand(void* argument);
void KvConvertTableACommand(void* argument);
void KvConvertTableNCommand(void* argument);
