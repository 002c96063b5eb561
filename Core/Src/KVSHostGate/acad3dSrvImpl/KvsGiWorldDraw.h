// The world drawing of a body's capture: a host entity (a 3D solid) draws itself into it and what it
// draws lands in a CxImage as triangle meshes (shells) and polylines (curves and polylines), grouped by
// selection marker when asked. Lives for one drawing into an image; owns its geometry, traits, context,
// maps and transform stack, not the image.
#pragma once

#include "acad3dSrvImpl/KvsGiContext.h"
#include "acad3dSrvImpl/KvsGiSubEntityTraits.h"
#include "acad3dSrvImpl/KvsGiWorldGeometry.h"

#include <KVSTypes.h>
#include <KvTyp/KvTypImage.h>
#include <KvsIds.h>
#include <KvsMapEx.h>
#include <KvsPtr.h>

#include <Host/AcGi.h>

#include <cstdint>

class AcDbEntity;
class CxImage;

using Kv3dImagePtr = MObjPtr<Kv3dImage, &IID_Kv3dImage>;

class KvsGiWorldDraw : public AcGiWorldDraw {
 public:
  ACRX_DECLARE_MEMBERS(KvsGiWorldDraw)

  // What is captured (the flags word).
  static constexpr std::uint32_t kFaces = 1;           // shells, as triangles
  static constexpr std::uint32_t kEdges = 2;           // curves and polylines, as polylines
  static constexpr std::uint32_t kImagePerMarker = 4;  // one image per positive selection marker
  // The code and value the capture passes to the image's add operations, and the colour of a new image.
  static constexpr std::int32_t kImageAddCode = 8;
  static constexpr DWORD kNewImageColor = 0xFC000000;

  // A negative deviation is derived from the entity (beginEntity) or else from the view (deviation).
  KvsGiWorldDraw(const kvsWorkID& bodyId, AcDbDatabase* database, CxImage* image, double deviation,
                 std::uint32_t flags);
  ~KvsGiWorldDraw() override;
  KvsGiWorldDraw(const KvsGiWorldDraw&) = delete;
  KvsGiWorldDraw& operator=(const KvsGiWorldDraw&) = delete;

  AcGiRegenType regenType() const override { return m_regenType; }
  Adesk::Boolean regenAbort() const override { return Adesk::kFalse; }
  AcGiSubEntityTraits& subEntityTraits() const override {
    return const_cast<KvsGiSubEntityTraits&>(m_traits);
  }
  AcGiGeometry* rawGeometry() const override { return const_cast<KvsGiWorldGeometry*>(&m_geometry); }
  Adesk::Boolean isDragging() const override { return Adesk::kFalse; }
  // The stored deviation when not negative; otherwise the pixel size at the point in the current
  // document's native view, or the stored value when there is no document or view.
  double deviation(const AcGiDeviationType type, const AcGePoint3d& point) const override;
  Adesk::UInt32 numberOfIsolines() const override { return m_isolines; }
  AcGiContext* context() override { return &m_context; }
  AcGiWorldGeometry& geometry() const override { return const_cast<KvsGiWorldGeometry&>(m_geometry); }

  // Takes the entity's layer, colour index, linetype and lineweight into the traits; a negative
  // deviation becomes the diagonal of the entity's extents / 500 when the extents can be had and the
  // diagonal is positive.
  void beginEntity(const AcDbEntity* entity);
  // The image primitives under the marker land in: the marker's own (image per marker); else the first
  // image of the CxImage. With create, a new image (both colours kNewImageColor) when there is none yet,
  // entered under a positive marker with its code when images go per marker. Empty when none.
  Kv3dImagePtr imageForMarker(Adesk::LongPtr marker, bool create);
  // The code of the marker's image: 4k + (marker mod 4), k the number of images once it was added;
  // -1 for a marker without one.
  std::int64_t codeOfMarker(Adesk::LongPtr marker) const;
  Adesk::LongPtr currentMarker() const { return m_traits.selectionMarker(); }
  void setRegenType(AcGiRegenType type) { m_regenType = type; }
  void setNumberOfIsolines(Adesk::UInt32 isolines) { m_isolines = isolines; }

  std::uint32_t flags() const { return m_flags; }
  const kvsWorkID& bodyId() const { return m_bodyId; }

 private:
  KvsGiWorldGeometry m_geometry;
  KvsGiSubEntityTraits m_traits;
  KvsGiContext m_context;
  AcGiRegenType m_regenType = eAcGiRegenTypeInvalid;
  Adesk::UInt32 m_isolines = 16;
  CxImage* m_pImage;
  double m_deviation;
  std::uint32_t m_flags;
  kvsWorkID m_bodyId;
  KvsMapEx<Adesk::LongPtr, Adesk::LongPtr, Kv3dImagePtr, Kv3dImage*> m_markerImages{10};
  KvsMapEx<Adesk::LongPtr, Adesk::LongPtr, std::int64_t, std::int64_t> m_markerCodes{10};
};
