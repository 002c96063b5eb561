// Pieces the plotter's operations share: the layout space an operation works on, and a layout's paper
// turned to lie like the frame it shows.
#pragma once

#include "Documents/CKvDocument.h"

#include <IKvDocuments.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <Host/AcDbLayout.h>

#include <utility>

namespace kvs::gate {

// The given document, else the current space document, with its parent drawing document (null when it
// has none). E_INVALIDARG without a document, DISP_E_TYPEMISMATCH for one that is not a layout space;
// what a missing parent answers is the caller's.
struct PlotSpace {
  IKvDocumentPtr spaceRef, parentRef;
  CKvDocument* space = nullptr;
  CKvDocument* parent = nullptr;
};
inline HRESULT ResolvePlotSpace(IKvDocument* document, PlotSpace& out) {
  out.spaceRef = document;
  if (!out.spaceRef && gpKvDocManager) out.spaceRef = gpKvDocManager->GetCurrentSpaceDocument();
  out.space = AsDocument(out.spaceRef);
  RETERRIF(!out.space, E_INVALIDARG);
  RETERRIF(!out.space->IsLayoutSpace(), DISP_E_TYPEMISMATCH);
  out.parentRef = out.space->GetParentDocument();
  out.parent = AsDocument(out.parentRef);
  return S_OK;
}

// A layout's paper after its rotation is set: size and margins (left, bottom, right, top) as they lie.
struct PlotPaper {
  double width = 0, height = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool turned = false;
};

// Sets the layout's rotation to 0 and its origin to the paper's corner, then turns it by 90 degrees
// when the frame lies otherwise than the paper (a square counts as lying wide), with the size and the
// margins turned along.
inline PlotPaper TurnPaperToFrame(AcDbPlotSettingsValidator* validator, AcDbLayout* layout, double frameWidth,
                                  double frameHeight) {
  PlotPaper paper;
  // Rotations and the origin are constants.
  (void)validator->setPlotRotation(layout, AcDbPlotSettings::k0degrees);
  layout->getPlotPaperSize(paper.width, paper.height);
  (void)validator->setPlotOrigin(layout, 0, 0);
  layout->getPlotPaperMargins(paper.x0, paper.y0, paper.x1, paper.y1);
  paper.turned = (frameWidth - frameHeight >= 0) != (paper.width - paper.height >= 0);
  if (paper.turned) {
    (void)validator->setPlotRotation(layout, AcDbPlotSettings::k90degrees);
    std::swap(paper.width, paper.height);
    const PlotPaper flat = paper;
    paper.x0 = flat.y1;
    paper.y0 = flat.x0;
    paper.x1 = flat.y0;
    paper.y1 = flat.x1;
  }
  return paper;
}

}  // namespace kvs::gate
