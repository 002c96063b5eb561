// The value maps between platform tables and host tables.
#include "Tables/TableValueMaps.h"

namespace kvs::gate::tables {

// Translates table alignments, single edge bits, colours and lineweights between the two sides, in
// both directions and without any state. Alignment and edge values that match no case fall to a
// fixed result instead of an error, so a caller cannot tell a bad value from a real one. Colours
// and lineweights have their default marker resolved before the conversion to the host, and a
// by-block result is turned into that marker after the conversion back.
AcDb::CellAlignment AlignmentToHost(std::int32_t alignment) {
  switch (alignment) {
    case 1: return AcDb::kTopCenter;
    case 2: return AcDb::kTopRight;
    case 4: return AcDb::kMiddleLeft;
    case 5: return AcDb::kMiddleCenter;
    case 6: return AcDb::kMiddleRight;
    case 8: return AcDb::kBottomLeft;
    case 9: return AcDb::kBottomCenter;
    case 10: return AcDb::kBottomRight;
    default: return AcDb::kTopLeft;
  }
}

std::int32_t AlignmentFromHost(int alignment) {
  switch (alignment) {
    case AcDb::kTopCenter: return 1;
    case AcDb::kTopRight: return 2;
    case AcDb::kMiddleLeft: return 4;
    case AcDb::kMiddleCenter: return 5;
    case AcDb::kMiddleRight: return 6;
    case AcDb::kBottomLeft: return 8;
    case AcDb::kBottomCenter: return 9;
    case AcDb::kBottomRight: return 10;
    default: return 0;
  }
}

// Matches one edge per call: a combined mask such as 3 (left and top) hits no case and gives 0.
int EdgeMaskToHost(int platformMask) {
  switch (platformMask) {
    case kEdgeLeft: return AcDb::kLeftMask;
    case kEdgeTop: return AcDb::kTopMask;
    case kEdgeRight: return AcDb::kRightMask;
    case kEdgeBottom: return AcDb::kBottomMask;
    default: return 0;
  }
}

int EdgeMaskFromHost(int hostMask) {
  switch (hostMask) {
    case AcDb::kLeftMask: return kEdgeLeft;
    case AcDb::kTopMask: return kEdgeTop;
    case AcDb::kRightMask: return kEdgeRight;
    default: return kEdgeBottom;
  }
}

AcCmColor ColorToHost(DWORD color, DWORD defaultColor) {
  return CEntCvt::ColorToAc(color == kDefaultColor ? defaultColor : color);
}

DWORD ColorFromHost(const AcCmColor& color) {
  const DWORD word = CEntCvt::ColorFromAc(color);
  // Only by block becomes the marker; a default that went out as a concrete colour comes back as
  // that colour.
  return word == KVS_COLOR_BYBLOCK ? kDefaultColor : word;
}

AcDb::LineWeight LineWeightToHost(std::int32_t lineWeight, std::int32_t defaultLineWeight) {
  return CEntCvt::LineWeightToAc(lineWeight == kDefaultLineWeight ? defaultLineWeight : lineWeight);
}

std::int32_t LineWeightFromHost(AcDb::LineWeight lineWeight) {
  const std::int32_t value = CEntCvt::LineWeightFromAc(lineWeight);
  return value == KVS_LINEWEIGHT_BYBLOCK ? kDefaultLineWeight : value;
}

}  // namespace kvs::gate::tables
