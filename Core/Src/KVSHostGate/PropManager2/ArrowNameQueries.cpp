// The queries of arrowhead names.
//
// Implementation notes: a null DIMBLK (or DIMBLK2 for the radial form) is the host's default arrowhead,
// closed filled, and gives its name without a report, as the leader's query does; only a record id that
// does not open is a failure worth reporting.
#include "PropManager2/ArrowNameQueries.h"

#include "PropManager2/PropertyState.h"

#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbSymbolTables.h>
#include <KvsDebug.h>

namespace {

// The local name of an arrowhead block name (case ignored); empty for a name that is no arrowhead's.
KvsStringW ArrowText(KvsStringW blockName) {
  blockName.MakeUpper();
  const KvsStringW* text = gPropertyState.stdMaps.arrowBlockNames.PLookup(blockName);
  return text ? *text : KvsStringW();
}

// The closed filled arrowhead's local name (the one under the empty block name).
KvsStringW DefaultArrowText() {
  return ArrowText(KvsStringW());
}

// The local name of the open block record, which is closed here.
KvsStringW ArrowTextOf(AcDbBlockTableRecord* pBTR) {
  const ACHAR* name = nullptr;
  KvsStringW blockName;
  if (pBTR->getName(name) == Acad::eOk) blockName = name;
  pBTR->close();
  return ArrowText(blockName);
}

// "Arrow 1" or "Arrow 2": the separate arrowhead when DIMSAH is on and it opens, else DIMBLK.
KvsStringW DimensionArrowText(const AcDbDimension* p, const AcDbObjectId& separate) {
  if (p->dimsah()) {
    AcDbBlockTableRecord* pSeparate = nullptr;
    if (acdbOpenObject(pSeparate, separate, AcDb::kForRead) == Acad::eOk) return ArrowTextOf(pSeparate);
  }
  if (p->dimblk().isNull()) return DefaultArrowText();
  AcDbBlockTableRecord* pBTR = nullptr;
  RETERRIF3(Acad::eOk != acdbOpenObject(pBTR, p->dimblk(), AcDb::kForRead), E_FAIL, KvsStringW());
  return ArrowTextOf(pBTR);
}

}  // namespace

KvsStringW GetFirstArrowName(const AcDbDimension* p) {
  return DimensionArrowText(p, p->dimblk1());
}

KvsStringW GetSecondArrowName(const AcDbDimension* p) {
  return DimensionArrowText(p, p->dimblk2());
}

KvsStringW GetRadialArrowName(const AcDbDimension* p) {
  if (p->dimblk2().isNull()) return DefaultArrowText();
  AcDbBlockTableRecord* pBTR = nullptr;
  RETERRIF3(Acad::eOk != acdbOpenObject(pBTR, p->dimblk2(), AcDb::kForRead), E_FAIL, KvsStringW());
  return ArrowTextOf(pBTR);
}

KvsStringW GetLeaderArrowName(const AcDbLeader* leader) {
  AcDbBlockTableRecord* record = nullptr;
  if (acdbOpenObject(record, leader->dimldrblk(), AcDb::kForRead) == Acad::eOk) return ArrowTextOf(record);
  return leader->hasArrowHead() ? DefaultArrowText() : KvsStringW();
}
