// The dimension associativity container's module-wide id maps: host dimension id against the id of the
// container that associates it, in both directions. The dimension subsystem fills them; the id link map
// purges them with a drawing.
#pragma once

#include "IGate/GateIdHash.h"

#include <KvsMap.h>

#include <Host/AcDb.h>

using DimAssocIdMap = KvsMap<AcDbObjectId, const AcDbObjectId&, AcDbObjectId, const AcDbObjectId&>;

// Dimension id -> container id.
extern DimAssocIdMap& gDimToContainerIds;
// Container id -> dimension id.
extern DimAssocIdMap& gContainerToDimIds;

// Removes from both maps every entry whose key id comes from the database (its original database); a
// key whose test throws counts as coming from it.
void PurgeDimAssocIdMaps(AcDbDatabase* database);
