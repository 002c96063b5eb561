// The legacy parameter objects read from older drawings: their data lives on in the drawing's parameter
// stream, so each is queued here and erased once its drawing is open (the event bridge's endDwgOpen).
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>

// Host ids of legacy parameter objects queued for erasure; empty from load.
extern AcDbObjectIdArray gLegacyParamIds;
