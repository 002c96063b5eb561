// The placement of new constraint dimensions: from the constrained geometry and the plane's placement
// matrix (plane to world), the defining points, the dimension line or arc point, the text position, the
// text rotation and the normal, written to a dimension that is not yet in a database; and the style a
// constraint dimension gets when it is given none. Nothing is opened here.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcGeCurves.h>

// The statuses of a refused placement (the dimension is left as it was).
inline constexpr Acad::ErrorStatus kDimPlacementRefused = static_cast<Acad::ErrorStatus>(3);
inline constexpr Acad::ErrorStatus kDimAngularRefused = static_cast<Acad::ErrorStatus>(34);

// The normal is the matrix's image of the Z axis; the text rotation is the angle, about that normal,
// from the X axis of the plane-to-world matrix of the normal to the matrix's image of the X axis.
void dimNormalAndTextRotation(const AcGeMatrix3d& matrix, AcGeVector3d& normal, double& textRotation);

// An aligned dimension between two points, its line a tenth of their distance off to the right.
Acad::ErrorStatus placeAlignedDim(AcDbAlignedDimension* pDim, const AcGeMatrix3d& matrix, const AcGePoint3d& pt1,
                                  const AcGePoint3d& pt2);
// A rotated dimension between two items, each a segment (p to q, r to s) or a point (a vector shorter
// than 1e-10). Two points: status 3.
Acad::ErrorStatus placeRotatedDim(AcDbRotatedDimension* pDim, const AcGeMatrix3d& matrix, const AcGePoint3d& p,
                                  const AcGePoint3d& q, const AcGePoint3d& r, const AcGePoint3d& s);
// A horizontal or vertical distance along the plane's axis nearest the direction (in plane coordinates).
Acad::ErrorStatus placeFixedRotatedDim(AcDbRotatedDimension* pDim, const AcGeMatrix3d& matrix, const AcGePoint3d& pt1,
                                       const AcGePoint3d& pt2, const AcGeVector3d& direction);
// A radial or diametric dimension on the arc. No dimension (or another class): status 3.
Acad::ErrorStatus placeRadialOrDiametricDim(AcDbDimension* pDim, const AcGeMatrix3d& matrix, const AcGeCircArc3d& arc);
// A 2-line or 3-point angular dimension between segment 1 (p1 to p2) and segment 2 (p3 to p4), with
// its arc of the radius in the sector (0 to 3). Failures: status 34.
Acad::ErrorStatus placeAngularDim(AcDbDimension* pDim, const AcGeMatrix3d& matrix, int sector, double radius,
                                  const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
                                  const AcGePoint3d& p4);

// The first record of the database's dimension style table (deleted records skipped); null when none.
AcDbObjectId firstDimStyleId(AcDbDatabase* pDb);
