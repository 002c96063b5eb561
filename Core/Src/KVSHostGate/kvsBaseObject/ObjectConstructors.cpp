// The default pool of constructor slots.
#include "kvsBaseObject/ObjectConstructors.h"

#include "Pseudo/KvsDbObject.h"

#include <KvsMap.h>

#include <array>
#include <cstddef>
#include <utility>

namespace {

// A kvsDbObject that answers the host class bound to the slot that made it.
class kvsDbObjectOfClass final : public kvsDbObject {
 public:
  explicit kvsDbObjectOfClass(AcRxClass* instanceClass) : m_pInstanceClass(instanceClass) {}
  AcRxClass* isA() const override { return m_pInstanceClass ? m_pInstanceClass : kvsDbObject::desc(); }

 private:
  AcRxClass* m_pInstanceClass;
};

using SlotClassMap = KvsMap<void*, void*, AcRxClass*, AcRxClass*>;
using ClassIdSlotMap = KvsMap<GUID, const GUID&, void*, void*>;

// Slot -> bound host class, and class id -> slot; filled with the free slots on first use.
SlotClassMap& ConstructorClasses();
ClassIdSlotMap& ObjectConstructorIds() {
  static ClassIdSlotMap map(10);
  return map;
}

void* SlotKey(AcRxPseudoConstructor slot) { return reinterpret_cast<void*>(slot); }

// One distinct function per slot, identified by its address.
template <std::size_t N>
AcRxObject* PoolSlot() {
  AcRxClass* bound = nullptr;
  ConstructorClasses().Lookup(SlotKey(&PoolSlot<N>), bound);
  return new kvsDbObjectOfClass(bound);
}

template <std::size_t... N>
constexpr auto MakeSlots(std::index_sequence<N...>) {
  return std::array<AcRxPseudoConstructor, sizeof...(N)>{&PoolSlot<N>...};
}
constexpr std::size_t kDefaultSlots = 8;

SlotClassMap& ConstructorClasses() {
  static SlotClassMap map(10);
  static bool filled = false;
  if (!filled) {
    filled = true;
    for (AcRxPseudoConstructor slot : MakeSlots(std::make_index_sequence<kDefaultSlots>())) map[SlotKey(slot)] = nullptr;
  }
  return map;
}

bool DefaultIsBound(REFIID classId) { return ObjectConstructorIds().Contains(classId); }

AcRxPseudoConstructor DefaultFreeSlot() {
  SlotClassMap& classes = ConstructorClasses();
  KVSPOSITION position = classes.GetStartPosition();
  while (position) {
    void* const* slot = nullptr;
    AcRxClass** bound = nullptr;
    classes.GetNextAssoc(position, slot, bound);
    if (!*bound) return reinterpret_cast<AcRxPseudoConstructor>(*slot);
  }
  return nullptr;
}

void DefaultBindSlot(AcRxPseudoConstructor slot, AcRxClass* hostClass) { ConstructorClasses()[SlotKey(slot)] = hostClass; }

void DefaultBindClassId(REFIID classId, AcRxPseudoConstructor slot) { ObjectConstructorIds()[classId] = SlotKey(slot); }

AcRxPseudoConstructor DefaultSlotOf(REFIID classId) {
  void* slot = nullptr;
  ObjectConstructorIds().Lookup(classId, slot);
  return reinterpret_cast<AcRxPseudoConstructor>(slot);
}

void DefaultUnregisterAll() {
  SlotClassMap& classes = ConstructorClasses();
  KVSPOSITION position = classes.GetStartPosition();
  while (position) {
    void* const* slot = nullptr;
    AcRxClass** bound = nullptr;
    classes.GetNextAssoc(position, slot, bound);
    if (*bound) deleteAcRxClass(*bound);
    *bound = nullptr;
  }
  ObjectConstructorIds().RemoveAll();
}

constexpr ObjectConstructorPool kDefaultPool = {&DefaultIsBound,    &DefaultFreeSlot, &DefaultBindSlot,
                                                &DefaultBindClassId, &DefaultSlotOf,   &DefaultUnregisterAll};
const ObjectConstructorPool* gPool = &kDefaultPool;

}  // namespace

const ObjectConstructorPool& ObjectConstructors() { return *gPool; }

const ObjectConstructorPool* SetObjectConstructorPool(const ObjectConstructorPool* pool) {
  const ObjectConstructorPool* previous = gPool;
  gPool = pool ? pool : &kDefaultPool;
  return previous;
}

AcDbObject* NewPooledDbObject(REFIID classId) {
  const AcRxPseudoConstructor slot = gPool->slotOf(classId);
  return slot ? AcDbObject::cast(slot()) : nullptr;
}

void UnregisterDatabaseClasses() { gPool->unregisterAll(); }
