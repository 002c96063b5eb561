// The colour-index table: the RGB of indexes 1-255 by the rules in Host/AcCm.h.
#pragma once

#include <Host/AcBase.h>

#include <array>

namespace kvs::standin::host {

// 0x00RRGGBB for each index; entry 0 is unused (0).
const std::array<Adesk::UInt32, 256>& ColourIndexTable();

}  // namespace kvs::standin::host
