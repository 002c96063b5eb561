// Multiline text fragments collected as platform fragment records.
#include "EntCvt/CEntCvt.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>

namespace {

// Null text becomes an empty string, so the record's text fields need no null handling.
KvsStringW Text(const ACHAR* text) { return KvsStringW(text ? text : u""); }

}  // namespace

// Host callback, run once for each fragment with the collector as its context. It returns 1 even
// for a null fragment, because 0 would stop the enumeration. The collector, its bounds and its
// fragment list may each be null; a caller can ask for the bounds alone.
int CEntCvt::CollectMTextFragment(AcDbMTextFragment* pMTF, void* context) {
  RETERRIF3(!pMTF, E_FAIL, 1);
  auto* pCollector = static_cast<kvsMTextFragmentCollector*>(context);
  kvsMTextFragment record;
  record.location = ac2kv(pMTF->location);
  record.normal = ac2kv(pMTF->normal);
  record.direction = ac2kv(pMTF->direction);
  record.text = Text(pMTF->text);
  record.font = Text(pMTF->font);
  record.bigFont = Text(pMTF->bigfont);
  record.extents[0] = pMTF->extents.x;
  record.extents[1] = pMTF->extents.y;
  record.capsHeight = pMTF->capsHeight;
  record.widthFactor = pMTF->widthFactor;
  record.obliqueAngle = pMTF->obliqueAngle;
  record.trackingFactor = pMTF->trackingFactor;
  record.flags = (pMTF->underlined ? kvsMTextFragment::kUnderline : 0) |
                 (pMTF->overlined ? kvsMTextFragment::kOverline : 0) |
                 (pMTF->stackTop ? kvsMTextFragment::kStackTop : 0) |
                 (pMTF->stackBottom ? kvsMTextFragment::kStackBottom : 0);
  for (int i = 0; i < 2; ++i) {
    record.underPoints[i] = ac2kv(pMTF->underPoints[i]);
    record.overPoints[i] = ac2kv(pMTF->overPoints[i]);
  }
  record.trueTypeName = Text(pMTF->fontname);
  record.bold = pMTF->bold;
  record.italic = pMTF->italic;
  record.vertical = pCollector && pCollector->vertical;

  // The box runs along the direction and across it; vertical text is centred on its location.
  const AcGeVector3d direction = pMTF->direction;
  // For direction (1,0,0) and normal (0,0,1) this is (0,-1,0), so the box of horizontal text hangs
  // below its location. The vectors are scaled by the extents, which gives the right size only
  // when both have unit length.
  AcGeVector3d across = direction.crossProduct(pMTF->normal);
  AcGePoint3d start = pMTF->location;
  // With the same vectors, extents 4 by 2 and the location at the origin, horizontal text spans x
  // 0 to 4 and y 0 to -2; vertical text spans x -2 to 2 and y 0 to 2.
  if (record.vertical) {
    start -= direction * (pMTF->extents.x / 2);
    across.negate();
  }
  // The corners go round the box, so neighbours in the array share an edge.
  const AcGePoint3d corners[4] = {start, start + direction * pMTF->extents.x,
                                  start + direction * pMTF->extents.x + across * pMTF->extents.y,
                                  start + across * pMTF->extents.y};
  for (int i = 0; i < 4; ++i) {
    record.box[i] = ac2kv(corners[i]);
    // Only the box is transformed; the location, direction and line points of the record stay in
    // the host's coordinates.
    if (pCollector) record.box[i].transformBy(pCollector->transform);
  }
  // Extends the bounds by the transformed corners, so this must follow the loop above.
  if (pCollector && pCollector->pBounds)
    for (const KvGePoint3d& corner : record.box) pCollector->pBounds->extend(corner);
  if (pCollector && pCollector->pFragments) pCollector->pFragments->Add(record);
  return 1;
}

// An explicit flow direction decides by itself; the text style is opened only for text that
// follows its style. Null text, or a style that cannot be opened, counts as horizontal.
bool MTextRunsVertically(const AcDbMText* pMT) {
  if (!pMT) return false;
  if (pMT->flowDirection() == AcDbMText::kTtoB) return true;
  if (pMT->flowDirection() != AcDbMText::kByStyle) return false;
  AcDbObject* pObj = nullptr;
  if (acdbOpenObject(pObj, pMT->textStyle(), AcDb::kForRead) != Acad::eOk) return false;
  const auto* pStyle = AcDbTextStyleTableRecord::cast(pObj);
  // Read before the close, after which the record must not be touched; an object that is no text
  // style gives false.
  const bool vertical = pStyle && pStyle->isVertical();
  pObj->close();
  return vertical;
}
