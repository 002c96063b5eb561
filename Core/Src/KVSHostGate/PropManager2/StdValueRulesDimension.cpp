// The converters of the dimension rows.
#include "PropManager2/StdValueRulesDimension.h"

#include "EntCvt/CEntCvt.h"
#include "PropManager2/DimensionTextQueries.h"

#include <KVSGeometry.h>

namespace stddim {

double LowerLimit(double dimtm) {
  return RoundToDecimals(dimtm, 8);
}

KvsStringW PostPrefix(ACHAR* post) {
  KvsStringW prefix;
  SplitDimPost(TakeHostString(post), &prefix, nullptr);
  return prefix;
}

KvsStringW PostSuffix(ACHAR* post) {
  KvsStringW suffix;
  SplitDimPost(TakeHostString(post), nullptr, &suffix);
  return suffix;
}

}  // namespace stddim
