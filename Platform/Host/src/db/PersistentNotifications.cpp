// Persistent reactors hearing of the objects they follow: the modified and erased rounds, the reactor's
// notify open around its call, and its write access from the notify open.
#include <Host/AcDb.h>

#include "db/ObjectAccess.h"

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <string>
#include <vector>

namespace kvs::standin::host {

void ObjectAccess::NotifyPersistent(AcDbObject& object, const char* event, const std::string& suffix,
                                    void (*call)(AcDbObject& reactor, const AcDbObject& object, bool erasing),
                                    bool erasing) {
  const std::vector<AcDbObjectId> snapshot = Reactors(object);
  for (const AcDbObjectId& id : snapshot) {
    // One removed by an earlier call of this round is not called.
    if (!object.hasPersistentReactor(id)) continue;
    AcDbObject* reactor = nullptr;
    // An unerase also reaches erased reactors, so that one erased along with the object can come back.
    const bool openErased = !erasing && std::string(event) == "erased";
    if (Open(reactor, id, AcDb::kForNotify, openErased) != Acad::eOk) continue;
    kvs::testing::record("host.events", event, Name(object) + " " + Name(*reactor) + suffix);
    try {
      call(*reactor, object, erasing);
    } catch (...) {
      EndReactorCall(*reactor, false);
      throw;
    }
    EndReactorCall(*reactor, true);
  }
}

void ObjectAccess::EndReactorCall(AcDbObject& reactor, bool completed) {
  if (reactor.m_upgradedFromNotify) {
    kvs::testing::logMisuse(Name(reactor) + " returned from its notification still upgraded from notify");
    if (completed) {
      reactor.downgradeToNotify(false);
    } else {
      // Leaving through an exception: the write access goes back without notifications.
      reactor.m_upgradedFromNotify = false;
      reactor.m_writeOpen = false;
    }
  }
  Close(reactor);
}

void ObjectAccess::NotifyErased(AcDbObject& object, bool erasing) {
  NotifyPersistent(object, "erased", erasing ? " 1" : " 0",
                   [](AcDbObject& r, const AcDbObject& o, bool flag) { r.erased(&o, flag); }, erasing);
}

}  // namespace kvs::standin::host

using kvs::standin::host::ObjectAccess;

void AcDbObject::modified(const AcDbObject*) {}

void AcDbObject::erased(const AcDbObject*, Adesk::Boolean) {}

Acad::ErrorStatus AcDbObject::upgradeFromNotify(Adesk::Boolean& wasWritable) {
  if (m_notifyCount == 0)
    kvs::testing::misuse("upgradeFromNotify of " + ObjectAccess::Name(*this) + " not open for notify");
  wasWritable = isWriteEnabled();
  if (wasWritable) return Acad::eOk;
  if (m_readCount > 0 || m_transactionMode > 0) return Acad::eWasOpenForRead;
  if (!ObjectAccess::WriteAllowed(database())) return Acad::eLockViolation;
  m_writeOpen = true;
  m_upgradedFromNotify = true;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeToNotify(Adesk::Boolean wasWritable) {
  if (wasWritable) return Acad::eOk;
  if (!m_upgradedFromNotify)
    kvs::testing::misuse("downgradeToNotify of " + ObjectAccess::Name(*this) + " not upgraded from notify");
  m_upgradedFromNotify = false;
  m_writeOpen = false;
  if (m_modified) ObjectAccess::CloseNotifications(*this);
  return Acad::eOk;
}
