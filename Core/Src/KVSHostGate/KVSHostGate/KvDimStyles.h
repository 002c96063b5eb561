// Dimension styles and the standard styles of a drawing: finding a dimension style, making one current
// and refreshing a drawing's standard linetypes, text style and dimension styles.
#pragma once

#include <Windows/Types.h>

#include <Host/AcDb.h>

// The id of the named dimension style (an empty or null name: the style manager's current dimension
// style), erased records included. Answers the host status: eInvalidInput without a database, the
// table's open status, else getAt's; for a name the table does not hold (eKeyNotFound) id is the
// database's current DIMSTYLE. id is left as it was on any other failure.
Acad::ErrorStatus KvGetDimStyleId(AcDbObjectId& id, const WCHAR* name, AcDbDatabase* database);

// The id of the named dimension style as KvGetDimStyleId finds it; id is cleared first and receives it.
AcDbObjectId KvGetDimStyleIdByName(AcDbObjectId& id, const WCHAR* name, AcDbDatabase* database);

// Makes the named dimension style (not an erased one) the working drawing's DIMSTYLE and copies it into
// the drawing's dimension variables, under the document lock with undo recording off. Nothing happens
// for an empty name, without a working drawing or for a style the drawing does not hold.
void KvSetCurrentDimStyle(const WCHAR* name);

// Puts the standard linetypes, text style and dimension styles into the database (null: the working
// one) under the document lock: refill fills existing styles again, makeCurrent makes them current.
// 0, or 124 when there is no database at all.
HRESULT RefreshDrawingStyles(AcDbDatabase* database, bool refill, bool makeCurrent);
