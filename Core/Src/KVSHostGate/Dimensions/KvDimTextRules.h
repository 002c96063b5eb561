// The current rules of dimension texts and the variants of them that formats 2 and 3 and the
// reference text use; shared by the builders.
#pragma once

#include <KvDimensionData.h>
#include <KvsStrings.h>

#include <cstdint>
#include <string>

class AcDbDimension;

// How a build departs from the current rules.
struct KvDimTextRules {
  std::uint32_t forcedLayout = 0;      // layout bits taken as set whatever dataFlags says
  std::int32_t standardMask = 0x84;    // bits of the drafting standard that choose its stack
  bool zeroForEmptyDeviation = false;  // that standard's stack writes an empty deviation as " 0"
  bool format2Mode0Stack = false;      // that standard's mode-0 stack with format 2's factors
  bool lowerSpacer = true;             // the spacer after a lone lower deviation
  bool finish = true;                  // the trailing guard and the spacer at all
};

// The text by the given rules.
std::u16string KvBuildDimTextByRules(AcDbDimension* pDim, KvDimensionData& data, const KvDimTextRules& rules);

// "%.2f" of a value, always with a full stop: hosts read format codes with one.
std::u16string KvDimTextFixed2(double value);
// A relative height code "\H<value>x;".
std::u16string KvDimTextHeight(double value);

std::u16string KvDimTextOwn(const KvsStringW& text);
