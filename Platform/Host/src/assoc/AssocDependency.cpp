// Dependencies: the link to the object depended on (one of its persistent reactors while attached and
// not erased), the read and write flags, and the sub-entity of a geometry dependency.
#include <Host/AcDbAssoc.h>

#include "assoc/AssocSupport.h"
#include "db/ObjectAccess.h"
#include "rx/HostClass.h"

#include <Windows/Testing/Journal.h>

#include <string>

using kvs::standin::host::ObjectAccess;

// Keeps a dependency's link to another object in step with that object's persistent reactors.
// Attaching, detaching, erasing, unerasing and rolling back a changed link go through Follow,
// which adds or removes the reactor entry. The snapshot functions capture field values now and
// hand back a closure that restores them later. A geometry dependency adds a sub-entity id it
// owns, and its snapshot runs the base's restore first.
KVS_HOST_DEFINE_CLASS(AcDbAssocDependency, AcDbObject, u"ACDBASSOCDEPENDENCY")
KVS_HOST_DEFINE_CLASS(AcDbAssocGeomDependency, AcDbAssocDependency, u"ACDBASSOCGEOMDEPENDENCY")
KVS_HOST_DEFINE_CLASS(AcDbAssocValueDependency, AcDbAssocDependency, u"ACDBASSOCVALUEDEPENDENCY")
KVS_HOST_DEFINE_CLASS_WITH(AcDbAssocPersSubentId, AcRxObject, nullptr, nullptr)

namespace {

// Adds or removes this dependency among the object's persistent reactors, without opening it.
void Follow(const AcDbObjectId& object, const AcDbObjectId& dependency, bool add) {
  const AcDbStub* stub = ObjectAccess::Stub(object);
  // Without a stub, a live object or a dependency id there is nothing to link, so callers pass
  // m_dependentOn without testing it first.
  if (!stub || !stub->object || dependency.isNull()) return;
  if (add)
    ObjectAccess::AttachReactor(*stub->object, dependency);
  else
    ObjectAccess::DetachReactor(*stub->object, dependency);
}

}  // namespace

Acad::ErrorStatus AcDbAssocDependency::attachToObject(const AcDbCompoundObjectId& compoundId) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  const AcDbObjectId target = compoundId.leafId();
  if (target.isNull()) return Acad::eNullObjectId;
  // Each refusal comes before the first change, so a failed attach keeps the previous link and its
  // reactor.
  if (const Acad::ErrorStatus status = ObjectAccess::CheckExists(target, false); status != Acad::eOk) return status;
  assertWriteEnabled();
  // An erased dependency is no reactor of its object, so only the target is stored; unerasing adds
  // the reactor through subErase.
  if (!isErased()) {
    Follow(m_dependentOn, objectId(), false);
    Follow(target, objectId(), true);
  }
  m_dependentOn = target;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssocDependency::detachFromObject() {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  // Must run before setNull, while m_dependentOn still names the object to leave.
  Follow(m_dependentOn, objectId(), false);
  m_dependentOn.setNull();
  return Acad::eOk;
}

void AcDbAssocDependency::setIsReadDependency(bool yes) {
  assertWriteEnabled();
  m_read = yes;
}

void AcDbAssocDependency::setIsWriteDependency(bool yes) {
  assertWriteEnabled();
  m_write = yes;
}

// Journaled as "update <dependency> <object depended on>" on "host.assoc".
Acad::ErrorStatus AcDbAssocDependency::updateDependentOnObject() {
  kvs::testing::record("host.assoc", "update",
                       ObjectAccess::Name(*this) + " " + ObjectAccess::Name(m_dependentOn));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssocDependency::subErase(bool erasing) {
  // The flag is inverted: erasing removes the reactor, unerasing adds it again.
  Follow(m_dependentOn, objectId(), !erasing);
  const Acad::ErrorStatus status = AcDbObject::subErase(erasing);
  // Only a successful erase reaches the dimension body; unerasing the dependency does not bring
  // the body or dimension back from here.
  if (status == Acad::eOk && erasing) kvs::standin::host::assoc::EraseDimensionBodyOf(objectId());
  return status;
}

std::function<void()> AcDbAssocDependency::kvsSnapshot() {
  // The reactor follows the restored object; an attach the abort takes back is detached again.
  return [this, on = m_dependentOn, read = m_read, write = m_write]() {
    // m_dependentOn still names the target being taken back, so the reactors are swapped before
    // the field is overwritten. An unchanged link leaves them alone.
    if (m_dependentOn != on) {
      Follow(m_dependentOn, objectId(), false);
      Follow(on, objectId(), true);
    }
    m_dependentOn = on;
    m_read = read;
    m_write = write;
  };
}

// ---- AcDbAssocGeomDependency ----

AcDbAssocGeomDependency::~AcDbAssocGeomDependency() { delete m_pPersSubentId; }

Acad::ErrorStatus AcDbAssocGeomDependency::setSubentity(const AcDbSubentId& subentId) {
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  auto* made = new AcDbAssocPersSubentId(subentId);
  if (!made) return Acad::eOutOfMemory;
  assertWriteEnabled();
  // The replacement is built before the old id is deleted, so an allocation that throws leaves the
  // current sub-entity in place.
  delete m_pPersSubentId;
  m_pPersSubentId = made;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbAssocGeomDependency::getTransientSubentIds(AcArray<AcDbSubentId>& subentIds) const {
  assertReadEnabled();
  subentIds.removeAll();
  // Without a sub-entity the answer is still eOk, with an empty array.
  if (m_pPersSubentId) subentIds.append(m_pPersSubentId->subentId());
  return Acad::eOk;
}

std::function<void()> AcDbAssocGeomDependency::kvsSnapshot() {
  const bool had = m_pPersSubentId != nullptr;
  // Saved by value because setSubentity deletes the object behind the pointer; had tells "none"
  // from a default id.
  const AcDbSubentId saved = had ? m_pPersSubentId->subentId() : AcDbSubentId();
  return [this, parent = AcDbAssocDependency::kvsSnapshot(), had, saved]() {
    parent();
    if (!had) {
      delete m_pPersSubentId;
      m_pPersSubentId = nullptr;
    } else if (!m_pPersSubentId || m_pPersSubentId->subentId() != saved) {
      if (auto* made = new AcDbAssocPersSubentId(saved)) {
        delete m_pPersSubentId;
        m_pPersSubentId = made;
      }
    }
  };
}
