// Queries of block references and insertion units shared by the property getters and the drawing-scale
// code. Each opens the records it needs for read only and closes them before it returns.
#pragma once

#include <KvsStrings.h>

class AcDbBlockReference;

// The size of one insertion unit `from` in units `to` (the host's insertion-unit codes, INSUNITS):
// metres per unit of from divided by metres per unit of to. 1.0 when either code is unitless (0) or has
// no size (a code outside 1..20).
double GetInsertUnitsFactor(int from, int to);

// The name of the reference's block; for a dynamic block reference the true name its definition keeps,
// when it keeps one. A block record that does not open is reported and gives an empty text; a dynamic
// definition that does not open is reported and keeps the block's name.
KvsStringW GetBlockName(const AcDbBlockReference* p);
// The path of the external reference the block comes from; empty for any other block. A block record
// that does not open is reported.
KvsStringW GetXrefPath(const AcDbBlockReference* p);
// The name of the block's insertion unit (entry 0 for a code outside the list); empty when the list is
// empty. A block record that does not open is reported and gives an empty text.
KvsStringW GetBlockUnitName(const AcDbBlockReference* p);
// The size of the block's insertion unit in the drawing's (INSUNITS). A block record that does not open
// is reported and gives 0.0.
double GetBlockUnitFactor(const AcDbBlockReference* p);
