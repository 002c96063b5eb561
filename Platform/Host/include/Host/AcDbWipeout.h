// The wipeout: a raster image without a definition that masks what lies under its clip boundary. Its
// image frame is therefore 0..1 in both directions (Host/AcDbRasterImage.h).
#pragma once

#include <Host/AcDbRasterImage.h>

class KVS_HOST_API AcDbWipeout : public AcDbRasterImage {
 public:
  ACRX_DECLARE_MEMBERS(AcDbWipeout)
  AcDbWipeout() = default;

  // Fits points into the image frame of a square image whose lower-left corner is minPoint: scale
  // becomes the largest extent of the points from that corner along x or y, and each point
  // (p - minPoint) / scale (with y turned to 1 - y when flipY). eInvalidInput (nothing changed) for
  // fewer than two points, a zero or non-finite extent, or values that are not finite.
  [[nodiscard]] static Acad::ErrorStatus fitPointsToImage(AcGePoint2dArray& points, AcGePoint2d& minPoint, double& scale,
                                            bool flipY = false);

  // The image's DXF groups, then the wipeout's marker (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
};

// Typed opens: eNotThatKindOfClass (nothing left open) for an object of another class.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbWipeout*& wipeout, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
