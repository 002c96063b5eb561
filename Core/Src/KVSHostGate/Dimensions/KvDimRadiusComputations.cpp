// The jogged radius, diameter and three-point angular computations of the write to the host.
#include "Dimensions/KvDbDimensionExchange.h"

namespace kvdim {

JoggedRadiusOut ComputeJoggedRadius(const JoggedRadiusIn& in) {
  return {in.centre, in.chordPoint, in.jogPoint, in.overrideCentre};
}

DiameterOut ComputeDiameter(const DiameterIn& in) { return {in.chordPoint, in.farChordPoint, in.textPosition, 0.0}; }

bool ThreePointAngularExchanges(const KvGePoint3d&, const KvGePoint3d&, const KvGePoint3d&, const KvGePoint3d&,
                                const KvGeVector3d&) {
  return false;
}

std::int32_t ThreePointAngularJust(bool, std::int32_t, std::int32_t) { return 0; }

}  // namespace kvdim
