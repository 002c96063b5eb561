// The multi-mode grip protocol extension of kvsDbObject.
#include "kvsBaseObject/CKvMultiModesGripPE.h"

#include "IGate/GateBuild.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Resources/GateStrings.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <KvsDebug.h>
#include <KvxCtl/KvGripData.h>

#include <string_view>

namespace {

constexpr const ACHAR* kClassName = u"CKvMultiModesGripPE";
constexpr const ACHAR* kParentName = u"AcDbMultiModesGripPE";
// The host sees a platform mode number plus this.
constexpr unsigned int kModeOffset = 100;

// The class the module registered or first looked up.
AcRxClass* gClass = nullptr;

std::u16string Text(const KvsStringW& text) { return std::u16string(text.GetString()); }

// The platform grip behind the grip data when the arguments are what the protocol serves: a kvsDbObject
// and a grip data. Bad arguments are reported; a grip data without a platform grip (its grips already
// deleted) gives null too.
KvGripData* PlatformGrip(const AcDbEntity* pThis, const AcDbGripData* pGripData) {
  if (!pThis || !pThis->isKindOf(kvsDbObject::desc()) || !pGripData) {
    ReportError(E_INVALIDARG, u"RETERRIF3 marco, expr: !pThis->isKindOf(kvsDbObject::desc()) || !pGripData ",
                __FILE__, __LINE__);
    return nullptr;
  }
  return static_cast<KvGripData*>(pGripData->appData());
}

}  // namespace

AcRxClass* CKvMultiModesGripPE::desc() {
  if (!gClass) gClass = acrxFindAcRxClass(kClassName);
  return gClass;
}

AcRxClass* CKvMultiModesGripPE::isA() const { return desc(); }

void CKvMultiModesGripPE::rxInit() {
  if (gClass) {
    if (AcRxClass* known = acrxFindAcRxClass(kClassName)) {
      if (known == gClass) return;
      acrx_abort(u"Class mismatch");
    }
  }
  gClass = newAcRxClass(kClassName, kParentName, 0, gGateMaintenanceRelease, 0, &CreateMultiModesGripPE);
}

void CKvMultiModesGripPE::rxUninit() {
  AcRxClass* known = acrxFindAcRxClass(kClassName);
  if (known && known == gClass) deleteAcRxClass(known);
  gClass = nullptr;
}

void CKvMultiModesGripPE::ForgetClass() { gClass = nullptr; }

bool CKvMultiModesGripPE::getGripModes(AcDbEntity* pThis, AcDbGripData* pGripData, AcArray<GripMode>& modes,
                                       unsigned int&) const {
  KvGripData* grip = PlatformGrip(pThis, pGripData);
  if (!grip) return false;
  KvsArray<KvGripMode> found;
  if (!grip->getModes(found) || found.GetSize() == 0) return false;
  modes.setLogicalLength(found.GetSize());
  for (int i = 0; i < found.GetSize(); ++i) modes[i] = ConvertGripMode(found[i]);
  return true;
}

unsigned int CKvMultiModesGripPE::mode(AcDbEntity* pThis, AcDbGripData* pGripData) const {
  KvGripData* grip = PlatformGrip(pThis, pGripData);
  return grip ? grip->currentMode() + kModeOffset : 0;
}

AcDbMultiModesGripPE::GripMode CKvMultiModesGripPE::modeEx(AcDbEntity* pThis, AcDbGripData* pGripData) const {
  KvGripData* grip = PlatformGrip(pThis, pGripData);
  return grip ? ConvertGripMode(grip->getModeRecord(grip->currentMode())) : GripMode();
}

bool CKvMultiModesGripPE::setMode(AcDbEntity* pThis, AcDbGripData* pGripData, unsigned int newMode) {
  KvGripData* grip = PlatformGrip(pThis, pGripData);
  return grip && grip->setMode(newMode - kModeOffset);
}

AcDbMultiModesGripPE::GripType CKvMultiModesGripPE::gripType(AcDbEntity*, AcDbGripData*) const { return kPrimary; }

void CKvMultiModesGripPE::reset(AcDbEntity*) {}

AcRxObject* CreateMultiModesGripPE() { return new CKvMultiModesGripPE; }

CKvMultiModesGripPE& MultiModesGripObject() {
  static CKvMultiModesGripPE object;
  return object;
}

AcDbMultiModesGripPE::GripMode ConvertGripMode(const KvGripMode& mode) {
  AcDbMultiModesGripPE::GripMode converted;
  converted.Mode = mode.m_mode + kModeOffset;
  converted.DisplayString = Text(mode.m_displayString);
  converted.CLIDisplayString = Text(mode.m_cliDisplayString);
  converted.CLIPromptString = Text(mode.m_cliPromptString);
  converted.CLIKeywordList = mode.m_cliKeywordList.IsEmpty()
                                 ? std::u16string(LoadModuleString(kvs::gate::IDS_GRIP_KEYWORDS).GetString())
                                 : Text(mode.m_cliKeywordList);
  converted.CursorType = mode.m_cursorType;
  converted.ActionType = mode.m_actionType;
  converted.CommandString = Text(mode.m_commandString);
  return converted;
}

void RegisterMultiModesGripClass(const ACHAR* className) {
  if (className && std::u16string_view(className) == kClassName) CKvMultiModesGripPE::rxInit();
}

void DeleteMultiModesGripClass(const ACHAR* className) {
  if (className && std::u16string_view(className) == kClassName) CKvMultiModesGripPE::rxUninit();
}
