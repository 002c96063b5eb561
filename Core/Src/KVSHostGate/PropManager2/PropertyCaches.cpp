// The property palette's caches of host names.
#include "PropManager2/PropertyCaches.h"

#include "PropManager2/PropertyState.h"

namespace {

void EmptyNameCaches() {
  gPropertyState.stdMaps.dimStyleNameCache.RemoveAll();
  gPropertyState.stdMaps.textStyleNameCache.RemoveAll();
}

}  // namespace

constinit WiringRow<void()> ClearPropertyCaches(&EmptyNameCaches);
