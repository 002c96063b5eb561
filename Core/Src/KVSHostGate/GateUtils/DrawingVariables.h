// System variables of one drawing: the host's variable table answers for the working drawing, so the
// drawing is made the working one for the call when it is not.
#pragma once

#include <Host/AcDb.h>

// The variable's value (acedGetVar) with database as the working drawing; false when the host refuses.
bool KvGetDrawingVar(AcDbDatabase* database, const ACHAR* name, resbuf& value);
// Sets the variable (acedSetVar) with database as the working drawing; false when the host refuses.
bool KvSetDrawingVar(AcDbDatabase* database, const ACHAR* name, const resbuf& value);
// The short-integer forms (RTSHORT variables).
bool KvGetDrawingShort(AcDbDatabase* database, const ACHAR* name, int& value);
bool KvSetDrawingShort(AcDbDatabase* database, const ACHAR* name, int value);
