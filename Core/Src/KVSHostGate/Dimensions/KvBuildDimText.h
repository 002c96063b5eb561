// The host's dimension text built from the parts a platform dimension keeps apart: prefix, value,
// suffix, symbol, brackets, fit, deviations and note. The record's textFormat says which rules apply:
// texts built under older rules keep their look.
#pragma once

#include <KvDimensionData.h>
#include <KvsStrings.h>

class AcDbDimension;

// By textFormat: 1 or less format 1, 2 format 2, 3 format 3, 4 and more the current rules. The
// dimension (may be null) gives the measurement text of format 1 and the text style of the scratch
// text that measures a lone lower deviation.
void KvBuildDimText(KvsStringW& sText, AcDbDimension* pDim, KvDimensionData& data);
// Format 1; the spaced form starts the fit part with a space.
void KvBuildDimTextV1(KvsStringW& sText, AcDbDimension* pDim, KvDimensionData& data);
void KvBuildDimTextV1Spaced(KvsStringW& sText, AcDbDimension* pDim, KvDimensionData& data);
// Formats 2 and 3: the current rules with plain height codes and all three spaces, the standard test
// on bit 0x4 alone, " 0" for an empty deviation in that standard's stack and no lowered-deviation
// spacer. Format 2 answers valueText when the host keeps the text and falls back to format 1 for a
// textFormat of 1 or less.
void KvBuildDimTextV2(KvsStringW& sText, AcDbDimension* pDim, KvDimensionData& data);
void KvBuildDimTextV3(KvsStringW& sText, KvDimensionData& data);
// As KvBuildDimText, but the current rules in their plain form (plain height codes, all three
// spaces, standard test 0x84) and without the trailing guard and spacer: the text to compare with
// when checking the host text.
void KvBuildDimTextReference(KvsStringW& sText, AcDbDimension* pDim, KvDimensionData& data);
