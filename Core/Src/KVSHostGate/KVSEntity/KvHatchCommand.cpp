// The hatch-command and hatch-transparency tests of the custom entity's draw and explode.
#include "KVSEntity/KvHatchCommand.h"

#include "EventsCaller/CEventsCaller.h"
#include "KVSEntity/CKVSEntity2.h"
#include "Pseudo/IsKvsPseudoEntity.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <KvTyp/KvTyp.h>
#include <KvxCtl/KvxCtl.h>

bool KvIsHatchCommandActive() {
  // Lower-casing works on a copy, so the tracked name keeps its case; "HATCHEDIT" and "HatchEdit"
  // both match.
  CString command = gEventsCaller.m_strCommand;
  command.MakeLower();
  return command == u"hatchedit";
}

// Each test guards the next: the class check comes before GetKVSEntity2, and a missing carrier,
// platform object or entity interface answers false, so the object is then drawn as usual.
bool KvIsHatchTransparentEntity(const AcDbObject* object) {
  AcRxClass* carrierClass = kvsDbObject::desc();
  if (!object || !carrierClass || !object->isKindOf(carrierClass) || IsKvsPseudoEntity(object)) return false;
  const CKVSEntity2* carrier = GetKVSEntity2(object);
  IKvDbObject* platformObject = carrier ? carrier->dbObject() : nullptr;
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> platformEntity;
  if (!platformObject ||
      FAILED(KvsQueryInterface(static_cast<IKvObject*>(platformObject), IID_IKvDbEntity, platformEntity)))
    return false;
  return platformEntity.p && KvIsTransparentForHatchBoundary(platformEntity.p);
}
