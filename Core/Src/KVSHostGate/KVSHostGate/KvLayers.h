// Layers and symbol names of a drawing: making and finding layers, the name of a symbol table record and
// the list of a drawing's own layers.
#pragma once

#include <KvsArray.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#include <Host/AcDb.h>

// The names of every layer of the database that does not come from an external reference, in table
// order; the list is emptied first. E_FAIL when the layer table does not open.
HRESULT KvGetLayerNames(KvsArray<KvsStringW>& names, AcDbDatabase* database);
