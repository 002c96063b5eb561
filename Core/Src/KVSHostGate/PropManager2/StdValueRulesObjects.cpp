// The value rules of the image, viewport and leader rows that fit no form.
#include "PropManager2/StdValueRulesObjects.h"

#include "PropManager2/PropertyState.h"
#include "PropManager2/StdListLookup.h"

#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbViewport.h>

namespace stdobject {

bool ViewportClipped(const AcDbViewport* viewport) {
  return viewport->isBackClipOn() || viewport->isFrontClipOn() || viewport->isFrontClipAtEyeOn() ||
         viewport->isNonRectClipOn();
}

KvsStringW LeaderTypeName(const AcDbLeader* leader) {
  const int index = (leader->hasArrowHead() ? 2 : 0) + (leader->isSplined() ? 1 : 0);
  return StdListText(gPropertyState.stdMaps.leaderTypeNames, index);
}

}  // namespace stdobject
