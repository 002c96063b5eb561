// The draw style of a host entity (its geometry with its colour, lineweight and linetype as platform
// values), through a replaceable hook: the entity monitor installs its own body.
#pragma once

#include <Windows/Types.h>

class AcDbEntity;
class KvsEntityGeometry;

using KvGetEntityStyleHook = HRESULT (*)(KvsEntityGeometry& style, AcDbEntity* entity);

// Fills the style record for the entity through the installed hook.
HRESULT KvGetEntityStyle(KvsEntityGeometry& style, AcDbEntity* entity);
// The default: the entity's geometry item, then its colour word, lineweight and linetype code. E_FAIL
// (the record unchanged) when the entity gives no geometry or there is no entity.
HRESULT KvGetEntityStyleDefault(KvsEntityGeometry& style, AcDbEntity* entity);
// Installs a body (null: the default); answers the body installed before.
KvGetEntityStyleHook SetKvGetEntityStyleHook(KvGetEntityStyleHook hook);
