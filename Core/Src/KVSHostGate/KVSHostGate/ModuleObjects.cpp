// The module's global objects, built and destroyed in one place.
#include "KVSHostGate/ModuleObjects.h"

#include "Commands/CKvCommandRegistry.h"
#include "Constraints2d/OpenedObjPtr.h"
#include "ContextMenu/CKvContextMenu.h"
#include "ConstructionLine/CKvConstructionLine.h"
#include "Dimensions/DimAssocContainers.h"
#include "Dimensions/DimAssocIdMaps.h"
#include "Documents/AlbumModule.h"
#include "Documents/CKvDocumentManager.h"
#include "EntCvt/EntCvtStyleNames.h"
#include "EventsCaller/CEventsCaller.h"
#include "EventsCaller/DeepCloneState.h"
#include "EventsCaller/OptionsPage.h"
#include "GraphicsManager/KvGraphicsContainerManager.h"
#include "IGate/CKvNativeGate.h"
#include "KVSHostGate/KvRxObjectExtension.h"
#include "kvsBaseObject/CKvMultiModesGripPE.h"
#include "KVSHostGate/ModuleSlot.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/CKvsTransactionManager.h"
#include "Managers/IdLinkMap.h"
#include "Palette/CAcadTabManager.h"
#include "PropManager2/PropertyState.h"
#include "PropManager2/StdPropertyMaps.h"
#include "ScaleDlg/ScaleState.h"
#include "Styles/CKvStyleManager.h"
#include "SuperMonitor/CSuperMonitor.h"
#include "kvsBaseObject/GripState.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/ObjectConstructors.h"

namespace {

ModuleSlot<CEventsCaller> gEventsCallerSlot;
ModuleSlot<CKvsTransactionManager> gTransManagerSlot;
ModuleSlot<CKvDocumentManager> gDocManagerSlot;
ModuleSlot<CKvNativeGate> gNativeGateSlot;
ModuleSlot<CKvStyleManager> gStyleManagerSlot;
ModuleSlot<IdLinkMap> gIdsManagerSlot;
ModuleSlot<CHeldOpenRegistry> gHeldObjectsSlot;
ModuleSlot<CDeepCloneState> gDeepCloneSlot;
ModuleSlot<DimAssocIdMap> gDimToContainerSlot;
ModuleSlot<DimAssocIdMap> gContainerToDimSlot;
ModuleSlot<OpenedObjCountMap> gOpenedObjCountsSlot;
ModuleSlot<KvGraphicsContainerManager> gGraphicsManagerSlot;
ModuleSlot<PropertyState> gPropertyStateSlot;
ModuleSlot<ScaleState> gScaleStateSlot;
ModuleSlot<CSuperMonitor> gSuperMonitorSlot;
ModuleSlot<GripState> gGripStateSlot;
ModuleSlot<KvsArray<kvsWorkID>> gDirectDeleteSlot;

bool gAttached = false;
unsigned gGroups = 0;
CKvCommandRegistry* gOwnRegistry = nullptr;

// The converters' caches and standard names and the module's descriptor caches: ordinary statics
// destroyed when the module unloads, emptied here so that each attach starts as a fresh load does.
void ResetConverterState() {
  kvs::gate::ResetLinetypeCodes();
  kvs::gate::ResetStandardNames();
  kvs::gate::ResetTextStyleCache();
  kvs::gate::ResetLineSettings();
  kvs::gate::ResetClassIds();
  KvRxObjectExtension::ForgetClass();
  CKvMultiModesGripPE::ForgetClass();
  ForgetModuleClasses();
}

}  // namespace

constinit CEventsCaller& gEventsCaller = gEventsCallerSlot.m_object;
constinit CKvDocumentManager& gKvDocManager = gDocManagerSlot.m_object;
constinit IdLinkMap& gIdsManager = gIdsManagerSlot.m_object;
constinit IdLinkMap* gpIdsManager = &gIdsManagerSlot.m_object;
constinit CHeldOpenRegistry& gHeldObjects = gHeldObjectsSlot.m_object;
constinit CHeldOpenRegistry& gHeldCounts = gHeldObjectsSlot.m_object;
constinit CDeepCloneState& gDeepCloneState = gDeepCloneSlot.m_object;
constinit DimAssocIdMap& gDimToContainerIds = gDimToContainerSlot.m_object;
constinit DimAssocIdMap& gContainerToDimIds = gContainerToDimSlot.m_object;
constinit OpenedObjCountMap& gOpenedObjCounts = gOpenedObjCountsSlot.m_object;
constinit PropertyState& gPropertyState = gPropertyStateSlot.m_object;
constinit ScaleState& gScaleState = gScaleStateSlot.m_object;
constinit CSuperMonitor& gSuperMonitor = gSuperMonitorSlot.m_object;
constinit GripDataByEntityMap& gGripDataByEntity = gGripStateSlot.m_object.byEntity;
constinit SelectedGripSet& gSelectedGrips = gGripStateSlot.m_object.selected;
constinit KvGripData*& gpHotGrip = gGripStateSlot.m_object.hotGrip;
constinit KvsArray<kvsWorkID>& gDirectDeleteIds = gDirectDeleteSlot.m_object;

void AttachModuleObjects(unsigned groups) {
  if (gAttached) return;
  gAttached = true;
  gGroups = groups;
  const bool data = groups & kModuleDataObjects;
  const bool managers = groups & kModuleManagers;
  if (data) gEventsCallerSlot.Make();
  if (managers) {
    gTransManagerSlot.Make();
    gOwnRegistry = gpKvCommandRegistry ? nullptr : CreateCommandRegistry();
  }
  if (data) gDocManagerSlot.Make();
  if (managers) {
    gNativeGateSlot.Make();
    gStyleManagerSlot.Make();
  }
  if (!data) return;
  gIdsManagerSlot.Make();
  gDirectDeleteSlot.Make();
  ResetConverterState();
  MakeConstructorPool();
  gHeldObjectsSlot.Make();
  gDeepCloneSlot.Make();
  gDimToContainerSlot.Make();
  gContainerToDimSlot.Make();
  gOpenedObjCountsSlot.Make(10, true);
  gGraphicsManagerSlot.Make();
  gPropertyStateSlot.Make();
  RegisterStdPropertyRows();
  gbCacheStdProperties = true;
  gScaleStateSlot.Make();
  gGripStateSlot.Make();
  MakeTabManager();
  MakeOptionsPage();
  MakeConstructionCircleRequest();
  MakeContextMenus();
  gSuperMonitorSlot.Make();
  InstallSuperMonitorRows();
}

void DetachModuleObjects() {
  if (!gAttached) return;
  const bool data = gGroups & kModuleDataObjects;
  const bool managers = gGroups & kModuleManagers;
  if (data) {
    // The monitor leaves every drawing and removes its hook before the objects its callbacks use go.
    UninstallSuperMonitorRows();
    gSuperMonitorSlot.Destroy();
    DestroyContextMenus();
    DestroyConstructionCircleRequest();
    DestroyOptionsPage();
    // Dropping the containers releases the clients and objects their items hold.
    DestroyTabManager();
    // Albums the platform still holds may be released up to here: their module stays loaded till now.
    FreeAlbumModule();
    gGripStateSlot.Destroy();
    gScaleStateSlot.Destroy();
    gPropertyStateSlot.Destroy();
    gGraphicsManagerSlot.Destroy();
    gOpenedObjCountsSlot.Destroy();
    ClearDimAssocContainers();
    gContainerToDimSlot.Destroy();
    gDimToContainerSlot.Destroy();
    gDeepCloneSlot.Destroy();
    gHeldObjectsSlot.Destroy();
    DestroyConstructorPool();
    ResetConverterState();
    gDirectDeleteSlot.Destroy();
    gIdsManagerSlot.Destroy();
  }
  if (managers) {
    gStyleManagerSlot.Destroy();
    gNativeGateSlot.Destroy();
  }
  if (data) gDocManagerSlot.Destroy();
  if (managers) {
    if (gOwnRegistry && gpKvCommandRegistry == gOwnRegistry) DestroyCommandRegistry();
    gOwnRegistry = nullptr;
    gTransManagerSlot.Destroy();
  }
  if (data) gEventsCallerSlot.Destroy();
  gGroups = 0;
  gAttached = false;
}

bool ModuleObjectsAttached() { return gAttached; }
