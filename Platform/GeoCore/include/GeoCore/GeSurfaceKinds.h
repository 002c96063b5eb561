// The kind numbers of surfaces and of the external curve, beside those of GeoCore/GeKinds.h (kept in
// their own header so that the curves' users need not see them).
#pragma once

#include <GeoCore/GeKinds.h>

#include <cstdint>

namespace kvs::standin::GeKind {

inline constexpr std::int32_t kPlane = 25;
inline constexpr std::int32_t kSurface = 28;
inline constexpr std::int32_t kSphere = 29;
inline constexpr std::int32_t kCylinder = 30;
inline constexpr std::int32_t kTorus = 31;
inline constexpr std::int32_t kCone = 32;
inline constexpr std::int32_t kExternalBoundedSurface = 58;

}  // namespace kvs::standin::GeKind
