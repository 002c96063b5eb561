// The pool of constructor slots.
#include "kvsBaseObject/ObjectConstructors.h"

#include "KVSHostGate/ModuleSlot.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <array>
#include <utility>

namespace {

ModuleSlot<ConstructorClassMap> gConstructorClassesSlot;
ModuleSlot<ObjectConstructorMap> gObjectConstructorsSlot;
bool gPoolMade = false;

void* SlotKey(AcRxPseudoConstructor slot) { return reinterpret_cast<void*>(slot); }

// One distinct function per slot: its body looks up its own address, so no two bodies are identical
// and the linker cannot fold them into one.
template <std::size_t N>
AcRxObject* SlotCtor() {
  auto* object = new kvsDbObject;
  if (!object) return nullptr;
  if (gPoolMade) {
    AcRxClass* bound = nullptr;
    if (gAcConstructorClasses.Lookup(SlotKey(&SlotCtor<N>), bound)) object->setInstanceClass(bound);
  }
  return object;
}

template <std::size_t... N>
constexpr std::array<AcRxPseudoConstructor, sizeof...(N)> MakeSlots(std::index_sequence<N...>) {
  return {&SlotCtor<N>...};
}

const std::array<AcRxPseudoConstructor, kConstructorSlotCount>& Slots() {
  static constexpr auto slots = MakeSlots(std::make_index_sequence<kConstructorSlotCount>());
  return slots;
}

}  // namespace

constinit ConstructorClassMap& gAcConstructorClasses = gConstructorClassesSlot.m_object;
constinit ObjectConstructorMap& gAcObjectConstructors = gObjectConstructorsSlot.m_object;

void MakeConstructorPool() {
  if (gPoolMade) return;
  gConstructorClassesSlot.Make();
  gObjectConstructorsSlot.Make();
  gPoolMade = true;
  for (AcRxPseudoConstructor slot : Slots()) gAcConstructorClasses[SlotKey(slot)] = nullptr;
}

void DestroyConstructorPool() {
  if (!gPoolMade) return;
  gPoolMade = false;
  gObjectConstructorsSlot.Destroy();
  gConstructorClassesSlot.Destroy();
}

bool ConstructorPoolMade() { return gPoolMade; }

AcRxPseudoConstructor ConstructorSlot(std::size_t index) {
  return index < kConstructorSlotCount ? Slots()[index] : nullptr;
}

AcRxPseudoConstructor FreeConstructorSlot() {
  if (!gPoolMade) return nullptr;
  KVSPOSITION position = gAcConstructorClasses.GetStartPosition();
  while (position) {
    void* slot = nullptr;
    AcRxClass* bound = nullptr;
    gAcConstructorClasses.GetNextAssoc(position, slot, bound);
    if (!bound) return reinterpret_cast<AcRxPseudoConstructor>(slot);
  }
  return nullptr;
}

void BindConstructorSlot(AcRxPseudoConstructor slot, AcRxClass* hostClass, REFIID classId) {
  if (!gPoolMade || !slot) return;
  gAcConstructorClasses[SlotKey(slot)] = hostClass;
  gAcObjectConstructors[classId] = SlotKey(slot);
}

AcRxPseudoConstructor ConstructorSlotOf(REFIID classId) {
  void* slot = nullptr;
  if (gPoolMade) gAcObjectConstructors.Lookup(classId, slot);
  return reinterpret_cast<AcRxPseudoConstructor>(slot);
}

void UnregisterDatabaseClasses() {
  if (!gPoolMade) return;
  KVSPOSITION position = gAcConstructorClasses.GetStartPosition();
  while (position) {
    void* const* slot = nullptr;
    AcRxClass** bound = nullptr;
    gAcConstructorClasses.GetNextAssoc(position, slot, bound);
    if (*bound) deleteAcRxClass(*bound);
    *bound = nullptr;
  }
  gAcObjectConstructors.RemoveAll();
}
