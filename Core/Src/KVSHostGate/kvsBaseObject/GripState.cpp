// The module-wide grip state.
#include "kvsBaseObject/GripState.h"

#include <KvxCtl/KvGripData.h>

namespace {
// Whether the module's grip state exists: entities may outlive it (a drawing closed after unload).
bool gGripStateLive = false;
}  // namespace

GripState::GripState() { gGripStateLive = true; }

void DropGripEntry(kvsDbObject* entity) {
  if (!gGripStateLive) return;
  AcDbGripDataPtrArray* entry = gGripDataByEntity.PLookup(entity);
  if (!entry) return;
  for (int i = 0; i < entry->length(); ++i) {
    AcDbGripData* data = (*entry)[i];
    if (!data) continue;
    auto* grip = static_cast<KvGripData*>(data->appData());
    if (grip && grip == gpHotGrip) gpHotGrip = nullptr;
    delete grip;
    data->setAppData(nullptr);
    gSelectedGrips.Remove(data);
  }
  gGripDataByEntity.RemoveKey(entity);
}

GripState::~GripState() {
  gGripStateLive = false;
  KVSPOSITION position = byEntity.GetStartPosition();
  while (position) {
    kvsDbObject* const* entity = nullptr;
    AcDbGripDataPtrArray* grips = nullptr;
    byEntity.GetNextAssoc(position, entity, grips);
    for (int i = 0; i < grips->length(); ++i) {
      AcDbGripData* data = (*grips)[i];
      if (!data) continue;
      delete static_cast<KvGripData*>(data->appData());
      data->setAppData(nullptr);
    }
  }
}
