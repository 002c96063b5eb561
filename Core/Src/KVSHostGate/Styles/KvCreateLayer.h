// Making a layer by name, through a replaceable hook (the layer services install their own; tests record).
#pragma once

#include <Windows/Types.h>

#include <Host/AcDb.h>

using KvCreateLayerHook = HRESULT (*)(const WCHAR* name, AcDbObjectId* id, AcDbDatabase* database);

// Makes the named layer through the installed hook; id (may be null) receives the layer's id.
HRESULT KvCreateLayer(const WCHAR* name, AcDbObjectId* id, AcDbDatabase* database);
// The default hook: E_POINTER for a null name or database; the current layer and S_FALSE for an empty
// name; S_FALSE for an existing layer; E_INVALIDARG for a name the host refuses; E_FAIL when the layer
// table does not open for write or refuses the record; else the layer is made, S_OK.
HRESULT KvCreateLayerDefault(const WCHAR* name, AcDbObjectId* id, AcDbDatabase* database);
// Installs a hook (null: the default) and answers the one it replaces.
KvCreateLayerHook SetKvCreateLayerHook(KvCreateLayerHook hook);
