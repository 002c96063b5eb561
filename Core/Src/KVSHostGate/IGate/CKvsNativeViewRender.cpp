// CKvsNativeView: the render mode of the current graphics view, from its visual style.
#include "IGate/CKvsNativeView.h"

#include "IGate/CurrentGraphicsView.h"
#include "Styles/StyleTables.h"

#include <KvsDebug.h>

#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/AcDbVisualStyle.h>
#include <Host/AcGs.h>

namespace {

// The render mode of a visual style type; 0 for a type judged by its traits.
std::int32_t ModeOfType(AcGiVisualStyle::Type type) {
  switch (type) {
    case AcGiVisualStyle::kGouraud:
      return 4;
    case AcGiVisualStyle::kGouraudWithEdges:
      return 6;
    case AcGiVisualStyle::k2DWireframe:
      return 1;
    case AcGiVisualStyle::k3DWireframe:
      return 2;
    case AcGiVisualStyle::kHidden:
      return 7;
    case AcGiVisualStyle::kShadedWithVisibleEdges:
      return 5;
    case AcGiVisualStyle::kShaded:
      return 3;
    default:
      return 0;
  }
}

// The render mode of a style judged by its face lighting, edge model and edge styles.
std::int32_t ModeOfTraits(const AcGiFaceStyle& face, const AcGiEdgeStyle& edge) {
  const AcGiFaceStyle::LightingModel lighting = face.lightingModel();
  const AcGiEdgeStyle::EdgeModel model = edge.edgeModel();
  const unsigned long styles = edge.edgeStyles();
  if (lighting == AcGiFaceStyle::kPhong && styles == AcGiEdgeStyle::kObscured) {
    if (model == AcGiEdgeStyle::kIsolines) return 1;
  } else if (styles == AcGiEdgeStyle::kSilhouette) {
    return 7;
  }
  if (model == AcGiEdgeStyle::kFacetEdges) return 7;
  if (lighting == AcGiFaceStyle::kInvisible) return 2;
  if (model != AcGiEdgeStyle::kNoEdges) return 6;
  return 4;
}

}  // namespace

std::int32_t CKvsNativeView::getViewRenderMode() {
  const AcDbObjectId recordId = acdbGetCurVportTableRecordId(KVS_WORKDB);
  AcDbObject* pVTR = nullptr;
  if (recordId.isNull()) {
    // Paper space: the viewport entity's render mode is not read.
    AcDbViewport* pVP = nullptr;
    if (acdbOpenObject(pVP, acedGetCurViewportObjectId(), AcDb::kForRead) == Acad::eOk) {
      LOGERR(E_NOTIMPL);
      pVP->close();
    }
    LOGERR(E_FAIL);
    return 2;
  }
  if (acdbOpenObject(pVTR, recordId, AcDb::kForRead) != Acad::eOk) {
    LOGERR(E_FAIL);
    return 2;
  }
  pVTR->close();

  AcGsView* pGsV = KvGetCurrentGraphicsView();
  RETERRIF3(!pGsV, E_FAIL, 1);
  AcDbVisualStyle* pStyle = nullptr;
  if (acdbOpenObject(pStyle, pGsV->visualStyle(), AcDb::kForRead) != Acad::eOk) return 1;
  std::int32_t mode = ModeOfType(pStyle->type());
  if (mode == 0) mode = ModeOfTraits(pStyle->faceStyle(), pStyle->edgeStyle());
  pStyle->close();
  return mode;
}
