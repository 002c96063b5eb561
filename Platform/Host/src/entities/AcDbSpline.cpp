// The spline entity: fit data or NURBS data, kept as given (nothing is evaluated).
#include <Host/AcDbCurves.h>

#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbSpline, AcDbCurve, u"SPLINE")

namespace {

constexpr int kMaxDegree = 25;

bool FinitePoints(const AcGePoint3dArray& points) {
  for (const AcGePoint3d& p : points.items())
    if (!Finite(p)) return false;
  return true;
}

bool ValidTolerance(double tolerance) { return Finite(tolerance) && tolerance >= 0.0; }

// The rules of the header's notes, over one data record.
bool ValidFit(int degree, const AcGePoint3dArray& points, double tolerance, const AcGeVector3d& start,
                     const AcGeVector3d& end) {
  return degree >= 1 && degree <= kMaxDegree && points.length() >= 2 && FinitePoints(points) &&
         ValidTolerance(tolerance) && Finite(start) && Finite(end);
}

bool ValidNurbs(int degree, bool rational, const AcGePoint3dArray& points, const AcGeDoubleArray& knots,
                       const AcGeDoubleArray& weights, double pointTolerance, double knotTolerance) {
  if (degree < 1 || degree > kMaxDegree || points.length() < degree + 1 || !FinitePoints(points)) return false;
  if (knots.length() != points.length() + degree + 1) return false;
  for (int i = 0; i < knots.length(); ++i)
    if (!Finite(knots[i]) || (i > 0 && knots[i] < knots[i - 1])) return false;
  if (rational) {
    if (weights.length() != points.length()) return false;
    for (double w : weights.items())
      if (!Finite(w) || w <= 0.0) return false;
  }
  return ValidTolerance(pointTolerance) && ValidTolerance(knotTolerance);
}

}  // namespace

AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, int order, double fitTolerance)
    : AcDbSpline(fitPoints, AcGeVector3d(), AcGeVector3d(), order, fitTolerance) {}

AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent,
                       const AcGeVector3d& endTangent, int order, double fitTolerance) {
  setFitData(fitPoints, order - 1, fitTolerance, startTangent, endTangent);
}

AcDbSpline::AcDbSpline(int degree, bool rational, bool closed, bool periodic, const AcGePoint3dArray& controlPoints,
                       const AcGeDoubleArray& knots, const AcGeDoubleArray& weights, double controlPtTol,
                       double knotTol) {
  setNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights, controlPtTol, knotTol);
}

Acad::ErrorStatus AcDbSpline::getFitData(AcGePoint3dArray& fitPoints, int& degree, double& fitTolerance,
                                         Adesk::Boolean& tangentsExist, AcGeVector3d& startTangent,
                                         AcGeVector3d& endTangent) const {
  if (!m_data.fit) return Acad::eNotApplicable;
  fitPoints = m_data.points;
  degree = m_data.degree;
  fitTolerance = m_data.tolerance;
  tangentsExist = m_data.tangentsExist;
  startTangent = m_data.startTangent;
  endTangent = m_data.endTangent;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::setFitData(const AcGePoint3dArray& fitPoints, int degree, double fitTolerance,
                                         const AcGeVector3d& startTangent, const AcGeVector3d& endTangent) {
  if (!ValidFit(degree, fitPoints, fitTolerance, startTangent, endTangent)) return Acad::eInvalidInput;
  assertWriteEnabled();
  Data data;
  data.fit = true;
  data.degree = degree;
  data.points = fitPoints;
  data.tolerance = fitTolerance;
  data.tangentsExist = !startTangent.isZeroLength() || !endTangent.isZeroLength();
  data.startTangent = startTangent;
  data.endTangent = endTangent;
  data.closed = fitPoints.first().isEqualTo(fitPoints.last());
  m_data = std::move(data);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getNurbsData(int& degree, Adesk::Boolean& rational, Adesk::Boolean& closed,
                                           Adesk::Boolean& periodic, AcGePoint3dArray& controlPoints,
                                           AcGeDoubleArray& knots, AcGeDoubleArray& weights, double& controlPtTol,
                                           double& knotTol) const {
  if (m_data.fit) return Acad::eNotApplicable;
  degree = m_data.degree;
  rational = m_data.rational;
  closed = m_data.closed;
  periodic = m_data.periodic;
  controlPoints = m_data.points;
  knots = m_data.knots;
  weights = m_data.weights;
  controlPtTol = m_data.tolerance;
  knotTol = m_data.knotTolerance;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::setNurbsData(int degree, bool rational, bool closed, bool periodic,
                                           const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
                                           const AcGeDoubleArray& weights, double controlPtTol, double knotTol) {
  if (!ValidNurbs(degree, rational, controlPoints, knots, weights, controlPtTol, knotTol)) return Acad::eInvalidInput;
  assertWriteEnabled();
  Data data;
  data.degree = degree;
  data.rational = rational;
  data.closed = closed;
  data.periodic = periodic;
  data.points = controlPoints;
  data.knots = knots;
  if (rational) data.weights = weights;
  data.tolerance = controlPtTol;
  data.knotTolerance = knotTol;
  m_data = std::move(data);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getGeomExtents(AcDbExtents& extents) const {
  if (m_data.points.isEmpty()) return Acad::eInvalidExtents;
  extents = AcDbExtents();
  for (const AcGePoint3d& p : m_data.points.items()) extents.addPoint(p);
  return Acad::eOk;
}

// Filed: the form flag, degree, the three flags, the points, the knots and weights (NURBS), the two
// tolerances and the tangents (fit).
Acad::ErrorStatus AcDbSpline::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbCurve::dwgOutFields(filer); }, [&] {
    filer->writeBool(m_data.fit);
    filer->writeInt32(m_data.degree);
    filer->writeBool(m_data.rational);
    filer->writeBool(m_data.closed);
    filer->writeBool(m_data.periodic);
    WriteCount(*filer, static_cast<std::size_t>(m_data.points.length()));
    for (const AcGePoint3d& p : m_data.points.items()) filer->writePoint3d(p);
    WriteCount(*filer, static_cast<std::size_t>(m_data.knots.length()));
    for (double k : m_data.knots.items()) filer->writeDouble(k);
    WriteCount(*filer, static_cast<std::size_t>(m_data.weights.length()));
    for (double w : m_data.weights.items()) filer->writeDouble(w);
    filer->writeDouble(m_data.tolerance);
    filer->writeDouble(m_data.knotTolerance);
    filer->writeBool(m_data.tangentsExist);
    filer->writeVector3d(m_data.startTangent);
    filer->writeVector3d(m_data.endTangent);
  });
}

namespace {

template <class T>
Acad::ErrorStatus ReadArray(AcDbDwgFiler& filer, AcArray<T>& out, Acad::ErrorStatus (AcDbDwgFiler::*read)(T*)) {
  std::size_t count = 0;
  if (Acad::ErrorStatus status = ReadCount(filer, count); status != Acad::eOk) return status;
  AcArray<T> items;  // grows as items arrive: a filer that cannot tell its size gives no bound
  for (std::size_t i = 0; i < count; ++i) {
    T value{};
    if (Acad::ErrorStatus status = (filer.*read)(&value); status != Acad::eOk) return status;
    items.append(value);
  }
  out = std::move(items);
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus AcDbSpline::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbCurve::dwgInFields(filer); }, [&] {
    Data data;
    Adesk::Int32 degree = 0;
    filer->readBool(&data.fit);
    filer->readInt32(&degree);
    filer->readBool(&data.rational);
    filer->readBool(&data.closed);
    filer->readBool(&data.periodic);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (Acad::ErrorStatus s = ReadArray(*filer, data.points, &AcDbDwgFiler::readPoint3d); s != Acad::eOk) return s;
    if (Acad::ErrorStatus s = ReadArray(*filer, data.knots, &AcDbDwgFiler::readDouble); s != Acad::eOk) return s;
    if (Acad::ErrorStatus s = ReadArray(*filer, data.weights, &AcDbDwgFiler::readDouble); s != Acad::eOk) return s;
    filer->readDouble(&data.tolerance);
    filer->readDouble(&data.knotTolerance);
    filer->readBool(&data.tangentsExist);
    filer->readVector3d(&data.startTangent);
    filer->readVector3d(&data.endTangent);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    data.degree = degree;
    const bool valid =
        data.fit ? ValidFit(degree, data.points, data.tolerance, data.startTangent, data.endTangent) &&
                       data.knots.isEmpty() && data.weights.isEmpty() && !data.rational && !data.periodic
                 : ValidNurbs(degree, data.rational, data.points, data.knots, data.weights, data.tolerance,
                              data.knotTolerance) &&
                       (data.rational || data.weights.isEmpty());
    // A new spline's data (degree 1, no points) is the one NURBS record without control points.
    const bool empty = !data.fit && degree == 1 && data.points.isEmpty() && data.knots.isEmpty() &&
                       data.weights.isEmpty() && !data.rational;
    if (!valid && !empty) return Unreadable(*filer);
    m_data = std::move(data);
    return Acad::eOk;
  });
}

std::function<void()> AcDbSpline::kvsEntitySnapshot() {
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus acdbOpenObject(AcDbSpline*& spline, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(spline, id, mode, openErased);
}
