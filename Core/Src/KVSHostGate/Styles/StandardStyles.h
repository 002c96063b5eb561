// Putting the standard text style and the standard linetypes into a drawing.
#pragma once

#include <Windows/Types.h>

#include <Host/AcDb.h>

#include <cstdint>

class AcDbTextStyleTableRecord;

// Makes sure the database holds the standard text style (refill: fill an existing one again) and
// gives its id; makeCurrent also makes it the database's current text style. With the platform's
// "current style only" flag, only the current text style's id is given.
void EnsureStandardTextStyle(AcDbDatabase* pDb, bool refill, AcDbObjectId& idStyle, bool makeCurrent);

// Loads standard linetypes into the database from the platform folder's linetype files: index 0 the
// product's set, another index that standard linetype alone. A load that fails is ignored; S_OK.
HRESULT LoadStandardLinetypes(AcDbDatabase* pDb, std::int32_t index);

// Fills a text style record as the standard ones are made: prior size = the database's TEXTSIZE, fixed
// height 0 (asked when text is placed), the obliquing angle given (0 for product 2), the standard font.
void FillStandardTextStyleRecord(AcDbDatabase* pDb, AcDbTextStyleTableRecord* record, double obliquing);

// Forgets the linetype file paths worked out on first use (tests change the platform folder).
void ResetStandardLinetypeFiles();
