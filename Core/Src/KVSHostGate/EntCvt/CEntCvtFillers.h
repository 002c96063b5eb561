// The fillers behind CEntCvt::ConvertGeom: each writes one geometry payload into a host entity of its
// class (E_INVALIDARG without one).
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <KvsDebug.h>
#include <Windows/Types.h>

class AcDbArc;
class AcDbCircle;
class AcDbDatabase;
class AcDbEllipse;
class AcDbFace;
class AcDbLine;
class AcDbMText;
class AcDbPoint;
class AcDbPolyline;
class AcDbRay;
class AcDbSubDMesh;
class AcDbText;
class AcDbXline;

namespace kvs::gate {

// Runs the writes on a scratch entity of the class first, then on the entity: a value the host refuses
// (a zero or NaN radius, a NaN point, a zero direction) answers E_INVALIDARG and leaves the entity as it
// was.
template <class Entity, class Write>
HRESULT WriteChecked(Entity* pEnt, Write&& write) {
  Entity scratch;
  RETERRIF(!write(scratch), E_INVALIDARG);
  RETERRIF(!write(*pEnt), E_INVALIDARG);
  return S_OK;
}

// Line, circle, arc and ellipse answer E_INVALIDARG, the entity unchanged, when the host refuses a value
// (a zero or NaN radius, a NaN point, a zero or parallel axis).
HRESULT FillLine(AcDbLine* pL, const KvGeLineSeg3d& line);
HRESULT FillCircle(AcDbCircle* pC, const KvGeCircArc3d& arc);
// Angles moved from the arc's reference vector to its plane's x axis.
HRESULT FillArc(AcDbArc* pA, const KvGeCircArc3d& arc);
// The longer radius becomes the major one; a zero minor radius gives the ratio 1e-6 (the angles follow
// that ratio); start and end angles that meet make a whole ellipse.
HRESULT FillEllipse(AcDbEllipse* pE, const KvGeEllipArc3d& arc);
// A planar polyline of lines and arcs, its normal turned towards +Z; E_INVALIDARG for anything else.
HRESULT FillPolyline(AcDbPolyline* pPL, const kvsPline3d& poly);
// The position; with a database also the normal and rotation of the current user coordinate system.
// Point, ray and construction line answer E_INVALIDARG, the entity unchanged, when the host refuses a
// value (a NaN point, a zero or NaN direction).
HRESULT FillPoint(AcDbPoint* pP, const KvGePoint3d& point, AcDbDatabase* pDb);
// E_NOTIMPL for a ray without a start point.
HRESULT FillRay(AcDbRay* pR, const KvGeRay3d& ray);
HRESULT FillXline(AcDbXline* pXL, const KvGeLine3d& line);
// E_INVALIDARG for a mesh that is not valid.
HRESULT FillMesh(AcDbSubDMesh* pM, const kvsMesh& mesh);
// The three points, every edge visible.
HRESULT FillFace(AcDbFace* pF, const kvsTriangle& triangle);
// Rotation (the direction's angle in the text's own plane), height, style (by name, in the database),
// oblique and width factor (the style's where the text says so), alignment by the text's modes,
// position and string.
HRESULT FillText(AcDbText* pT, const kvsText& text, AcDbDatabase* pDb);
// The string becomes the contents.
HRESULT FillMText(AcDbMText* pMT, const kvsText& text);

}  // namespace kvs::gate
