// The queries of dimension texts and enumerations.
#include "PropManager2/DimensionTextQueries.h"

#include "EntCvt/CEntCvt.h"
#include "PropManager2/PropertyState.h"
#include "PropManager2/StdListLookup.h"

#include <Host/AcCm.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsDebug.h>

namespace {

// The tolerance alignment's xdata: after the application, the pair (1070 392) and the index as 1070.
constexpr const ACHAR* kToleranceAlignmentApp = u"ACAD_DSTYLE_DIMTALN";
constexpr Adesk::Int16 kToleranceAlignmentCode = 392;

// Entries of the enumeration lists.
enum ToleranceDisplay { kTolNone = 0, kTolSymmetrical = 1, kTolDeviation = 2, kTolLimits = 3, kTolBasic = 4 };
enum CenterMarkType { kCenterMark = 0, kCenterLine = 1, kCenterNone = 2 };

const StdPropertyMaps& Maps() {
  return gPropertyState.stdMaps;
}

bool IsDimPostMark(WCHAR ch) {
  return ch == u'<' || ch == u'>';
}

// The index the xdata chain names; 0 when it has no such index.
int ToleranceAlignmentIndex(const resbuf* chain) {
  if (!chain || chain->restype != kXdRegAppName) return 0;
  for (const resbuf* item = chain->rbnext; item; item = item->rbnext) {
    if (item->restype != kXdInteger16 || item->resval.rint != kToleranceAlignmentCode) continue;
    const resbuf* value = item->rbnext;
    return value && value->restype == kXdInteger16 ? value->resval.rint : 0;
  }
  return 0;
}

// The platform colour word of a host fill colour: the colour words of by layer, by block, foreground and
// none, else the converted colour.
DWORD FillColorWord(const AcCmColor& color) {
  switch (color.colorMethod()) {
    case AcCmEntityColor::kByLayer:
      return KVS_COLOR_BYLAYER;
    case AcCmEntityColor::kByBlock:
      return KVS_COLOR_BYBLOCK;
    case AcCmEntityColor::kForeground:
      return KVS_COLOR_BACKGROUND;
    case AcCmEntityColor::kNone:
      return KVS_COLOR_NONE;
    default:
      return CEntCvt::ColorFromAc(color);
  }
}

}  // namespace

void SplitDimPost(const KvsStringW& text, KvsStringW* prefix, KvsStringW* suffix) {
  int mark = 0;
  while (mark < text.GetLength() && !IsDimPostMark(text.GetAt(mark))) ++mark;
  if (mark == text.GetLength()) {
    if (prefix) *prefix = KvsStringW();
    if (suffix) *suffix = text;
    return;
  }
  int rest = mark;
  while (rest < text.GetLength() && IsDimPostMark(text.GetAt(rest))) ++rest;
  if (prefix) *prefix = text.Left(mark);
  if (suffix) *suffix = text.Mid(rest);
}

KvsStringW GetDimPrecisionName(const AcDbDimension* dimension) {
  const StdPropertyMaps& maps = Maps();
  const StdPropertyNameList* list = &maps.decimalPrecisionNames;
  switch (dimension->dimlunit()) {
    case 1: list = &maps.scientificPrecisionNames; break;
    case 3: list = &maps.engineeringPrecisionNames; break;
    case 4: list = &maps.architecturalPrecisionNames; break;
    case 5: list = &maps.fractionalPrecisionNames; break;
    default: break;
  }
  return StdListText(*list, dimension->dimdec());
}

KvsStringW GetAnglePrecisionName(const AcDbDimension* dimension) {
  const StdPropertyMaps& maps = Maps();
  const StdPropertyNameList* list = &maps.decimalPrecisionNames;
  switch (dimension->dimaunit()) {
    case 1: list = &maps.dmsPrecisionNames; break;
    case 2: list = &maps.gradianPrecisionNames; break;
    case 3: list = &maps.radianPrecisionNames; break;
    default: break;
  }
  return StdListText(*list, dimension->dimadec());
}

KvsStringW GetToleranceDisplayName(const AcDbDimension* dimension) {
  int index = kTolNone;
  if (dimension->dimtol())
    index = dimension->dimtm() == dimension->dimtp() ? kTolSymmetrical : kTolDeviation;
  else if (dimension->dimlim())
    index = kTolLimits;
  else if (dimension->dimgap() < 0.0)
    index = kTolBasic;
  return StdListText(Maps().toleranceDisplayNames, index);
}

KvsStringW GetToleranceAlignmentName(const AcDbDimension* dimension) {
  resbuf* chain = dimension->xData(kToleranceAlignmentApp);
  const int index = ToleranceAlignmentIndex(chain);
  acutRelRb(chain);
  return StdListText(Maps().toleranceAlignmentNames, index);
}

KvsStringW GetCenterMarkName(const AcDbDimension* dimension) {
  const double size = dimension->dimcen();
  const int index = size == 0.0 ? kCenterNone : (size < 0.0 ? kCenterLine : kCenterMark);
  return StdListText(Maps().centerMarkTypeNames, index);
}

DWORD GetDimFillColor(const AcDbDimension* dimension) {
  switch (dimension->dimtfill()) {
    case 0:
      return KVS_COLOR_NONE;
    case 1:
      return KVS_COLOR_BACKGROUND;
    default:
      return FillColorWord(dimension->dimtfillclr());
  }
}

DWORD GetMTextBackgroundColor(const AcDbMText* mtext) {
  if (!mtext->backgroundFillOn()) return KVS_COLOR_NONE;
  if (mtext->useBackgroundColorOn()) return KVS_COLOR_BACKGROUND;
  AcCmColor color;
  if (mtext->getBackgroundFillColor(color) != Acad::eOk) return KVS_COLOR_BACKGROUND;
  return CEntCvt::ColorFromAc(color);
}

bool IsDimAssociative(const AcDbDimension* p) {
  AcDbDictionary* pD = nullptr;
  RETERRIF3(Acad::eOk!=acdbOpenObject(pD, p->extensionDictionary(), AcDb::kForRead), E_FAIL, false);
  const bool associative = pD->has(u"ACAD_DIMASSOC");
  pD->close();
  return associative;
}
