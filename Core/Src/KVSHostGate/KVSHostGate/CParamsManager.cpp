// The module's copies of the drawing parameters and the parameter manager that keeps them.
#include "KVSHostGate/CParamsManager.h"

#include "Dimensions/CKvDimStyle.h"
#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "EventsCaller/CEventsCaller.h"
#include "KVSHostGate/KvDimStyles.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "Resources/GateStrings.h"
#include "ScaleDlg/ScaleDisplay.h"
#include "Styles/KvScale.h"

#include <IKvObjects.h>
#include <KvsDebug.h>
#include <KvsIds.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypStream.h>
#include <KvxCtl/KvStyleManagerPrototype.h>
#include <KvxCtl/KvxCtl.h>
#include <Windows/User.h>

#include <Host/AcDb.h>

#include <cmath>
#include <string>

// Keeps four drawing settings as plain globals and carries scale, linetype and layer-name
// parameters between the platform and the host drawing. The platform-ready event fills the globals
// from the default parameters and then adjusts the working drawing; later changes arrive one
// parameter at a time in OnParamChanged, which updates a global or hands over to a helper. Both
// routes set the highlight pair through SetHighlightColour, so the two colours stay matched.
// ValidateParam only judges layer names and stores nothing. The helpers find the host database
// from the document and leave it alone when there is none.
bool gbShowHiddenElements = KVS_SHOW_HIDDEN_ELEMENTS_AT_LOAD;
DWORD gnHiddenElementsColour = KVS_HIDDEN_ELEMENTS_COLOUR_AT_LOAD;
DWORD gnHighlightColour = KVS_HIGHLIGHT_COLOUR_AT_LOAD;
DWORD gnHighlightColourAlt = KVS_HIGHLIGHT_COLOUR_ALT_AT_LOAD;

// constinit makes the compiler reject any initialiser that would have to run at start-up, so the
// object is usable before dynamic initialisation in other source files.
constinit CParamsManager gParamsManager;

void ResetDrawingParameters() {
  gbShowHiddenElements = KVS_SHOW_HIDDEN_ELEMENTS_AT_LOAD;
  gnHiddenElementsColour = KVS_HIDDEN_ELEMENTS_COLOUR_AT_LOAD;
  gnHighlightColour = KVS_HIGHLIGHT_COLOUR_AT_LOAD;
  // Set from its own constant, not derived: after a reset the pair is 0xFF00 and 0xFF0000, whereas
  // SetHighlightColour(0xFF00) would give 0xFF00FF here.
  gnHighlightColourAlt = KVS_HIGHLIGHT_COLOUR_ALT_AT_LOAD;
}

namespace {

// The standard the default parameters and the scale rules are asked under.
constexpr std::int32_t kStandard = 0x8000;

// System events and parameters.
constexpr std::int32_t kEventPlatformReady = 4;
constexpr std::int32_t kEventParamValues = 23;
constexpr std::int32_t kParamHighlightColour = 4;
constexpr std::int32_t kParamShowHidden = 6;
constexpr std::int32_t kParamHiddenColour = 7;
constexpr std::int32_t kParamLayerName = 1034;
constexpr std::int32_t kParamPaperLinetypeScale = 1040;
constexpr std::int32_t kParamEntityLinetypeScale = 1041;
constexpr std::int32_t kParamRefreshNewDrawings = 1052;
constexpr std::int32_t kParamScaleRules = 2007;
constexpr std::int32_t kParamPaneScale = 2033;
constexpr std::int32_t kParamPaneScaleByRules = 2333;
constexpr std::int32_t kParamDimStyleScale = 2335;
constexpr std::int32_t kParamDrawingStyles = 23000;

// The characters a layer name may not hold, in the order the message lists them.
constexpr char16_t kForbiddenInLayerNames[] = u"<>/\\\":?*|,=`";

// The class whose objects carry element overrides drawn by the hidden-elements setting.
constexpr const WCHAR* kOverrideClass = u"ASOCHV";

// A missing context counts as the flag being clear, so the steps that this flag holds back still
// run then.
bool ContextFlag24() { return gpKvContext && (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_24); }

bool LikeScale() { return KvTKVLLikeScale(nullptr, kStandard); }

// The mask drops the top byte that the complement turns on: 0x0000FF becomes 0xFFFFFF00 and is
// kept as 0xFFFF00. The main colour is stored unmasked.
void SetHighlightColour(std::int32_t colour) {
  gnHighlightColour = static_cast<DWORD>(colour);
  gnHighlightColourAlt = ~gnHighlightColour & 0xFFFFFF;
}

// A name counts as good when it is not empty and its run without forbidden characters is all of it.
bool IsGoodLayerName(const WCHAR* name) {
  // The empty name needs its own test, because the loop below would find nothing forbidden in it
  // and accept it.
  if (!name || !*name) return false;
  for (const WCHAR* c = name; *c; ++c)
    for (const char16_t* f = kForbiddenInLayerNames; *f; ++f)
      if (*c == *f) return false;
  return true;
}

bool IsGoodLayerName(const KvsStringW& name) {
  // An embedded terminator ends the run before the name does.
  const WCHAR* text = name.GetString();
  // For a five-character name with a terminator in third place the run is 2 and the length 5, so
  // it is refused. The pointer check comes first and rejects null before length() reads the text.
  return IsGoodLayerName(text) && std::char_traits<char16_t>::length(text) == std::size_t(name.GetLength());
}

// The box is modal, so ValidateParam does not return until the user closes it. A null name is
// shown as empty text.
void ShowInvalidLayerName(HWND parent, const WCHAR* name) {
  const std::u16string format = kvs::gate::LoadGateString(GetModuleInstance(), kvs::gate::IDS_INVALID_LAYER_NAME);
  KvsStringW message;
  message.Format(format.c_str(), name ? name : u"");
  const KvsStringW caption = gpKvContext ? gpKvContext->GetAppName(0) : KvsStringW();
  MessageBoxW(parent, message.GetString(), caption.GetString(), MB_ICONERROR);
}

// Null when the document gives no CKvDocument or that one has no database; callers must test the
// result.
AcDbDatabase* DatabaseOf(IKvDocument* document) {
  CKvDocument* pDoc = AsDocument(document);
  return pDoc ? pDoc->m_pDbBase : nullptr;
}

bool IsCurrentDocument(IKvDocument* document) {
  // Without the null test, a null document would match when no document is current.
  if (!document || !gpKvDocManager) return false;
  IKvDocumentPtr current = gpKvDocManager->GetCurrentDocument();
  return current.p == document;
}

double CurrentScale(bool drawing) { return gpKvStyleManager ? gpKvStyleManager->GetCurrentScale(drawing) : 1.0; }

// The working drawing on the platform's start: PSLTSCALE by parameter 1040, the view limits of a
// drawing without parameter data, and the scale display.
void ApplyStartToWorkingDrawing() {
  AcDbDatabase* pDb = acdbHostApplicationServices()->workingDatabase();
  if (!pDb) return;
  const bool flag24 = ContextFlag24();
  // The default parameter manager is used untested here; the caller has already checked it.
  if (!flag24 && gpKvDefParamManager->GetDefParam(kParamPaperLinetypeScale, kStandard, 0)) pDb->setPsltscale(false);
  if (!flag24) {
    IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(pDb, true);
    KvsStreamPtr stream;
    // The stream serves only to learn whether the data exists; its content is not used. Any answer
    // but S_OK counts as no data, while a failure to create the stream skips the zoom.
    if (document && SUCCEEDED(kvsCreateStream(stream)) && stream &&
        document->readCustomData(u"KVS_PARAMS_DATA", stream, true) != S_OK)
      gEventsCaller.ZoomToViewLimits(pDb);
  }
  UpdateScaleDisplay(gEventsCaller.Selection());
}

// The objects of the override class whose element override table is not empty are marked modified, so
// the host draws them again with the hidden-elements setting now in force. Walked from the last.
void RedrawOverriddenObjects() {
  KvsArray<IKvObject*> objects;
  gpKvObjManager->GetObjectsOfClass(kOverrideClass, IID_KvsPlatformObjectPrototype, objects);
  for (std::int32_t i = objects.GetSize() - 1; i >= 0; --i) {
    IKvObject* object = objects[i];
    const auto* prototype = dynamic_cast<CDbObjectPrototype*>(object);
    if (prototype && prototype->elementTable().GetSize() > 0) {
      AcDbObject* host = nullptr;
      const AcDbObjectId id = gIdsManager.getIdByKvsId(object->getWorkID());
      if (!id.isNull() && OpenObject(host, id, AcDb::kForWrite) == S_OK && host) {
        // Opening for write does not by itself record a change; this call does.
        host->assertWriteEnabled(true, true);
        CloseObject(host);
      }
    }
    // Outside both tests, so objects that were skipped are released as well.
    object->Release();
  }
}

// CELTSCALE of the drawing follows the current scale under the scale rules.
void ApplyEntityLinetypeScale(AcDbDatabase* pDb, bool on) {
  if (!pDb || ContextFlag24() || !LikeScale() || !on || !gpKvStyleManager) return;
  // A current scale of 50 with a linetype scale of 2 gives 25. Division by 0 gives infinity or
  // NaN, which the test below stops.
  const double scale = gpKvStyleManager->GetCurrentScale(true) / gpKvStyleManager->GetLinetypeScale();
  // A linetype scale of 0 gives no usable value; the host refuses the others it cannot keep.
  if (std::isfinite(scale) && scale > 0.0) LOGERRIF(pDb->setCeltscale(scale) != Acad::eOk, E_FAIL);
}

void ApplyScaleRules(IKvDocument* document, bool rules) {
  AcDbDatabase* pDb = DatabaseOf(document);
  if (!pDb) return;
  // Turning the rules off first puts the scale held under them back to 1.0; the next line then
  // sets the scale for the mode now in force.
  if (!rules) KvScale::SetCurrentScale(1.0, true, pDb);
  KvScale::SetCurrentScale(CurrentScale(rules), rules, pDb);
  // The database is updated for any document, but the dialog and display show only the current
  // one.
  if (!IsCurrentDocument(document)) return;
  RefreshScaleDialog();
  UpdateScaleDisplay(gEventsCaller.Selection());
}

void ApplyDimStyleScale(IKvDocument* document) {
  const bool likeScale = LikeScale();
  if (IsCurrentDocument(document) && likeScale) {
    RefreshScaleDialog();
    ScalePaneShowScale(CurrentScale(true));
  }
  // Done for documents that are not current too, unlike the scale display above.
  if (AcDbDatabase* pDb = DatabaseOf(document)) EnsureStandardDimStyle(pDb, !likeScale, pDb->textstyle(), false);
}

}  // namespace

HRESULT CParamsManager::OnSystemEvent(std::int32_t code, KvsEventParam* param, void*) {
  if (code == kEventPlatformReady) {
    if (gpKvDefParamManager) {
      gbShowHiddenElements = gpKvDefParamManager->GetDefParam(kParamShowHidden, kStandard, 0);
      gnHiddenElementsColour = static_cast<DWORD>(gpKvDefParamManager->getDefParam(kParamHiddenColour, kStandard, nullptr));
      SetHighlightColour(gpKvDefParamManager->getDefParam(kParamHighlightColour, kStandard, nullptr));
      // Must stay inside the manager test, since the function relies on that pointer.
      ApplyStartToWorkingDrawing();
    }
    return S_OK;
  }
  if (code == kEventParamValues && param && param->m_nParam == kParamLayerName) {
    KvsArray<KvsStringW> names;
    // Without a style manager the record gets E_FAIL and an empty list, as the value is assigned
    // even on failure.
    param->m_hr = gpKvStyleManager ? gpKvStyleManager->GetLayerNames(names) : E_FAIL;
    param->m_value = names;
    return param->m_hr;
  }
  return S_OK;
}

HRESULT CParamsManager::ValidateParam(IKvDocument*, KvsEventParam* param, HWND parent, HRESULT* result,
                                      const KVSVariant& value) {
  if (!param || param->m_nParam != kParamLayerName) return S_FALSE;
  // Two results are kept: verdict goes out through result, answer is returned. They differ for a
  // value that is neither a string nor a string array: E_FAIL and E_INVALIDARG.
  HRESULT verdict = E_FAIL;
  HRESULT answer = E_INVALIDARG;
  if (value.GetType() == KVSVariant::kKvsStringArray) {
    KVSVariant names(value);
    verdict = S_OK;
    // One bad name refuses the whole array, without a message box: "Walls" with "A:1" gives
    // E_FAIL. An array with no names stays at S_OK.
    for (std::int32_t i = 0; i < names.StringArray().GetSize(); ++i)
      if (!IsGoodLayerName(names.StringArray()[i])) verdict = E_FAIL;
    answer = verdict;
  } else if (value.GetType() == KVSVariant::kKvsString) {
    const WCHAR* name = value;
    if (IsGoodLayerName(name)) {
      verdict = S_OK;
      answer = S_OK;
    } else {
      ShowInvalidLayerName(parent, name);
      answer = E_FAIL;
    }
  }
  if (result) *result = verdict;
  return answer;
}

HRESULT CParamsManager::OnParamChanged(IKvDocument* document, KvsEventParam* param, const KVSVariant& value) {
  if (!param) return S_OK;
  switch (param->m_nParam) {
    case kParamHighlightColour:
      SetHighlightColour(value);
      break;
    case kParamShowHidden:
      // Stored before the objects are marked, so that their redraw finds the new setting.
      gbShowHiddenElements = value;
      if (gpKvObjManager) RedrawOverriddenObjects();
      break;
    case kParamHiddenColour:
      gnHiddenElementsColour = static_cast<DWORD>(static_cast<std::int32_t>(value));
      break;
    case kParamPaperLinetypeScale:
      // Only ever switches PSLTSCALE off; a false value leaves the drawing's setting as it is.
      if (static_cast<bool>(value) && !ContextFlag24())
        if (AcDbDatabase* pDb = DatabaseOf(document)) pDb->setPsltscale(false);
      break;
    case kParamEntityLinetypeScale:
      ApplyEntityLinetypeScale(DatabaseOf(document), value);
      break;
    case kParamScaleRules:
      ApplyScaleRules(document, value);
      break;
    // The comparison lets through 2333 while the scale rules hold and 2033 while they do not; a
    // change to the other one leaves the pane untouched.
    case kParamPaneScale:
    case kParamPaneScaleByRules:
      // 2033 is the pane's scale without the scale rules, 2333 the one under them.
      if (IsCurrentDocument(document) && LikeScale() == (param->m_nParam == kParamPaneScaleByRules))
        ScalePaneShowScale(static_cast<double>(value));
      break;
    // The new value itself is not passed on; the helper asks for the rules and the current scale
    // again.
    case kParamDimStyleScale:
      ApplyDimStyleScale(document);
      break;
    case kParamDrawingStyles:
      // Parameter 1052 acts as the switch: while it is 0, a change of the drawing styles leaves
      // the drawing as it is.
      if (gpKvDefParamManager && gpKvDefParamManager->GetDefParam(kParamRefreshNewDrawings, kStandard, 0))
        if (AcDbDatabase* pDb = DatabaseOf(document)) RefreshDrawingStyles(pDb, false, true);
      break;
    default:
      break;
  }
  return S_OK;
}
