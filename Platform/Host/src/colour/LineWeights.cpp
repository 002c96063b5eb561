// The host's standard lineweights and the nearest-lineweight search.
#include <Host/AcDb.h>

#include <cstdint>

namespace {

// Lists the standard lineweights and finds the one nearest to a given weight by a linear search
// over absolute differences.
constexpr AcDb::LineWeight kStandard[] = {
    AcDb::kLnWt000, AcDb::kLnWt005, AcDb::kLnWt009, AcDb::kLnWt013, AcDb::kLnWt015, AcDb::kLnWt018,
    AcDb::kLnWt020, AcDb::kLnWt025, AcDb::kLnWt030, AcDb::kLnWt035, AcDb::kLnWt040, AcDb::kLnWt050,
    AcDb::kLnWt053, AcDb::kLnWt060, AcDb::kLnWt070, AcDb::kLnWt080, AcDb::kLnWt090, AcDb::kLnWt100,
    AcDb::kLnWt106, AcDb::kLnWt120, AcDb::kLnWt140, AcDb::kLnWt158, AcDb::kLnWt200, AcDb::kLnWt211,
};

std::int64_t Gap(int weight, int standard) {
  // Widened before subtracting, since the difference of two ints can overflow an int.
  const std::int64_t gap = static_cast<std::int64_t>(weight) - standard;
  return gap < 0 ? -gap : gap;
}

}  // namespace

AcDb::LineWeight AcDbDatabase::getNearestLineWeight(int weight) {
  AcDb::LineWeight best = AcDb::kLnWt000;
  for (AcDb::LineWeight standard : kStandard) {
    // The strict comparison keeps the earlier entry of kStandard when two are equally near.
    if (Gap(weight, standard) < Gap(weight, best)) best = standard;
  }
  return best;
}
