// The pool of constructor slots for host classes registered at run time: each slot is a distinct
// parameterless pseudo-constructor that makes a kvsDbObject of the host class bound to it, since the
// host's pseudo-constructors take no argument. Platform class ids are bound to slots one to one.
//
// Implementation notes: the pool is reached through a replaceable table of operations. The default
// table holds a small fixed pool (its size is not part of the contract) in the two maps of the
// custom-entity component: slot -> bound host class (null: free) and class id -> slot. The
// custom-entity component installs the full pool behind the same table.
#pragma once

#include <Windows/Types.h>

#include <Host/AcRx.h>

class AcDbObject;

struct ObjectConstructorPool {
  // True when the platform class id is bound to a slot.
  bool (*Exist)(REFIID classId);
  // The first slot that has no class yet; null when every slot is bound.
  AcRxPseudoConstructor (*freeSlot)();
  // Binds a slot to a host class.
  void (*bindSlot)(AcRxPseudoConstructor slot, AcRxClass* hostClass);
  // Binds a platform class id to a slot.
  void (*bindClassId)(REFIID classId, AcRxPseudoConstructor slot);
  // The slot a class id is bound to; null when none.
  AcRxPseudoConstructor (*slotOf)(REFIID classId);
  // Deletes every class bound to a slot from the host and frees every slot and class id.
  void (*unregisterAll)();
};

// The installed pool.
const ObjectConstructorPool& ObjectConstructors();
// Installs a pool (null: the default) and answers the one it replaced.
const ObjectConstructorPool* SetObjectConstructorPool(const ObjectConstructorPool* pool);

// A new host object for a platform object of the class: made by the slot bound to the class id, or
// null when the class id is bound to none (or the host heap fails).
AcDbObject* NewPooledDbObject(REFIID classId);
// Deletes the run-time classes of the pool and frees its slots (the module's unload).
void UnregisterDatabaseClasses();
