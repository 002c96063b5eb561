// The kind numbers of geometric entities, shared by the host's and the platform's names. type()
// answers the most derived kind; isKindOf also answers the kinds a class derives from.
#pragma once

#include <cstdint>

namespace kvs::standin::GeKind {

// 3D kinds.
inline constexpr std::int32_t kEntity3d = 1;
inline constexpr std::int32_t kCurve3d = 3;
inline constexpr std::int32_t kPosition3d = 5;
inline constexpr std::int32_t kCircArc3d = 11;
inline constexpr std::int32_t kEllipArc3d = 17;
inline constexpr std::int32_t kLine3d = 19;
inline constexpr std::int32_t kLinearEnt3d = 21;
inline constexpr std::int32_t kLineSeg3d = 23;
inline constexpr std::int32_t kRay3d = 27;
inline constexpr std::int32_t kSplineEnt3d = 39;
inline constexpr std::int32_t kNurbCurve3d = 42;
inline constexpr std::int32_t kCompositeCrv3d = 47;
inline constexpr std::int32_t kExternalCurve3d = 54;

// Surface kinds.
inline constexpr std::int32_t kNurbSurface = 49;

// 2D kinds: each one below its 3D kind.
inline constexpr std::int32_t kEntity2d = 0;
inline constexpr std::int32_t kCurve2d = 2;
inline constexpr std::int32_t kPosition2d = 4;
inline constexpr std::int32_t kCircArc2d = 10;
inline constexpr std::int32_t kEllipArc2d = 16;
inline constexpr std::int32_t kLine2d = 18;
inline constexpr std::int32_t kLinearEnt2d = 20;
inline constexpr std::int32_t kLineSeg2d = 22;
inline constexpr std::int32_t kRay2d = 26;
inline constexpr std::int32_t kSplineEnt2d = 38;
inline constexpr std::int32_t kNurbCurve2d = 41;
inline constexpr std::int32_t kCompositeCrv2d = 46;

}  // namespace kvs::standin::GeKind
