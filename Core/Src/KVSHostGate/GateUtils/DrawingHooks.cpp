// Drawing-wide routines through replaceable hooks.
#include "GateUtils/DrawingHooks.h"

#include "Dimensions/CKvDimStyle.h"
#include "Styles/StandardStyles.h"

#include <Host/AcAp.h>

namespace {

RefreshDrawingStylesHook gRefresh = &RefreshDrawingStylesDefault;
StandardDimStyleHook gDimStyle = &EnsureStandardDimStyle;

}  // namespace

HRESULT RefreshDrawingStyles(AcDbDatabase* database, bool refill, bool makeCurrent) {
  return gRefresh(database, refill, makeCurrent);
}

HRESULT RefreshDrawingStylesDefault(AcDbDatabase* database, bool refill, bool makeCurrent) {
  AcDbDatabase* pDb = database ? database : acdbHostApplicationServices()->workingDatabase();
  if (!pDb) return E_FAIL;
  AcAxDocLock lock(pDb);
  LoadStandardLinetypes(pDb, 0);
  AcDbObjectId textStyleId;
  EnsureStandardTextStyle(pDb, refill, textStyleId, makeCurrent);
  if (gDimStyle) gDimStyle(pDb, refill, textStyleId, makeCurrent);
  return S_OK;
}

RefreshDrawingStylesHook SetRefreshDrawingStylesHook(RefreshDrawingStylesHook hook) {
  const RefreshDrawingStylesHook previous = gRefresh;
  gRefresh = hook ? hook : &RefreshDrawingStylesDefault;
  return previous;
}

StandardDimStyleHook SetStandardDimStyleHook(StandardDimStyleHook hook) {
  const StandardDimStyleHook previous = gDimStyle;
  gDimStyle = hook;
  return previous;
}
