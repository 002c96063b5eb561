// The class ids given to objects, kept beside the objects.
#include <KT/KtObjectClass.h>

#include "object/KtObjectClassTable.h"

#include <unordered_map>

namespace {

// Never destroyed: objects may outlive static destruction.
std::unordered_map<const IKvObject*, CLSID>& Table() {
  static auto* table = new std::unordered_map<const IKvObject*, CLSID>();
  return *table;
}

}  // namespace

void KtSetObjectClassId(IKvObject* object, REFCLSID classId) {
  if (object) Table()[object] = classId;
}

bool KtGetObjectClassId(const IKvObject* object, CLSID& classId) {
  classId = GUID_NULL;
  if (!object) return false;
  const auto found = Table().find(object);
  if (found == Table().end()) return false;
  classId = found->second;
  return true;
}

namespace kvs::standin::kt {

void ForgetObjectClassId(const IKvObject* object) {
  if (Table().empty()) return;
  Table().erase(object);
}

}  // namespace kvs::standin::kt
