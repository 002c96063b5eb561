// The host's 3D solid entity: its class, typed open and body (a boundary representation modelled behind
// the class; no modeler type reaches this header).
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>

#include <functional>
#include <memory>

class AcDbCurve;
class AcDbRegion;

namespace kvs::standin::host::solid {
struct Shape;
}

namespace AcDb {
// The boolean operations of solids.
enum BoolOperType : int {
  kBoolUnite = 0,
  kBoolIntersect = 1,
  kBoolSubtract = 2,
};
}  // namespace AcDb

// A 3D solid body. Registered in the class system as "AcDb3dSolid" (DXF name "3DSOLID") under
// AcDbEntity, with a pseudo-constructor.
//
// Implementation notes:
// - The body is a boundary representation (none for a new solid: it is empty) and the matrix of the
//   transforms applied since the body was made (the identity for a new body). It is the host class's data
//   behind the entity's data hook: the entity's forms file it after the common properties, move it,
//   measure it and draw it, so a subclass that calls those forms keeps it.
// - Every modeling operation needs write access when resident, answers a status and changes nothing on
//   refusal. Its fault point "host.solid.<op>" (extrude, revolve, sweep, boolean, transform, extents,
//   separate, region) answers the armed status (eInvalidInput for 0) instead; the modeler's own failures
//   answer eGeneralModelingFailure (9016), never an exception.
// - Extrude: along the region's normal; a negative height goes the other way. A positive taper (radians,
//   below a right angle in size) narrows the profile by |height|·tan(taper) at the far end (a ruled loft
//   between the profile and its offset); a taper that closes the profile before the height is refused
//   with 9016, one of a right angle or more with eInvalidInput.
// - Revolve: about the axis by the angle (radians; a negative angle turns the other way); |angle| within
//   1e-6 of a full turn or more closes the body. An axis through the region's inside, or a zero angle
//   or axis, is refused with eInvalidInput. The faces a turn yields are the modeler's: a line parallel to
//   the axis gives a cylinder, one across it a plane, a circle not on the axis a torus.
// - extrudeAlongPath: a pipe along the path with the profile where it is; any taper answers
//   eNotImplementedYet (1), nothing done.
// - booleanOper: the other solid is emptied on success; an empty result leaves this solid empty. Faces
//   lying on one surface are merged afterwards, so a prism keeps its face count.
// - A transform that is not uniformly scaled and orthogonal (tolerance 0.0001) is refused with
//   eCannotScaleNonUniformly (136), nothing changed.
// - Faces, edges and vertices are numbered from 1 in the order of a depth-first walk of the body (each
//   once, told apart by shape and place); the numbering follows the body whenever it changes.
// - The world drawing: the fault point "host.solid.draw" makes it throw (std::runtime_error). With regen
//   type 4 each face n is a shell of triangles under marker 4n+1 (a tessellation at the deviation of
//   type 1 asked at the body's centre); otherwise each edge n is drawn under marker 4n+2: circles, arcs
//   and elliptical arcs as such, other edges as polylines at the same deviation. Isolines are not drawn.
// - clone() is the object's: a copy through the class's filing, so the copy shares nothing. The fault
//   point "host.solid.clone" makes it answer null.
// - The DXF groups are "100 AcDbModelerGeometry", "70 1" (the modeler format, no modeler data) and
//   "100 AcDb3dSolid": the body does not go to DXF.
class KVS_HOST_API AcDb3dSolid : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDb3dSolid)
  AcDb3dSolid();
  ~AcDb3dSolid() override;

  // True for a solid without a body.
  bool isNull() const;

  [[nodiscard]] Acad::ErrorStatus extrude(const AcDbRegion* region, double height, double taperAngle = 0.0);
  [[nodiscard]] Acad::ErrorStatus revolve(const AcDbRegion* region, const AcGePoint3d& axisPoint, const AcGeVector3d& axisDir,
                            double angleOfRevolution);
  [[nodiscard]] Acad::ErrorStatus extrudeAlongPath(const AcDbRegion* region, const AcDbCurve* path, double taperAngle = 0.0);
  // Unites, intersects or subtracts the other solid (which must be a different one).
  [[nodiscard]] Acad::ErrorStatus booleanOper(AcDb::BoolOperType operation, AcDb3dSolid* solid);
  // Keeps the first lump; each further lump comes back as a new solid outside any database (the
  // caller's), none for a body of one lump.
  Acad::ErrorStatus separateBody(AcArray<AcDb3dSolid*>& newSolids);

  // The entity of face, edge or vertex n (from 1): the address of its entry in the body's numbering,
  // which AcBrTopology::getEntity answers for the same item. Stable while the body is unchanged and
  // distinct for every item (a face and its moved copy, such as an extrusion's caps, included); null
  // past the last or for another kind.
  void* internalSubentPtr(const AcDbSubentId& id) const;
  // How many faces, edges and lumps the body has.
  int kvsFaceCount() const;
  int kvsEdgeCount() const;
  int kvsLumpCount() const;
  // The body's volume (0 when empty).
  double kvsVolume() const;

  // A box body (kept for the carrier's callers): the box between the corners (in any order), placed by
  // the identity. eInvalidInput (unchanged) for a corner that is not finite or a box without volume;
  // needs write access when resident.
  [[nodiscard]] Acad::ErrorStatus kvsSetBox(const AcGePoint3d& corner1, const AcGePoint3d& corner2);
  // The body's box in its own coordinates (before kvsBodyTransform); false for a solid without a body.
  bool kvsBox(AcGePoint3d& min, AcGePoint3d& max) const;
  // The matrix of the transforms applied since the body was made.
  const AcGeMatrix3d& kvsBodyTransform() const { return m_transform; }
  // The body (the modeler's shape, for the solid folder's own code).
  const std::shared_ptr<const kvs::standin::host::solid::Shape>& kvsBody() const { return m_body; }
  // Replaces the body and resets the transform; the caller checked write access.
  void kvsSetBody(std::shared_ptr<const kvs::standin::host::solid::Shape> body);

  // A copy through the class's filing, outside any database; null when "host.solid.clone" fires.
  AcRxObject* clone() const override;

  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 protected:
  // The data hook (see AcDbEntity): the body filed as the sixteen entries of the transform and the
  // modeler's text of the shape with its checksum; a transform that is not finite, uniformly scaled and
  // orthogonal, or a text that does not match its checksum or cannot be read, reads as eRecordNotReadable.
  Acad::ErrorStatus kvsHostDwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus kvsHostDwgInFields(AcDbDwgFiler* filer) override;
  [[nodiscard]] Acad::ErrorStatus kvsHostTransformBy(const AcGeMatrix3d& xform) override;
  // The tight box of the body; eInvalidExtents without a body.
  Acad::ErrorStatus kvsHostGeomExtents(AcDbExtents& extents) const override;
  Adesk::Boolean kvsHostWorldDraw(AcGiWorldDraw* draw) override;
  std::function<void()> kvsEntitySnapshot() override;

 private:
  // Write access for a modeling operation: eNotOpenForWrite when resident and not open for write.
  Acad::ErrorStatus CheckWrite();

  std::shared_ptr<const kvs::standin::host::solid::Shape> m_body;
  AcGeMatrix3d m_transform;
};

// Typed open: eNotThatKindOfClass (nothing left open) for an object that is not a 3D solid; otherwise
// as the plain open.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDb3dSolid*& solid, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
