// Drawing-wide routines other components provide, through a replaceable hook: refreshing a drawing's
// standard styles.
#pragma once

#include <Windows/Types.h>

#include <Host/AcDb.h>

// ---- The standard styles of a drawing ----
using RefreshDrawingStylesHook = HRESULT (*)(AcDbDatabase* database, bool refill, bool makeCurrent);
// The dimension-style step of the default refresh: the standard dimension style, given the standard
// text style's id.
using StandardDimStyleHook = void (*)(AcDbDatabase* database, bool refill, const AcDbObjectId& textStyleId,
                                      bool makeCurrent);

// Puts the standard linetypes, text style and dimension style into the database (null: the working
// one), through the installed hook.
HRESULT RefreshDrawingStyles(AcDbDatabase* database, bool refill, bool makeCurrent);
// The default: E_FAIL without a database; else, under the document lock, the standard linetypes (index
// 0), the standard text style and the dimension-style step with the text style's id; S_OK.
HRESULT RefreshDrawingStylesDefault(AcDbDatabase* database, bool refill, bool makeCurrent);
RefreshDrawingStylesHook SetRefreshDrawingStylesHook(RefreshDrawingStylesHook hook);
// The dimension-style step (default: EnsureStandardDimStyle; null: none).
StandardDimStyleHook SetStandardDimStyleHook(StandardDimStyleHook hook);
