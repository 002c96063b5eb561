// The host's messages to the module: initialisation, unload, drawing load and the options dialog.
#include "KVSHostGate/EntryPoint.h"

#include "Commands/CommandGroup.h"
#include "Dimensions/DimensionClassRows.h"
#include "Documents/DocumentStreams.h"
#include "EventsCaller/EventBridgeRows.h"
#include "EventsCaller/OptionsPage.h"
#include "EventsCaller/SuperMonitor.h"
#include "GateObjects/kvsDbDataContainer.h"
#include "Graphics/GraphicsClassRows.h"
#include "IGate/GateBuild.h"
#include "KVSHostGate/KvRxObjectExtension.h"
#include "KVSHostGate/ModuleState.h"
#include "KVSHostGate/OldDataConversion.h"
#include "Palette/PaletteRows.h"
#include "Pseudo/EntityClassRows.h"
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
constexpr const ACHAR* kTableClass = u"AcDbTable";
constexpr const ACHAR* kArcDimensionClass = u"AcDbArcDimension";
constexpr const ACHAR* kGripClass = u"CKvMultiModesGripPE";

// Who registers and deletes a class of the module's order.
enum class Owner { Dimensions, Entities, Graphics, Extension, DataContainer };

struct ClassStep {
  const ACHAR* name;
  Owner owner;
};

// The custom host classes in their order of registration.
constexpr ClassStep kRegistrations[] = {
    {u"KvArcDimension", Owner::Dimensions},        {u"KvHugeRadius", Owner::Dimensions},
    {u"KvOffsetDimension", Owner::Dimensions},     {u"KvDbMarker", Owner::Dimensions},
    {u"KVSHLPrimitive", Owner::Entities},          {u"kvsPseudoLine", Owner::Entities},
    {u"kvsPseudoCircle", Owner::Entities},         {u"kvsPseudoArc", Owner::Entities},
    {u"kvsPseudoPolyline", Owner::Entities},       {u"kvsPseudoEllipse", Owner::Entities},
    {u"kvsPseudoHatch", Owner::Entities},          {u"kvsPseudoSpline", Owner::Entities},
    {u"kvsDbObject", Owner::Entities},             {u"KvDbContainer2", Owner::Dimensions},
    {u"KvDbGraphicsContainer3", Owner::Graphics},  {u"KvRxObjectExtension", Owner::Extension},
    {u"kvsDbNoGraphicObject", Owner::Entities},    {u"kvsDbObject3dSolid", Owner::Entities},
    {u"kvsDbDataContainer", Owner::DataContainer}, {u"kvsDbObjectKvIfcEntity", Owner::Entities},
    {u"AcDbKvxParams", Owner::Entities},           {u"AcDbHugeRadius", Owner::Dimensions},
    {u"AcDbMarker", Owner::Dimensions},            {u"KvDbContainer", Owner::Dimensions},
    {u"KvsGiContext", Owner::Graphics},            {u"KvsGiSubEntityTraits", Owner::Graphics},
    {u"KvsGiWorldGeometry", Owner::Graphics},      {u"KvsGiWorldDraw", Owner::Graphics},
};

// Deleted at unload between the run-time classes and the grip extension.
constexpr ClassStep kFirstDeletions[] = {
    {u"KvsGiWorldDraw", Owner::Graphics},      {u"KvsGiWorldGeometry", Owner::Graphics},
    {u"KvsGiSubEntityTraits", Owner::Graphics}, {u"KvsGiContext", Owner::Graphics},
    {u"KvDbContainer", Owner::Dimensions},     {u"AcDbMarker", Owner::Dimensions},
    {u"AcDbHugeRadius", Owner::Dimensions},    {u"AcDbKvxParams", Owner::Entities},
    {u"kvsDbObjectKvIfcEntity", Owner::Entities},
};

// Deleted at unload after the protocol extensions are removed.
constexpr ClassStep kLastDeletions[] = {
    {u"kvsDbDataContainer", Owner::DataContainer}, {u"kvsDbObject3dSolid", Owner::Entities},
    {u"kvsDbNoGraphicObject", Owner::Entities},    {u"KvDbGraphicsContainer3", Owner::Graphics},
    {u"KvDbContainer2", Owner::Dimensions},        {u"KVSHLPrimitive", Owner::Entities},
    {u"kvsPseudoLine", Owner::Entities},           {u"kvsPseudoCircle", Owner::Entities},
    {u"kvsPseudoArc", Owner::Entities},            {u"kvsPseudoPolyline", Owner::Entities},
    {u"kvsPseudoEllipse", Owner::Entities},        {u"kvsPseudoHatch", Owner::Entities},
    {u"kvsPseudoSpline", Owner::Entities},         {u"kvsDbObject", Owner::Entities},
    {u"KvDbMarker", Owner::Dimensions},            {u"KvHugeRadius", Owner::Dimensions},
    {u"KvArcDimension", Owner::Dimensions},        {u"KvOffsetDimension", Owner::Dimensions},
};

void Register(const ClassStep& step) {
  switch (step.owner) {
    case Owner::Dimensions: RegisterDimensionClass(step.name); return;
    case Owner::Entities: RegisterEntityClass(step.name); return;
    case Owner::Graphics: RegisterGraphicsClass(step.name); return;
    case Owner::Extension: KvRxObjectExtension::rxInit(); return;
    case Owner::DataContainer: kvsDbDataContainer::rxInit(); return;
  }
}

void Delete(const ClassStep& step) {
  switch (step.owner) {
    case Owner::Dimensions: DeleteDimensionClass(step.name); return;
    case Owner::Entities: DeleteEntityClass(step.name); return;
    case Owner::Graphics: DeleteGraphicsClass(step.name); return;
    case Owner::Extension: KvRxObjectExtension::rxUninit(); return;
    case Owner::DataContainer: kvsDbDataContainer::rxUninit(); return;
  }
}

// The protocol extension objects the module attaches to kvsDbObject, until the match-properties and grip
// components supply theirs.
class PlaceholderExtension final : public AcRxObject {};
PlaceholderExtension& MatchPropertiesObject() {
  static PlaceholderExtension object;
  return object;
}
PlaceholderExtension& GripObject() {
  static PlaceholderExtension object;
  return object;
}

// The host's class entry of that name removed from the class dictionary (kept to put back at unload),
// then the module's stub registered in its place.
AcRxObject* ReplaceHostClass(const ACHAR* name) {
  AcRxObject* removed = acrxFindAcRxClass(name) ? acrxClassDictionary->remove(name) : nullptr;
  RegisterEntityClass(name);
  return removed;
}

// The stub deleted and the host's own class put back.
void RestoreHostClass(const ACHAR* name, AcRxObject*& hostClass) {
  DeleteEntityClass(name);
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

AcRxClass* ModuleObjectClass() { return acrxFindAcRxClass(u"kvsDbObject"); }

void AddExtensions() {
  AcRxClass* objectClass = ModuleObjectClass();
  if (!objectClass) return;
  if (AcRxClass* match = acrxFindAcRxClass(u"AcDbMatchProperties")) objectClass->addX(match, &MatchPropertiesObject());
  if (AcRxClass* grip = acrxFindAcRxClass(u"AcDbMultiModesGripPE")) objectClass->addX(grip, &GripObject());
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
  for (const ClassStep& step : kRegistrations) Register(step);

  const OldDataConversion conversion = DecideOldDataConversion();
  state.convertTables = conversion.tables;
  state.convertArcDimensions = conversion.arcDimensions;
  if (state.convertTables) {
    state.hostTableClass = ReplaceHostClass(kTableClass);
    const AcDbHostApplicationServices* services = acdbHostApplicationServices();
    const int major = services->releaseMajorVersion();
    if (major > 16 || (major == 16 && services->releaseMinorVersion() > 0))
      state.dumbTableCommand =
          acedRegCmds->addCommand(kDumbGroup, kTableCommand, kTableCommand, 0, &TableCommand) == Acad::eOk;
  }
  if (state.convertArcDimensions) state.hostArcDimensionClass = ReplaceHostClass(kArcDimensionClass);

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

  if (state.convertTables) RestoreHostClass(kTableClass, state.hostTableClass);
  if (state.convertArcDimensions) RestoreHostClass(kArcDimensionClass, state.hostArcDimensionClass);
  KvRxObjectExtension::rxUninit();
  UnregisterDatabaseClasses();
  for (const ClassStep& step : kFirstDeletions) Delete(step);
  RemoveExtension(u"AcDbMultiModesGripPE");
  DeleteEntityClass(kGripClass);
  RemoveExtension(u"AcDbMatchProperties");
  for (const ClassStep& step : kLastDeletions) Delete(step);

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
  const HINSTANCE previous = AfxGetResourceHandle();
  AfxSetResourceHandle(module);
  const KvsStringW name = gpKvContext->GetName(kProductNameKind);
  manager->AddTab(module, kOptionsDialogId, name, OptionsPage());
  AfxSetResourceHandle(previous);
}
