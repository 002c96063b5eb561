// Conversion between the platform's tables and the host's tables, and the command that converts the
// selected tables in place ("ConvertTable" mode 0 both ways, "ConvertTableA" mode 1 host tables only,
// "ConvertTableN" mode 2 platform tables only).
#pragma once

#include <KT/KtObject.h>
#include <KvTyp/KvTypTable.h>

#include <Host/AcDbTable.h>

namespace kvs::gate::tables {

// Fills a new host table from a platform table (object: the platform object the table belongs to):
// its size, a new table style, merges, cells, row heights, position, hidden columns, entity properties
// and transformation. False when the object has no document with a database, or a host operation fails.
bool PlatformTableToHost(IKvTable* table, IKvObject* object, AcDbTable* hostTable);
// Takes a table style that PlatformTableToHost posted out of its dictionary and erases it: the
// failure path of a conversion whose table is not kept.
void EraseMadeTableStyle(const AcDbObjectId& styleId);
// Fills a new platform table object from a host table. False when the object is not a platform table
// or a platform operation fails.
bool HostTableToPlatform(const AcDbTable* hostTable, IKvObject* object);
// The conversion command with its mode (0, 1, 2).
void ConvertTables(int mode);

// The text style record of a platform style name in a database (the standard style for an empty
// name); null when none.
AcDbObjectId TextStyleIdOf(const KvsStringW& name, AcDbDatabase* database);
// The name of a text style record; empty when it does not open.
KvsStringW TextStyleNameOf(const AcDbObjectId& styleId);

}  // namespace kvs::gate::tables
