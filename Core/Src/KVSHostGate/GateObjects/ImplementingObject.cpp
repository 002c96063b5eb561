// The answering part of a platform object.
#include "GateObjects/ImplementingObject.h"

#include <CKvDbObject.h>

namespace kvs::gate {

namespace {

// The object's answer to the prototype id, with the query's reference; null when there is none. A
// query that throws counts as none.
void* QueryImplementation(IKvObject* object) {
  if (!object) return nullptr;
  void* answer = nullptr;
  try {
    if (FAILED(object->QueryInterface(IID_KvsPlatformObjectPrototype, &answer))) answer = nullptr;
  } catch (KvsThrowCode) {
    answer = nullptr;
  }
  return answer;
}

// True when the answer is a part of the asked object itself (its whole, or one of the parts objects
// answer with): the query's reference is then the object's own. Otherwise the answer is the carrying
// CKvDbEntity of a wrapper.
bool IsOwnPart(IKvObject* object, const void* answer) {
  // Cheapest first: most objects answer with themselves or their CKvDbEntity part, so the cross-casts
  // further down are rarely made.
  if (answer == object || answer == dynamic_cast<void*>(object)) return true;
  if (answer == dynamic_cast<CKvDbEntity*>(object)) return true;
  if (answer == dynamic_cast<CKvDbObject*>(object)) return true;
  if (answer == dynamic_cast<CDbObjectPrototype*>(object)) return true;
  return answer == dynamic_cast<IKvDbObject*>(object);
}

}  // namespace

MObjPtr<CKvDbEntity> ImplementingObject(IKvObject* object) {
  MObjPtr<CKvDbEntity> implementing;
  void* answer = QueryImplementation(object);
  if (!answer) return implementing;
  if (!IsOwnPart(object, answer)) {
    implementing.Attach(static_cast<CKvDbEntity*>(answer));
    return implementing;
  }
  implementing = dynamic_cast<CKvDbEntity*>(object);
  object->Release();  // the query's reference; the holder has its own
  return implementing;
}

bool AnswersImplementation(IKvObject* object) {
  void* answer = QueryImplementation(object);
  if (!answer) return false;
  if (IsOwnPart(object, answer))
    object->Release();
  else
    static_cast<IKvObject*>(static_cast<CKvDbEntity*>(answer))->Release();
  return true;
}

}  // namespace kvs::gate
