// Small pieces the entity conversion tests share: an owning pointer for a host entity that is not in a
// database, an entity of a class registered by name, and a platform object answering one class id (the
// context object of a conversion).
#pragma once

#include <Host/AcDb.h>
#include <KvTyp/KvTyp.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace kvs::testing::gate {

struct EntityDeleter {
  void operator()(AcDbEntity* entity) const { delete entity; }
};
using Owned = std::unique_ptr<AcDbEntity, EntityDeleter>;

// An entity of whichever registered class bears its name (of none when no class does).
class NamedEntity : public AcDbEntity {
 public:
  explicit NamedEntity(std::u16string name) : m_name(std::move(name)) {}
  AcRxClass* isA() const override { return acrxFindAcRxClass(m_name.c_str()); }

 private:
  std::u16string m_name;
};

class ContextObject : public virtual IKvObject {
 public:
  explicit ContextObject(const GUID& id) : m_id(id) {}
  bool isKindOf(REFIID id) override { return std::memcmp(&id, &m_id, sizeof(GUID)) == 0 || IKvObject::isKindOf(id); }

 private:
  GUID m_id;
};

}  // namespace kvs::testing::gate
