// The fillers of single-line and multiline texts.
#include "EntCvt/CEntCvtFillers.h"

#include "EntCvt/CEntCvt.h"
#include "EntCvt/EntCvtPlane.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcDbText.h>
#include <Host/AcGiTextStyle.h>

namespace kvs::gate {

HRESULT FillText(AcDbText* pT, const kvsText& text, AcDbDatabase* pDb) {
  RETERRIF(!pT, E_INVALIDARG);
  AcDbDatabase* pBase = pDb ? pDb : acdbHostApplicationServices()->workingDatabase();
  RETERRIF(!pBase, E_INVALIDARG);
  // The rotation is measured in the text's own plane, as the reader gives the direction, so a text
  // facing -z or tilted keeps its rotation when written back.
  pT->setRotation(AngleInPlane(kv2ac(text.direction()), pT->normal()));
  pT->setHeight(text.height());
  AcDbObjectId styleId;
  if (SUCCEEDED(CEntCvt::GetTextStyleId(styleId, text.styleName(), pBase, true))) pT->setTextStyle(styleId);

  double oblique = text.oblique();
  double widthFactor = text.widthFactor();
  if (oblique == kvsText::kObliqueFromStyle || widthFactor <= 0.0) {
    // The style's own values stand in for those the text leaves to it.
    AcGiTextStyle style;
    fromAcDbTextStyle(style, styleId);
    if (oblique == kvsText::kObliqueFromStyle) oblique = style.obliquingAngle();
    if (widthFactor <= 0.0) widthFactor = style.xScale();
  }
  pT->setOblique(oblique);
  pT->setWidthFactor(widthFactor);

  const AcGePoint3d position = kv2ac(text.position());
  pT->setPosition(position);
  switch (text.horzMode()) {
    case 1: pT->setHorizontalMode(AcDb::kTextCenter); break;
    case 2: pT->setHorizontalMode(AcDb::kTextRight); break;
    default: pT->setHorizontalMode(AcDb::kTextLeft); break;
  }
  pT->setAlignmentPoint(position);
  // Bottom becomes the host's baseline: the platform's bottom is where the text stands.
  switch (text.vertMode()) {
    case 0: pT->setVerticalMode(AcDb::kTextTop); break;
    case 1: pT->setVerticalMode(AcDb::kTextVertMid); break;
    default: pT->setVerticalMode(AcDb::kTextBase); break;
  }
  pT->setAlignmentPoint(position);
  pT->setPosition(position);
  pT->setTextString(text.text());
  return S_OK;
}

HRESULT FillMText(AcDbMText* pMT, const kvsText& text) {
  RETERRIF(!pMT, E_INVALIDARG);
  pMT->setContents(text.text());
  return S_OK;
}

}  // namespace kvs::gate
