// Binding platform class ids in the constructor pool from a test (the module's data objects attached).
#pragma once

#include "kvsBaseObject/ObjectConstructors.h"

#include <Host/AcRx.h>

namespace kvs::testing::gate {

// Binds the class id to a new host class of the name under "kvsDbObject" (registered already) through a
// free constructor slot, as the native gate's registration does; the class, null when no slot is free.
inline AcRxClass* BindRunTimeClass(REFIID classId, const ACHAR* name) {
  const AcRxPseudoConstructor slot = FreeConstructorSlot();
  if (!slot) return nullptr;
  AcRxClass* made = newAcRxClass(name, u"kvsDbObject", 0, slot);
  BindConstructorSlot(slot, made, classId);
  return made;
}

// Binds the class id to the test's own pseudo-constructor in place of a slot (it must make a
// kvsDbObject or nothing), so that a test sees which class id a caller asked for and what it made.
inline void BindTestConstructor(REFIID classId, AcRxPseudoConstructor make) {
  gAcObjectConstructors[classId] = reinterpret_cast<void*>(make);
}

}  // namespace kvs::testing::gate
