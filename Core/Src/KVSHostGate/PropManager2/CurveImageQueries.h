// The standard property getters' queries of measures: curve ends, length and area, an arc's total angle,
// a 2D polyline's global width, a spline's fit tangents, a raster image's placement, name and file, and
// a viewport's scale and plot shading texts. Out-values start at zero; a host call that fails leaves them.
#pragma once

#include <Host/AcGe.h>
#include <KvsStrings.h>

class AcDbArc;
class AcDbCurve;
class AcDb2dPolyline;
class AcDbRasterImage;
class AcDbSpline;
class AcDbViewport;

AcGePoint3d GetCurveStartPoint(const AcDbCurve* curve);
AcGePoint3d GetCurveEndPoint(const AcDbCurve* curve);
// The length from the start to the end parameter.
double GetCurveLength(const AcDbCurve* curve);
double GetCurveArea(const AcDbCurve* curve);
// The arc's sweep against the drawing's ANGBASE, negated when ANGDIR is set, in 0 to 2 pi (radians).
double GetArcTotalAngle(const AcDbArc* arc);
// The width shared by every vertex at both ends; 0.0 when any differs or there is no vertex. A vertex
// that does not open is skipped.
double Get2dPolylineGlobalWidth(const AcDb2dPolyline* polyline);
// The start (atStart) or end tangent of the spline's fit data; the zero vector without fit data or
// without tangents.
AcGeVector3d GetSplineFitTangent(const AcDbSpline* spline, bool atStart);
// The image's origin, the lengths of its u and v edges, and the angle of u in the XY plane (0 to 2 pi).
AcGePoint3d GetImagePosition(const AcDbRasterImage* image);
double GetImageWidth(const AcDbRasterImage* image);
double GetImageHeight(const AcDbRasterImage* image);
double GetImageRotation(const AcDbRasterImage* image);
// 1.0 for a wipeout, else the image's scale along u.
double GetImageScale(const AcDbRasterImage* image);
// The name of the image's definition in the drawing's image dictionary; empty when there is none.
KvsStringW GetImageName(const AcDbRasterImage* image);
// The source file of the image's definition; empty when it does not open.
KvsStringW GetImagePath(const AcDbRasterImage* image);
// The text of the viewport's standard scale ("1:1", "1/4\" = 1'", ...); empty for a value it does not know.
KvsStringW GetViewportScaleName(const AcDbViewport* viewport);
// As displayed, wireframe, hidden or rendered.
KvsStringW GetShadePlotName(const AcDbViewport* viewport);
