// The platform start-up exports and the parser functions.
#include "KVSHostGate/PlatformStartup.h"

#include "Commands/CKvCommandRegistry.h"
#include "Commands/CommandGroup.h"
#include "Commands/OwnCommands.h"
#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "Documents/ObjectFactories.h"
#include "EntCvt/EntCvtStyleNames.h"
#include "EventsCaller/EventBridgeRows.h"
#include "EventsCaller/StartupBridgeRows.h"
#include "EventsCaller/SuperMonitor.h"
#include "GateObjects/EntityFactoryRows.h"
#include "Graphics/ModelingRows.h"
#include "IGate/CKvLowLevelGate.h"
#include "IGate/GateBuild.h"
#include "IGate/GateFlags.h"
#include "KVSHostGate/KvDimStyles.h"
#include "KVSHostGate/KvShowToolbar.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Managers/UndoRecordingGuard.h"
#include "Palette/StartupPaletteRows.h"
#include "Resources/GateStrings.h"

#include <KvsDebug.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/KvStyleManagerPrototype.h>
#include <KvxCtl/KvxCtl.h>
#include <Windows/Kernel.h>

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcEd.h>

#include <KvGeL/KvGeHooks.h>

namespace {

struct StartupState {
  IKvsStdCore* parserCore = nullptr;
  HMODULE library = nullptr;
  bool savedOrthoMode = false;
};

StartupState gStartup;

// The standard the start-up asks default parameters and scale rules under.
constexpr std::int32_t kStandard = 0x8000;
// Default parameter: refresh the standard styles of never-saved drawings at start-up.
constexpr std::int32_t kParamRefreshNewDrawings = 1052;
// Image index of the block reference's factory.
constexpr std::int32_t kBlockRefImage = 286;
// An export of a loaded module as its function type; null when the module has none.
template <class Function>
Function ExportOf(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The leading signed decimal of a settings value; 0 when it starts with none.
long LeadingInteger(const KvsStringW& value) {
  const WCHAR* c = value.GetString();
  const bool negative = *c == u'-';
  if (negative || *c == u'+') ++c;
  long result = 0;
  for (; *c >= u'0' && *c <= u'9' && result < 100000000; ++c) result = result * 10 + (*c - u'0');
  return negative ? -result : result;
}

// ORTHOMODE of the working database; false when there is none.
bool WorkingOrthoMode(bool& mode) {
  if (!acdbHostApplicationServices()->workingDatabase()) return false;
  resbuf value{};
  if (acedGetVar(u"ORTHOMODE", &value) != RTNORM) return false;
  mode = value.resval.rint != 0;
  return true;
}

void SetWorkingOrthoMode(bool mode) {
  if (!acdbHostApplicationServices()->workingDatabase()) return;
  resbuf value{};
  value.restype = RTSHORT;
  value.resval.rint = mode ? 1 : 0;
  (void)acedSetVar(u"ORTHOMODE", &value);  // 0 or 1
}

// The object manager keeps these addresses; each reaches its row's current body.
HRESULT MakeBlockRef(IKvObject** object) { return CreateKvBlockRef(object); }
HRESULT MakeImageRef(IKvObject** object) { return CreateKvImageRef(object); }
HRESULT MakeBodyConstructor(IKvObject** object) { return CreateBodyConstructor(object); }
HRESULT MakeConstructionLine(IKvObject** object) { return CreateConstructionLine(object); }

void RegisterFactory(REFCLSID classId, KvObjectFactory factory, const WCHAR* name, std::int32_t image) {
  gpKvObjManager->RegisterFactory(classId, factory, name, image, 0, 0);
}

// One command through the platform context's add-command operation, answering the context's answer;
// the record is the caller's temporary (the registry keeps a copy).
HRESULT AddPlatformCommand(kvsCmdHandler handler, const WCHAR* name, DWORD flags) {
  kvsCmd command(handler, name, flags);
  return gpKvContext->AddCommand(&command);
}

// Step 4: the stored names, the local texts of the module's string table, the context's name.
void FillStandardNames() {
  kvs::gate::StandardNames names;
  names[kvs::gate::kStdByBlock] = kvs::gate::kByBlock;
  names[kvs::gate::kStdByLayer] = kvs::gate::kByLayer;
  names[kvs::gate::kStdContinuous] = kvs::gate::kContinuous;
  kvs::gate::FillLocalStandardNames(GetModuleInstance(), names);
  names[kvs::gate::kStdContextName] = gpKvContext->GetName(0).GetString();
  kvs::gate::LoadStandardNames(names);
}

// Step 17: the parser core, once, and the three parser functions, when the parser is loaded.
void RegisterParserFunctions() {
  if (KvIsReducedProduct(gpKvContext->GetProductCode())) return;
  const HMODULE parser = GetModuleHandleW(KVS_PARSER_MODULE);
  if (!parser) return;
  if (!gStartup.parserCore) {
    if (auto create = ExportOf<KvsCreateIStdCore>(parser, KVS_PARSER_CREATE_CORE))
      gStartup.parserCore = create();
  }
  auto registerFunction = ExportOf<KvsRegisterStdFunction>(parser, KVS_PARSER_REGISTER_FUNCTION);
  if (!registerFunction) return;
  for (const WCHAR* name : {u"EnableORTOMode", u"SaveORTOMode", u"RestoreORTOMode"})
    registerFunction(name, name, gGateModuleFileName);
}

// A drawing without a file path yet: its path query fails or names no folder.
bool HasNoFilePath(IKvDocument& document) {
  KvsStringW path;
  if (FAILED(document.getFilePath(path))) return true;
  return path.Find(u'\\') < 0 && path.Find(u'/') < 0;
}

// Step 3: the standard styles of every never-saved top drawing, with undo recording off.
void RefreshNewDrawings() {
  KvsArray<IKvDocumentPtr> documents;
  if (!gpKvDocManager || FAILED(gpKvDocManager->GetDocuments(documents))) return;
  for (std::int32_t i = 0; i < documents.GetSize(); ++i) {
    CKvDocument* pDoc = AsDocument(documents[i].p);
    CONTINUEERRIF(!pDoc || !pDoc->m_pDbBase, E_FAIL);
    if (pDoc->isSub() || !HasNoFilePath(*pDoc)) continue;
    UndoRecordingGuard undoOff(pDoc->m_pDbBase);
    // Styles the drawing holds already keep their values.
    RefreshDrawingStyles(pDoc->m_pDbBase, false, true);
  }
}

// Step 4: the scale pane for the full products, and the scale dialog when the settings ask for it.
void ShowScalePane() {
  const std::int32_t code = gpKvContext->GetProductCode();
  const DWORD flags = gpKvContext->GetFlags();
  const bool product = code == 1 || code == 2 || (code == 8 && (flags & KVS_CONTEXT_FLAG_30));
  if (!product || (flags & (KVS_CONTEXT_FLAG_24 | KVS_CONTEXT_FLAG_27))) return;
  AddScalePane();
  IKvSettings* settings = gpKvContext->GetSettings(u"KVSHostGate");
  if (!settings) return;
  const KvsStringW value = settings->GetString(u"ShowScaleDialog");
  settings->Release();
  if (LeadingInteger(value) == 0) return;
  gpKvContext->RunCommand(u"scale", true, 0, false, false);
}

// Step 5: every open drawing's platform document gets its hatch defaults.
void SetHatchDefaultsOfOpenDrawings() {
  std::unique_ptr<AcApDocumentIterator> it(acDocManager->newAcApDocumentIterator());
  for (; it && !it->done(); it->step()) {
    AcApDocument* pDoc = it->document();
    CONTINUEERRIF(!pDoc || !pDoc->database(), E_FAIL);
    IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(pDoc->database(), true);
    CKvDocument* pKvDoc = AsDocument(document.p);
    CONTINUEERRIF(!pKvDoc, E_FAIL);
    pKvDoc->SetHatchDefaults(HasNoFilePath(*pKvDoc));
  }
}

// Step 6: the current scale read and set again, then the pick-first handler once.
void RefreshCurrentScale() {
  if (!acDocManager->curDocument()) return;
  if (gpKvStyleManager) {
    const bool scaleRules = KvTKVLLikeScale(nullptr, kStandard);
    gpKvStyleManager->SetCurrentScale(gpKvStyleManager->GetCurrentScale(scaleRules), scaleRules);
  }
  PickFirstChanged();
}

}  // namespace

bool KvIsReducedProduct(std::int32_t code) { return code == 8 || code == 32; }

void KVSInit() {
  if (gpKvDocManager) {
    IKvDocumentPtr working = gpKvDocManager->GetWorkingDocument();
    if (working) gpKvDocManager->SetCurrentDocument(working);
  }
  AdviseEventsSink();
  BuildStdPropertyTables();
  FillStandardNames();
  CreatePlotLock();
  ReadVerbose();
  ReadUseTransactionForOpen();
  AddSupportPath();
  AdviseParamsManager();
  gbForcedDraw = GetModuleHandleW(u"kvadapi.arx") != nullptr;
  for (const OwnCommand& command : OwnCommands()) {
    if (command.condition && !command.condition()) continue;
    const HRESULT answer = AddPlatformCommand(command.handler, command.name, command.flags);
    if (command.registered) command.registered(answer);
  }

  const HMODULE kvxCtl = GetModuleHandleW(u"KvxCtl.dll");
  RegisterFactory(CLSID_CKvUnknownEntityFactory, &MakeUnknownEntity, LoadModuleString(kvs::gate::IDS_NON_QX_ENTITY), -1);
  RegisterFactory(CLSID_CKvBlockRefFactory, &MakeBlockRef, LoadModuleString(kvs::gate::IDS_BLOCK_REFERENCE),
                  kBlockRefImage);
  RegisterFactory(CLSID_CKvImageRefFactory, &MakeImageRef,
                  kvs::gate::LoadGateString(kvxCtl, KVX_IDS_IMAGE_REFERENCE).c_str(), -1);
  RegisterFactory(CLSID_KvBodyConstructorFactory, &MakeBodyConstructor, nullptr, -1);

  AddPlatformCommand(&KvToolbarCommand, u"Toolbar", 0x2000004);
  AddPlatformCommand(&KvToolbarShowAllCommand, u"ToolbarShowAll", 0x2000004);
  AddPlatformCommand(&KvToolbarHideAllCommand, u"ToolbarHideAll", 0x2000004);
  AddLayoutManagerReactor();
  RegisterObjectFactories();
  RegisterFactory(CLSID_KvLowLevelGateFactory, &CreateKvLowLevelGate, nullptr, -1);
  RegisterFactory(CLSID_CKvConstructionLineFactory, &MakeConstructionLine, nullptr, -1);
  Create3dServer();
  AddPlatformCommand(&KvScaleCommand, u"Scale", 0);
  AddPlatformCommand(&KvGetScaleCommand, u"GetScale", 4);
  AddPlatformCommand(&KvSetScaleCommand, u"SetScale", 4);
  RegisterParserFunctions();
}

void KVSReInit() {
  const KvsStringW path = gpKvContext->GetModulePath();
  gStartup.library = path.IsEmpty() ? nullptr : LoadLibraryW(path.GetString());
  SetContextMenus(GetApplicationId(), 1);
  if (gpKvDefParamManager && gpKvDefParamManager->GetDefParam(kParamRefreshNewDrawings, kStandard, 0))
    RefreshNewDrawings();
  ShowScalePane();
  SetHatchDefaultsOfOpenDrawings();
  RefreshCurrentScale();
  acedRegCmds->addCommand(GetCommandGroupName(), u"kvtrelmark", u"kvtrelmark", 4, &KvTrelmarkCommand);
  if (gpKvCommandRegistry) gpKvCommandRegistry->RegisterHeldBackCommands();
  StartSuperMonitor();
  pExternalSurfCurveIntersectionProc = &KvExternalSurfCurveIntersection;
}

HRESULT KVSUnInit() {
  pExternalSurfCurveIntersectionProc = nullptr;
  DeletePlotLock();
  if (gStartup.library) FreeLibrary(gStartup.library);
  gStartup.library = nullptr;
  RemoveScalePane();
  gKvDocManager.DropAllDocuments();
  UnadviseParamsManager();
  if (gStartup.parserCore) gStartup.parserCore->Release();
  gStartup.parserCore = nullptr;
  ShutdownTabManager();
  if (auto* styles = dynamic_cast<KvStyleManagerPrototype*>(gpKvStyleManager)) styles->ReleaseCachedInterfaces();
  Delete3dServer();
  return UnadviseEventsSink();
}

std::int32_t EnableORTOMode(std::int32_t* count, KvsParserArg* arguments) {
  if (!count || *count != 1 || !arguments) return 0;
  // A NaN compares unequal to zero, so it switches the mode on.
  SetWorkingOrthoMode(arguments[0].m_dValue != 0.0);
  return 1;
}

std::int32_t SaveORTOMode(std::int32_t*, KvsParserArg*) {
  WorkingOrthoMode(gStartup.savedOrthoMode);
  return 1;
}

std::int32_t RestoreORTOMode(std::int32_t*, KvsParserArg*) {
  SetWorkingOrthoMode(gStartup.savedOrthoMode);
  return 1;
}

IKvsStdCore* GetParserCore() { return gStartup.parserCore; }

HMODULE GetStartupLibrary() { return gStartup.library; }

void ResetPlatformStartup() {
  if (gStartup.parserCore) gStartup.parserCore->Release();
  if (gStartup.library) FreeLibrary(gStartup.library);
  gStartup = StartupState();
}
