// The construction-line component's rows.
#include "ConstructionLine/ConstructionLineRows.h"

namespace {

void NoCircleRequest(const WCHAR*, int) {}

}  // namespace

constinit WiringRow<void(const WCHAR*, int)> FinishConstructionCircle(&NoCircleRequest);
