// What the block reference's operations share: its owner as the implementing database entity and as
// IKvDbEntity, and the host entity of the owner opened for one operation.
#pragma once

#include "GateObjects/ImplementingObject.h"

#include <CKvDbEntity.h>
#include <IKvObjects.h>
#include <KvsPtr.h>

namespace kvs::gate::blockref {

// The owner's implementing object (the carrying CKvDbEntity), or empty.
using kvs::gate::ImplementingObject;

// The owner as a database entity, or empty.
inline MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> OwnerEntity(IKvDbObject* owner) {
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity;
  if (owner) KvsQueryInterface(static_cast<IKvObject*>(owner), IID_IKvDbEntity, entity);
  return entity;
}

}  // namespace kvs::gate::blockref
