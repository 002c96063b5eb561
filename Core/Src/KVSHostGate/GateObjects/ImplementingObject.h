// The part of a platform object that answers the platform-object prototype id: the object itself, or
// for a wrapper the CKvDbEntity that carries it (another object, with a count of its own).
#pragma once

#include <CKvDbEntity.h>
#include <IKvObjects.h>
#include <KvsPtr.h>

namespace kvs::gate {

// The answering part as a CKvDbEntity, holding a reference: the query's reference belongs to the part
// that answered and goes back to it, never to another object. Empty for null, for an object that does
// not answer, for one whose query throws, and for an object that answers with a part of its own but is
// no CKvDbEntity.
MObjPtr<CKvDbEntity> ImplementingObject(IKvObject* object);
inline MObjPtr<CKvDbEntity> ImplementingObject(IKvDbObject* object) {
  return ImplementingObject(static_cast<IKvObject*>(object));
}

// True when the object answers the platform-object prototype id (whatever part answers); the query's
// reference goes back to the part that answered.
bool AnswersImplementation(IKvObject* object);
inline bool AnswersImplementation(IKvDbObject* object) {
  return AnswersImplementation(static_cast<IKvObject*>(object));
}

}  // namespace kvs::gate
