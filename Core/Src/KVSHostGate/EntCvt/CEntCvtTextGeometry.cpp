// Host texts and multiline texts read as platform texts.
#include "EntCvt/CEntCvtReaders.h"
#include "EntCvt/EntCvtPlane.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>

#include <cmath>

namespace {

// What a text takes from its style record: the name, and values to compare with.
struct StyleValues {
  KvsStringW name;
  double oblique = 0.0;
  double xScale = 1.0;
  double textSize = 0.0;
  double priorSize = 0.0;
  bool found = false;
};

StyleValues ReadStyle(const AcDbObjectId& styleId) {
  StyleValues values;
  AcDbObject* pObj = nullptr;
  if (acdbOpenObject(pObj, styleId, AcDb::kForRead) != Acad::eOk) return values;
  if (const auto* pStyle = AcDbTextStyleTableRecord::cast(pObj)) {
    const ACHAR* name = nullptr;
    if (pStyle->getName(name) == Acad::eOk && name) values.name = KvsStringW(name);
    values.oblique = pStyle->obliquingAngle();
    values.xScale = pStyle->xScale();
    values.textSize = pStyle->textSize();
    values.priorSize = pStyle->priorSize();
    values.found = true;
  }
  pObj->close();
  return values;
}

// The foot of the perpendicular from a point onto the line through origin along direction.
AcGePoint3d Foot(const AcGePoint3d& point, const AcGePoint3d& origin, const AcGeVector3d& direction) {
  const AcGePoint3d second = origin + direction.normal() * 1000.0;
  const AcGeVector3d along = second - origin;
  const double t = (point - origin).dotProduct(along) / along.lengthSqrd();
  return origin + along * t;
}

}  // namespace

namespace kvs::gate {

HRESULT TextToPlatform(kvsText& out, const AcDbText* pT) {
  RETERRIF(!pT, E_INVALIDARG);
  double oblique = pT->oblique();
  double widthFactor = pT->widthFactor();
  const StyleValues style = ReadStyle(pT->textStyle());
  if (style.found && style.oblique == oblique) oblique = kvsText::kObliqueFromStyle;
  if (style.found && style.xScale == widthFactor) widthFactor = 0.0;
  // The rotation is measured in the text's plane, from the x axis of its normal's frame.
  const double rotation = pT->rotation();
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(pT->normal(), xAxis, yAxis);
  const AcGeVector3d direction = xAxis * std::cos(rotation) + yAxis * std::sin(rotation);
  kvsText text(KvsStringW(pT->textStringConst()), ac2kv(pT->position()), ac2kv(direction), style.name,
               pT->height(), oblique, widthFactor);

  const AcDb::TextHorzMode horz = pT->horizontalMode();
  const AcDb::TextVertMode vert = pT->verticalMode();
  const bool startAligned = horz == AcDb::kTextLeft || horz == AcDb::kTextAlign || horz == AcDb::kTextFit;
  AcGePoint3d position = vert != AcDb::kTextBase || !startAligned ? pT->alignmentPoint() : pT->position();
  text.setWidth(0.0);
  bool middle = false;
  switch (horz) {
    case AcDb::kTextCenter: text.setHorzMode(1); break;
    case AcDb::kTextRight: text.setHorzMode(2); break;
    case AcDb::kTextMid:
      text.setHorzMode(1);
      text.setVertMode(1);
      middle = true;
      break;
    case AcDb::kTextFit:
      text.setWidth(pT->alignmentPoint().distanceTo(pT->position()));
      text.setHorzMode(0);
      break;
    default: text.setHorzMode(0); break;
  }
  if (!middle) {
    switch (vert) {
      case AcDb::kTextBottom:
        text.setVertMode(2);
        position = Foot(pT->alignmentPoint(), pT->position(), direction);
        break;
      case AcDb::kTextVertMid: text.setVertMode(1); break;
      case AcDb::kTextTop: text.setVertMode(0); break;
      default: text.setVertMode(2); break;
    }
  }
  text.setPosition(ac2kv(position));
  text.setFlags(0);
  out = text;
  return S_OK;
}

HRESULT MTextToPlatform(kvsText& out, const AcDbMText* pMT) {
  RETERRIF(!pMT, E_INVALIDARG);
  std::int32_t horz = 0, vert = 0;
  switch (pMT->attachment()) {
    case AcDbMText::kTopLeft: horz = 0, vert = 0; break;
    case AcDbMText::kTopCenter: horz = 1, vert = 0; break;
    case AcDbMText::kTopRight: horz = 2, vert = 0; break;
    case AcDbMText::kMiddleLeft: horz = 0, vert = 1; break;
    case AcDbMText::kMiddleCenter: horz = 1, vert = 1; break;
    case AcDbMText::kMiddleRight: horz = 2, vert = 1; break;
    case AcDbMText::kBottomCenter: horz = 1, vert = 2; break;
    case AcDbMText::kBottomRight: horz = 2, vert = 2; break;
    default: horz = 0, vert = 2; break;
  }
  const StyleValues style = ReadStyle(pMT->textStyle());
  double height = pMT->textHeight();
  if (height < 0.0001) height = style.textSize > 0.0 ? style.textSize : style.priorSize;
  // The direction already carries the text's rotation in its plane.
  kvsText text(KvsStringW(pMT->kvsContents()), ac2kv(pMT->location()), ac2kv(pMT->direction()), style.name, height,
               kvsText::kObliqueFromStyle, 0.0);
  text.setHorzMode(horz);
  text.setVertMode(vert);
  text.setWidth(pMT->width());
  text.setMultiLine(true);
  text.setLineSpacingFactor(pMT->lineSpacingFactor());
  text.setFlags(0);
  out = text;
  return S_OK;
}

}  // namespace kvs::gate
