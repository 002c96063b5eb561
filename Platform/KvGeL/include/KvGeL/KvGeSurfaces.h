// The platform's surfaces: the surface base with its run-time kind, and the NURBS surface held as data
// (GeoCore's NURBS surface value). Nothing evaluates a surface here.
#pragma once

#include <GeoCore/GeKinds.h>
#include <GeoCore/GeNurbSurface.h>
#include <KvGeL/KvGe.h>

#include <cstdint>

namespace KvGe {
// Surface kinds, numbered as the host's.
enum SurfaceId : std::int32_t {
  kNurbSurface = kvs::standin::GeKind::kNurbSurface,
};
}  // namespace KvGe

// The base of every platform surface. type() answers the most derived kind; isKindOf also answers the
// 3D entity kind (1).
class KVS_KVGEL_API KvGeSurface {
 public:
  virtual ~KvGeSurface();
  virtual std::int32_t type() const = 0;
  virtual bool isKindOf(std::int32_t kind) const;
  // A new copy of the same kind; the caller deletes it.
  virtual KvGeSurface* copy() const = 0;
  // Moves the surface by the matrix: points and directions are transformed, lengths scaled by the
  // matrix's mean scale.
  virtual KvGeSurface& transformBy(const KvGeMatrix3d& matrix) = 0;
  // The same kind and the same data (points within tol's equal-point value, reals within its
  // equal-vector value).
  virtual bool isEqualTo(const KvGeSurface& other, const KvGeTol& tol = KvGeContext::gTol) const = 0;

 protected:
  KvGeSurface() = default;
  KvGeSurface(const KvGeSurface&) = default;
  KvGeSurface& operator=(const KvGeSurface&) = default;
};

// A NURBS surface: degrees, properties, control point counts, control points (u varies fastest),
// weights (empty when not rational), both knot vectors (knot tolerance 1e-9) and the reversed-normal flag.
class KVS_KVGEL_API KvGeNurbSurface : public KvGeSurface {
 public:
  using Value = kvs::standin::GeNurbSurface<kvs::standin::KvGeTag>;

  KvGeNurbSurface() = default;
  explicit KvGeNurbSurface(const Value& value) : m_value(value) {}

  std::int32_t type() const override { return KvGe::kNurbSurface; }
  bool isKindOf(std::int32_t kind) const override;
  KvGeSurface* copy() const override { return new KvGeNurbSurface(*this); }
  // Transforms the control points.
  KvGeSurface& transformBy(const KvGeMatrix3d& matrix) override;
  // Same degrees, properties, counts, weights, knots and normal flag, control points within tol.
  bool isEqualTo(const KvGeSurface& other, const KvGeTol& tol = KvGeContext::gTol) const override;

  // The data: set answers whether the counts fit (GeoCore's status); the getters read it back.
  const Value& value() const { return m_value; }
  Value& value() { return m_value; }
  bool isNormalReversed() const { return m_value.isNormalReversed(); }
  void reverseNormal() { m_value.reverseNormal(); }

 private:
  Value m_value;
};
