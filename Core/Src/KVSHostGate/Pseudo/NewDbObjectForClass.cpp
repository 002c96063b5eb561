// Making the custom host entity for a platform class id.
#include "Pseudo/NewDbObjectForClass.h"

namespace {

NewDbObjectForClassHook gNewDbObject = &NewDbObjectForClassDefault;

}  // namespace

kvsDbObject* NewDbObjectForClass(REFIID classId) { return gNewDbObject(classId); }

// The entity's operator new is the host heap's, which answers null when it fails.
kvsDbObject* NewDbObjectForClassDefault(REFIID /*classId*/) { return new kvsDbObject; }

NewDbObjectForClassHook SetNewDbObjectForClassHook(NewDbObjectForClassHook hook) {
  const NewDbObjectForClassHook previous = gNewDbObject;
  gNewDbObject = hook ? hook : &NewDbObjectForClassDefault;
  return previous;
}
