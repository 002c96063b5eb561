// The host's point entity and its 3D face: a marked position, and a flat shape of three or four corners
// with edges that can be hidden.
//
// Implementation notes: each class files its data after the entity's common properties; a filed value
// its setter would refuse makes the record unreadable. Normals are kept as unit vectors; a zero normal
// or a value that is not finite is refused (eInvalidInput, nothing changed).
#pragma once

#include <Host/AcDb.h>
#include <Host/AcGe.h>

// A point. Registered as "AcDbPoint" (DXF "POINT"). The ECS rotation is the angle (radians) of the
// point's display symbol about its normal, measured from the x axis of the normal's plane.
class KVS_HOST_API AcDbPoint : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbPoint)
  AcDbPoint() = default;
  explicit AcDbPoint(const AcGePoint3d& position);

  AcGePoint3d position() const { return m_data.position; }
  [[nodiscard]] Acad::ErrorStatus setPosition(const AcGePoint3d& position);
  AcGeVector3d normal() const { return m_data.normal; }
  [[nodiscard]] Acad::ErrorStatus setNormal(const AcGeVector3d& normal);
  double ecsRotation() const { return m_data.ecsRotation; }
  [[nodiscard]] Acad::ErrorStatus setEcsRotation(double rotation);
  double thickness() const { return m_data.thickness; }
  [[nodiscard]] Acad::ErrorStatus setThickness(double thickness);

  // The position alone.
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF groups after the parent's (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  struct Data {
    AcGePoint3d position;
    AcGeVector3d normal{0, 0, 1};
    double ecsRotation = 0.0;
    double thickness = 0.0;
  };
  Data m_data;
};

// A 3D face: four corners (a triangle repeats its third corner as the fourth) and four edges, edge i
// running from corner i to corner (i + 1) mod 4, each visible unless made invisible. Registered as
// "AcDbFace" (DXF "3DFACE"). A corner or edge index above 3 answers eInvalidInput.
class KVS_HOST_API AcDbFace : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbFace)
  AcDbFace() = default;
  AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, bool e0vis = true,
           bool e1vis = true, bool e2vis = true, bool e3vis = true);
  AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
           bool e0vis = true, bool e1vis = true, bool e2vis = true, bool e3vis = true);

  Acad::ErrorStatus getVertexAt(Adesk::UInt16 index, AcGePoint3d& point) const;
  [[nodiscard]] Acad::ErrorStatus setVertexAt(Adesk::UInt16 index, const AcGePoint3d& point);
  Acad::ErrorStatus isEdgeVisibleAt(Adesk::UInt16 index, Adesk::Boolean& visible) const;
  Acad::ErrorStatus makeEdgeVisibleAt(Adesk::UInt16 index);
  Acad::ErrorStatus makeEdgeInvisibleAt(Adesk::UInt16 index);

  // The box of the four corners.
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  [[nodiscard]] Acad::ErrorStatus setEdgeVisible(Adesk::UInt16 index, bool visible);

  struct Data {
    AcGePoint3d corners[4];
    bool visible[4] = {true, true, true, true};
  };
  Data m_data;
};

// Typed opens: eNotThatKindOfClass (nothing left open) for an object of another class.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbPoint*& point, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbFace*& face, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
