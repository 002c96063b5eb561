// The property palette's caches of standard property values.
#include "PropManager2/PropertyCaches.h"

namespace {

void NoCaches() {}

}  // namespace

constinit WiringRow<void()> ClearPropertyCaches(&NoCaches);
