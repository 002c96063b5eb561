// The drawing standards CEntCvt::ConvertGeom is given where no drawing's standard applies.
#pragma once

#include <cstdint>

// Geometry the gate builds itself (profile segments, exploded pieces): the custom standard.
inline constexpr std::int32_t KVS_STD_CUSTOM = 0x8000;
// Every standard's settings (sweep paths).
inline constexpr std::int32_t KVS_STD_ALL = 0xFFF;
