// The module's global objects: built in one place, in a fixed order, when the module loads and destroyed
// in the reverse order when it unloads (static initialisers across files run in no defined order).
#pragma once

// The two groups of global objects. The data objects are those the module's code reaches as plain
// globals (the event bridge, the documents manager, the id link map, the native gate's erase list, the open-object maps, the dimension
// association maps, the deep-clone state, the constructor slot pool, the constraint holders' open counts,
// the graphics container manager (which installs itself in gpKvGraphicsContainerManager), the property
// objects' write countdown and category table, the tab manager and its document reactor, and the converters' caches,
// standard names and the classes' descriptor caches, emptied); the
// managers are the transaction manager, the command registry, the native gate and the style manager.
enum ModuleObjectGroups : unsigned {
  kModuleDataObjects = 1u << 0,
  kModuleManagers = 1u << 1,
  kAllModuleObjects = kModuleDataObjects | kModuleManagers,
};

// Builds the module's global objects of the groups in the order of the module's table: the event
// bridge, the transaction manager, the command registry, the documents manager, the native gate, the
// style manager, the id link map, the converters' caches and standard names, the constructor slot pool
// (every slot free), the open-object maps, the deep-clone state, the dimension association maps and the
// constraint holders' open counts and the graphics container manager. The managers install themselves in the
// platform's global pointers. Nothing when objects are built already.
void AttachModuleObjects(unsigned groups = kAllModuleObjects);
// Destroys what AttachModuleObjects built, in the reverse order; the managers put the previous global
// pointers back. Nothing when nothing is built.
void DetachModuleObjects();
// True between AttachModuleObjects and DetachModuleObjects.
bool ModuleObjectsAttached();
