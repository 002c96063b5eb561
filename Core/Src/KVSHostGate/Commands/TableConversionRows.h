// The table conversion commands "ConvertTable", "ConvertTableA" and "ConvertTableN": one conversion
// with its mode (0, 1, 2). The row runs the table conversion (Tables/TableConversion.h); tests may swap
// it.
#pragma once

#include "KVSHostGate/WiringRow.h"

extern WiringRow<void(int mode)> ConvertTable;

// The fixed entry points the command table keeps; each calls the row with its mode.
void KvConvertTableCommand(void* argument);
void KvConvertTableACommand(void* argument);
void KvConvertTableNCommand(void* argument);
