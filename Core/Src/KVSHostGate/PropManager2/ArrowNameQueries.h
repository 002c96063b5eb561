// The standard property getters' queries of arrowhead names: the local name of the block a dimension or
// a leader draws as its arrowhead, looked up in upper case among the arrowhead blocks; a block that is no
// arrowhead block gives an empty text. A null arrowhead id stands for the closed filled arrowhead.
#pragma once

#include <KvsStrings.h>

class AcDbDimension;
class AcDbLeader;

// "Arrow 1": DIMBLK1 when DIMSAH is on and that record opens, else DIMBLK. A DIMBLK record that does not
// open is reported and gives an empty text.
KvsStringW GetFirstArrowName(const AcDbDimension* p);
// "Arrow 2": the same with DIMBLK2.
KvsStringW GetSecondArrowName(const AcDbDimension* p);
// A radial dimension's "Arrow": DIMBLK2 alone, reported when it does not open.
KvsStringW GetRadialArrowName(const AcDbDimension* p);
// A leader's "Arrow": its DIMLDRBLK; a leader without an arrowhead whose block does not open gives an
// empty text. Nothing is reported.
KvsStringW GetLeaderArrowName(const AcDbLeader* leader);
