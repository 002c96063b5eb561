// The value rules of the image, viewport and leader rows that fit no form of StdValueRules.h: an
// image's display options, the viewport's clip test and the leader's type name.
#pragma once

#include <Host/AcDbRasterImage.h>
#include <KvsStrings.h>

class AcDbLeader;
class AcDbViewport;

namespace stdobject {

// Whether the image shows with the display option set.
template <AcDbRasterImage::ImageDisplayOpt Option>
bool ImageOption(const AcDbRasterImage* image) {
  return image->isSetDisplayOpt(Option);
}
// True when any of the back, front, front-at-eye and non-rectangular clips is on.
bool ViewportClipped(const AcDbViewport* viewport);
// Entry 0 straight without arrowhead, 1 splined without, 2 straight with, 3 splined with.
KvsStringW LeaderTypeName(const AcDbLeader* leader);

}  // namespace stdobject
