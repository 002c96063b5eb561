// Writing a platform entity's placement back into the module's 3D solid that carries it. A replaceable
// hook: the module solid's class installs its body; until then nothing is written.
#pragma once

#include <Windows/Types.h>

class AcDbEntity;
class IKvEntity;

// The entity open for write, the platform entity part over it.
using ModuleSolidPlacementHook = HRESULT (*)(AcDbEntity* entity, IKvEntity* part);

// Replaces the stored placement matrix of a module 3D solid with the entity part's placement. S_OK when
// written; S_FALSE when the entity is no module solid or the part holds no body (the caller then treats
// the entity as any other); a failure code when the write failed.
HRESULT WriteModuleSolidPlacement(AcDbEntity* entity, IKvEntity* part);
// The default: no module solid found, S_FALSE.
HRESULT WriteModuleSolidPlacementDefault(AcDbEntity* entity, IKvEntity* part);
// Installs a body (null: the default); answers the body installed before.
ModuleSolidPlacementHook SetWriteModuleSolidPlacementHook(ModuleSolidPlacementHook hook);
