// The spline entity: fit data or NURBS data, kept as given on GeoCore's NURBS curve.
#include <Host/AcDbCurves.h>

#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbSpline, AcDbCurve, u"SPLINE")

namespace {

constexpr int kMaxDegree = 25;

template <class T>
std::vector<T> Items(const AcArray<T>& array) {
  return array.items();
}

template <class T>
AcArray<T> Array(const std::vector<T>& items) {
  AcArray<T> array(static_cast<int>(items.size()));
  for (const T& item : items) array.append(item);
  return array;
}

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

bool ValidNurbs(int degree, bool rational, bool periodic, const AcGePoint3dArray& points, const AcGeDoubleArray& knots,
                const AcGeDoubleArray& weights, double pointTolerance, double knotTolerance) {
  if (!ValidTolerance(pointTolerance) || !ValidTolerance(knotTolerance)) return false;
  if (rational && weights.length() != points.length()) return false;
  kvs::standin::GeNurbsDef def;
  def.degree = degree;
  def.periodic = periodic;
  def.knotTol = knotTolerance;
  def.knots = knots.items();
  for (const AcGePoint3d& p : points.items()) def.points.insert(def.points.end(), {p.x, p.y, p.z});
  if (rational) def.weights = weights.items();
  return kvs::standin::GeNurbsCheck(def) == kvs::standin::GeNurbsStatus::kOk;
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
  const Curve& curve = m_data.curve;
  fitPoints = Array(curve.fitPoints());
  degree = curve.fitDegree();
  fitTolerance = curve.fitTolerance().equalPoint();
  tangentsExist = curve.tangentsExist();
  startTangent = curve.startTangent();
  endTangent = curve.endTangent();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::setFitData(const AcGePoint3dArray& fitPoints, int degree, double fitTolerance,
                                         const AcGeVector3d& startTangent, const AcGeVector3d& endTangent) {
  if (!ValidFit(degree, fitPoints, fitTolerance, startTangent, endTangent)) return Acad::eInvalidInput;
  assertWriteEnabled();
  Data data;
  data.fit = true;
  AcGeTol tol;
  tol.setEqualPoint(fitTolerance);
  const bool tangents = !startTangent.isZeroLength() || !endTangent.isZeroLength();
  // Fit points that fit no curve are kept all the same; the curve then has no control data.
  data.curve.setFitData(Items(fitPoints), degree, tol, tangents, startTangent, endTangent);
  data.closed = fitPoints.first().isEqualTo(fitPoints.last());
  m_data = std::move(data);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getNurbsData(int& degree, Adesk::Boolean& rational, Adesk::Boolean& closed,
                                           Adesk::Boolean& periodic, AcGePoint3dArray& controlPoints,
                                           AcGeDoubleArray& knots, AcGeDoubleArray& weights, double& controlPtTol,
                                           double& knotTol) const {
  const Curve& curve = m_data.curve;
  // A fit spline answers the control data computed from its fit points; fit points that fit no curve
  // leave none to answer.
  if (m_data.fit && curve.controlPoints().empty()) return Acad::eNotApplicable;
  degree = curve.degree();
  rational = m_data.rational;
  closed = m_data.closed;
  periodic = curve.isPeriodic();
  controlPoints = Array(curve.controlPoints());
  knots = Array(curve.knots());
  weights = Array(curve.weights());
  controlPtTol = m_data.controlPointTolerance;
  knotTol = m_data.fit ? kvs::standin::kGeHostKnotTolerance : curve.knotTolerance();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::setNurbsData(int degree, bool rational, bool closed, bool periodic,
                                           const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
                                           const AcGeDoubleArray& weights, double controlPtTol, double knotTol) {
  if (!ValidNurbs(degree, rational, periodic, controlPoints, knots, weights, controlPtTol, knotTol))
    return Acad::eInvalidInput;
  assertWriteEnabled();
  Data data;
  data.rational = rational;
  data.closed = closed;
  data.curve.set(degree, knots.items(), knotTol, controlPoints.items(),
                 rational ? weights.items() : std::vector<double>(), periodic);
  data.controlPointTolerance = controlPtTol;
  m_data = std::move(data);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getGeomExtents(AcDbExtents& extents) const {
  const std::vector<AcGePoint3d>& points = m_data.fit ? m_data.curve.fitPoints() : m_data.curve.controlPoints();
  if (points.empty()) return Acad::eInvalidExtents;
  extents = AcDbExtents();
  for (const AcGePoint3d& p : points) extents.addPoint(p);
  return Acad::eOk;
}

// Control points move with any affine matrix and keep the curve's shape exactly. Fit points do only
// under a similarity: the curve fitted through moved points follows the moved curve only when the chord
// lengths between them keep their ratios.
Acad::ErrorStatus AcDbSpline::subTransformBy(const AcGeMatrix3d& xform) {
  for (unsigned c = 0; c < 3; ++c)
    if (xform(3, c) != 0.0) return Acad::eCannotScaleNonUniformly;
  if (xform(3, 3) != 1.0) return Acad::eCannotScaleNonUniformly;
  if (m_data.fit && !xform.isUniScaledOrtho()) return Acad::eCannotScaleNonUniformly;
  assertWriteEnabled();
  Curve& curve = m_data.curve;
  for (AcGePoint3d& p : curve.controlPointsRef()) p = xform * p;
  if (m_data.fit) {
    for (AcGePoint3d& p : curve.fitPointsRef()) p = xform * p;
    curve.startTangentRef() = xform * curve.startTangent();
    curve.endTangentRef() = xform * curve.endTangent();
    curve.refit();
  }
  return Acad::eOk;
}

// Filed: the form flag, degree, the three flags, the points (fit or control), the knots and weights
// (NURBS), the two tolerances (fit or control point tolerance, knot tolerance) and the tangents (fit).
Acad::ErrorStatus AcDbSpline::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbCurve::dwgOutFields(filer); }, [&] {
    const Curve& curve = m_data.curve;
    const std::vector<AcGePoint3d>& points = m_data.fit ? curve.fitPoints() : curve.controlPoints();
    const std::vector<double> none;
    const std::vector<double>& knots = m_data.fit ? none : curve.knots();
    const std::vector<double>& weights = m_data.fit ? none : curve.weights();
    filer->writeBool(m_data.fit);
    filer->writeInt32(degree());
    filer->writeBool(m_data.rational);
    filer->writeBool(m_data.closed);
    filer->writeBool(isPeriodic());
    WriteCount(*filer, points.size());
    for (const AcGePoint3d& p : points) filer->writePoint3d(p);
    WriteCount(*filer, knots.size());
    for (double k : knots) filer->writeDouble(k);
    WriteCount(*filer, weights.size());
    for (double w : weights) filer->writeDouble(w);
    filer->writeDouble(m_data.fit ? curve.fitTolerance().equalPoint() : m_data.controlPointTolerance);
    filer->writeDouble(curve.knotTolerance());
    filer->writeBool(m_data.fit && curve.tangentsExist());
    filer->writeVector3d(m_data.fit ? curve.startTangent() : AcGeVector3d());
    filer->writeVector3d(m_data.fit ? curve.endTangent() : AcGeVector3d());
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
    bool fit = false, rational = false, closed = false, periodic = false, tangentsExist = false;
    Adesk::Int32 degree = 0;
    AcGePoint3dArray points;
    AcGeDoubleArray knots, weights;
    double tolerance = 0.0, knotTolerance = 0.0;
    AcGeVector3d startTangent, endTangent;
    filer->readBool(&fit);
    filer->readInt32(&degree);
    filer->readBool(&rational);
    filer->readBool(&closed);
    filer->readBool(&periodic);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (Acad::ErrorStatus s = ReadArray(*filer, points, &AcDbDwgFiler::readPoint3d); s != Acad::eOk) return s;
    if (Acad::ErrorStatus s = ReadArray(*filer, knots, &AcDbDwgFiler::readDouble); s != Acad::eOk) return s;
    if (Acad::ErrorStatus s = ReadArray(*filer, weights, &AcDbDwgFiler::readDouble); s != Acad::eOk) return s;
    filer->readDouble(&tolerance);
    filer->readDouble(&knotTolerance);
    filer->readBool(&tangentsExist);
    filer->readVector3d(&startTangent);
    filer->readVector3d(&endTangent);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    const bool valid =
        fit ? ValidFit(degree, points, tolerance, startTangent, endTangent) && knots.isEmpty() && weights.isEmpty() &&
                  !rational && !periodic
            : ValidNurbs(degree, rational, periodic, points, knots, weights, tolerance, knotTolerance) &&
                  (rational || weights.isEmpty());
    // A new spline's data (degree 1, no points) is the one NURBS record without control points.
    const bool empty = !fit && degree == 1 && points.isEmpty() && knots.isEmpty() && weights.isEmpty() && !rational;
    if (!valid && !empty) return Unreadable(*filer);
    Data data;
    data.fit = fit;
    data.rational = rational;
    data.closed = closed;
    if (fit) {
      AcGeTol tol;
      tol.setEqualPoint(tolerance);
      data.curve.setFitData(points.items(), degree, tol, tangentsExist, startTangent, endTangent);
    } else {
      data.curve.set(degree, knots.items(), knotTolerance, points.items(), weights.items(), periodic);
      data.controlPointTolerance = tolerance;
    }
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
