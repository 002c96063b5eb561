// The module-wide grip state of the custom entities: the host grip data handed out per entity, the
// grips the user toggled, the grip whose menu is open; and the host callbacks the grip data carry.
// Built by AttachModuleObjects and destroyed by DetachModuleObjects.
#pragma once

#include <KvsMap.h>
#include <KvsMapEx.h>

#include <Host/AcDb.h>
#include <Host/AcDbGripData.h>

class KvGripData;
class kvsDbObject;

// The host grip data handed to the host for each entity (its latest grip-data request).
using GripDataByEntityMap = KvsMap<kvsDbObject*, kvsDbObject*, AcDbGripDataPtrArray, const AcDbGripDataPtrArray&>;
// Host grip data the user toggled by clicking them.
using SelectedGripSet = KvsHashsetEx<AcDbGripData*, AcDbGripData*>;

// The three together, as the module builds them. Destroyed with platform grips still handed out (the
// host never said their grips go), it destroys those platform grips and clears their application data.
struct GripState {
  GripState();
  ~GripState();
  GripState(const GripState&) = delete;
  GripState& operator=(const GripState&) = delete;

  GripDataByEntityMap byEntity{10};
  SelectedGripSet selected{10};
  KvGripData* hotGrip = nullptr;
};

// Frees the platform grips of the entity's entry (their host grip data keep no application data and
// leave the selection; a menu grip among them is forgotten) and drops the entry. Nothing without an
// entry, or while no grip state exists (before the module's objects are built or after they go).
void DropGripEntry(kvsDbObject* entity);

extern GripDataByEntityMap& gGripDataByEntity;
extern SelectedGripSet& gSelectedGrips;
// The platform grip whose menu is open; null otherwise.
extern KvGripData*& gpHotGrip;

// ---- The host callbacks a custom entity's grip data carry ----
// The operation status (0-9) of a grip.
void KvGripOpStatusCallback(AcDbGripData* grip, const AcDbObjectId& entity, AcDbGripOperations::GripStatus status);
// The tooltip of a grip with a tooltip text.
const ACHAR* KvGripToolTipCallback(AcDbGripData* grip);
// A click on a grip.
AcDbGripOperations::ReturnValue KvGripHotGripCallback(AcDbGripData* grip, const AcDbObjectId& entity, int contextFlags);
// The right-click on a menu grip: menu name and handle, and the item callback.
AcDbGripOperations::ReturnValue KvGripRtClickHandler(AcDbGripDataArray& hotGrips, const AcDbObjectIdArray& entities,
                                                     ACHAR*& menuName, HMENU& menu, ContextMenuItemIndexPtr& callback);
// The input point while an input-point grip is dragged.
AcDbGripOperations::ReturnValue KvGripInputPointCallback(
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
// Draws a grip (warm, hover, hot or drag image).
void KvGripViewportDraw(AcDbGripData* grip, AcGiViewportDraw* draw, const AcDbObjectId& entity,
                        AcDbGripOperations::DrawType type, AcGePoint3d* imageGripPoint, int gripSize);
