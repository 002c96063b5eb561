// The draw style of a host entity: its geometry with its colour, lineweight and linetype as platform
// values (the body is in the entity monitor's unit).
#pragma once

#include <Windows/Types.h>

class AcDbEntity;
class KvsEntityGeometry;

// The entity's geometry item, then its colour word, lineweight and linetype code. E_FAIL (the record
// unchanged) when the entity gives no geometry or there is no entity.
HRESULT KvGetEntityStyle(KvsEntityGeometry& style, AcDbEntity* entity);
