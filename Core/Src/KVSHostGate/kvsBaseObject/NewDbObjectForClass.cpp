// Making the custom host object for a platform class id.
#include "kvsBaseObject/NewDbObjectForClass.h"

#include "kvsBaseObject/ObjectConstructors.h"

kvsDbObject* NewDbObjectForClass(REFIID classId) {
  if (const AcRxPseudoConstructor slot = ConstructorSlotOf(classId)) {
    // Every slot makes a kvsDbObject (null when the host heap fails).
    return static_cast<kvsDbObject*>(slot());
  }
  // kvsDbObject's operator new is the host heap's: null when it fails, the constructor then not run.
  return new kvsDbObject;
}
