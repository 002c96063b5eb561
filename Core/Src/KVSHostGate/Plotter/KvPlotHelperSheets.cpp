// KvPlotHelper: sheet preparation. Model-space areas cut into paper-sized windows, the media's sizes,
// sheet layouts set up for a frame, and sheets made for frames with the viewport contour that shows them.
#include "Plotter/KvPlotHelper.h"

#include "Documents/CKvDocument.h"
#include "GateUtils/RealToInt.h"
#include "Plotter/PlotLock.h"
#include "Plotter/PlotPaper.h"

#include <IKvDocuments.h>
#include <IKvNativeGate.h>
#include <ikavrix.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypPlotRequest.h>
#include <KvsDebug.h>

#include <Host/AcAp.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbSymbolTables.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

constexpr double kTol = 0.0001;
// A leftover strip of at most this fraction of the area (plus the tolerance) gets no tile.
constexpr double kLeftover = 0.01;
// The model-space kind bit of a document's kind flags.
constexpr DWORD kModelKind = 0x40;
// The most sheets an area is cut into. An area that needs more (one stray entity far out, a window in
// the wrong units) is refused: its tiles would exhaust memory long before anyone plotted them.
constexpr double kMaxSheets = 10000;

AcDbPlotSettingsValidator* Validator() { return acdbHostApplicationServices()->plotSettingsValidator(); }

// The layout of a space document's record; null when the record does not open or has none.
AcDbObjectId LayoutOfSpace(IKvDocument* space) {
  CKvDocument* document = AsDocument(space);
  if (!document) return AcDbObjectId();
  AcDbBlockTableRecord* record = nullptr;
  if (acdbOpenObject(record, document->tableRecordId(), AcDb::kForRead) != Acad::eOk) return AcDbObjectId();
  const AcDbObjectId layout = record->getLayoutId();
  record->close();
  return layout;
}

// The union of the extents of the record's entities (erased ones skipped); false when the record does
// not open.
bool SpaceExtents(const AcDbObjectId& recordId, kvsBoundBlock& area) {
  AcDbBlockTableRecord* record = nullptr;
  if (acdbOpenObject(record, recordId, AcDb::kForRead) != Acad::eOk) return false;
  AcDbBlockTableRecordIterator* it = nullptr;
  record->newIterator(it, true, true);
  for (; it && !it->done(); it->step(true, true)) {
    AcDbEntity* entity = nullptr;
    if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
    AcDbExtents extents;
    if (entity->getGeomExtents(extents) == Acad::eOk) {
      const AcGePoint3d low = extents.minPoint(), high = extents.maxPoint();
      area.extend(KvGePoint3d(low.x, low.y, low.z));
      area.extend(KvGePoint3d(high.x, high.y, high.z));
    }
    entity->close();
  }
  delete it;
  record->close();
  return true;
}

// How a length is cut into strips of a paper length: full strips (a whole number, kept as a real until
// the count is known to be bounded) and the leftover's fraction (a zero length is one strip).
struct Strips {
  double full = 0;
  double fraction = 0;
  bool partial() const { return fraction > kLeftover + kTol; }
  double count() const { return full + (partial() ? 1 : 0); }
};
Strips Cut(double length, double paper) {
  Strips strips;
  strips.full = std::floor(length / paper);
  strips.fraction = length > 0 ? std::fmod(length, paper) / length : 1.0;
  return strips;
}

kvsBoundBlock Tile(double x0, double y0, double x1, double y1) {
  kvsBoundBlock tile;
  tile.extend(KvGePoint3d(x0, y0, 0));
  tile.extend(KvGePoint3d(x1, y1, 0));
  return tile;
}

// Whether a difference counts as positive (0 does).
bool Positive(double difference) { return difference >= 0; }

}  // namespace

HRESULT KvPlotHelper::SplitIntoSheets(KvsArray<kvsBoundBlock>& sheets, const kvsBoundBlock* window,
                                      IKvDocument* document, int ignoreMargins, double scale) {
  PlotLock lock;
  sheets.RemoveAll();
  kvs::gate::PlotSpace resolved;
  if (const HRESULT hr = kvs::gate::ResolvePlotSpace(document, resolved); FAILED(hr)) return hr;
  CKvDocument* space = resolved.space;
  CKvDocument* parent = resolved.parent;
  RETERRIF(!parent || !parent->database(), E_UNEXPECTED);
  AcAxDocLock docLock(parent->database());

  kvsBoundBlock area;
  if (window)
    area = *window;
  else
    RETERRIF(!SpaceExtents(space->tableRecordId(), area), E_FAIL);
  // Nothing to plot.
  RETERRIF(!area.isValid(), E_FAIL);
  KvGePoint3d low, high;
  area.getMinMaxPoints(low, high);
  const double dx = high.x - low.x, dy = high.y - low.y;
  // An area without finite extents (a NaN or an overflowing coordinate) cannot be cut.
  RETERRIF(!std::isfinite(dx) || !std::isfinite(dy), E_FAIL);

  double s = scale;
  if (std::fabs(s) < kTol && gpKvStyleManager) s = gpKvStyleManager->GetCurrentScale(true);

  AcDbLayout* layout = nullptr;
  RETERRIF(acdbOpenObject(layout, LayoutOfSpace(space), AcDb::kForRead) != Acad::eOk, E_FAIL);
  const bool model = layout->modelType();
  layout->close();
  if (!model) {
    sheets.Add(area.swell(s));
    return S_FALSE;
  }

  AcDbPlotSettingsValidator* validator = Validator();
  RETERRIF(!validator, E_UNEXPECTED);
  std::unique_ptr<AcDbPlotSettings> settings(new AcDbPlotSettings(false));
  RETERRIF(!settings, E_OUTOFMEMORY);
  // The platform's device and medium: refused, no paper to cut the area by.
  RETERRIF(!PutDevice(validator, settings.get(), DeviceExtras::kNone), E_FAIL);
  double paperW = 210, paperH = 297;
  settings->getPlotPaperSize(paperW, paperH);
  if (!ignoreMargins) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (settings->getPlotPaperMargins(x0, y0, x1, y1) == Acad::eOk) {
      paperW -= x0 + x1;
      paperH -= y0 + y1;
    }
  }
  if (s > kTol) {
    paperW *= s;
    paperH *= s;
  }
  // Paper without room would give endless tiles.
  RETERRIF(!(paperW > kTol) || !(paperH > kTol), E_FAIL);

  if ((dx < paperW - kTol && dy < paperH - kTol) || (dx < paperH - kTol && dy < paperW - kTol)) {
    sheets.Add(area);
    return S_OK;
  }
  Strips columns = Cut(dx, paperW), rows = Cut(dy, paperH);
  const Strips turnedColumns = Cut(dx, paperH), turnedRows = Cut(dy, paperW);
  double count = columns.count() * rows.count();
  if (const double turned = turnedColumns.count() * turnedRows.count(); turned < count) {
    count = turned;
    columns = turnedColumns;
    rows = turnedRows;
    std::swap(paperW, paperH);
  }
  RETERRIF(!(count <= kMaxSheets), E_FAIL);
  const int fullColumns = KvRealToInt32(columns.full), fullRows = KvRealToInt32(rows.full);
  auto addRow = [&](double y0, double y1) {
    for (int i = 0; i < fullColumns; ++i) sheets.Add(Tile(low.x + i * paperW, y0, low.x + (i + 1) * paperW, y1));
    if (columns.partial()) {
      const double x0 = low.x + fullColumns * paperW;
      sheets.Add(Tile(x0, y0, x0 + columns.fraction * dx, y1));
    }
  };
  for (int j = 0; j < fullRows; ++j) addRow(low.y + j * paperH, low.y + (j + 1) * paperH);
  if (rows.partial()) {
    const double y0 = low.y + fullRows * paperH;
    addRow(y0, y0 + rows.fraction * dy);
  }
  return S_OK;
}

HRESULT KvPlotHelper::GetMediaSizes(KvsArray<KvsStringW>& canonicalNames, KvsArray<KvGeVector2d>& sizes) {
  canonicalNames.RemoveAll();
  sizes.RemoveAll();
  ERRRET(GetMediaList(canonicalNames, nullptr));
  PlotLock lock;
  AcDbPlotSettingsValidator* validator = Validator();
  RETERRIF(!validator, E_UNEXPECTED);
  std::unique_ptr<AcDbPlotSettings> settings(new AcDbPlotSettings(false));
  RETERRIF(!settings, E_OUTOFMEMORY);
  for (std::int32_t i = 0; i < canonicalNames.GetSize(); ++i) {
    // A refused device or medium would answer the previous medium's size.
    RETERRIF(validator->setPlotCfgName(settings.get(), m_device, canonicalNames[i]) != Acad::eOk, E_FAIL);
    double width = 0, height = 0;
    settings->getPlotPaperSize(width, height);
    sizes.Add(KvGeVector2d(width, height));
  }
  return sizes.GetSize() == canonicalNames.GetSize() && sizes.GetSize() > 0 ? S_OK : E_FAIL;
}

HRESULT KvPlotHelper::SetupSheetLayout(IKvDocument* sheetDocument, const WCHAR* device,
                                       const KvsArray<KvsStringW>& canonicalNames,
                                       const KvsArray<KvGeVector2d>& sizes, const kvsBoundBlock& frame) {
  // No media to choose from is refused too: index 0 would lie outside the lists.
  RETERRIF(!sheetDocument || !device || sizes.GetSize() != canonicalNames.GetSize() || sizes.GetSize() == 0 ||
               !frame.isValid(),
           E_INVALIDARG);
  PlotLock lock;
  AcDbPlotSettingsValidator* validator = Validator();
  RETERRIF(!validator, E_FAIL);
  AcDbLayout* layout = nullptr;
  RETERRIF(acdbOpenObject(layout, LayoutOfSpace(sheetDocument), AcDb::kForWrite) != Acad::eOk, E_FAIL);

  KvGePoint3d low, high;
  frame.getMinMaxPoints(low, high);
  const double fw = high.x - low.x, fh = high.y - low.y;
  int fitting = -1, closest = -1;
  double fitX = 1e100, fitY = 1e100, nearX = 1e100, nearY = 1e100;
  for (std::int32_t i = 0; i < sizes.GetSize(); ++i) {
    const double ex = sizes[i].x - fw, ey = sizes[i].y - fh;
    if (ex >= -kTol && ey >= -kTol && ex <= fitX + kTol && ey <= fitY + kTol) {
      fitting = i;
      fitX = ex;
      fitY = ey;
    }
    if (std::fabs(ex) <= nearX + kTol && std::fabs(ey) <= nearY + kTol) {
      closest = i;
      nearX = std::fabs(ex);
      nearY = std::fabs(ey);
    }
  }
  const int chosen = fitting >= 0 ? fitting : closest >= 0 ? closest : 0;

  // The device and media names are the caller's: a refusal leaves the layout's own device and medium.
  if (validator->setPlotCfgName(layout, device, canonicalNames[chosen]) != Acad::eOk ||
      validator->setCanonicalMediaName(layout, canonicalNames[chosen]) != Acad::eOk) {
    layout->close();
    RETERR(E_FAIL);
  }
  // Units, types, rotations and the origin are constants, the window the host's own paper size.
  (void)validator->setPlotPaperUnits(layout, AcDbPlotSettings::kMillimeters);
  (void)validator->setPlotType(layout, AcDbPlotSettings::kLayout);
  (void)validator->setUseStandardScale(layout, true);
  (void)validator->setStdScaleType(layout, AcDbPlotSettings::k1_1);
  if (layout->plotRotation() != AcDbPlotSettings::k0degrees)
    (void)validator->setPlotRotation(layout, AcDbPlotSettings::k0degrees);
  double w = 0, h = 0;
  layout->getPlotPaperSize(w, h);
  if (Positive(w - h) != Positive(fw - fh))
    (void)validator->setPlotRotation(layout, AcDbPlotSettings::k90degrees);
  (void)validator->setPlotWindowArea(layout, 0, 0, w, h);
  (void)validator->setPlotType(layout, AcDbPlotSettings::kWindow);
  (void)validator->setPlotOrigin(layout, 0, 0);
  const Acad::ErrorStatus centred = validator->setPlotCentered(layout, true);
  layout->close();
  return centred == Acad::eOk ? S_OK : E_FAIL;
}

HRESULT KvPlotHelper::CreateSheet(IKvDocument* document, const kvsBoundBlock& frame, double scale,
                                  KvsStringW sheetName) {
  RETERRIF(!document || !frame.isValid(), E_FAIL);
  {
    // A frame that is a point or a line has no sheet: no fit factor and no viewport for it.
    KvGePoint3d low, high;
    frame.getMinMaxPoints(low, high);
    RETERRIF(!(high.x - low.x > kTol) || !(high.y - low.y > kTol), E_FAIL);
  }
  const bool model = (document->GetKindFlags() & kModelKind) != 0;
  IKvDocumentPtr parent = document->GetParentDocument();
  // A top document has no parent to make the sheet in.
  RETERRIF(!parent, E_FAIL);

  HRESULT hr = S_OK;
  IKvDocumentPtr sheet;
  bool newSheet = false;
  kvsPline3d contour;
  KvGePoint2d centre;
  double factor = 1.0;
  kvsWorkID contourId;
  do {
    hr = parent->Activate();
    ERRBREAK(hr);
    if (!model) {
      sheet = document;
      hr = sheet->Activate();
      ERRBREAK(hr);
    } else {
      hr = parent->CreateSheetDocument(&sheet, sheetName.IsEmpty() ? nullptr : sheetName.GetString());
      if (FAILED(hr)) {
        KvsStringW text;
        text.Format(u"Sheet [%s] exists", sheetName.GetString());
        ReportWarning(hr, text, __FILE__, __LINE__);
        break;
      }
      newSheet = true;
      hr = sheet->Activate();
      ERRBREAK(hr);
    }

    const AcDbObjectId layoutId = LayoutOfSpace(sheet);
    if (layoutId.isNull()) break;
    AcDbPlotSettingsValidator* validator = Validator();
    RETERRIF(!validator, E_FAIL);
    AcDbLayout* layout = nullptr;
    RETERRIF(acdbOpenObject(layout, layoutId, AcDb::kForWrite) != Acad::eOk, E_FAIL);
    // The device, medium and style sheet are the platform's settings: a refusal makes no viewport.
    if (!PutDevice(validator, layout, DeviceExtras::kCanonicalMediumStyleSheet)) {
      layout->close();
      hr = E_FAIL;
      ERRBREAK(hr);
    }
    // Units, types and flags are constants.
    (void)validator->setPlotPaperUnits(layout, AcDbPlotSettings::kMillimeters);
    (void)validator->setPlotType(layout, AcDbPlotSettings::kLayout);
    (void)validator->setUseStandardScale(layout, true);
    (void)validator->setStdScaleType(layout, AcDbPlotSettings::k1_1);
    (void)validator->setPlotCentered(layout, true);
    layout->setPrintLineweights(true);
    layout->setPlotHidden(false);

    const bool fit = std::fabs(scale) < kTol;
    const double s = fit ? 1.0 : scale;
    KvGePoint3d low, high;
    frame.getMinMaxPoints(low, high);
    const double fw = high.x - low.x, fh = high.y - low.y;
    const kvs::gate::PlotPaper paper = kvs::gate::TurnPaperToFrame(validator, layout, fw, fh);
    const bool turned = paper.turned;
    const double x0 = paper.x0, y0 = paper.y0, x1 = paper.x1, y1 = paper.y1;
    double pw = paper.width - x0 - x1, ph = paper.height - y0 - y1;
    if (pw > fw / s + kTol) pw = fw / s;
    if (ph > fh / s + kTol) ph = fh / s;

    if (fit) {
      centre = KvGePoint2d((low.x + high.x) / 2, (low.y + high.y) / 2);
      const double largerY = std::max(y0, y1), largerX = std::max(x0, x1);
      double stepY = 0.1 * (std::fabs(largerY) < 0.00001 ? 1.0 : largerY);
      double stepX = 0.1 * (std::fabs(largerX) < 0.00001 ? 1.0 : largerX);
      if (turned) std::swap(stepX, stepY);
      double best = -1, bestProduct = 1e308, lo = 0;
      bool found = false;
      for (int i = 0; i <= 10 && !found; ++i) {
        const double u = i * stepY, v = i * stepX;
        const double rY = (ph - u) / fh, rX = (pw - v) / fw;
        lo = std::min(rY, rX);
        const double hi = std::max(rY, rX);
        if (ph - hi * fh >= -kTol && pw - hi * fw >= -kTol) {
          factor = hi;
          found = true;
        } else if (const double product = (ph - lo * fh) * (pw - lo * fw);
                   ph - lo * fh >= -kTol && pw - lo * fw >= -kTol && product < bestProduct) {
          bestProduct = product;
          best = lo;
        }
      }
      if (!found) factor = best > -1 ? best : lo;
      // The frame's corners scaled about its centre, its lower left corner at the origin, centred on
      // the printable area when room is left.
      double shiftX = 0, shiftY = 0;
      if (pw - fw * factor > kTol || ph - fh * factor > kTol) {
        shiftX = (pw - fw * factor) / 2;
        shiftY = (ph - fh * factor) / 2;
      }
      for (const auto& corner : {std::pair{0.0, 0.0}, std::pair{fw, 0.0}, std::pair{fw, fh}, std::pair{0.0, fh}})
        contour.addVertex(KvGePoint3d(corner.first * factor + shiftX, corner.second * factor + shiftY, 0));
    } else {
      centre = KvGePoint2d(pw * 0.5 * s + low.x, ph * 0.5 * s + low.y);
      for (const auto& corner : {std::pair{0.0, 0.0}, std::pair{pw, 0.0}, std::pair{pw, ph}, std::pair{0.0, ph}})
        contour.addVertex(KvGePoint3d(corner.first, corner.second, 0));
      factor = 1 / s;
    }
    contour.setClosed(true);

    if (!model) {
      // The window is the platform's frame, checked valid above; the rest are constants.
      (void)validator->setPlotType(layout, AcDbPlotSettings::kWindow);
      if (validator->setPlotWindowArea(layout, low.x, low.y, high.x, high.y) != Acad::eOk) {
        layout->close();
        hr = E_FAIL;
        ERRBREAK(hr);
      }
      if (fit) {
        (void)validator->setStdScaleType(layout, AcDbPlotSettings::kScaleToFit);
      } else {
        (void)validator->setPlotCentered(layout, false);
        (void)validator->setPlotOrigin(layout, 0.01, 0.01);
        (void)validator->setPlotOrigin(layout, 0, 0);
      }
    }
    layout->close();

    if (model && newSheet) {
      if (gpKvObjManager) {
        PlotRequest request;
        request.mode = 12;
        request.workIds.Add(sheet->getWorkID());
        KvsArray<kvsWorkID> found;
        gpKvObjManager->ListObjects(found, request);
        for (std::int32_t i = 0; i < found.GetSize(); ++i) {
          IKvObject* object = nullptr;
          if (gpKvObjManager->GetObjectByID(found[i], &object) != S_OK || !object) continue;
          MComQIPtr<IKvDbObject, &IID_IKvDbObject> erased(object);
          object->Release();
          if (erased) erased->erase();
        }
      }
      hr = gpKvNativeGate ? gpKvNativeGate->CreateViewportContour(contour, centre, factor, &contourId, sheet)
                          : E_NOTIMPL;
      ERRBREAK(hr);
    }
  } while (false);

  if (SUCCEEDED(hr) && sheet && !contourId.isNull() && contour.numVerts() > 0) {
    kvsBoundBlock bounds;
    for (int i = 0; i < contour.numVerts(); ++i) bounds.extend(contour.vertexAt(i));
    if (bounds.isValid()) {
      IKvsNativeViewPtr view;
      if (SUCCEEDED(sheet->CreateView(view)) && view) {
        view->makeBoundVisible(bounds, 0.75);
        hr = view->update();
      }
    }
  }
  return hr;
}
