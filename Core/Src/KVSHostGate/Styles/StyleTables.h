// What the style classes share about the host's symbol tables: the working database, record names,
// listing a table's names and the trace lines of table access.
#pragma once

#include <KvsArray.h>
#include <KT/KT.h>

#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>

#include <functional>

// The host's working database (null when there is none).
#define KVS_WORKDB (acdbHostApplicationServices()->workingDatabase())

namespace kvs::gate {

// Sends a line about table access as a trace (trace category, warning colour), not as an error.
void TraceStyleTable(const WCHAR* text, const char* file, int line);

// The name of a symbol table record; empty when it cannot be opened or read.
KvsStringW SymbolRecordName(const AcDbObjectId& id);

// Appends the names of the table's records in table order; keep (each record open for read) decides
// which join. A record that cannot be opened is skipped. When no iterator can be made, "Cant get
// Iterator" is traced and the iterator's status answered; else eOk.
Acad::ErrorStatus AppendRecordNames(const AcDbSymbolTable& table, KvsArray<KvsStringW>& names,
                                    const std::function<bool(const AcDbSymbolTableRecord&)>& keep);

}  // namespace kvs::gate
