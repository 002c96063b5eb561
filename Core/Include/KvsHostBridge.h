// The core's bridge to the host: conversions between the platform's geometry values and the host's.
// Only the gate includes this header; no other core header and no platform layer does.
//
// Implementation notes: both sides instantiate the same value templates, so each platform value and its
// host twin have one standard layout (checked below). The reference forms view one object as the other
// type; the project builds with -fno-strict-aliasing, so the compiler keeps reads and writes through
// both names in order.
#pragma once

#include <KVSGeometry.h>
#include <KvsHostState.h>

#include <Host/AcGe.h>

#include <cmath>
#include <type_traits>

namespace kvs::bridge {

template <class To, class From>
constexpr bool kSameLayout = sizeof(To) == sizeof(From) && alignof(To) == alignof(From) &&
                             std::is_standard_layout_v<To> && std::is_standard_layout_v<From> &&
                             std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>;

// The same memory seen as the other side's type.
template <class To, class From>
To& ViewAs(From& value) {
  static_assert(kSameLayout<std::remove_const_t<To>, std::remove_const_t<From>>);
  return *reinterpret_cast<To*>(&value);
}

}  // namespace kvs::bridge

static_assert(offsetof(AcGePoint3d, z) == offsetof(KvGePoint3d, z) && offsetof(AcGeVector3d, z) == offsetof(KvGeVector3d, z));
static_assert(offsetof(AcGePoint2d, y) == offsetof(KvGePoint2d, y) && offsetof(AcGeVector2d, y) == offsetof(KvGeVector2d, y));
static_assert(sizeof(AcGeMatrix3d) == 16 * sizeof(double) && sizeof(KvGeMatrix3d) == 16 * sizeof(double));

// ---- kv2ac: platform to host ----------------------------------------------------------------------
// The value forms (a constant or temporary argument) make a new host value from the coordinates; the
// reference forms (a modifiable argument) answer the argument itself seen as the host type.
inline AcGePoint3d kv2ac(const KvGePoint3d& p) { return {p.x, p.y, p.z}; }
inline AcGePoint3d& kv2ac(KvGePoint3d& p) { return kvs::bridge::ViewAs<AcGePoint3d>(p); }
inline AcGeVector3d kv2ac(const KvGeVector3d& v) { return {v.x, v.y, v.z}; }
inline AcGeVector3d& kv2ac(KvGeVector3d& v) { return kvs::bridge::ViewAs<AcGeVector3d>(v); }
inline AcGePoint2d kv2ac(const KvGePoint2d& p) { return {p.x, p.y}; }
inline AcGePoint2d& kv2ac(KvGePoint2d& p) { return kvs::bridge::ViewAs<AcGePoint2d>(p); }
inline AcGeVector2d kv2ac(const KvGeVector2d& v) { return {v.x, v.y}; }
inline AcGeVector2d& kv2ac(KvGeVector2d& v) { return kvs::bridge::ViewAs<AcGeVector2d>(v); }
inline AcGeMatrix3d kv2ac(const KvGeMatrix3d& m) { return kvs::bridge::ViewAs<const AcGeMatrix3d>(m); }
inline AcGeMatrix3d& kv2ac(KvGeMatrix3d& m) { return kvs::bridge::ViewAs<AcGeMatrix3d>(m); }
// A host tolerance with the platform tolerance's equal-point and equal-vector values.
inline AcGeTol kv2ac(const KvGeTol& tol) {
  AcGeTol result;
  result.setEqualPoint(tol.equalPoint());
  result.setEqualVector(tol.equalVector());
  return result;
}

// ---- ac2kv: host to platform ----------------------------------------------------------------------
inline KvGePoint3d ac2kv(const AcGePoint3d& p) { return {p.x, p.y, p.z}; }
inline KvGePoint3d& ac2kv(AcGePoint3d& p) { return kvs::bridge::ViewAs<KvGePoint3d>(p); }
inline KvGeVector3d ac2kv(const AcGeVector3d& v) { return {v.x, v.y, v.z}; }
inline KvGeVector3d& ac2kv(AcGeVector3d& v) { return kvs::bridge::ViewAs<KvGeVector3d>(v); }
inline KvGePoint2d ac2kv(const AcGePoint2d& p) { return {p.x, p.y}; }
inline KvGePoint2d& ac2kv(AcGePoint2d& p) { return kvs::bridge::ViewAs<KvGePoint2d>(p); }
inline KvGeVector2d ac2kv(const AcGeVector2d& v) { return {v.x, v.y}; }
inline KvGeVector2d& ac2kv(AcGeVector2d& v) { return kvs::bridge::ViewAs<KvGeVector2d>(v); }
inline KvGeMatrix3d ac2kv(const AcGeMatrix3d& m) { return kvs::bridge::ViewAs<const KvGeMatrix3d>(m); }
inline KvGeMatrix3d& ac2kv(AcGeMatrix3d& m) { return kvs::bridge::ViewAs<KvGeMatrix3d>(m); }
inline KvGeTol ac2kv(const AcGeTol& tol) {
  KvGeTol result;
  result.setEqualPoint(tol.equalPoint());
  result.setEqualVector(tol.equalVector());
  return result;
}

// ---- AsKvGe: a host value seen as the platform type (never a copy) ---------------------------------
inline const KvGePoint3d& AsKvGe(const AcGePoint3d& p) { return kvs::bridge::ViewAs<const KvGePoint3d>(p); }
inline KvGePoint3d& AsKvGe(AcGePoint3d& p) { return kvs::bridge::ViewAs<KvGePoint3d>(p); }
inline const KvGeVector3d& AsKvGe(const AcGeVector3d& v) { return kvs::bridge::ViewAs<const KvGeVector3d>(v); }
inline KvGeVector3d& AsKvGe(AcGeVector3d& v) { return kvs::bridge::ViewAs<KvGeVector3d>(v); }
inline const KvGePoint2d& AsKvGe(const AcGePoint2d& p) { return kvs::bridge::ViewAs<const KvGePoint2d>(p); }
inline KvGePoint2d& AsKvGe(AcGePoint2d& p) { return kvs::bridge::ViewAs<KvGePoint2d>(p); }
inline const KvGeVector2d& AsKvGe(const AcGeVector2d& v) { return kvs::bridge::ViewAs<const KvGeVector2d>(v); }
inline KvGeVector2d& AsKvGe(AcGeVector2d& v) { return kvs::bridge::ViewAs<KvGeVector2d>(v); }
inline const KvGeMatrix3d& AsKvGe(const AcGeMatrix3d& m) { return kvs::bridge::ViewAs<const KvGeMatrix3d>(m); }
inline KvGeMatrix3d& AsKvGe(AcGeMatrix3d& m) { return kvs::bridge::ViewAs<KvGeMatrix3d>(m); }

// ---- Polar point, the host point's form -----------------------------------------------------------
// (cx + distance·cos angle, cy + distance·sin angle), as the platform point's form in KVSGeometry.h.
inline void PolarPoint(AcGePoint2d& point, double cx, double cy, double angle, double distance) {
  point.x = cx + distance * std::cos(angle);
  point.y = cy + distance * std::sin(angle);
}
