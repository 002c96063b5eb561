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
  const double rotation = AngleInPlane(kv2ac(text.direction()), pT->normal());
  AcDbObjectId styleId;
  const bool styled = SUCCEEDED(CEntCvt::GetTextStyleId(styleId, text.styleName(), pBase, true));

  double oblique = text.oblique();
  double widthFactor = text.widthFactor();
  if (oblique == kvsText::kObliqueFromStyle || widthFactor <= 0.0) {
    // The style's own values stand in for those the text leaves to it.
    AcGiTextStyle style;
    fromAcDbTextStyle(style, styleId);
    if (oblique == kvsText::kObliqueFromStyle) oblique = style.obliquingAngle();
    if (widthFactor <= 0.0) widthFactor = style.xScale();
  }

  const AcGePoint3d position = kv2ac(text.position());
  AcDb::TextHorzMode horizontal = AcDb::kTextLeft;
  if (text.horzMode() == 1) horizontal = AcDb::kTextCenter;
  if (text.horzMode() == 2) horizontal = AcDb::kTextRight;
  // Bottom becomes the host's baseline: the platform's bottom is where the text stands.
  AcDb::TextVertMode vertical = AcDb::kTextBase;
  if (text.vertMode() == 0) vertical = AcDb::kTextTop;
  if (text.vertMode() == 1) vertical = AcDb::kTextVertMid;
  auto write = [&](AcDbText& t) {
    return t.setRotation(rotation) == Acad::eOk && t.setHeight(text.height()) == Acad::eOk &&
           t.setOblique(oblique) == Acad::eOk && t.setWidthFactor(widthFactor) == Acad::eOk &&
           t.setPosition(position) == Acad::eOk && t.setHorizontalMode(horizontal) == Acad::eOk &&
           t.setAlignmentPoint(position) == Acad::eOk && t.setVerticalMode(vertical) == Acad::eOk &&
           t.setAlignmentPoint(position) == Acad::eOk && t.setPosition(position) == Acad::eOk &&
           t.setTextString(text.text()) == Acad::eOk;
  };
  // The values go to a scratch text first: a height, angle or position the host refuses (not finite, a
  // height not above 0) leaves the text as it was. So does a style the text's database does not hold.
  AcDbText scratch;
  RETERRIF(!write(scratch), E_INVALIDARG);
  if (styled) RETERRIF(pT->setTextStyle(styleId) != Acad::eOk, E_INVALIDARG);
  RETERRIF(!write(*pT), E_INVALIDARG);
  return S_OK;
}

HRESULT FillMText(AcDbMText* pMT, const kvsText& text) {
  RETERRIF(!pMT, E_INVALIDARG);
  RETERRIF(pMT->setContents(text.text()) != Acad::eOk, E_INVALIDARG);
  return S_OK;
}

}  // namespace kvs::gate
