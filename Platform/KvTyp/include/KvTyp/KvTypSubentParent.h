// Where a sub-entity sits: the platform object it belongs to (with the body reference key that names it,
// when one does) and its 64-bit graphics marker in that object's drawing. The platform's sub-entity
// service (gpKvSubentIdent) answers these besides decoding its ids.
//
// Implementation notes: kept in a header of its own, beside IKvSubentIdent rather than in it, so that the
// many sources including KvTyp.h are not touched; KvSubentParentIdent() reaches the operations of the
// service installed in gpKvSubentIdent.
#pragma once

#include <KvTyp/KvTyp.h>

#include <cstdint>

struct KvFEVRefKeyData;

struct IKvSubentParentIdent {
  // The platform id of the object a sub-entity id belongs to into parentId and, when the sub-entity is
  // named by a body's reference key rather than by a marker, that key into refKey (owned by the service,
  // valid until it next changes; null otherwise). S_OK; S_FALSE with the null id and a null key when the
  // id names no sub-entity.
  virtual HRESULT getSubentParent(const kvsWorkID& id, kvsWorkID& parentId,
                                  const KvFEVRefKeyData*& refKey) = 0;
  // The sub-entity's graphics marker in its parent's drawing into marker: S_OK; S_FALSE and 0 when the
  // id names no sub-entity.
  virtual HRESULT getSubentMarker(const kvsWorkID& id, std::int64_t& marker) = 0;

 protected:
  ~IKvSubentParentIdent() = default;
};

// The parent and marker operations of the service in gpKvSubentIdent; null when there is no service or
// it does not offer them.
KVS_KVTYP_API IKvSubentParentIdent* KvSubentParentIdent();
