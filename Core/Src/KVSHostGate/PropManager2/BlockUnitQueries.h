// Queries of insertion units shared by the property getters and the drawing-scale code.
#pragma once

// The size of one insertion unit `from` in units `to` (the host's insertion-unit codes, INSUNITS):
// metres per unit of from divided by metres per unit of to. 1.0 when either code is unitless (0) or has
// no size (a code outside 1..20).
double GetInsertUnitsFactor(int from, int to);
