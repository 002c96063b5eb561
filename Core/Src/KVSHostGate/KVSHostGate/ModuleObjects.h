// The module's global objects: built in one place, in a fixed order, when the module loads and destroyed
// in the reverse order when it unloads (static initialisers across files run in no defined order).
#pragma once

// Builds the module's global objects: the event bridge, the transaction manager, the command registry,
// the documents manager, the id link map, the open-object maps, the dimension association maps, the
// deep-clone state and the converters' caches and standard names. The managers install themselves in
// the platform's global pointers. A second call without a detach does nothing.
void AttachModuleObjects();
// Destroys them in the reverse order; the managers put the previous global pointers back. Nothing when
// they are not built.
void DetachModuleObjects();
// True between AttachModuleObjects and DetachModuleObjects.
bool ModuleObjectsAttached();
