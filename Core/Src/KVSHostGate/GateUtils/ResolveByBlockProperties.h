// The properties an exploded part takes from the block reference it came from, through a replaceable
// hook (tests install a recording body).
#pragma once

#include <Host/AcDb.h>

using ResolveByBlockPropertiesHook = void (*)(AcDbEntity* part, const AcDbEntity* source);

// Gives the part (not resident) the source's properties where the part has them by block or lies on
// layer "0", through the installed hook. Nothing for a null part or source.
void ResolveByBlockProperties(AcDbEntity* part, const AcDbEntity* source);
// The default: the source's layer for a part on layer "0" or on no layer; the source's colour for
// colour index 0, its lineweight for lineweight by block, its linetype for a part whose linetype code
// is by block. The part's linetype scale stays.
void ResolveByBlockPropertiesDefault(AcDbEntity* part, const AcDbEntity* source);
// Installs a body (null: the default); answers the body installed before.
ResolveByBlockPropertiesHook SetResolveByBlockPropertiesHook(ResolveByBlockPropertiesHook hook);
