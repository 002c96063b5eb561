// What the event bridge reaches of the dimension associativity containers: the host ids kept for the
// containers, the registry of containers with the update of a container's platform object, the update of
// an opened drawing's containers, and the request that a drawing's containers be refreshed at its next
// binding. The containers register themselves; the legacy containers fill the list of kept ids and the
// update of an opened drawing's containers.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Host/AcDb.h>
#include <Windows/Types.h>

class IKvObject;

// Host ids kept for the containers. Empty from load.
extern AcDbObjectIdArray& gDimAssocContainerIds;
// Removes every id of database from gDimAssocContainerIds, walking the list from its end.
void RemoveDimAssocContainerIds(AcDbDatabase* database);

// The registry of containers: host ids of the registered containers, each once.
void RegisterDimAssocContainer(const AcDbObjectId& containerId);
void UnregisterDimAssocContainer(const AcDbObjectId& containerId);
// The registered containers whose id comes from database, in registration order.
AcDbObjectIdArray DimAssocContainersOf(const AcDbDatabase* database);
// Empties the registry and gDimAssocContainerIds (the module's unload and the tests' reset).
void ClearDimAssocContainers();

// Brings a container's platform object up to date (its first operation, with 0); S_FALSE for an
// object that is no platform database object.
extern WiringRow<HRESULT(IKvObject*)> UpdateDimAssocObject;
// Brings the containers of a just-opened drawing up to date: ConvertOldDimAssocContainers
// (Dimensions/OldDimAssocContainers.h).
extern WiringRow<void(AcDbDatabase*)> UpdateDimAssocContainers;

// A container asks for the containers of database to be refreshed when the drawing is next bound (the
// event bridge's set of drawings to refresh). Nothing for a null database.
void RequestDimAssocRefresh(AcDbDatabase* database);
