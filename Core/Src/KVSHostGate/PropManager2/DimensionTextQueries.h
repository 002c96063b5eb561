// The standard property getters' queries of dimension texts and enumerations: the parts of DIMPOST and
// DIMAPOST, the precision and tolerance texts, the centre mark, the text fill colours of dimensions and
// multiline texts, and the associative flag.
#pragma once

#include "EntCvt/CEntCvt.h"

#include <Windows/Types.h>
#include <KvsStrings.h>

class AcDbDimension;
class AcDbMText;

// Splits a prefix-and-suffix text at its first "<" or ">": the prefix before it, the suffix after it
// without its leading "<" and ">" characters; without either character, no prefix and the whole text as
// the suffix. Either out-text may be null.
void SplitDimPost(const KvsStringW& text, KvsStringW* prefix, KvsStringW* suffix);
// The text of DIMDEC in the precision list of DIMLUNIT's format.
KvsStringW GetDimPrecisionName(const AcDbDimension* dimension);
// The text of DIMADEC in the precision list of DIMAUNIT's format; empty for a negative DIMADEC.
KvsStringW GetAnglePrecisionName(const AcDbDimension* dimension);
// None, symmetrical, deviation, limits or basic, from DIMTOL, DIMTP, DIMTM, DIMLIM and DIMGAP.
KvsStringW GetToleranceDisplayName(const AcDbDimension* dimension);
// The tolerance alignment the dimension's "ACAD_DSTYLE_DIMTALN" xdata names (entry 0 without it).
KvsStringW GetToleranceAlignmentName(const AcDbDimension* dimension);
// Mark, line or none, from the sign of DIMCEN.
KvsStringW GetCenterMarkName(const AcDbDimension* dimension);
// The platform colour word of the text fill (DIMTFILL, DIMTFILLCLR).
DWORD GetDimFillColor(const AcDbDimension* dimension);
// The platform colour word of the multiline text's background fill.
DWORD GetMTextBackgroundColor(const AcDbMText* mtext);
// True when the dimension's extension dictionary holds "ACAD_DIMASSOC". A dictionary that does not
// open (none too) is reported and gives false.
bool IsDimAssociative(const AcDbDimension* p);
