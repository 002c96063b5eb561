// The annotative protocol extension the host attaches to "AcDbEntity", with its per-object answers.
#include <Host/AcDbAnnotative.h>

#include "db/ObjectAccess.h"
#include "module/HostReset.h"
#include "rx/HostClass.h"

#include <Windows/Testing/Testing.h>

#include <set>

using kvs::standin::host::ObjectAccess;

namespace {

const kvs::standin::host::HostClassRegistrar kRegistrar(
    kvs::standin::host::HostClassSpec{u"AcDbAnnotativeObjectPE", u"AcRxObject", nullptr, nullptr});

// The ids of the annotative objects; emptied by the host reset.
std::set<AcDbObjectId>& Annotative() {
  static std::set<AcDbObjectId> ids;
  static bool registered = false;
  if (!registered && kvs::testing::active()) {
    registered = true;
    kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.annotative", [] { ids.clear(); });
  }
  return ids;
}

}  // namespace

AcRxClass* AcDbAnnotativeObjectPE::isA() const { return desc(); }

AcRxClass* AcDbAnnotativeObjectPE::desc() {
  static AcRxClass* const cached = [] {
    AcRxClass* peClass = kvs::standin::host::HostClass(u"AcDbAnnotativeObjectPE");
    static AcDbAnnotativeObjectPE extension;
    kvs::standin::host::AddHostExtension(AcDbEntity::desc(), peClass, &extension);
    return peClass;
  }();
  return cached;
}

bool AcDbAnnotativeObjectPE::annotative(AcDbObject* object) const {
  if (!object || !ObjectAccess::Stub(*object)) return false;
  object->assertReadEnabled();
  return Annotative().count(object->objectId()) != 0;
}

Acad::ErrorStatus AcDbAnnotativeObjectPE::setAnnotative(AcDbObject* object, bool isAnnotative) {
  if (!object || !ObjectAccess::Stub(*object)) return Acad::eNotApplicable;
  if (!object->isWriteEnabled()) return Acad::eNotOpenForWrite;
  object->assertWriteEnabled();
  if (isAnnotative)
    Annotative().insert(object->objectId());
  else
    Annotative().erase(object->objectId());
  return Acad::eOk;
}
