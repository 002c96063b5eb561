// The mix-in's core: its destructor, the platform object's bases and the operations the filing of the
// carried object fills in.
#include "KVSEntity/CKVSEntity2.h"

#include "KVSEntity/KvHatchCache.h"
#include "KVSHostGate/CastByType.h"

#include <KvxCtl/CDbEntityPrototype.h>
#include <KvxCtl/KvxCtl.h>

CKVSEntity2::~CKVSEntity2() {
  delete m_pHatchCache;
  m_pHatchCache = nullptr;
}

// The casts walk the platform object's virtual bases: each is made once per dynamic type.
CDbObjectPrototype* CKVSEntity2::prototype() const { return CastByType<CDbObjectPrototype>(m_pDbObject.p); }

CDbEntityPrototype* CKVSEntity2::entityPrototype() const {
  return CastByType<CDbEntityPrototype>(m_pDbObject.p);
}

const KvsArray<KvElementOverride>& CKVSEntity2::elementTable() const {
  const CDbObjectPrototype* object = prototype();
  return object ? object->elementTable() : KvEmptyElementTable();
}
