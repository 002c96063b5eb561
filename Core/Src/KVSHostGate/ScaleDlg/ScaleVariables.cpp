// The drawing's variables that follow the current drawing scale: DIMSCALE, CELTSCALE, TEXTSIZE, HPSPACE
// and HPSCALE, each under its default parameter.
#include "ScaleDlg/ScaleVariables.h"

#include "Documents/DocumentLock.h"
#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "Styles/KvScale.h"

#include <KvsContext.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/KvStyleManagerPrototype.h>

#include <Host/AcDb.h>
#include <Host/AcEd.h>

#include <cmath>

namespace {

constexpr std::int32_t kStandard = 0x8000;
constexpr double kScaleTolerance = 0.0001;

// The default parameters that let each variable follow the scale.
constexpr std::int32_t kParamDimScale = 1035;
constexpr std::int32_t kParamTextSize = 1036;
constexpr std::int32_t kParamEntityLinetypeScale = 1041;
constexpr std::int32_t kParamHatch = 1053;

bool Differs(double a, double b) { return std::fabs(a - b) > kScaleTolerance; }

bool ParamOn(std::int32_t id) { return gpKvDefParamManager && GetDefParam(id, kStandard, 0); }

// A real system variable of the database; 0 when it cannot be read.
double RealVariable(const ACHAR* name, AcDbDatabase* database) {
  WorkingDatabaseGuard guard(database);
  resbuf value{};
  if (acedGetVar(name, &value) != RTNORM || value.restype != RTREAL) return 0.0;
  return value.resval.rreal;
}

// The changes one scale asks of a drawing.
struct DueChanges {
  bool dimScale = false;
  bool entityLinetypeScale = false;
  double celtscaleValue = 0.0;
  bool textSize = false;
  double textSizeValue = 0.0;
  bool hatchSpace = false;
  double hatchSpaceValue = 0.0;
  bool hatchScale = false;
  double hatchScaleValue = 0.0;
  bool Any() const { return dimScale || entityLinetypeScale || textSize || hatchSpace || hatchScale; }
};

DueChanges Decide(double scale, AcDbDatabase* database, const CKvDocument* document) {
  DueChanges due;
  if (ParamOn(kParamDimScale)) due.dimScale = Differs(database->dimscale(), scale);
  if (ParamOn(kParamEntityLinetypeScale)) {
    // CELTSCALE is compared with the value it would get, so a drawing already there is left alone; a
    // factor that gives no positive finite value writes nothing.
    const double factor = gpKvStyleManager ? gpKvStyleManager->GetLinetypeScale() : 1.0;
    const double value = scale / factor;
    if (std::isfinite(value) && value > 0.0 && Differs(database->celtscale(), value)) {
      due.entityLinetypeScale = true;
      due.celtscaleValue = value;
    }
  }
  if (ParamOn(kParamTextSize) && document && document->m_dTextHeight > 0.0) {
    due.textSizeValue = scale * document->m_dTextHeight;
    due.textSize = Differs(database->textsize(), due.textSizeValue);
  }
  if (ParamOn(kParamHatch) && document) {
    if (document->m_dHatchSpace > 0.0) {
      due.hatchSpaceValue = scale * document->m_dHatchSpace;
      due.hatchSpace = Differs(RealVariable(u"HPSPACE", database), due.hatchSpaceValue);
    }
    if (document->m_dHatchScale > 0.0) {
      due.hatchScaleValue = scale * document->m_dHatchScale;
      due.hatchScale = Differs(RealVariable(u"HPSCALE", database), due.hatchScaleValue);
    }
  }
  return due;
}

}  // namespace

bool ScaleContextFlag24() { return gpKvContext && (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_24); }

bool LikeScaleRules() { return KvTKVLLikeScale(nullptr, kStandard); }

bool IsStandardScaleMode() {
  if (IsPaperSpaceActive(acdbHostApplicationServices()->workingDatabase())) return false;
  return LikeScaleRules();
}

// The drawing's variables follow the scale while the drafting-standard rules apply (fDrawing): only the
// variables whose default parameter is on and whose value differs, all under one lock of the drawing.
HRESULT KvScale::SetCurrentScaleDefault(double scale, bool fDrawing, AcDbDatabase* pBase) {
  RETERRIF(!pBase, E_FAIL);
  if (!fDrawing || ScaleContextFlag24()) return S_OK;
  // The document's base values matter only to TEXTSIZE and the hatch variables.
  IKvDocumentPtr document;
  if (ParamOn(kParamTextSize) || ParamOn(kParamHatch))
    if (auto* manager = dynamic_cast<CKvDocumentManager*>(gpKvDocManager))
      document = manager->GetOrCreateDocument(pBase, true);
  const DueChanges due = Decide(scale, pBase, AsDocument(document.p));
  if (!due.Any()) return S_OK;
  const CDocumentLock lock(pBase);
  if (lock.lockStatus() != Acad::eOk) return S_OK;
  // Each variable stands alone: one the drawing refuses is reported and fails the call, the others are
  // still written.
  HRESULT hr = S_OK;
  if (due.dimScale) {
    LOGERRIF_OPER(pBase->setDimscale(scale) != Acad::eOk, E_FAIL);
  }
  if (due.entityLinetypeScale) {
    LOGERRIF_OPER(pBase->setCeltscale(due.celtscaleValue) != Acad::eOk, E_FAIL);
  }
  if (due.textSize) {
    LOGERRIF_OPER(pBase->setTextsize(due.textSizeValue) != Acad::eOk, E_FAIL);
  }
  if (due.hatchSpace) SetSysVarDouble(u"HPSPACE", due.hatchSpaceValue, pBase);
  if (due.hatchScale) SetSysVarDouble(u"HPSCALE", due.hatchScaleValue, pBase);
  return hr;
}
