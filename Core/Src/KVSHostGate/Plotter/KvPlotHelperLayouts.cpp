// KvPlotHelper: the temporary layouts "kvtmp-N" that plot a model-space window, made and cleaned up.
#include "Plotter/KvPlotHelper.h"

#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "GateUtils/HostAnswers.h"
#include "Plotter/PlotPaper.h"

#include <IKvDocuments.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypPlotRequest.h>
#include <KvsDebug.h>
#include <KvxCtl/KvxCtl.h>

#include <Host/AcAp.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/AcEd.h>

#include <cmath>
#include <utility>

namespace {

constexpr double kTol = 0.0001;
constexpr const WCHAR* kTemporaryBase = u"kvtmp";

// The layout of that name in the database; null when there is none.
AcDbObjectId LayoutNamed(AcDbDatabase* database, const WCHAR* name) {
  AcDbObjectId id;
  AcDbDictionary* layouts = nullptr;
  if (acdbOpenObject(layouts, database->layoutDictionaryId(), AcDb::kForRead) != Acad::eOk) return id;
  layouts->getAt(name, id);
  layouts->close();
  return id;
}

// The block record of a layout; null when it does not open.
AcDbObjectId RecordOfLayout(const AcDbObjectId& layoutId) {
  AcDbLayout* layout = nullptr;
  if (acdbOpenObject(layout, layoutId, AcDb::kForRead) != Acad::eOk) return AcDbObjectId();
  const AcDbObjectId record = layout->getBlockTableRecordId();
  layout->close();
  return record;
}

// Whether the space document holds a sheet frame.
bool HoldsSheetFrame(IKvDocument* space) {
  if (!gpKvObjManager) return false;
  PlotRequest request;
  request.mode = 12;
  request.classIds.Add(CLSID_KvSheetFrame);
  request.workIds.Add(space->getWorkID());
  KvsArray<kvsWorkID> found;
  gpKvObjManager->ListObjects(found, request);
  return found.GetSize() > 0;
}

// Makes sure the working drawing has the layer (through the platform's style manager).
void EnsureLayer(const WCHAR* name) {
  if (!gpKvStyleManager || !name || !*name) return;
  if (!gpKvStyleManager->GetLayer(name)) gpKvStyleManager->CreateLayer(name, nullptr);
}

}  // namespace

AcDbObjectId KvPlotHelper::MakeTemporaryLayout(IKvDocument* document, const kvsBoundBlock* window, double scale) {
  if (!document) return AcDbObjectId();
  IKvDocumentPtr pParent = document->GetParentDocument();
  CKvDocument* parent = AsDocument(pParent);
  AcDbDatabase* pDb = parent ? parent->database() : nullptr;
  if (!pDb) return AcDbObjectId();
  AcAxDocLock docLock(pDb);
  AcDbLayoutManager* manager = acdbHostApplicationServices()->layoutManager();
  if (!manager) return AcDbObjectId();

  KvsStringW name;
  name.Format(u"%s-1", kTemporaryBase);
  for (int next = 2; manager->layoutExists(name, pDb); ++next) {
    int digits = name.GetLength();
    while (digits > 0 && name.GetAt(digits - 1) >= u'0' && name.GetAt(digits - 1) <= u'9') --digits;
    name = name.Left(digits);
    name.AppendFormat(u"%d", next);
  }

  AcDbObjectId layoutId, recordId;
  if (manager->createLayout(name, layoutId, recordId, pDb) != Acad::eOk || layoutId.isNull())
    return AcDbObjectId();

  // Made current without the host's own viewport and page setup for new layouts.
  const bool viewportForNew = manager->createViewportForNewLayouts();
  const bool pageSetupForNew = manager->showPageSetupForNewLayouts();
  manager->setCreateViewportForNewLayouts(false);
  manager->setShowPageSetupForNewLayouts(false);
  (void)manager->setCurrentLayoutId(layoutId);  // the layout just made
  manager->updateLayoutTabs();
  manager->setShowPageSetupForNewLayouts(pageSetupForNew);
  manager->setCreateViewportForNewLayouts(viewportForNew);
  resbuf lcscale{};
  lcscale.restype = RTREAL;
  lcscale.resval.rreal = 1.0;
  (void)acedSetVar(u"LCSCALE", &lcscale);  // a constant

  // A layout made here and left unfinished goes again, by name as the clean-up of unused ones deletes.
  auto discard = [&] {
    LOGERRIF(manager->deleteLayout(name) != Acad::eOk, E_FAIL);
    return AcDbObjectId();
  };

  AcDbLayout* layout = nullptr;
  if (acdbOpenObject(layout, layoutId, AcDb::kForWrite) != Acad::eOk) return discard();
  AcDbPlotSettingsValidator* validator = acdbHostApplicationServices()->plotSettingsValidator();
  if (validator) {
    // The device, medium and style sheet are the platform's settings: a refusal makes no layout. Units,
    // types and flags are constants.
    if (!PutDevice(validator, layout, DeviceExtras::kCanonicalMediumStyleSheet)) {
      layout->close();
      LOGERR(E_FAIL);
      return discard();
    }
    (void)validator->setPlotPaperUnits(layout, AcDbPlotSettings::kMillimeters);
    (void)validator->setPlotType(layout, AcDbPlotSettings::kLayout);
    (void)validator->setStdScaleType(layout, AcDbPlotSettings::kScaleToFit);
    (void)validator->setPlotCentered(layout, false);
  }
  layout->setPrintLineweights(true);
  layout->setPlotHidden(false);

  AcDbBlockTableRecord* record = nullptr;
  if (acdbOpenObject(record, recordId, AcDb::kForWrite) != Acad::eOk) {
    layout->close();
    return discard();
  }
  auto* viewport = new AcDbViewport;
  AcDbObjectId viewportId;
  if (!viewport || record->appendAcDbEntity(viewportId, viewport) != Acad::eOk) {
    delete viewport;
    record->close();
    layout->close();
    return discard();
  }
  record->close();
  if (!window || !validator) {
    viewport->close();
    layout->close();
    return layoutId;
  }

  const bool fit = std::fabs(scale) < kTol;
  const double s = fit ? 1.0 : scale;
  KvGePoint3d low, high;
  window->getMinMaxPoints(low, high);
  const double ww = high.x - low.x + s, wh = high.y - low.y + s;
  const kvs::gate::PlotPaper paper = kvs::gate::TurnPaperToFrame(validator, layout, ww, wh);
  double pw = std::min(paper.width - paper.x0 - paper.x1, ww / s);
  double ph = std::min(paper.height - paper.y0 - paper.y1, wh / s);

  const WCHAR* layer = KvGetUnplottedLayerName();
  EnsureLayer(layer);
  if (pw / ww < ph / wh - kTol)
    ph = pw / ww * wh;
  else
    pw = ph / wh * ww;
  // The sizes and the view come from the platform's window and scale: a refusal makes no layout.
  const AcGePoint2d viewCenter = fit ? AcGePoint2d((low.x + high.x) / 2, (low.y + high.y) / 2)
                                     : AcGePoint2d((pw / 2 - 0.5) * s + low.x, (ph / 2 - 0.5) * s + low.y);
  const double viewHeight = fit ? wh * 1.005 : s * ph;
  // The unplotted layer was just made; without it the viewport stays on its default layer and plots.
  LOGERRIF(layer && *layer && viewport->setLayer(layer) != Acad::eOk, E_FAIL);
  if (!AllTaken({viewport->setCenterPoint(AcGePoint3d(pw / 2, ph / 2, 0)), viewport->setWidth(pw),
                 viewport->setHeight(ph), viewport->setViewCenter(viewCenter),
                 viewport->setViewHeight(viewHeight)})) {
    viewport->close();
    layout->close();
    LOGERR(E_FAIL);
    return discard();
  }
  viewport->setOn();
  viewport->updateDisplay();
  viewport->close();
  layout->close();
  manager->updateLayoutTabs();
  return layoutId;
}

HRESULT KvPlotHelper::RemoveUnusedTemporaryLayouts(AcDbDatabase* database) {
  AcDbLayoutManager* manager = acdbHostApplicationServices()->layoutManager();
  RETERRIF(!manager, E_POINTER);
  for (int i = 1; i <= 256; ++i) {
    KvsStringW name;
    name.Format(u"%s-%i", kTemporaryBase, i);
    const AcDbObjectId layoutId = LayoutNamed(database, name);
    if (layoutId.isNull()) continue;
    const AcDbObjectId recordId = RecordOfLayout(layoutId);
    if (recordId.isNull()) continue;
    IKvDocumentPtr space = gKvDocManager.GetSpaceDocument(recordId, false);
    if (!space || HoldsSheetFrame(space)) continue;
    manager->deleteLayout(name);
  }
  return S_OK;
}
