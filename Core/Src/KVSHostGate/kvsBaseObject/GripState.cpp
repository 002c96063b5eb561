// The module-wide grip state.
#include "kvsBaseObject/GripState.h"

#include <KvxCtl/KvGripData.h>

GripState::~GripState() {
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
