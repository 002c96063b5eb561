// The module-wide grip state and the grip callbacks' bodies: so far each does nothing and answers the
// neutral value (no tooltip, nothing to do on a click or an input point, no menu).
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

void KvGripOpStatusCallback(AcDbGripData*, const AcDbObjectId&, AcDbGripOperations::GripStatus) {}

const ACHAR* KvGripToolTipCallback(AcDbGripData*) { return u""; }

AcDbGripOperations::ReturnValue KvGripHotGripCallback(AcDbGripData*, const AcDbObjectId&, int) {
  return AcDbGripOperations::eOk;
}

AcDbGripOperations::ReturnValue KvGripRtClickHandler(AcDbGripDataArray&, const AcDbObjectIdArray&, ACHAR*& menuName,
                                                     HMENU& menu, ContextMenuItemIndexPtr&) {
  menuName = nullptr;
  menu = nullptr;
  return AcDbGripOperations::eFailure;
}

AcDbGripOperations::ReturnValue KvGripInputPointCallback(
    AcDbGripData*, const AcDbObjectId&, bool&, AcGePoint3d&, const AcGiViewport&, const AcDbObjectId&, bool, int,
    const AcGePoint3d&, const AcGePoint3d&, const AcGePoint3d&, const AcGePoint3d&, const AcGePoint3d&, int,
    const AcArray<AcDbCustomOsnapMode*>&, int, const AcArray<AcDbCustomOsnapMode*>&, const AcDbObjectIdArray&,
    const AcArray<AcDbObjectIdArray>&, const AcArray<Adesk::GsMarker>&, const AcDbObjectIdArray&,
    const AcArray<AcDbObjectIdArray>&, const AcArray<Adesk::GsMarker>&, const AcArray<AcDbObjectIdArray>&,
    const AcGePoint3d&) {
  return AcDbGripOperations::eOk;
}

void KvGripViewportDraw(AcDbGripData*, AcGiViewportDraw*, const AcDbObjectId&, AcDbGripOperations::DrawType,
                        AcGePoint3d*, int) {}
