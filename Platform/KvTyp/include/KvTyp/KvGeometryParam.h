// A reference to a place on a platform object's geometry: the object aimed at, the composite id that
// reaches it, the point, the viewport it was taken in, the transform to world coordinates, the parameter
// along the geometry and the reference's kind.
#pragma once

#include <KvGeL/KvGe.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>

#include <cstdint>
#include <type_traits>

class IKvsStream;

// The coordinate modes of KvGeometryParam::getGeometry: as the object holds its geometry, or taken to
// world coordinates by the reference's transform.
inline constexpr std::int32_t KVS_GEOMPARAM_OBJECT_COORDINATES = 1;
inline constexpr std::int32_t KVS_GEOMPARAM_WORLD_COORDINATES = 2;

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

  // Writes the reference as one version block of typed items; its ids (target, the composite id's chain,
  // viewport) go through the stream's id watcher. E_INVALIDARG for a null stream; a failing item's code.
  HRESULT write(IKvsStream* pStream) const;
  // Reads what write wrote. The record changes only when the whole block is read; otherwise the stream
  // is put back where the read began and the answer is the failing item's code (0x8004BA10 for another
  // block version, a count that is negative or larger than what the stream still holds, or any damage).
  HRESULT read(IKvsStream* pStream);

  // The geometry the reference is on: of the list that the object the object manager holds under the
  // target id gives (as kvsObjGeomRef::getGeometryEx, with the mode as flags), the item nearest the
  // reference's point (the first of equals; a point item by its point, a curve by its nearest point, any
  // other kind counts as infinitely far, so a list without points or curves answers its first item), in
  // object coordinates (mode 1, the point taken there by the inverse transform) or taken to world
  // coordinates by the transform (mode 2). E_INVALIDARG for another mode; the list's failure (E_FAIL
  // without such an object); S_FALSE for an empty list. The geometry is null unless S_OK.
  HRESULT getGeometry(std::int32_t mode, KvsEntityGeometry& geometry) const;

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
