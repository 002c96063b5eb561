// The properties an exploded part takes from the entity it came from, through a replaceable hook: the
// viewports' contour work installs the full by-block rules later.
#pragma once

#include <Host/AcDb.h>

using ResolveByBlockPropertiesHook = void (*)(AcDbEntity* part, const AcDbEntity* source);

// Gives the part (not resident) the source's properties where the part has them by block or lies on
// layer "0", through the installed hook. Nothing for a null part or source.
void ResolveByBlockProperties(AcDbEntity* part, const AcDbEntity* source);
// The default: the source's layer for a part on layer "0"; the source's colour, linetype (with its
// scale) and lineweight for a part that has that property by block.
void ResolveByBlockPropertiesDefault(AcDbEntity* part, const AcDbEntity* source);
// Installs a body (null: the default); answers the body installed before.
ResolveByBlockPropertiesHook SetResolveByBlockPropertiesHook(ResolveByBlockPropertiesHook hook);
