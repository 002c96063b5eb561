// A reference to a place on a platform object's geometry: the object aimed at, the composite id that
// reaches it, the point, the viewport it was taken in, the transform to world coordinates, the parameter
// along the geometry and the reference's kind.
#pragma once

#include <KvGeL/KvGe.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>

#include <cstdint>
#include <type_traits>

#ifndef KVS_KVTYP_API
#define KVS_KVTYP_API __attribute__((visibility("default")))
#endif

class KVS_KVTYP_API KvGeometryParam {
 public:
  // A purged record: null ids, the origin, identity transform, parameter 0, kind 0.
  KvGeometryParam() = default;
  KvGeometryParam(const KvGeometryParam& other) = default;
  KvGeometryParam& operator=(const KvGeometryParam& other) = default;
  ~KvGeometryParam() = default;

  // Makes the reference from a composite id (its target becomes the target id), a point, a viewport id
  // and a kind; the parameter goes back to 0 and the transform to the composite id's overall transform.
  void init(const kvsComplexWorkID& complexId, const KvGePoint3d& point, const kvsWorkID& viewportId,
            std::int32_t kind);
  // Back to the state of a new record.
  void purge();

  // The last id of the composite id: the object the reference ends on (null without a composite id).
  const kvsWorkID& leafId() const { return m_complexId.getTargetId(); }

  bool operator==(const KvGeometryParam& other) const;
  bool operator!=(const KvGeometryParam& other) const { return !(*this == other); }

  kvsWorkID m_targetId;          // the object whose geometry is referred to
  kvsComplexWorkID m_complexId;  // the chain of ids that reaches it (block references first)
  KvGePoint3d m_point;           // the point picked or computed on the geometry
  kvsWorkID m_viewportId;        // the viewport the point was taken in (null: model space)
  KvGeMatrix3d m_transform;      // the geometry's transform to world coordinates
  double m_parameter = 0.0;      // the parameter along the geometry
  std::int32_t m_kind = 0;       // the reference's kind (the callers' coordinate mode)
};
template <>
struct KvsIsRawMovable<KvGeometryParam> : std::true_type {};
