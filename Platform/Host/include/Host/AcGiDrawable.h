// Something that draws itself through the host's drawing interfaces (Host/AcGi.h). Entities are
// drawables; a plug-in may make others and hand them to AcGiGeometry::draw.
#pragma once

#include <Host/AcBase.h>

class AcGiWorldDraw;
class AcGiViewportDraw;

// A drawable is drawn in two passes: its world drawing, and, when that answers false, its drawing in
// each viewport. It is an interface beside the run-time class tree, not a class of its own.
class KVS_HOST_API AcGiDrawable {
 public:
  virtual ~AcGiDrawable() = default;
  // Draws what looks the same in every viewport; false asks for viewportDraw as well.
  virtual Adesk::Boolean worldDraw(AcGiWorldDraw* draw) = 0;
  // Draws what depends on the viewport.
  virtual void viewportDraw(AcGiViewportDraw* draw) = 0;
};
