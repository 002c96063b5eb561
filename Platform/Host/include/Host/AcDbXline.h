// The host's unbounded straight curves: the construction line (infinite both ways) and the ray
// (infinite one way from its base point).
//
// Implementation notes: both keep a base point and a unit direction, filed after the entity's common
// properties. A direction of zero length, or a value that is not finite, is refused by the setters
// (eInvalidInput, nothing changed) and makes a filed record unreadable. Their extents answer
// eInvalidExtents: they have no finite box.
#pragma once

#include <Host/AcDbCurves.h>

// Registered as "AcDbXline" (DXF "XLINE"); a new one runs along the x axis through the origin.
class KVS_HOST_API AcDbXline : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbXline)
  AcDbXline() = default;

  AcGePoint3d basePoint() const { return m_data.basePoint; }
  [[nodiscard]] Acad::ErrorStatus setBasePoint(const AcGePoint3d& point);
  AcGeVector3d unitDir() const { return m_data.unitDir; }
  // Kept as a unit vector.
  [[nodiscard]] Acad::ErrorStatus setUnitDir(const AcGeVector3d& direction);

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  struct Data {
    AcGePoint3d basePoint;
    AcGeVector3d unitDir{1, 0, 0};
  };
  Data m_data;
};

// Registered as "AcDbRay" (DXF "RAY"); starts at its base point.
class KVS_HOST_API AcDbRay : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRay)
  AcDbRay() = default;

  AcGePoint3d basePoint() const { return m_data.basePoint; }
  [[nodiscard]] Acad::ErrorStatus setBasePoint(const AcGePoint3d& point);
  AcGeVector3d unitDir() const { return m_data.unitDir; }
  [[nodiscard]] Acad::ErrorStatus setUnitDir(const AcGeVector3d& direction);

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  struct Data {
    AcGePoint3d basePoint;
    AcGeVector3d unitDir{1, 0, 0};
  };
  Data m_data;
};

// Typed opens: eNotThatKindOfClass (nothing left open) for an object of another class.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbXline*& xline, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbRay*& ray, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
