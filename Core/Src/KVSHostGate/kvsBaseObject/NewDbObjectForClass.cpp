// Making the custom host entity for a platform class id.
#include "kvsBaseObject/NewDbObjectForClass.h"

#include "kvsBaseObject/ObjectConstructors.h"

namespace {

NewDbObjectForClassHook gNewDbObject = &NewDbObjectForClassDefault;

}  // namespace

kvsDbObject* NewDbObjectForClass(REFIID classId) { return gNewDbObject(classId); }

// A class id bound in the constructor pool gets its slot's object (null when the host heap fails);
// any other a plain kvsDbObject, whose operator new is the host heap's and answers null when it fails.
kvsDbObject* NewDbObjectForClassDefault(REFIID classId) {
  if (!ObjectConstructors().Exist(classId)) return new kvsDbObject;
  AcDbObject* object = NewPooledDbObject(classId);
  if (kvsDbObject* entity = kvsDbObject::cast(object)) return entity;
  delete object;
  return nullptr;
}

NewDbObjectForClassHook SetNewDbObjectForClassHook(NewDbObjectForClassHook hook) {
  const NewDbObjectForClassHook previous = gNewDbObject;
  gNewDbObject = hook ? hook : &NewDbObjectForClassDefault;
  return previous;
}
