// External references of the editor: detaching a reference from a drawing.
#pragma once

#include <Host/AcDb.h>

// Detaches the external reference named xrefBlockName from the database (null: the working database):
// every block reference to its block and the block record itself are erased. Each call with a database
// and a name is journaled to "host.xrefs" as "detach <name>". Statuses: eNoDatabase without a
// database, eInvalidInput for a null or empty name or a block that is no external reference,
// eKeyNotFound when no block has the name, else the first open or erase failure (what was erased
// before it stays erased). quiet is accepted and ignored.
KVS_HOST_API Acad::ErrorStatus acedXrefDetach(const ACHAR* xrefBlockName, bool quiet = false,
                                              AcDbDatabase* hostDatabase = nullptr);
