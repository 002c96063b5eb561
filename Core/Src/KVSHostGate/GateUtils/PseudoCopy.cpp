// The pseudo-primitive copy of a plain host curve or hatch.
#include "GateUtils/PseudoCopy.h"

#include "EntCvt/CEntCvt.h"
#include "GateUtils/HatchConversions.h"
#include "GateUtils/HostAnswers.h"
#include "Pseudo/PseudoPrimitives.h"

#include <KvsDebug.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>

namespace {

// Copies a plain host curve or hatch into a new pseudo-primitive, choosing the way by the entity's
// exact class. MakePseudoCopy picks one helper per class; the helper gets its object from
// NewPseudo, sets the original's values on it and returns it, or deletes it and returns null when
// a checked step fails. Common properties are transferred last, onto the finished geometry.
// IsConvertibleCurve tests the same seven classes as MakePseudoCopy, so the two lists must change
// together. Comparing isA() with the class keeps derived classes out, which a cast alone would let
// through.
bool IsExactly(const AcDbEntity* pEnt, AcRxClass* aClass) { return aClass && pEnt->isA() == aClass; }

// The copy when the host took every value of the original, else null (the copy deleted).
template <class T>
AcDbEntity* Filled(T* pseudo, std::initializer_list<Acad::ErrorStatus> answers) {
  if (AllTaken(answers)) return pseudo;
  delete pseudo;
  return nullptr;
}

// A new pseudo-primitive of the kind read as its base class T; null when none is made (an entity of
// another base is deleted).
template <class T>
T* NewPseudo(PseudoKind kind) {
  AcDbEntity* made = MakePseudoPrimitive(kind);
  T* pseudo = T::cast(made);
  // Deleting null is harmless, so the case where nothing was made needs no test of its own.
  if (!pseudo) delete made;
  return pseudo;
}

AcDbEntity* CopyLine(const AcDbLine& line) {
  AcDbLine* pseudo = NewPseudo<AcDbLine>(PseudoKind::Line);
  if (!pseudo) return nullptr;
  return Filled(pseudo, {pseudo->setStartPoint(line.startPoint()), pseudo->setEndPoint(line.endPoint()),
                         pseudo->setThickness(line.thickness()), pseudo->setNormal(line.normal())});
}

AcDbEntity* CopyCircle(const AcDbCircle& circle) {
  AcDbCircle* pseudo = NewPseudo<AcDbCircle>(PseudoKind::Circle);
  if (!pseudo) return nullptr;
  return Filled(pseudo, {pseudo->setCenter(circle.center()), pseudo->setNormal(circle.normal()),
                         pseudo->setRadius(circle.radius()), pseudo->setThickness(circle.thickness())});
}

AcDbEntity* CopyArc(const AcDbArc& arc) {
  AcDbArc* pseudo = NewPseudo<AcDbArc>(PseudoKind::Arc);
  if (!pseudo) return nullptr;
  // The angles are measured in the plane of the normal, so they describe the same arc only
  // together with it.
  return Filled(pseudo, {pseudo->setCenter(arc.center()), pseudo->setNormal(arc.normal()),
                         pseudo->setRadius(arc.radius()), pseudo->setStartAngle(arc.startAngle()),
                         pseudo->setEndAngle(arc.endAngle()), pseudo->setThickness(arc.thickness())});
}

// The vertices are 2D in the plane of the normal at the elevation: both go with them, so the copy lies
// where the original does.
AcDbEntity* CopyPolyline(const AcDbPolyline& polyline) {
  AcDbPolyline* pseudo = NewPseudo<AcDbPolyline>(PseudoKind::Polyline);
  if (!pseudo) return nullptr;
  double width = 0.0;
  // A polyline with varying widths has no constant width to read; that does not fail the copy,
  // because the loop below carries each vertex's own widths. Only a width that was read and then
  // refused does.
  bool taken = polyline.getConstantWidth(width) != Acad::eOk || pseudo->setConstantWidth(width) == Acad::eOk;
  // Ascending order matters, as addVertexAt takes an index no greater than the current vertex
  // count. The first refusal ends the loop.
  for (unsigned int i = 0; taken && i < polyline.numVerts(); ++i) {
    AcGePoint2d point;
    double bulge = 0.0, startWidth = 0.0, endWidth = 0.0;
    polyline.getPointAt(i, point);
    polyline.getBulgeAt(i, bulge);
    polyline.getWidthsAt(i, startWidth, endWidth);
    taken = pseudo->addVertexAt(i, point, bulge, startWidth, endWidth) == Acad::eOk;
  }
  if (!taken) {
    delete pseudo;
    return nullptr;
  }
  // setClosed returns no status, so it stands outside the list of answers.
  pseudo->setClosed(polyline.isClosed());
  return Filled(pseudo, {pseudo->setThickness(polyline.thickness()), pseudo->setNormal(polyline.normal()),
                         pseudo->setElevation(polyline.elevation())});
}

AcDbEntity* CopyEllipse(const AcDbEllipse& ellipse) {
  AcDbEllipse* pseudo = NewPseudo<AcDbEllipse>(PseudoKind::Ellipse);
  if (!pseudo) return nullptr;
  AcGePoint3d center;
  AcGeVector3d normal, majorAxis;
  double ratio = 1.0, startAngle = 0.0, endAngle = 0.0;
  ellipse.get(center, normal, majorAxis, ratio, startAngle, endAngle);
  // The values are set in one call because they depend on each other: the major axis must lie in
  // the plane of the normal, and the ratio and angles are relative to that axis.
  if (pseudo->set(center, normal, majorAxis, ratio, startAngle, endAngle) != Acad::eOk) {
    delete pseudo;
    return nullptr;
  }
  return pseudo;
}

AcDbEntity* CopySpline(const AcDbSpline& spline) {
  AcDbSpline* pseudo = NewPseudo<AcDbSpline>(PseudoKind::Spline);
  if (!pseudo) return nullptr;
  Acad::ErrorStatus es = Acad::eNotApplicable;
  AcGePoint3dArray points;
  int degree = 1;
  // Fit data comes first when there is any, so the copy stays defined by its fit points; otherwise
  // control points, knots and weights define it.
  if (spline.hasFitData()) {
    double tolerance = 0.0;
    Adesk::Boolean tangentsExist = false;
    AcGeVector3d startTangent, endTangent;
    es = spline.getFitData(points, degree, tolerance, tangentsExist, startTangent, endTangent);
    if (es == Acad::eOk) {
      if (!tangentsExist) startTangent = endTangent = AcGeVector3d();  // zero tangents: none
      es = pseudo->setFitData(points, degree, tolerance, startTangent, endTangent);
    }
  } else {
    Adesk::Boolean rational = false, closed = false, periodic = false;
    AcGeDoubleArray knots, weights;
    double controlPtTol = 0.0, knotTol = 0.0;
    es = spline.getNurbsData(degree, rational, closed, periodic, points, knots, weights, controlPtTol, knotTol);
    if (es == Acad::eOk)
      es = pseudo->setNurbsData(degree, rational, closed, periodic, points, knots, weights, controlPtTol, knotTol);
  }
  if (es != Acad::eOk) {
    delete pseudo;
    return nullptr;
  }
  return pseudo;
}

// Through a platform hatch: a failure of either conversion leaves no copy.
AcDbEntity* CopyHatch(AcDbHatch& hatch) {
  AcDbHatch* pseudo = NewPseudo<AcDbHatch>(PseudoKind::Hatch);
  if (!pseudo) return nullptr;
  kvsHatch platformHatch;
  // The order matters: ConvertHatch runs only on a completely filled record. A failed first
  // conversion can leave some contours in the record, which is then dropped with the copy. An
  // associative hatch with loops arrives here as not associative.
  if (FAILED(HatchToPlatformHatch(platformHatch, &hatch)) || FAILED(CEntCvt::ConvertHatch(pseudo, platformHatch))) {
    delete pseudo;
    return nullptr;
  }
  return pseudo;
}

}  // namespace

// True does not promise a copy, since the host can still refuse a value in MakePseudoCopy.
bool IsConvertibleCurve(const AcDbEntity* pEnt) {
  if (!pEnt) return false;
  return IsExactly(pEnt, AcDbLine::desc()) || IsExactly(pEnt, AcDbCircle::desc()) ||
         IsExactly(pEnt, AcDbArc::desc()) || IsExactly(pEnt, AcDbPolyline::desc()) ||
         IsExactly(pEnt, AcDbEllipse::desc()) || IsExactly(pEnt, AcDbHatch::desc()) ||
         IsExactly(pEnt, AcDbSpline::desc());
}

HRESULT MakePseudoCopy(AcDbEntity*& pOut, AcDbEntity* pEnt) {
  pOut = nullptr;
  // Null takes this empty branch because IsExactly would call through the pointer; pOut stays null
  // and the check after the chain answers E_FAIL, as for an unsupported class.
  if (!pEnt) {
  } else if (IsExactly(pEnt, AcDbLine::desc())) {
    // The exact class has just been tested, so the cast cannot give null here or in the branches
    // below.
    pOut = CopyLine(*AcDbLine::cast(pEnt));
  } else if (IsExactly(pEnt, AcDbCircle::desc())) {
    pOut = CopyCircle(*AcDbCircle::cast(pEnt));
  } else if (IsExactly(pEnt, AcDbArc::desc())) {
    pOut = CopyArc(*AcDbArc::cast(pEnt));
  } else if (IsExactly(pEnt, AcDbPolyline::desc())) {
    pOut = CopyPolyline(*AcDbPolyline::cast(pEnt));
  } else if (IsExactly(pEnt, AcDbEllipse::desc())) {
    pOut = CopyEllipse(*AcDbEllipse::cast(pEnt));
  } else if (IsExactly(pEnt, AcDbSpline::desc())) {
    pOut = CopySpline(*AcDbSpline::cast(pEnt));
  } else if (IsExactly(pEnt, AcDbHatch::desc())) {
    pOut = CopyHatch(*AcDbHatch::cast(pEnt));
  }
  RETERRIF(!pOut, E_FAIL);
  // A refusal here discards a copy whose geometry is already complete, and pOut is nulled so the
  // caller is not left with a pointer to a deleted object.
  if (pOut->setPropertiesFrom(pEnt) != Acad::eOk) {
    delete pOut;
    pOut = nullptr;
    RETERR(E_FAIL);
  }
  return S_OK;
}
