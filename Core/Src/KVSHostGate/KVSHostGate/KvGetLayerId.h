// The id of a layer by name, made when missing, through a replaceable hook (the drawing helpers install
// their own; tests record).
#pragma once

#include <Windows/Types.h>

#include <Host/AcDb.h>

using KvGetLayerIdHook = AcDbObjectId (*)(AcDbObjectId& id, const WCHAR* name, bool create, AcDbDatabase* database);

// The layer id through the installed hook; id receives it too. Null when there is none.
AcDbObjectId KvGetLayerId(AcDbObjectId& id, const WCHAR* name, bool create, AcDbDatabase* database);
// The default: the database's current layer for a null or empty name; the named layer; a missing one
// made with KvCreateLayer when create is set, else null. Null without a database.
AcDbObjectId KvGetLayerIdDefault(AcDbObjectId& id, const WCHAR* name, bool create, AcDbDatabase* database);
// Installs a body (null: the default); answers the body installed before.
KvGetLayerIdHook SetKvGetLayerIdHook(KvGetLayerIdHook hook);
