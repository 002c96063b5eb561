// The root run-time object: host-heap allocation, class queries, protocol extensions and cloning.
#include "rx/ClassRegistry.h"

// Gives run-time objects their heap, their class queries and a clone built from the class's
// constructor followed by copyFrom.
KVS_HOST_DEFINE_CLASS_WITH(AcRxObject, , nullptr, nullptr)

AcRxObject::~AcRxObject() = default;

// Being noexcept, a null from the heap makes the new expression yield null without running the
// constructor.
void* AcRxObject::operator new(std::size_t size) noexcept { return acHeapAlloc(nullptr, size); }

void AcRxObject::operator delete(void* block) noexcept { acHeapFree(nullptr, block); }

bool AcRxObject::isKindOf(const AcRxClass* aClass) const {
  const AcRxClass* mine = isA();
  return mine && aClass && mine->isDerivedFrom(aClass);
}

AcRxObject* AcRxObject::queryX(const AcRxClass* protocolClass) const {
  const AcRxClass* mine = isA();
  return mine ? mine->queryX(protocolClass) : nullptr;
}

AcRxObject* AcRxObject::clone() const {
  const AcRxClass* mine = isA();
  // Null for a class without a constructor, so such objects cannot be cloned.
  AcRxObject* copy = mine ? mine->create() : nullptr;
  if (!copy) return nullptr;
  if (copy->copyFrom(this) == Acad::eOk) return copy;
  delete copy;
  return nullptr;
}

Acad::ErrorStatus AcRxObject::copyFrom(const AcRxObject* other) {
  // Copies no data; it only accepts an object of exactly the same class.
  return other && other->isA() == isA() ? Acad::eOk : Acad::eNotApplicable;
}
