// Small pieces the entity conversion tests share: an owning pointer for a host entity that is not in a
// database, and a platform object answering one class id (the context object of a conversion).
#pragma once

#include <Host/AcDb.h>
#include <KvTyp/KvTyp.h>

#include <cstring>
#include <memory>

namespace kvs::testing::gate {

struct EntityDeleter {
  void operator()(AcDbEntity* entity) const { delete entity; }
};
using Owned = std::unique_ptr<AcDbEntity, EntityDeleter>;

class ContextObject : public virtual IKvObject {
 public:
  explicit ContextObject(const GUID& id) : m_id(id) {}
  bool isKindOf(REFIID id) override { return std::memcmp(&id, &m_id, sizeof(GUID)) == 0 || IKvObject::isKindOf(id); }

 private:
  GUID m_id;
};

}  // namespace kvs::testing::gate
