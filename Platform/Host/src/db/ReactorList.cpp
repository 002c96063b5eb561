// The reactor list in the host's array form: persistent entries are ids tagged in their low bit.
#include <Host/AcDbReactorList.h>

namespace {

constexpr Adesk::IntPtr kPersistentTag = 1;

}  // namespace

AcDbVoidPtrArray acdbReactorList(const AcDbObject* object) {
  AcDbVoidPtrArray list;
  if (!object) return list;
  for (const AcDbObjectId& id : object->persistentReactorIds())
    list.append(reinterpret_cast<void*>(id.asOldId() | kPersistentTag));
  return list;
}

bool acdbIsPersistentReactor(void* reactor) {
  return (reinterpret_cast<Adesk::IntPtr>(reactor) & kPersistentTag) != 0;
}

AcDbObjectId acdbPersistentReactorObjectId(void* reactor) {
  AcDbObjectId id;
  if (acdbIsPersistentReactor(reactor)) id.setFromOldId(reinterpret_cast<Adesk::IntPtr>(reactor) & ~kPersistentTag);
  return id;
}
