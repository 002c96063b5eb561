// The host's region: a bounded planar face (DXF "REGION"), made from closed loops of curves.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcGePlane.h>

#include <functional>
#include <memory>

namespace kvs::standin::host::solid {
struct Shape;
}

// A region: one planar face over one closed loop, in world coordinates.
//
// Implementation notes: its normal follows the curves' (the first curve with a plane of its own, else
// +Z). The face is the host class's data behind the entity's data hook (filed as the modeler's text with
// a checksum, moved, measured and drawn as its edges). A transform that is not uniformly scaled and
// orthogonal is refused with eCannotScaleNonUniformly (136). A new region is empty.
class KVS_HOST_API AcDbRegion : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRegion)
  AcDbRegion();
  ~AcDbRegion() override;

  // One new region (outside any database, the caller's) per closed planar loop the curves (AcDbCurve
  // pointers) form, joined end to end within 1e-6. A curve that is not a curve, a loop left open or one
  // that is not planar gives no region at all and eInvalidInput; the fault point "host.solid.region"
  // answers its status, nothing made.
  [[nodiscard]] static Acad::ErrorStatus createFromCurves(const AcDbVoidPtrArray& curveSegments, AcDbVoidPtrArray& regions);

  bool isNull() const;
  // The face's area; eInvalidInput for an empty region.
  Acad::ErrorStatus getArea(double& area) const;
  // The length of the face's boundary; eInvalidInput for an empty region.
  Acad::ErrorStatus getPerimeter(double& perimeter) const;
  // The face's plane, its normal the region's; eInvalidInput for an empty region.
  Acad::ErrorStatus getPlane(AcGePlane& plane) const;
  AcGeVector3d normal() const;

  const std::shared_ptr<const kvs::standin::host::solid::Shape>& kvsBody() const { return m_body; }

 protected:
  Acad::ErrorStatus kvsHostDwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus kvsHostDwgInFields(AcDbDwgFiler* filer) override;
  [[nodiscard]] Acad::ErrorStatus kvsHostTransformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus kvsHostGeomExtents(AcDbExtents& extents) const override;
  Adesk::Boolean kvsHostWorldDraw(AcGiWorldDraw* draw) override;
  std::function<void()> kvsEntitySnapshot() override;

 private:
  std::shared_ptr<const kvs::standin::host::solid::Shape> m_body;
};
