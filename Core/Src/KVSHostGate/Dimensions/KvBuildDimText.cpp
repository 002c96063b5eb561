// The dimension text builders by the record's text format: formats 2 and 3, the current rules and the
// reference text.
#include "Dimensions/KvBuildDimText.h"

#include "Dimensions/KvDimTextRules.h"

namespace {

// Builder ORs these bits into the record's own flags, so they hold whatever the record says.
constexpr std::uint32_t kAllLayoutChoices =
    KVS_DIMDATA_PLAIN_HEIGHT_CODES | KVS_DIMDATA_SPACE_AFTER_PREFIX | KVS_DIMDATA_SPACE_BEFORE_FIT;

KvDimTextRules OldRules(bool format2) {
  KvDimTextRules rules;
  rules.forcedLayout = kAllLayoutChoices;
  rules.standardMask = 0x4;
  rules.zeroForEmptyDeviation = true;
  // Matters only for tolerance mode 0, where StandardStack then builds its own sequence of height
  // codes.
  rules.format2Mode0Stack = format2;
  rules.lowerSpacer = false;
  return rules;
}

void Assign(KvsStringW& sText, const std::u16string& text) {
  sText = text.c_str();
}

}  // namespace

// Tests the format itself because it can be called directly, not just through KvBuildDimText.
void KvBuildDimTextV2(KvsStringW& sText, AcDbDimension* pDim, KvDimensionData& data) {
  if (data.textFormat <= 1) return KvBuildDimTextV1(sText, pDim, data);
  if (data.hasDataFlag(KVS_DIMDATA_HOST_KEEPS_TEXT)) {
    sText = data.valueText;
    return;
  }
  Assign(sText, KvBuildDimTextByRules(pDim, data, OldRules(true)));
}

// Passes no dimension: only the lowered-deviation spacer would use it, and the old rules switch
// that off.
void KvBuildDimTextV3(KvsStringW& sText, KvDimensionData& data) {
  Assign(sText, KvBuildDimTextByRules(nullptr, data, OldRules(false)));
}

void KvBuildDimText(KvsStringW& sText, AcDbDimension* pDim, KvDimensionData& data) {
  if (data.textFormat <= 1) return KvBuildDimTextV1(sText, pDim, data);
  if (data.textFormat == 2) return KvBuildDimTextV2(sText, pDim, data);
  if (data.textFormat == 3) return KvBuildDimTextV3(sText, data);
  Assign(sText, KvBuildDimTextByRules(pDim, data, KvDimTextRules()));
}

// Formats up to 3 have no separate reference form, so they get their normal text.
void KvBuildDimTextReference(KvsStringW& sText, AcDbDimension* pDim, KvDimensionData& data) {
  if (data.textFormat <= 3) return KvBuildDimText(sText, pDim, data);
  KvDimTextRules rules;
  rules.forcedLayout = kAllLayoutChoices;
  // Makes Builder::Finish return at once, so neither guard nor spacer is appended.
  rules.finish = false;
  Assign(sText, KvBuildDimTextByRules(pDim, data, rules));
}
