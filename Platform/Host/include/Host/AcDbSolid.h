// The host's 2D solid: a filled shape of three or four corners.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcGe.h>

// A filled triangle or quadrilateral. Registered as "AcDbSolid" (DXF "SOLID"). Corners are numbered
// 0 to 3; a solid made from three points repeats the third as the fourth. Filed after the entity's
// data as the four corners, thickness and normal.
class KVS_HOST_API AcDbSolid : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbSolid)
  AcDbSolid() = default;
  AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2);
  AcDbSolid(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3);

  // eInvalidInput for a corner index above 3 (the point is left as it was).
  Acad::ErrorStatus getPointAt(Adesk::UInt16 index, AcGePoint3d& point) const;
  [[nodiscard]] Acad::ErrorStatus setPointAt(Adesk::UInt16 index, const AcGePoint3d& point);
  double thickness() const;
  [[nodiscard]] Acad::ErrorStatus setThickness(double thickness);
  AcGeVector3d normal() const;
  // eInvalidInput for a zero-length vector; the normal is kept unit length.
  [[nodiscard]] Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF groups after the parent's (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  // A shell of one face over the corners, filled (src/polylines/AcDbSolid.cpp).
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  struct Data {
    AcGePoint3d corners[4];
    double thickness = 0.0;
    AcGeVector3d normal = AcGeVector3d::kZAxis;
  };
  Data m_data;
};

// Typed open: eNotThatKindOfClass (nothing left open) for an object that is not a solid.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbSolid*& solid, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
