// The table conversion row and its entry points.
#include "Commands/TableConversionRows.h"

#include "Tables/TableConversion.h"

constinit WiringRow<void(int)> ConvertTable(&kvs::gate::tables::ConvertTables);

void KvConvertTableCommand(void*) { ConvertTable(0); }
void KvConvertTableACommand(void*) { ConvertTable(1); }
void KvConvertTableNCommand(void*) { ConvertTable(2); }
