// An entity for the recording-graphics tests whose two drawing passes run what the test gives.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcGi.h>

#include <functional>

namespace kvs::testing::host {

// The world pass runs `world` and answers worldAnswer; the viewport pass runs `viewport`.
class ScriptedEntity : public AcDbEntity {
 public:
  bool worldAnswer = true;
  std::function<void(AcGiWorldDraw&)> world;
  std::function<void(AcGiViewportDraw&)> viewport;

 protected:
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override {
    if (world) world(*draw);
    return worldAnswer;
  }
  void subViewportDraw(AcGiViewportDraw* draw) override {
    if (viewport) viewport(*draw);
  }
};

}  // namespace kvs::testing::host
