// The values that cross between a platform table and a host table: alignments, edge masks, the default
// colour and lineweight words, and the "no fill" background.
#pragma once

#include "EntCvt/CEntCvt.h"

#include <Host/AcDbTable.h>

#include <cstdint>

namespace kvs::gate::tables {

// A platform background of this colour has no fill.
inline constexpr DWORD kNoFill = 0xFEFFFFu;
// The platform's default colour and lineweight: the text-format object's values stand for them.
inline constexpr DWORD kDefaultColor = KVS_COLOR_UNSET;
inline constexpr std::int32_t kDefaultLineWeight = KVS_LINEWEIGHT_UNSET;
// The platform's edge masks.
inline constexpr int kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 4, kEdgeBottom = 8;
inline constexpr int kPlatformEdges[4] = {kEdgeLeft, kEdgeTop, kEdgeRight, kEdgeBottom};

// Platform cell alignment (0, 1, 2 top; 4, 5, 6 middle; 8, 9, 10 bottom) to the host's 1 to 9; any
// other value is the top left.
AcDb::CellAlignment AlignmentToHost(std::int32_t alignment);
// The host's 1 to 9 back to the platform's; any other value is the platform's top left (0).
std::int32_t AlignmentFromHost(int alignment);

// A platform edge mask (1 left, 2 top, 4 right, 8 bottom) to the host's (8, 1, 2, 4); another value
// gives 0.
int EdgeMaskToHost(int platformMask);
// A host edge mask back to the platform's; another value gives 8 (the bottom).
int EdgeMaskFromHost(int hostMask);

// A platform colour as a host colour; the default word takes the text-format object's colour.
AcCmColor ColorToHost(DWORD color, DWORD defaultColor);
// A host colour as a platform word; what the colour conversion gives as "by block" reads as the default.
DWORD ColorFromHost(const AcCmColor& color);
// A platform lineweight as the host's; the default (-4) takes the text-format object's lineweight.
AcDb::LineWeight LineWeightToHost(std::int32_t lineWeight, std::int32_t defaultLineWeight);
// A host lineweight as the platform's; "by block" (-2) reads as the default (-4).
std::int32_t LineWeightFromHost(AcDb::LineWeight lineWeight);

}  // namespace kvs::gate::tables
