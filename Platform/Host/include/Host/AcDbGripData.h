// Host grip data: one grip of the grip-data protocol (AcDbEntity::getGripPoints, grip-data form), with
// the callbacks the host calls for it and its flags.
//
// Implementation notes: the entity creates it and appends it to the host's array, which owns it from
// then on; the host hands its application data back in the grip-data move. The grip session
// (Host/AcDbGrip.h) deletes the grip data after it told the entity kGripsToBeDeleted; the alternate
// base point goes with its grip data.
#pragma once

#include <Host/AcBase.h>
#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>
#include <Host/AcGe.h>
#include <Host/AcGeArrays.h>
#include <Windows/Types.h>

class AcDbCustomOsnapMode;
class AcDbGripData;
class AcGiViewport;
class AcGiViewportDraw;

namespace AcDbGripOperations {
// What a grip callback answers: done, failed, the default handling, or "ask the entity for its grips
// again".
enum ReturnValue : int { eOk = 0, eFailure = 1, eNoRedrawGrip = 2, eGripHotToWarm = 3, eGetNewGripPoints = 4 };
// The statuses of a grip operation (the operation status callback).
enum GripStatus : int {
  kGripStart = 0,
  kGripEnd = 1,
  kGripAbort = 2,
  kStretch = 3,
  kMove = 4,
  kRotate = 5,
  kScale = 6,
  kMirror = 7,
  kDimFocusChanged = 8,
  kPopUpMenu = 9,
};
// How the viewport draw callback is asked to draw the grip.
enum DrawType : int { kWarmGrip = 0, kHoverGrip = 1, kHotGrip = 2, kDragImageGrip = 3 };
// The grip data's flags.
enum GripDataFlags : int {
  kSkipWhenShared = 0x01,
  kDisableRubberBandLine = 0x02,
  kDisableModeKeywords = 0x04,
  kDrawAtDragImageGripPoint = 0x08,
  kTriggerGrip = 0x10,
  kTurnOnForcedPick = 0x20,
  kMapGripHotToRtClk = 0x40,
};
}  // namespace AcDbGripOperations

using AcDbGripDataArray = AcArray<AcDbGripData*>;

// The callbacks a grip may carry.
using GripOpStatusPtr = void (*)(AcDbGripData* grip, const AcDbObjectId& entity,
                                 AcDbGripOperations::GripStatus status);
using GripToolTipPtr = const ACHAR* (*)(AcDbGripData* grip);
using GripOperationPtr = AcDbGripOperations::ReturnValue (*)(AcDbGripData* grip, const AcDbObjectId& entity,
                                                             int contextFlags);
using GripViewportDrawPtr = void (*)(AcDbGripData* grip, AcGiViewportDraw* draw, const AcDbObjectId& entity,
                                     AcDbGripOperations::DrawType type, AcGePoint3d* imageGripPoint,
                                     int gripSize);
// The menu item callback a right-click handler hands back: the chosen item's command id.
using ContextMenuItemIndexPtr = void (*)(unsigned itemIndex);
using GripRtClkHandler = AcDbGripOperations::ReturnValue (*)(AcDbGripDataArray& hotGrips,
                                                             const AcDbObjectIdArray& entities, ACHAR*& menuName,
                                                             HMENU& menu, ContextMenuItemIndexPtr& callback);
using GripInputPointPtr = AcDbGripOperations::ReturnValue (*)(
    AcDbGripData* grip, const AcDbObjectId& entity, bool& changedPoint, AcGePoint3d& newPoint,
    const AcGiViewport& viewContext, const AcDbObjectId& viewportId, bool pointComputed, int history,
    const AcGePoint3d& lastPoint, const AcGePoint3d& rawPoint, const AcGePoint3d& grippedPoint,
    const AcGePoint3d& cartesianSnappedPoint, const AcGePoint3d& osnappedPoint, int osnapMask,
    const AcArray<AcDbCustomOsnapMode*>& customOsnapModes, int osnapOverrides,
    const AcArray<AcDbCustomOsnapMode*>& customOsnapOverrides, const AcDbObjectIdArray& pickedEntities,
    const AcArray<AcDbObjectIdArray>& nestedPickedEntities, const AcArray<Adesk::GsMarker>& gsSelectionMark,
    const AcDbObjectIdArray& keyPointEntities, const AcArray<AcDbObjectIdArray>& nestedKeyPointEntities,
    const AcArray<Adesk::GsMarker>& keyPointGsSelectionMark, const AcArray<AcDbObjectIdArray>& alignmentPaths,
    const AcGePoint3d& computedPoint);

class AcDbGripData {
 public:
  AcDbGripData() = default;
  AcDbGripData(const AcGePoint3d& point, void* appData) : m_gripPoint(point), m_appData(appData) {}
  // Deletes the alternate base point.
  virtual ~AcDbGripData() { delete m_pAltBasePoint; }
  AcDbGripData(const AcDbGripData&) = delete;
  AcDbGripData& operator=(const AcDbGripData&) = delete;

  // The grip's position in world coordinates.
  const AcGePoint3d& gripPoint() const { return m_gripPoint; }
  void setGripPoint(const AcGePoint3d& point) { m_gripPoint = point; }
  // The entity's own data for the grip (not owned by the grip data).
  void* appData() const { return m_appData; }
  void setAppData(void* appData) { m_appData = appData; }
  // The point a drag starts from in place of the grip point; owned by the grip data once set (a new
  // point replaces and deletes the earlier one). Null: none.
  AcGePoint3d* alternateBasePoint() const { return m_pAltBasePoint; }
  void setAlternateBasePoint(AcGePoint3d* point) {
    if (point != m_pAltBasePoint) delete m_pAltBasePoint;
    m_pAltBasePoint = point;
  }
  // AcDbGripOperations::GripDataFlags.
  unsigned int gripOpStatFlags() const { return m_flags; }
  void setGripOpStatFlags(unsigned int flags) { m_flags = flags; }
  bool isTriggerGrip() const { return (m_flags & AcDbGripOperations::kTriggerGrip) != 0; }

  GripOpStatusPtr gripOpStatFunc() const { return m_opStatus; }
  void setGripOpStatFunc(GripOpStatusPtr callback) { m_opStatus = callback; }
  GripToolTipPtr toolTipFunc() const { return m_toolTip; }
  void setToolTipFunc(GripToolTipPtr callback) { m_toolTip = callback; }
  GripOperationPtr hotGripFunc() const { return m_hotGrip; }
  void setHotGripFunc(GripOperationPtr callback) { m_hotGrip = callback; }
  GripViewportDrawPtr viewportDraw() const { return m_viewportDraw; }
  void setViewportDraw(GripViewportDrawPtr callback) { m_viewportDraw = callback; }
  GripRtClkHandler rtClk() const { return m_rtClk; }
  void setRtClk(GripRtClkHandler callback) { m_rtClk = callback; }
  GripInputPointPtr inputPointFunc() const { return m_inputPoint; }
  void setInputPointFunc(GripInputPointPtr callback) { m_inputPoint = callback; }

 private:
  AcGePoint3d m_gripPoint;
  void* m_appData = nullptr;
  AcGePoint3d* m_pAltBasePoint = nullptr;
  GripOpStatusPtr m_opStatus = nullptr;
  GripToolTipPtr m_toolTip = nullptr;
  GripOperationPtr m_hotGrip = nullptr;
  GripViewportDrawPtr m_viewportDraw = nullptr;
  GripRtClkHandler m_rtClk = nullptr;
  GripInputPointPtr m_inputPoint = nullptr;
  unsigned int m_flags = 0;
};
