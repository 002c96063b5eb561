// The host's raster image (only its clip boundary and placement so far) and the wipeout, an image that
// masks what lies under its clip boundary.
//
// Implementation notes:
// - The image spans the parallelogram origin + s·u + t·v (s, t in 0..1); clip boundary points are in
//   that image frame (0..1 in both directions).
// - setClipBoundary: kRect takes two opposite corners, kPoly three or more points, kInvalid no points
//   (no clipping); other counts, or points that are not finite, answer eInvalidInput and change nothing.
// - setOrientation answers false (and changes nothing) for u or v of zero length, parallel u and v, or
//   values that are not finite.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcGeArrays.h>

#include <vector>

class KVS_HOST_API AcDbRasterImage : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbRasterImage)
  enum ClipBoundaryType { kInvalid = 0, kRect = 1, kPoly = 2 };

  AcDbRasterImage() = default;

  Acad::ErrorStatus setClipBoundary(ClipBoundaryType type, const AcGePoint2dArray& points);
  ClipBoundaryType clipBoundaryType() const;
  AcGePoint2dArray clipBoundary() const;
  bool isClipped() const { return clipBoundaryType() != kInvalid; }

  Adesk::Boolean setOrientation(const AcGePoint3d& origin, const AcGeVector3d& u, const AcGeVector3d& v);
  void getOrientation(AcGePoint3d& origin, AcGeVector3d& u, AcGeVector3d& v) const;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF groups after the parent's (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  std::function<void()> kvsSnapshot() override;

 private:
  struct Data {
    ClipBoundaryType clipType = kInvalid;
    std::vector<AcGePoint2d> boundary;
    AcGePoint3d origin;
    AcGeVector3d u{1.0, 0.0, 0.0};
    AcGeVector3d v{0.0, 1.0, 0.0};
  } m_data;
};

class KVS_HOST_API AcDbWipeout : public AcDbRasterImage {
 public:
  ACRX_DECLARE_MEMBERS(AcDbWipeout)
  AcDbWipeout() = default;

  // Fits points into the image frame of a square image whose lower-left corner is minPoint: scale
  // becomes the largest extent of the points from that corner along x or y, and each point
  // (p - minPoint) / scale (with y turned to 1 - y when flipY). eInvalidInput (nothing changed) for
  // fewer than two points, a zero or non-finite extent, or values that are not finite.
  static Acad::ErrorStatus fitPointsToImage(AcGePoint2dArray& points, AcGePoint2d& minPoint, double& scale,
                                            bool flipY = false);

  // The image's DXF groups, then the wipeout's marker (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
};

// Typed opens: eNotThatKindOfClass (nothing left open) for an object of another class.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbRasterImage*& image, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbWipeout*& wipeout, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
