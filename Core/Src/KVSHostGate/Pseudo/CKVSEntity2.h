// The platform-object part of the module's pseudo entities: the platform object the entity carries.
#pragma once

#include <IKvObjects.h>
#include <KvsPtr.h>
#include <KvsStrings.h>

class AcDbObject;

// Held beside the host base of a pseudo entity. The entity holds one reference to its platform object.
class CKVSEntity2 {
 public:
  CKVSEntity2() = default;
  virtual ~CKVSEntity2() = default;
  CKVSEntity2(const CKVSEntity2&) = delete;
  CKVSEntity2& operator=(const CKVSEntity2&) = delete;

  // The platform object (null when none is bound).
  IKvDbObject* dbObject() const { return m_pDbObject.p; }
  // Binds the platform object with a reference of the entity's own (the object held before is released).
  void setDbObject(IKvDbObject* object) { m_pDbObject = object; }
  // Whether the entity takes a pending reference of its platform object to the host object under the
  // name (it then becomes a persistent reactor of that object when the entity is added). Yes by default.
  virtual bool acceptsReference(const AcDbObject* /*referenced*/, const KvsStringW& /*name*/) const { return true; }

 protected:
  MObjPtr<IKvDbObject> m_pDbObject;
};
