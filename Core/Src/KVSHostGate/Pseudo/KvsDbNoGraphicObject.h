// The module's custom host object that carries one non-graphic platform object in a dictionary. What
// the gate relies on until the full class is installed: its class, found through its descriptor cache,
// the constructor that takes the platform object and the platform object it carries.
#pragma once

#include "KVSEntity/CKVSEntity2.h"

#include <Host/AcDb.h>

class kvsDbNoGraphicObject : public AcDbObject, public CKVSEntity2 {
 public:
  ACRX_DECLARE_MEMBERS(kvsDbNoGraphicObject)
  KVS_ENTITY2_OBJECT_NAMES(AcDbObject)
  AcDbObjectId objectId(AcDbObjectId& id) const override { return id = AcDbObject::objectId(); }
  AcDbObjectId ownerId(AcDbObjectId& id) const override { return id = AcDbObject::ownerId(); }
  void assertReadEnabled() const override { AcDbObject::assertReadEnabled(); }
  void assertWriteEnabled(bool autoUndo = true, bool recordModified = true) override {
    AcDbObject::assertWriteEnabled(autoUndo, recordModified);
  }
  // Registers the class "kvsDbNoGraphicObject" under "AcDbObject" (the module's registration routine)
  // when the host does not know it yet and rebuilds the hierarchy; the class.
  static AcRxClass* rxInit();
  // The pseudo-constructor the host is given.
  static AcRxObject* pseudoConstructor();

  kvsDbNoGraphicObject() = default;
  // Carries the platform object (with a reference of its own); null carries nothing.
  explicit kvsDbNoGraphicObject(IKvDbObject* object) { setDbObject(object); }
};
