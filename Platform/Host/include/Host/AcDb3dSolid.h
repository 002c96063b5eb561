// The host's 3D solid entity: its class and typed open, and a placeholder body (a box and the transform
// that places it) until a modeler stands behind the class.
#pragma once

#include <Host/AcDb.h>

#include <functional>

// A 3D solid body. Registered in the class system as "AcDb3dSolid" (DXF name "3DSOLID") under
// AcDbEntity, with a pseudo-constructor.
//
// Implementation notes: the placeholder body is an axis-aligned box in the body's own coordinates and
// the matrix that places it in the world (the identity for a new solid, which has no box). It is the
// host class's data behind the entity's data hook: the entity's forms file it after the common
// properties, move it, measure it and draw its twelve edges, so a subclass that calls those forms keeps
// it. A transform that is not uniformly scaled and orthogonal (tolerance 0.0001) is refused with
// eCannotScaleNonUniformly (136), nothing changed. The fault point "host.solid.draw" makes the world
// drawing throw (std::runtime_error). The DXF groups are "100 AcDbModelerGeometry", "70 1" (the modeler
// format, no modeler data) and "100 AcDb3dSolid": the body does not go to DXF.
class KVS_HOST_API AcDb3dSolid : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDb3dSolid)
  AcDb3dSolid() = default;

  // The box in the body's own coordinates; false (min and max untouched) for a solid without a body.
  bool kvsBox(AcGePoint3d& min, AcGePoint3d& max) const;
  // Gives the solid a body: the box between the corners (in any order), placed by the identity.
  // eInvalidInput (unchanged) for a corner that is not finite; needs write access when resident.
  Acad::ErrorStatus kvsSetBox(const AcGePoint3d& corner1, const AcGePoint3d& corner2);
  // The matrix that places the body.
  const AcGeMatrix3d& kvsBodyTransform() const { return m_transform; }

  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 protected:
  // The data hook (see AcDbEntity): the body filed as a flag (has a box), the two corners and the
  // sixteen entries of the transform; a box that is not finite or a transform that is not uniformly
  // scaled and orthogonal reads as eRecordNotReadable.
  Acad::ErrorStatus kvsHostDwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus kvsHostDwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus kvsHostTransformBy(const AcGeMatrix3d& xform) override;
  // The world box of the placed body; eInvalidExtents without a body.
  Acad::ErrorStatus kvsHostGeomExtents(AcDbExtents& extents) const override;
  // The box's twelve edges as two-point polylines in world coordinates; true.
  Adesk::Boolean kvsHostWorldDraw(AcGiWorldDraw* draw) override;
  std::function<void()> kvsEntitySnapshot() override;

 private:
  bool m_hasBox = false;
  AcGePoint3d m_min, m_max;
  AcGeMatrix3d m_transform;
};

// Typed open: eNotThatKindOfClass (nothing left open) for an object that is not a 3D solid; otherwise
// as the plain open.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDb3dSolid*& solid, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
