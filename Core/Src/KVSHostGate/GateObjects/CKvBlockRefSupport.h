// What the block reference's operations share: its owner as the implementing database entity and as
// IKvDbEntity, and the host entity of the owner opened for one operation.
#pragma once

#include <CKvDbEntity.h>
#include <IKvObjects.h>
#include <KvsPtr.h>

namespace kvs::gate::blockref {

// The owner's implementing object (the carrying CKvDbEntity), or empty.
inline MObjPtr<CKvDbEntity> ImplementingObject(IKvDbObject* owner) {
  MObjPtr<CKvDbEntity> implementing;
  if (!owner) return implementing;
  void* answer = nullptr;
  if (FAILED(static_cast<IKvObject*>(owner)->QueryInterface(IID_KvsPlatformObjectPrototype, &answer)))
    answer = nullptr;
  implementing.Attach(static_cast<CKvDbEntity*>(answer));
  return implementing;
}

// The owner as a database entity, or empty.
inline MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> OwnerEntity(IKvDbObject* owner) {
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity;
  if (owner) KvsQueryInterface(static_cast<IKvObject*>(owner), IID_IKvDbEntity, entity);
  return entity;
}

}  // namespace kvs::gate::blockref
