// The fillers behind CEntCvt::ConvertGeom: each writes one geometry payload into a host entity of its
// class (E_INVALIDARG without one); the setters' answers are not examined.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

class AcDbArc;
class AcDbCircle;
class AcDbEllipse;
class AcDbLine;
class AcDbPolyline;

namespace kvs::gate {

HRESULT FillLine(AcDbLine* pL, const KvGeLineSeg3d& line);
HRESULT FillCircle(AcDbCircle* pC, const KvGeCircArc3d& arc);
// Angles moved from the arc's reference vector to its plane's x axis.
HRESULT FillArc(AcDbArc* pA, const KvGeCircArc3d& arc);
// The longer radius becomes the major one; a zero minor radius gives the ratio 1e-6; start and end
// angles that meet make a whole ellipse.
HRESULT FillEllipse(AcDbEllipse* pE, const KvGeEllipArc3d& arc);
// A planar polyline of lines and arcs, its normal turned towards +Z; E_INVALIDARG for anything else.
HRESULT FillPolyline(AcDbPolyline* pPL, const kvsPline3d& poly);

}  // namespace kvs::gate
