// Small numeric functions of the core: comparisons of reals within a tolerance the caller gives,
// rounding to decimal places, and helpers on the platform's points and vectors.
#pragma once

#include <KT/KT.h>
#include <KvGeL/KvGe.h>
#include <KvsArray.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// ---- Comparisons within a tolerance --------------------------------------------------------------
// A NaN anywhere makes EQU, IsGreaterTol and IsGreaterOrEqualTol false, and so their negations
// IsLessOrEqualTol and IsLessTol true.

// |b - a| <= tol.
inline bool EQU(double a, double b, double tol) { return std::fabs(b - a) <= tol; }
// a is greater than b by more than tol.
inline bool IsGreaterTol(double a, double b, double tol) { return a - tol > b; }
inline bool IsLessOrEqualTol(double a, double b, double tol) { return !IsGreaterTol(a, b, tol); }
// a is not below b by more than tol.
inline bool IsGreaterOrEqualTol(double a, double b, double tol) { return a >= b - tol; }
inline bool IsLessTol(double a, double b, double tol) { return !IsGreaterOrEqualTol(a, b, tol); }

// ---- Rounding ------------------------------------------------------------------------------------
// Entry d is the double nearest to 10^-d.
inline constexpr double KvsDecimalUnits[15] = {1.0,  0.1,  0.01, 0.001, 1e-4,  1e-5,  1e-6, 1e-7,
                                               1e-8, 1e-9, 1e-10, 1e-11, 1e-12, 1e-13, 1e-14};

// x rounded to digits decimal places: x divided by the table's unit, rounded to the nearest whole
// number with halves away from zero, times the unit again (so the result carries the table double's
// error, not an exact decimal). Above 14 digits (a negative count converts to a large one) x comes
// back unchanged.
inline double RoundToDecimals(double x, std::uint32_t digits) {
  if (digits > 14) return x;
  const double unit = KvsDecimalUnits[digits];
  return std::round(x / unit) * unit;
}

// ---- Value helpers -------------------------------------------------------------------------------
// Exchanges a and b; nothing happens when both name the same variable.
inline void SwapValues(double& a, double& b) {
  if (&a == &b) return;
  const double t = a;
  a = b;
  b = t;
}

// (a + b as a vector) × 0.5.
inline KvGePoint3d GetMidPoint(const KvGePoint3d& a, const KvGePoint3d& b) { return (a + b.asVector()) * 0.5; }
inline KvGePoint2d GetMidPoint(const KvGePoint2d& a, const KvGePoint2d& b) { return (a + b.asVector()) * 0.5; }

// The 2D value in the XY plane: (x, y, 0).
inline KvGePoint3d To3d(const KvGePoint2d& p) { return {p.x, p.y, 0.0}; }
inline KvGeVector3d To3d(const KvGeVector2d& v) { return {v.x, v.y, 0.0}; }

// The polar point: from the centre (cx, cy), distance along the angle (radians), that is
// (cx + distance·cos angle, cy + distance·sin angle). The host point's form is in KvsHostBridge.h.
inline void PolarPoint(KvGePoint2d& point, double cx, double cy, double angle, double distance) {
  point.x = cx + distance * std::cos(angle);
  point.y = cy + distance * std::sin(angle);
}

// The foot of the perpendicular from p onto the line through a and b, in the XY plane. A line whose
// ends differ in Y by at most 0.0001 counts as horizontal (p.x, a.y), checked first, so a line through
// two equal points is horizontal; then one whose ends differ in X by at most 0.0001 as vertical
// (a.x, p.y).
inline KvGePoint2d PerpendicularFoot2d(const KvGePoint2d& p, const KvGePoint2d& a, const KvGePoint2d& b) {
  const double dy = a.y - b.y;
  if (EQU(dy, 0.0, 0.0001)) return {p.x, a.y};
  const double dx = b.x - a.x;
  if (EQU(dx, 0.0, 0.0001)) return {a.x, p.y};
  // The line is dy·x + dx·y + c = 0.
  const double c = a.x * b.y - b.x * a.y;
  const double y = (dy * dy * p.y - dx * dy * p.x - c * dx) / (dx * dx + dy * dy);
  return {-(y * dx + c) / dy, y};
}
// The same foot written into out's X and Y; out's Z stays as it was.
inline void PerpendicularFoot2d(KvGePoint3d& out, const KvGePoint3d& p, const KvGePoint3d& a, const KvGePoint3d& b) {
  const KvGePoint2d foot = PerpendicularFoot2d(KvGePoint2d(p.x, p.y), KvGePoint2d(a.x, a.y), KvGePoint2d(b.x, b.y));
  out.x = foot.x;
  out.y = foot.y;
}

// ---- Named parameters ------------------------------------------------------------------------------
// A named parameter of a platform operation (such as "OldScale"). The first five fields are the value
// part: the type code says which of the point, the vector and the real holds the value. The integer and
// the name are the named part.
class KvsParam {
 public:
  enum ValueType : std::int32_t { kVector = 2, kReal = 4, kText = 16, kPoint = 32 };

  // A new record: type real with the value -0.12345, empty strings, integer 0.
  KvsParam() = default;
  KvsParam(const KvsParam& other) { *this = other; }
  // Copies the value part (type, point, vector, real, string value), then the name and the integer;
  // nothing when other is this record.
  KvsParam& operator=(const KvsParam& other) {
    if (&other == this) return *this;
    m_type = other.m_type;
    m_point = other.m_point;
    m_vector = other.m_vector;
    m_real = other.m_real;
    m_string = other.m_string;
    m_name = other.m_name;
    m_integer = other.m_integer;
    return *this;
  }
  // Frees the name, then the string value (member order).
  ~KvsParam() = default;

  // Stores a real value: the value and type real; the other fields stay.
  void setReal(double value) {
    m_real = value;
    m_type = kReal;
  }
  // Stores a text value: the string value and type text; the other fields stay.
  void setText(const KvsStringW& text) {
    m_string = text;
    m_type = kText;
  }

  // Records come from KT's allocator, accounted with this header; null when it fails.
  KVS_KT_CLASS_ALLOCATION(__FILE__, 3904)

  KvGePoint3d m_point;
  KvGeVector3d m_vector;
  double m_real = -0.12345;
  std::int32_t m_type = kReal;
  KvsStringW m_string;
  std::int32_t m_integer = 0;
  KvsStringW m_name;
};
template <>
struct KvsIsRawMovable<KvsParam> : std::true_type {};

// A named list of parameters handed to a platform operation.
class KvsParamList {
 public:
  // Lists come from KT's allocator, accounted with this header; null when it fails.
  KVS_KT_CLASS_ALLOCATION(__FILE__, 2351)

  KvsArray<KvsParam> m_params;
  KvsStringW m_name;
};
