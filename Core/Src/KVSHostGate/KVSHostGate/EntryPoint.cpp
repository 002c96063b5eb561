// The host's messages to the module: initialisation, unload, drawing load and the options dialog.
#include "KVSHostGate/EntryPoint.h"

#include "Commands/CommandGroup.h"
#include "Documents/DocumentStreams.h"
#include "EventsCaller/EventBridgeRows.h"
#include "EventsCaller/OptionsPage.h"
#include "EventsCaller/SuperMonitor.h"
#include "IGate/GateBuild.h"
#include "KVSHostGate/KvRxObjectExtension.h"
#include "KVSHostGate/ModuleState.h"
#include "KVSHostGate/OldDataConversion.h"
#include "KVSHostGate/ResourceHandleScope.h"
#include "Palette/PaletteRows.h"
#include "Pseudo/EntityClassRows.h"
#include "kvsBaseObject/CBaseMatchProperties.h"
#include "kvsBaseObject/CKvMultiModesGripPE.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/ModuleSolidPlacement.h"
#include "kvsBaseObject/kvsDbObject3dSolid.h"
#include "kvsBaseObject/ObjectConstructors.h"

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcEd.h>
#include <Host/AcOpm.h>
#include <Host/AcUiTab.h>
#include <Host/AdUiTheme.h>

#include <KT/KT.h>
#include <KvTyp/KvTyp.h>

#include <MFC/AfxResource.h>
#include <Windows/User.h>

#include <string>
#include <string_view>

namespace {

constexpr const ACHAR* kThemeName = u"PropertyPalette";
constexpr const ACHAR* kDumbGroup = u"DUMB_COMMANDS";
constexpr const ACHAR* kTableCommand = u"table";
constexpr const ACHAR* kGripClass = u"CKvMultiModesGripPE";

// Deleted at unload between the run-time classes and the grip extension.
constexpr ModuleClass kFirstDeletions[] = {
    ModuleClass::KvsGiWorldDraw, ModuleClass::KvsGiWorldGeometry, ModuleClass::KvsGiSubEntityTraits,
    ModuleClass::KvsGiContext,   ModuleClass::KvDbContainer,      ModuleClass::AcDbMarker,
    ModuleClass::AcDbHugeRadius, ModuleClass::AcDbKvxParams,      ModuleClass::kvsDbObjectKvIfcEntity,
};

// Deleted at unload after the protocol extensions are removed: every subclass before kvsDbObject.
constexpr ModuleClass kLastDeletions[] = {
    ModuleClass::kvsDbDataContainer,     ModuleClass::kvsDbObject3dSolid, ModuleClass::kvsDbNoGraphicObject,
    ModuleClass::KvDbGraphicsContainer3, ModuleClass::KvDbContainer2,     ModuleClass::KVSHLPrimitive,
    ModuleClass::kvsPseudoLine,          ModuleClass::kvsPseudoCircle,    ModuleClass::kvsPseudoArc,
    ModuleClass::kvsPseudoPolyline,      ModuleClass::kvsPseudoEllipse,   ModuleClass::kvsPseudoHatch,
    ModuleClass::kvsPseudoSpline,        ModuleClass::kvsDbObject,        ModuleClass::KvDbMarker,
    ModuleClass::KvHugeRadius,           ModuleClass::KvArcDimension,     ModuleClass::KvOffsetDimension,
};

// The classes of the table up to the graphics context classes, in the table's order (the old-data stubs
// and the grip extension come after the conversion decision).
void RegisterClasses() {
  for (int i = 0; i <= static_cast<int>(ModuleClass::KvsGiWorldDraw); ++i) {
    const auto which = static_cast<ModuleClass>(i);
    if (which == ModuleClass::KvRxObjectExtension)
      KvRxObjectExtension::rxInit();
    else
      RegisterModuleClass(which);
    if (which == ModuleClass::kvsDbObject3dSolid) kvsDbObject3dSolid::installPlacementWriteBack();
  }
}

// The host's class entry of that name removed from the class dictionary (kept to put back at unload),
// then the module's stub registered in its place.
AcRxObject* ReplaceHostClass(ModuleClass stub) {
  const ACHAR* name = ModuleClassRowOf(stub).name;
  AcRxObject* removed = acrxFindAcRxClass(name) ? acrxClassDictionary->remove(name) : nullptr;
  RegisterModuleClass(stub);
  return removed;
}

// The stub deleted and the host's own class put back.
void RestoreHostClass(ModuleClass stub, AcRxObject*& hostClass) {
  const ACHAR* name = ModuleClassRowOf(stub).name;
  DeleteModuleClass(stub);
  if (hostClass && !acrxFindAcRxClass(name)) acrxClassDictionary->atPut(name, hostClass);
  hostClass = nullptr;
}

// The module's do-nothing "table" command of old-table conversion.
void TableCommand() {}

void WithTheme(WiringRow<void(CAdUiTheme*)>& row) {
  CAdUiThemeManager* manager = GetAdUiThemeManager();
  CAdUiTheme* theme = manager ? manager->GetTheme(kThemeName) : nullptr;
  if (!theme) return;
  row(theme);
  manager->ReleaseTheme(theme);
}

AcRxClass* ModuleObjectClass() { return ModuleClassDesc(ModuleClass::kvsDbObject); }

void AddExtensions() {
  AcRxClass* objectClass = ModuleObjectClass();
  if (!objectClass) return;
  if (AcRxClass* match = acrxFindAcRxClass(u"AcDbMatchProperties"))
    objectClass->addX(match, &BaseMatchPropertiesObject());
  if (AcRxClass* grip = acrxFindAcRxClass(u"AcDbMultiModesGripPE")) objectClass->addX(grip, &MultiModesGripObject());
}

void RemoveExtension(const ACHAR* protocolName) {
  AcRxClass* objectClass = ModuleObjectClass();
  AcRxClass* protocol = acrxFindAcRxClass(protocolName);
  if (objectClass && protocol) objectClass->delX(protocol);
}

// The options page announced to the host under the module's own file name.
void RegisterOptionsTab() { acedRegisterExtendedTab(gGateModuleFileName, u"OptionsDialog"); }

constexpr UINT kOptionsDialogId = 1007;
constexpr std::int32_t kProductNameKind = 0;

// The options page is offered when "BuildInOptions" is on, context flag bit 24 is clear and the product
// is neither 8 nor 32.
bool OffersOptionsPage() {
  if (KtGetProfileInt(u"HostGate", u"BuildInOptions", 1) == 0) return false;
  if (!gpKvContext) return false;
  if (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_24) return false;
  const std::int32_t product = gpKvContext->GetProductCode();
  return product != 8 && product != 32;
}

// The name a property source gives; empty when it gives none.
std::u16string SourceName(IPropertySource* source) {
  BSTR name = nullptr;
  if (FAILED(source->get_Name(&name)) || !name) return {};
  std::u16string text(name);
  SysFreeString(name);
  return text;
}

// The per-instance property extensions of kvsDbObject and AcDbDimension, made by the host's factory.
template <class Operation>
void ForEachExtension(Operation operation) {
  for (const ACHAR* className : {u"kvsDbObject", u"AcDbDimension"}) {
    AcRxClass* aClass = acrxFindAcRxClass(className);
    OPMPerInstancePropertyExtension* extension = aClass ? GET_OPM_PERINSTANCE_EXTENSION_PROTOCOL(aClass) : nullptr;
    if (extension) operation(extension);
  }
}

// The property source made and registered with the host's per-instance property sources; released and
// left null when it has no name or the host refuses it.
void RegisterPropertySource(ModuleState& state) {
  state.propertySource = nullptr;
  IPropertySource* source = CreatePropertySource();
  if (!source) return;
  const std::u16string name = SourceName(source);
  OPMPerInstancePropertySources* sources = GET_OPM_PERINSTANCE_SOURCES();
  if (name.empty() || !sources || !sources->AddPropertySourceAPI(name.c_str(), source)) {
    source->Release();
    return;
  }
  ForEachExtension([&](OPMPerInstancePropertyExtension* extension) {
    extension->AddObjectPropertySourceName(name.c_str());
  });
  state.propertySource = source;
}

// The registered property source taken back from the host and released.
void UnregisterPropertySource(ModuleState& state) {
  IPropertySource* source = state.propertySource;
  if (!source) return;
  const std::u16string name = SourceName(source);
  if (OPMPerInstancePropertySources* sources = GET_OPM_PERINSTANCE_SOURCES())
    sources->RemovePropertySourceAPI(name.c_str());
  ForEachExtension([&](OPMPerInstancePropertyExtension* extension) {
    extension->RemoveObjectPropertySourceName(name.c_str());
  });
  source->Release();
  state.propertySource = nullptr;
}

}  // namespace

void OnInitApplication(void* appId) {
  ModuleState& state = TheModuleState();
  AddEditorReactor();
  AddDocManagerReactor();
  AttachOpenDocuments();
  AddLongTransactionReactor();
  WithTheme(AddThemeReactor);
  acrxDynamicLinker->unlockApplication(appId);
  acrxDynamicLinker->registerAppMDIAware(appId);
  RegisterOptionsTab();
  RegisterClasses();

  const OldDataConversion conversion = DecideOldDataConversion();
  state.convertTables = conversion.tables;
  state.convertArcDimensions = conversion.arcDimensions;
  if (state.convertTables) {
    state.hostTableClass = ReplaceHostClass(ModuleClass::AcDbTable);
    const AcDbHostApplicationServices* services = acdbHostApplicationServices();
    const int major = services->releaseMajorVersion();
    if (major > 16 || (major == 16 && services->releaseMinorVersion() > 0))
      state.dumbTableCommand =
          acedRegCmds->addCommand(kDumbGroup, kTableCommand, kTableCommand, 0, &TableCommand) == Acad::eOk;
  }
  if (state.convertArcDimensions) state.hostArcDimensionClass = ReplaceHostClass(ModuleClass::AcDbArcDimension);

  RegisterEntityClass(kGripClass);
  acrxBuildClassHierarchy();
  AddExtensions();
  RegisterPropertySource(state);
  state.appId = appId;
  ToggleSuperMonitor();
}

void OnUnloadApplication(void* appId) {
  ModuleState& state = TheModuleState();
  SetContextMenus(appId, 0);
  WithTheme(RemoveThemeReactor);
  RemoveLongTransactionReactor();
  DetachOpenDocuments();
  RemoveLayoutManagerReactor();
  RemoveDocManagerReactor();
  RemoveEditorReactor();
  UnregisterPropertySource(state);
  if (HWND scaleBar = ScaleBarWindow()) SendMessageW(scaleBar, WM_CLOSE, 0, 0);

  if (state.convertTables) RestoreHostClass(ModuleClass::AcDbTable, state.hostTableClass);
  if (state.convertArcDimensions) RestoreHostClass(ModuleClass::AcDbArcDimension, state.hostArcDimensionClass);
  KvRxObjectExtension::rxUninit();
  UnregisterDatabaseClasses();
  for (ModuleClass which : kFirstDeletions) DeleteModuleClass(which);
  RemoveExtension(u"AcDbMultiModesGripPE");
  DeleteEntityClass(kGripClass);
  RemoveExtension(u"AcDbMatchProperties");
  SetWriteModuleSolidPlacementHook(nullptr);
  for (ModuleClass which : kLastDeletions) DeleteModuleClass(which);

  StopSuperMonitor();
  acedRegCmds->removeGroup(GetCommandGroupName());
  // The "table" command's function lies in this module, which may be unloaded now.
  if (state.dumbTableCommand) acedRegCmds->removeGroup(kDumbGroup);
  state.dumbTableCommand = false;
}

void OnLoadDrawing() {
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  if (!database) return;
  RegisterAppName(database, u"KVS_DIM1");
  RegisterAppName(database, kKvsXdataApp);
}

void OnInitOptionsDialog(void* tabManager) {
  auto* manager = static_cast<CAdUiTabExtensionManager*>(tabManager);
  if (!manager || !OffersOptionsPage()) return;
  const HINSTANCE module = TheModuleState().instance;
  const ResourceHandleScope resources(module);
  const KvsStringW name = gpKvContext->GetName(kProductNameKind);
  manager->AddTab(module, kOptionsDialogId, name, OptionsPage());
}
