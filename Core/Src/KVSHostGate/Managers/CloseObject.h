// Closing what OpenObject opened.
#pragma once

#include <Windows/Types.h>

class AcDbObject;
class AcDbEntity;

// Closes an object OpenObject gave: through the transaction manager on its route, not at all for an
// object a host callback holds open (its holder closes it), otherwise plainly. S_OK.
HRESULT CloseObject(AcDbObject* object);
HRESULT CloseObject(AcDbEntity* entity);
