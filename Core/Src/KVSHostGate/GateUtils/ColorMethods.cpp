// Setting a host colour by its colour method code.
#include "GateUtils/ColorMethods.h"

namespace {

// The method of a code this routine sets; false for any other code.
bool KnownMethod(std::int32_t code, AcCmEntityColor::ColorMethod& method) {
  switch (code) {
    case AcCmEntityColor::kByLayer:
    case AcCmEntityColor::kByBlock:
    case AcCmEntityColor::kForeground:
    case AcCmEntityColor::kLayerOff:
    case AcCmEntityColor::kNone:
      method = static_cast<AcCmEntityColor::ColorMethod>(code);
      return true;
    default:
      return false;
  }
}

}  // namespace

void SetColorMethod(AcCmColor& color, std::int32_t method) {
  AcCmEntityColor::ColorMethod known{};
  if (KnownMethod(method, known)) (void)color.setColorMethod(known);  // a method the host knows
}

void SetEntityColorMethod(AcCmEntityColor& color, std::int32_t method) {
  AcCmEntityColor::ColorMethod known{};
  if (KnownMethod(method, known)) (void)color.setColorMethod(known);  // a method the host knows
}
