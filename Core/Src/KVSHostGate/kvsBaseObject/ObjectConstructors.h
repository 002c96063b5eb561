// The pool of constructor slots for host classes registered at run time. The host's pseudo-constructors
// take no argument, so the module carries a fixed number of distinct ones; a platform class id is bound
// to one free slot, whose pseudo-constructor stamps each new kvsDbObject with the bound class.
//
// Both maps live from the module's attach to its detach (MakeConstructorPool, DestroyConstructorPool);
// before and after, no slot exists and no class id is bound.
#pragma once

#include <KvsMap.h>
#include <Windows/Types.h>

#include <Host/AcRx.h>

#include <cstddef>

class AcDbObject;

// The number of constructor slots.
inline constexpr std::size_t kConstructorSlotCount = 768;

// Slot (its function address) -> bound host class; null while the slot is free.
class ConstructorClassMap : public KvsMap<void*, void*, AcRxClass*, AcRxClass*> {
 public:
  ConstructorClassMap() : KvsMap(10) {}
};

// Platform class id -> the slot bound to it.
class ObjectConstructorMap : public KvsMap<GUID, const GUID&, void*, void*> {
 public:
  ObjectConstructorMap() : KvsMap(10) {}
  bool Exist(const GUID& classId) const { return Contains(classId); }
};

extern ConstructorClassMap& gAcConstructorClasses;
extern ObjectConstructorMap& gAcObjectConstructors;

// Builds both maps and enters every slot free, in slot order (the module's attach); nothing when built.
void MakeConstructorPool();
// Destroys both maps (the module's detach); nothing when not built.
void DestroyConstructorPool();
// True between MakeConstructorPool and DestroyConstructorPool.
bool ConstructorPoolMade();

// The pseudo-constructor of slot index (0 to kConstructorSlotCount - 1); null past the end.
AcRxPseudoConstructor ConstructorSlot(std::size_t index);
// The first free slot in the map's iteration order; null when every slot is bound or no pool is built.
AcRxPseudoConstructor FreeConstructorSlot();
// Binds the slot to the host class, then the class id to the slot.
void BindConstructorSlot(AcRxPseudoConstructor slot, AcRxClass* hostClass, REFIID classId);
// The slot bound to the class id; null when none.
AcRxPseudoConstructor ConstructorSlotOf(REFIID classId);

// Deletes every bound slot's class from the host and frees the slot, then unbinds every class id.
void UnregisterDatabaseClasses();
