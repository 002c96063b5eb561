// The edit decision of the double-click monitor's gestures.
#include "SuperMonitor/SuperMonitorDecision.h"

#include <IKvBlockService.h>
#include <IKvEntities.h>
#include <IKvGeometry.h>
#include <IKvObjects.h>
#include <KvsContext.h>
#include <KvsIds.h>
#include <KvsPtr.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypDimension.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbText.h>

#include "SuperMonitor/CSuperMonitor.h"

namespace {

bool Parameter(std::int32_t id) { return GetDefParam(id, 0x8000, 0); }

template <class I>
bool Answers(IKvObject* object, REFIID id) {
  void* answer = nullptr;
  if (FAILED(object->QueryInterface(id, &answer)) || !answer) return false;
  static_cast<I*>(answer)->Release();
  return true;
}

// Rule 3 on the host object: a text or multiline text without fields, with its parameter. Rule 4's
// question whether it is a block reference comes back through isBlockReference.
bool HostTextAllows(const AcDbObjectId& hostId, bool& isBlockReference) {
  isBlockReference = false;
  AcDbObject* object = nullptr;
  if (hostId.isNull() || acdbOpenObject(object, hostId, AcDb::kForRead) != Acad::eOk) return false;
  bool allows = false;
  if (AcDbText::cast(object)) allows = !object->hasFields() && Parameter(kParamEditTexts);
  else if (AcDbMText::cast(object)) allows = !object->hasFields() && Parameter(kParamEditMTexts);
  isBlockReference = AcDbBlockReference::cast(object) != nullptr;
  object->close();
  return allows;
}

// Rule 4: the block service knows the object's block definition and its entry.
bool BlockServiceKnows(IKvObject* object) {
  if (!object || !gpKvObjManager) return false;
  IKvObject* made = nullptr;
  if (FAILED(gpKvObjManager->CreateObject(CLSID_KvBlockService, &made, 0)) || !made) return false;
  MObjPtr<IKvObject> service(made);
  made->Release();
  MComQIPtr<IKvBlockService, &IID_IKvBlockService> blocks(service.p);
  if (!blocks) return false;
  MObjPtr<IKvObject> definition, entry;
  if (IKvObject* found = blocks->GetBlockDefinition(object)) {
    definition = found;
    found->Release();
  }
  if (IKvObject* found = blocks->GetBlockEntry(object)) {
    entry = found;
    found->Release();
  }
  return definition && entry;
}

}  // namespace

MObjPtr<IKvObject> PlatformObjectOf(const kvsWorkID& workId) {
  MObjPtr<IKvObject> held;
  if (workId.isNull() || !gpKvObjManager) return held;
  IKvObject* found = nullptr;
  if (gpKvObjManager->GetObjectByID(workId, &found) != S_OK || !found) return held;
  held = found;
  found->Release();
  return held;
}

bool IsPlatformWrapper(IKvObject* object) {
  return object && (PlatformObjectIs(object, IID_IKvGeometry) || PlatformObjectIs(object, IID_IKvAlienEntity) ||
                    Answers<IKvGeometry>(object, IID_IKvGeometry) ||
                    Answers<IKvAlienEntity>(object, IID_IKvAlienEntity));
}

bool PlatformObjectIs(IKvObject* object, REFIID id) {
  if (!object) return false;
  const IID* classId = object->getTypeID();
  return (classId && *classId == id) || object->isKindOf(id);
}

bool AllowsPlatformEdit(const kvsWorkID& workId, const AcDbObjectId& hostId) {
  MObjPtr<IKvObject> object = PlatformObjectOf(workId);
  bool allowed = false;
  if (object && !IsPlatformWrapper(object.p) && Parameter(kParamEditPlatformObjects)) allowed = true;
  if (object && (PlatformObjectIs(object.p, IID_IKvDimension) || Answers<IKvDimension>(object.p, IID_IKvDimension)))
    allowed = Parameter(kParamEditDimensions);
  bool isBlockReference = false;
  if (HostTextAllows(hostId, isBlockReference)) allowed = true;
  if (isBlockReference && !BlockServiceKnows(object.p)) allowed = false;
  return allowed;
}
