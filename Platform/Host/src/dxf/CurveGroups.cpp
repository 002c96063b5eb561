// DXF groups of the simple curves: line, circle, arc, ellipse and spline. Circles and arcs write their
// centre in the object coordinate system of their normal and their angles in degrees; lines, ellipses
// and splines write world coordinates. A read starts from a new entity's values, so a group left out
// keeps its default; a value the setter would refuse makes the groups unreadable.
#include <Host/AcDbCurves.h>

#include "dxf/DxfForm.h"
#include "dxf/EntityGroups.h"
#include "entities/EntitySupport.h"

#include <GeoCore/GeNurbs.h>

namespace dxf = kvs::standin::host::dxf;
using kvs::standin::host::Finite;
using kvs::standin::host::PositiveLength;
using kvs::standin::host::UsableDirection;

KVS_HOST_DXF_FORM(AcDbLine)
KVS_HOST_DXF_FORM(AcDbCircle)
KVS_HOST_DXF_FORM(AcDbArc)
KVS_HOST_DXF_FORM(AcDbEllipse)
KVS_HOST_DXF_FORM(AcDbSpline)

namespace {

constexpr int kClosed = 1, kPeriodic = 2, kRational = 4;

}  // namespace

// ---- Line ----

Acad::ErrorStatus AcDbLine::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbCurve::dxfOutFields(filer); }, [&] {
    filer->writeString(AcDb::kDxfSubclass, u"AcDbLine");
    filer->writeDouble(AcDb::kDxfThickness, m_data.thickness);
    filer->writePoint3d(10, m_data.start);
    filer->writePoint3d(11, m_data.end);
    filer->writeVector3d(AcDb::kDxfNormalX, m_data.normal);
  });
}

Acad::ErrorStatus AcDbLine::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbCurve::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbLine", groups); status != Acad::eOk)
      return status;
    Data data;
    for (const dxf::Group& g : groups) {
      switch (g.code) {
        case 39: data.thickness = g.real; break;
        case 10: data.start = g.point; break;
        case 11: data.end = g.point; break;
        case 210: data.normal = g.point.asVector(); break;
      }
    }
    if (!Finite(data.start) || !Finite(data.end) || !Finite(data.thickness) || !UsableDirection(data.normal))
      return dxf::Unreadable(*filer);
    data.normal = kvs::standin::host::UnitAsFiled(data.normal);
    m_data = data;
    return Acad::eOk;
  });
}

// ---- Circle and arc ----

namespace {

// The circle's groups, which an arc writes too: thickness, the centre in the normal's object
// coordinates, radius, normal.
template <class Data>
void WriteCircleGroups(AcDbDxfFiler* filer, const Data& data) {
  filer->writeString(AcDb::kDxfSubclass, u"AcDbCircle");
  filer->writeDouble(AcDb::kDxfThickness, data.thickness);
  filer->writePoint3d(10, dxf::WorldToOcs(data.center, data.normal));
  filer->writeDouble(40, data.radius);
  filer->writeVector3d(AcDb::kDxfNormalX, data.normal);
}

// Takes a circle group into data (the centre as written, in object coordinates); false for others.
template <class Data>
bool TakeCircleGroup(const dxf::Group& g, Data& data, AcGePoint3d& center) {
  switch (g.code) {
    case 39: data.thickness = g.real; return true;
    case 10: center = g.point; return true;
    case 40: data.radius = g.real; return true;
    case 210: data.normal = g.point.asVector(); return true;
    default: return false;
  }
}

// Checks the circle's values read and puts the centre into world coordinates; false when the setters
// would refuse one.
template <class Data>
bool FinishCircle(Data& data, const AcGePoint3d& center) {
  if (!Finite(center) || !PositiveLength(data.radius) || !Finite(data.thickness) || !UsableDirection(data.normal))
    return false;
  data.normal = kvs::standin::host::UnitAsFiled(data.normal);
  data.center = dxf::OcsToWorld(center, data.normal);
  return true;
}

}  // namespace

Acad::ErrorStatus AcDbCircle::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbCurve::dxfOutFields(filer); },
                               [&] { WriteCircleGroups(filer, m_data); });
}

Acad::ErrorStatus AcDbCircle::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbCurve::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbCircle", groups); status != Acad::eOk)
      return status;
    Data data;
    AcGePoint3d center;
    for (const dxf::Group& g : groups) TakeCircleGroup(g, data, center);
    if (!FinishCircle(data, center)) return dxf::Unreadable(*filer);
    m_data = data;
    return Acad::eOk;
  });
}

// An arc writes a circle's groups, then its angles.
Acad::ErrorStatus AcDbArc::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbCurve::dxfOutFields(filer); }, [&] {
    WriteCircleGroups(filer, m_data);
    filer->writeString(AcDb::kDxfSubclass, u"AcDbArc");
    filer->writeDouble(50, dxf::Degrees(m_data.startAngle));
    filer->writeDouble(51, dxf::Degrees(m_data.endAngle));
  });
}

Acad::ErrorStatus AcDbArc::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbCurve::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> circle, arc;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbCircle", circle); status != Acad::eOk)
      return status;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbArc", arc); status != Acad::eOk) return status;
    Data data;
    AcGePoint3d center;
    for (const dxf::Group& g : circle) TakeCircleGroup(g, data, center);
    for (const dxf::Group& g : arc) {
      if (g.code == 50) data.startAngle = dxf::Radians(g.real);
      if (g.code == 51) data.endAngle = dxf::Radians(g.real);
    }
    if (!FinishCircle(data, center) || !Finite(data.startAngle) || !Finite(data.endAngle))
      return dxf::Unreadable(*filer);
    m_data = data;
    return Acad::eOk;
  });
}

// ---- Ellipse ----

// The major axis is written as its end point relative to the centre; the angles are parameters in
// radians, as the format keeps them.
Acad::ErrorStatus AcDbEllipse::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbCurve::dxfOutFields(filer); }, [&] {
    filer->writeString(AcDb::kDxfSubclass, u"AcDbEllipse");
    filer->writePoint3d(10, m_data.center);
    filer->writePoint3d(11, AcGePoint3d::kOrigin + m_data.majorAxis);
    filer->writeVector3d(AcDb::kDxfNormalX, m_data.normal);
    filer->writeDouble(40, m_data.radiusRatio);
    filer->writeDouble(41, m_data.startAngle);
    filer->writeDouble(42, m_data.endAngle);
  });
}

Acad::ErrorStatus AcDbEllipse::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbCurve::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbEllipse", groups); status != Acad::eOk)
      return status;
    Data data;
    for (const dxf::Group& g : groups) {
      switch (g.code) {
        case 10: data.center = g.point; break;
        case 11: data.majorAxis = g.point.asVector(); break;
        case 210: data.normal = g.point.asVector(); break;
        case 40: data.radiusRatio = g.real; break;
        case 41: data.startAngle = g.real; break;
        case 42: data.endAngle = g.real; break;
      }
    }
    // The setter's rules: set() refuses what a record must not hold.
    AcDbEllipse check;
    if (!UsableDirection(data.normal) ||
        check.set(data.center, data.normal.normal(), data.majorAxis, data.radiusRatio, data.startAngle,
                  data.endAngle) != Acad::eOk)
      return dxf::Unreadable(*filer);
    m_data = check.m_data;
    return Acad::eOk;
  });
}

// ---- Spline ----

// Flags 70 (1 closed, 2 periodic, 4 rational), degree 71, the counts 72-74, the tolerances 42-44, the
// end tangents 12 and 13 of fit data, then the knots 40, each control point 10 (with its weight 41 when
// rational) and the fit points 11. A fit spline writes the control data its fit points give as well, as
// the format asks, and is read back from its fit points. Knots are written in the full form (control
// points + degree + 1 knots), the only one the format has.
Acad::ErrorStatus AcDbSpline::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbCurve::dxfOutFields(filer); }, [&] {
    const Curve& curve = m_data.curve;
    kvs::standin::GeNurbsDef def, full;
    def.degree = curve.degree();
    def.periodic = curve.isPeriodic();
    def.knots = curve.knots();
    for (const AcGePoint3d& p : curve.controlPoints()) def.points.insert(def.points.end(), {p.x, p.y, p.z});
    def.weights = curve.weights();
    if (def.points.empty() || kvs::standin::GeNurbsFullForm(def, full) != kvs::standin::GeNurbsStatus::kOk)
      full = kvs::standin::GeNurbsDef();
    const bool rational = !m_data.fit && m_data.rational && !full.weights.empty();
    const std::size_t points = full.numPoints();
    const std::vector<AcGePoint3d>& fitPoints = m_data.fit ? curve.fitPoints() : std::vector<AcGePoint3d>();

    filer->writeString(AcDb::kDxfSubclass, u"AcDbSpline");
    filer->writeInt16(70, static_cast<Adesk::Int16>((m_data.closed ? kClosed : 0) | (isPeriodic() ? kPeriodic : 0) |
                                                    (rational ? kRational : 0)));
    filer->writeInt16(71, static_cast<Adesk::Int16>(degree()));
    filer->writeInt16(72, static_cast<Adesk::Int16>(full.knots.size()));
    filer->writeInt16(73, static_cast<Adesk::Int16>(points));
    filer->writeInt16(74, static_cast<Adesk::Int16>(fitPoints.size()));
    filer->writeDouble(42, m_data.fit ? kvs::standin::kGeHostKnotTolerance : curve.knotTolerance());
    filer->writeDouble(43, m_data.controlPointTolerance);
    if (m_data.fit) {
      filer->writeDouble(44, curve.fitTolerance().equalPoint());
      if (curve.tangentsExist()) {
        filer->writePoint3d(12, AcGePoint3d::kOrigin + curve.startTangent());
        filer->writePoint3d(13, AcGePoint3d::kOrigin + curve.endTangent());
      }
    }
    for (double knot : full.knots) filer->writeDouble(40, knot);
    for (std::size_t i = 0; i < points; ++i) {
      filer->writePoint3d(10, AcGePoint3d(full.points[3 * i], full.points[3 * i + 1], full.points[3 * i + 2]));
      if (rational) filer->writeDouble(41, full.weights[i]);
    }
    for (const AcGePoint3d& p : fitPoints) filer->writePoint3d(11, p);
  });
}

Acad::ErrorStatus AcDbSpline::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbCurve::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbSpline", groups); status != Acad::eOk)
      return status;
    Adesk::Int64 flags = 0, degree = 0;
    double knotTol = 0.0, pointTol = 0.0, fitTol = 0.0;
    AcGeVector3d startTangent, endTangent;
    AcGeDoubleArray knots, weights;
    AcGePoint3dArray points, fitPoints;
    for (const dxf::Group& g : groups) {
      switch (g.code) {
        case 70: flags = g.integer; break;
        case 71: degree = g.integer; break;
        case 42: knotTol = g.real; break;
        case 43: pointTol = g.real; break;
        case 44: fitTol = g.real; break;
        case 12: startTangent = g.point.asVector(); break;
        case 13: endTangent = g.point.asVector(); break;
        case 40: knots.append(g.real); break;
        case 41: weights.append(g.real); break;
        case 10: points.append(g.point); break;
        case 11: fitPoints.append(g.point); break;
      }
    }
    // The setters check the rest; a spline they refuse is a record that cannot be read.
    if (degree < 1 || degree > kvs::standin::kGeNurbsMaxDegree) return dxf::Unreadable(*filer);
    AcDbSpline spline;
    const Acad::ErrorStatus status =
        fitPoints.length() > 0
            ? spline.setFitData(fitPoints, static_cast<int>(degree), fitTol, startTangent, endTangent)
            : spline.setNurbsData(static_cast<int>(degree), (flags & kRational) != 0, (flags & kClosed) != 0,
                                  (flags & kPeriodic) != 0, points, knots, weights, pointTol, knotTol);
    if (status != Acad::eOk) return dxf::Unreadable(*filer);
    m_data = std::move(spline.m_data);
    return Acad::eOk;
  });
}
