// Shared helpers of the associative classes.
#include "assoc/AssocSupport.h"

#include <Windows/Testing/Testing.h>

#include "db/ObjectAccess.h"
#include "module/HostReset.h"

#include <map>
#include <utility>

namespace kvs::standin::host::assoc {
namespace {

using NetworkTable = std::map<std::pair<AcDbObjectId, std::u16string>, AcDbObjectId>;

// Lets the associative classes read and change objects that a caller may hold open, and keeps the
// process-wide table from owner and key to network. SetErased works through WithWriteAccess, which
// borrows an existing write open or makes its own. The table is built on first use and emptied by
// the reset registered then.
NetworkTable& Networks() {
  static auto* table = [] {
    auto* made = new NetworkTable();
    EnsureReset();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.assoc", [made] { made->clear(); });
    return made;
  }();
  return *table;
}

}  // namespace

AcDbObject* Peek(const AcDbObjectId& id) {
  if (ObjectAccess::CheckExists(id, false) != Acad::eOk) return nullptr;
  return ObjectAccess::Stub(id)->object;
}

Acad::ErrorStatus WithWriteAccess(const AcDbObjectId& id, const std::function<Acad::ErrorStatus(AcDbObject&)>& write,
                                  bool openErased) {
  if (const Acad::ErrorStatus status = ObjectAccess::CheckExists(id, openErased); status != Acad::eOk) return status;
  AcDbObject* held = ObjectAccess::Stub(id)->object;
  // The holder's open is borrowed and left open, since closing it is the holder's task.
  if (held->isWriteEnabled()) return write(*held);
  AcDbObject* object = nullptr;
  if (const Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForWrite, openErased); status != Acad::eOk)
    return status;
  const Acad::ErrorStatus status = write(*object);
  object->close();
  return status;
}

Acad::ErrorStatus SetErased(const AcDbObjectId& id, bool erasing) {
  if (id.isNull()) return Acad::eOk;
  const AcDbStub* stub = ObjectAccess::Stub(id);
  // Stops a repeated erase from running the object's erase handling twice.
  if (stub && stub->object && stub->erased == erasing) return Acad::eOk;
  // Erased objects must be openable here, or unerasing could never reach them.
  return WithWriteAccess(id, [&](AcDbObject& object) { return object.erase(erasing); }, true);
}

AcDbObjectId FindNetwork(const AcDbObjectId& owner, const std::u16string& key) {
  const auto found = Networks().find({owner, key});
  // The id may belong to a network erased since, so callers test it with Peek.
  return found == Networks().end() ? AcDbObjectId() : found->second;
}

void RememberNetwork(const AcDbObjectId& owner, const std::u16string& key, const AcDbObjectId& network) {
  Networks()[{owner, key}] = network;
}

}  // namespace kvs::standin::host::assoc
