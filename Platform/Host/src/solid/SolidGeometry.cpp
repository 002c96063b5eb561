// Faces' surfaces and edges' curves as host values, and host curves and surfaces as the modeler's.
//
// The modeler's analytic surfaces are placed by a frame that may be left-handed; the host's are always
// right-handed about their axis, so such a frame is taken with its axis turned round, which runs the
// height (or latitude, or tube angle) the other way and turns the normal round (FaceSurfaceAgrees).
#include "solid/SolidGeometry.h"

#include <GeoCore/GeNurbs.h>
#include <Host/AcGeExternalCurve3d.h>
#include <Host/AcGeSurfaces.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <gp_Ax3.hxx>
#include <memory>
#include <numbers>
#include <vector>

#include "solid/SolidShape.h"

namespace kvs::standin::host::solid {

namespace {

// gp_Dir normalizes, so the vector's length is lost, and it throws on a zero vector.
// ToModelerCurve and ToModelerSurface catch that and return an empty result.
gp_Dir ToDir(const AcGeVector3d& v) {
  return gp_Dir(v.x, v.y, v.z);
}

// The host axis of a modeler frame: its own for a right-handed frame, turned round for a left-handed one.
struct Frame {
  AcGePoint3d origin;
  AcGeVector3d axis;
  // The direction from which u is measured. It is the frame's X whichever way the axis was turned.
  AcGeVector3d ref;
  double sense = 1.0;  // -1 when the frame was left-handed
};
// Turning the axis of a left-handed frame makes axis cross ref equal the frame's own Y again. The
// u angles therefore carry over unchanged, and callers multiply only v by sense. A left-handed
// frame about (0,0,1) gives axis (0,0,-1) and sense -1.
Frame FrameOf(const gp_Ax3& ax) {
  Frame f;
  f.origin = ToPoint(ax.Location());
  f.ref = ToVector(ax.XDirection());
  f.sense = ax.Direct() ? 1.0 : -1.0;
  f.axis = ToVector(ax.Direction()) * f.sense;
  return f;
}

// Multiplying by a sense of -1 swaps the ends, so they are sorted again: v from 1 to 3 becomes -1
// and -3, then the interval [-3, -1].
AcGeInterval Range(double a, double b) {
  return AcGeInterval(std::min(a, b), std::max(a, b));
}

bool IsAnalyticType(GeomAbs_SurfaceType type) {
  return type == GeomAbs_Plane || type == GeomAbs_Cylinder || type == GeomAbs_Cone ||
         type == GeomAbs_Sphere || type == GeomAbs_Torus;
}

// Gives the surface over the face's rectangular parameter bounds; the outline of the face's loops
// within that rectangle is not represented.
Handle(Geom_BSplineSurface) FaceBSpline(const TopoDS_Face& face) {
  double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
  BRepTools::UVBounds(face, u0, u1, v0, v1);
  const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
  if (surface.IsNull()) return nullptr;
  // Trimming has to come first, because a plane or cylinder is unbounded and has no finite
  // B-spline form.
  Handle(Geom_RectangularTrimmedSurface) trimmed =
      new Geom_RectangularTrimmedSurface(surface, u0, u1, v0, v1);
  // The periodicity calls below change the surface in place, so they work on a copy and cannot
  // reach geometry the body still uses.
  Handle(Geom_BSplineSurface) nurbs =
      Handle(Geom_BSplineSurface)::DownCast(GeomConvert::SurfaceToBSplineSurface(trimmed)->Copy());
  if (nurbs.IsNull()) return nullptr;
  // Dropping periodicity gives a full set of poles and end knots, which the open form declared in
  // ReadNurbs requires.
  if (nurbs->IsUPeriodic()) nurbs->SetUNotPeriodic();
  if (nurbs->IsVPeriodic()) nurbs->SetVNotPeriodic();
  return nurbs;
}

// Writes the poles with u running fastest, the order NurbsSurfaceOf reads them in. With 4 poles in
// u, pole (2,3) lands at index 2 * 4 + 1 = 9.
bool ReadNurbs(const Handle(Geom_BSplineSurface) & s, AcGeNurbSurface& out) {
  const int nu = s->NbUPoles(), nv = s->NbVPoles();
  const bool rational = s->IsURational() || s->IsVRational();
  AcGePoint3dArray points;
  AcGeDoubleArray weights;
  for (int j = 1; j <= nv; ++j)
    for (int i = 1; i <= nu; ++i) {
      points.append(ToPoint(s->Pole(i, j)));
      // A surface that is rational in neither direction leaves the weights empty, in step with the
      // kRational flag below.
      if (rational) weights.append(s->Weight(i, j));
    }
  AcGeDoubleArray ku, kv;
  // The sequence repeats each knot by its multiplicity, as the host's knot vector expects: knots 0
  // and 1 of multiplicity 3 are read as 0,0,0,1,1,1.
  const TColStd_Array1OfReal& su = s->UKnotSequence();
  for (int i = su.Lower(); i <= su.Upper(); ++i) ku.append(su.Value(i));
  const TColStd_Array1OfReal& sv = s->VKnotSequence();
  for (int i = sv.Lower(); i <= sv.Upper(); ++i) kv.append(sv.Value(i));
  const int props = AcGeNurbSurface::Value::kOpen | (rational ? AcGeNurbSurface::Value::kRational : 0);
  return out.set(s->UDegree(), s->VDegree(), props, props, nu, nv, points, weights, AcGeKnotVector(ku),
                 AcGeKnotVector(kv)) == Acad::eOk;
}

// Copies into arrays counted from 1. Both must already be sized to the number of distinct knots,
// and mults must be as long as knots.
void Fill(const std::vector<double>& knots, const std::vector<int>& mults, TColStd_Array1OfReal& k,
          TColStd_Array1OfInteger& m) {
  for (std::size_t i = 0; i < knots.size(); ++i) {
    k.SetValue(static_cast<int>(i) + 1, knots[i]);
    m.SetValue(static_cast<int>(i) + 1, mults[i]);
  }
}

// Distinct knots with their multiplicities, index by index, the form in which the modeler takes
// them.
struct Knots {
  std::vector<double> knots;
  std::vector<int> mults;
};
// Undoes the repetition of a flat knot vector: 0,0,0,0.5,1,1,1 becomes 0,0.5,1 with multiplicities
// 3,1,3. The input must not decrease, since a smaller value would be counted into the current
// knot. Each value is compared with the first of its run, so a chain of tiny steps cannot drift
// into one knot.
Knots Merge(const std::vector<double>& flat, double tol) {
  Knots out;
  for (double k : flat) {
    if (!out.knots.empty() && k - out.knots.back() <= tol) {
      ++out.mults.back();
    } else {
      out.knots.push_back(k);
      out.mults.push_back(1);
    }
  }
  return out;
}

// Converts the definition without its face limits. Null means the host surface has no valid NURBS
// value; data the modeler's constructor refuses throws and is caught in ToModelerSurface.
Handle(Geom_Surface) NurbsSurfaceOf(const AcGeNurbSurface& surface) {
  const auto& v = surface.kvsValue();
  if (v.status() != kvs::standin::GeNurbsStatus::kOk) return nullptr;
  const int nu = v.numControlPointsInU(), nv = v.numControlPointsInV();
  TColgp_Array2OfPnt poles(1, nu, 1, nv);
  TColStd_Array2OfReal weights(1, nu, 1, nv);
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const std::size_t k =
          static_cast<std::size_t>(j) * static_cast<std::size_t>(nu) + static_cast<std::size_t>(i);
      poles.SetValue(i + 1, j + 1, ToPnt(v.controlPoints()[k]));
      // Empty weights mean a non-rational surface, which equals one with every weight at 1.
      weights.SetValue(i + 1, j + 1, v.weights().empty() ? 1.0 : v.weights()[k]);
    }
  // The host's own knot tolerance decides which knots are equal, as the modeler requires strictly
  // increasing distinct knots.
  const Knots ku = Merge(v.knotsInU(), v.knotTolerance()), kv = Merge(v.knotsInV(), v.knotTolerance());
  TColStd_Array1OfReal knotsU(1, static_cast<int>(ku.knots.size())),
      knotsV(1, static_cast<int>(kv.knots.size()));
  TColStd_Array1OfInteger multsU(1, static_cast<int>(ku.knots.size())),
      multsV(1, static_cast<int>(kv.knots.size()));
  Fill(ku.knots, ku.mults, knotsU, multsU);
  Fill(kv.knots, kv.mults, knotsV, multsV);
  return new Geom_BSplineSurface(poles, weights, knotsU, knotsV, multsU, multsV, v.degreeInU(),
                                 v.degreeInV());
}

// Also sets lower and upper to the curve's interval, which ToModelerCurve uses as its bounds. On a
// null return they may hold no usable range.
Handle(Geom_Curve) NurbsCurveOf(const AcGeNurbCurve3d& curve, double& lower, double& upper) {
  kvs::standin::GeNurbsDef full;
  // The full form is expanded first, since the loops below index its points, weights and knots
  // directly.
  if (kvs::standin::GeNurbsFullForm(curve.kvsValue().def(), full) != kvs::standin::GeNurbsStatus::kOk)
    return nullptr;
  if (kvs::standin::GeNurbsInterval(full, lower, upper) != kvs::standin::GeNurbsStatus::kOk) return nullptr;
  const int n = static_cast<int>(full.numPoints());
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal weights(1, n);
  for (int i = 0; i < n; ++i) {
    // Points are stored as flat triples of coordinates, so point i begins at 3 * i.
    const double* p = &full.points[static_cast<std::size_t>(i) * 3];
    poles.SetValue(i + 1, gp_Pnt(p[0], p[1], p[2]));
    weights.SetValue(i + 1, full.weights.empty() ? 1.0 : full.weights[static_cast<std::size_t>(i)]);
  }
  const Knots k = Merge(full.knots, full.knotTol);
  TColStd_Array1OfReal knots(1, static_cast<int>(k.knots.size()));
  TColStd_Array1OfInteger mults(1, static_cast<int>(k.knots.size()));
  Fill(k.knots, k.mults, knots, mults);
  return new Geom_BSplineCurve(poles, weights, knots, mults, full.degree);
}

}  // namespace

// Returns a new surface that the caller owns, or null on failure. The face's orientation is not
// applied, and FaceSurfaceAgrees covers only the turn made by FrameOf, so a caller wanting the
// face's outward side must consider both.
AcGeSurface* FaceSurface(const TopoDS_Face& face) {
  try {
    // Standard_True restricts the adaptor to the face's own bounds; otherwise a plane or cylinder
    // would report an infinite range.
    BRepAdaptor_Surface adaptor(face, Standard_True);
    const double u0 = adaptor.FirstUParameter(), u1 = adaptor.LastUParameter();
    const double v0 = adaptor.FirstVParameter(), v1 = adaptor.LastVParameter();
    switch (adaptor.GetType()) {
      case GeomAbs_Plane: {
        const gp_Ax3 ax = adaptor.Plane().Position();
        // Passing both in-plane axes keeps u and v as they are even for a left-handed frame, so no
        // sense is needed here.
        auto* plane = new AcGePlaneSurface(ToPoint(ax.Location()), ToVector(ax.XDirection()),
                                           ToVector(ax.YDirection()));
        return new AcGeExternalBoundedSurface(plane, Range(u0, u1), Range(v0, v1));
      }
      case GeomAbs_Cylinder: {
        const gp_Cylinder c = adaptor.Cylinder();
        const Frame f = FrameOf(c.Position());
        auto* base =
            new AcGeCylinder(c.Radius(), f.origin, f.axis, f.ref, Range(f.sense * v0, f.sense * v1), u0, u1);
        // The host cylinder takes height first and angle second, the reverse of the modeler's u
        // and v. The cone, sphere and torus below swap them in the same way.
        return new AcGeExternalBoundedSurface(base, Range(f.sense * v0, f.sense * v1), Range(u0, u1));
      }
      case GeomAbs_Cone: {
        const gp_Cone c = adaptor.Cone();
        const Frame f = FrameOf(c.Position());
        // The modeler's v runs along the slant, so height is v times the cosine: at a half angle
        // of 60 degrees, v from 0 to 2 spans heights 0 to 1. With the axis turned, that becomes -1
        // to 0, and the sine changes sign too so that the radius still grows towards the same end.
        const double ca = std::cos(c.SemiAngle()), sa = std::sin(c.SemiAngle()) * f.sense;
        const AcGeInterval height = Range(f.sense * v0 * ca, f.sense * v1 * ca);
        auto* base = new AcGeCone(ca, sa, f.origin, c.RefRadius(), f.axis, f.ref, height, u0, u1);
        return new AcGeExternalBoundedSurface(base, height, Range(u0, u1));
      }
      case GeomAbs_Sphere: {
        const gp_Sphere s = adaptor.Sphere();
        const Frame f = FrameOf(s.Position());
        // Here v is the latitude, so turning the axis swaps north and south: latitudes 0 to 90
        // degrees become -90 to 0 for a left-handed frame.
        auto* base = new AcGeSphere(s.Radius(), f.origin, f.axis, f.ref, f.sense * v0, f.sense * v1, u0, u1);
        return new AcGeExternalBoundedSurface(base, Range(f.sense * v0, f.sense * v1), Range(u0, u1));
      }
      case GeomAbs_Torus: {
        const gp_Torus t = adaptor.Torus();
        const Frame f = FrameOf(t.Position());
        auto* base = new AcGeTorus(t.MajorRadius(), t.MinorRadius(), f.origin, f.axis, f.ref, f.sense * v0,
                                   f.sense * v1, u0, u1);
        return new AcGeExternalBoundedSurface(base, Range(f.sense * v0, f.sense * v1), Range(u0, u1));
      }
      default: {
        auto nurbs = std::make_unique<AcGeNurbSurface>();
        if (!FaceNurbs(face, *nurbs)) return nullptr;
        AcGeInterval iu, iv;
        // The envelope is read from the converted surface, which FaceBSpline has already cut down
        // to the face's bounds.
        nurbs->getEnvelope(iu, iv);
        return new AcGeExternalBoundedSurface(nurbs.release(), iu, iv);
      }
    }
  } catch (...) {
    return nullptr;
  }
}

// Tells whether FaceSurface kept the direction of the surface's natural normal. That fails only
// where FrameOf turned the axis, that is, for a left-handed cylinder, cone, sphere or torus.
// Planes and NURBS keep their u and v and so agree, and an exception also answers true.
bool FaceSurfaceAgrees(const TopoDS_Face& face) {
  try {
    // Only the kind of surface and its frame are needed, so the face's bounds are not computed.
    BRepAdaptor_Surface adaptor(face, Standard_False);
    const GeomAbs_SurfaceType type = adaptor.GetType();
    if (type == GeomAbs_Plane || !IsAnalyticType(type)) return true;
    switch (type) {
      case GeomAbs_Cylinder:
        return adaptor.Cylinder().Position().Direct();
      case GeomAbs_Cone:
        return adaptor.Cone().Position().Direct();
      case GeomAbs_Sphere:
        return adaptor.Sphere().Position().Direct();
      case GeomAbs_Torus:
        return adaptor.Torus().Position().Direct();
      default:
        return true;
    }
  } catch (...) {
    return true;
  }
}

// Works for analytic faces too, since FaceBSpline converts any surface it can trim.
bool FaceNurbs(const TopoDS_Face& face, AcGeNurbSurface& nurbs) {
  try {
    const Handle(Geom_BSplineSurface) s = FaceBSpline(face);
    return !s.IsNull() && ReadNurbs(s, nurbs);
  } catch (...) {
    return false;
  }
}

// Returns a new curve that the caller owns, or null. It runs from the edge's first parameter to
// its last whatever the edge's orientation, so a reversed edge is not turned round.
AcGeCurve3d* EdgeCurve(const TopoDS_Edge& edge) {
  try {
    // A degenerated edge has shrunk to a point and has no 3D curve to convert.
    if (BRep_Tool::Degenerated(edge)) return nullptr;
    BRepAdaptor_Curve adaptor(edge);
    const double t0 = adaptor.FirstParameter(), t1 = adaptor.LastParameter();
    switch (adaptor.GetType()) {
      case GeomAbs_Line:
        // The segment is built from its end points, so the edge's own parameter values are not
        // carried over, unlike the start and end angles of arcs.
        return new AcGeLineSeg3d(ToPoint(adaptor.Value(t0)), ToPoint(adaptor.Value(t1)));
      case GeomAbs_Circle: {
        const gp_Circ c = adaptor.Circle();
        return new AcGeCircArc3d(ToPoint(c.Location()), ToVector(c.Position().Direction()),
                                 ToVector(c.Position().XDirection()), c.Radius(), t0, t1);
      }
      case GeomAbs_Ellipse: {
        const gp_Elips e = adaptor.Ellipse();
        return new AcGeEllipArc3d(ToPoint(e.Location()), ToVector(e.Position().XDirection()),
                                  ToVector(e.Position().YDirection()), e.MajorRadius(), e.MinorRadius(), t0,
                                  t1);
      }
      default:
        break;
    }
    double first = 0.0, last = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (curve.IsNull()) return nullptr;
    // Trimming leaves just the edge's part of the curve. The copy lets SetNotPeriodic work without
    // touching geometry held by the body.
    Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(
        GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(curve, first, last))->Copy());
    if (b.IsNull()) return nullptr;
    if (b->IsPeriodic()) b->SetNotPeriodic();
    AcGePoint3dArray points;
    AcGeDoubleArray weights, knots;
    for (int i = 1; i <= b->NbPoles(); ++i) {
      points.append(ToPoint(b->Pole(i)));
      // Weights stay empty for a non-rational curve, matching how ReadNurbs treats surfaces.
      if (b->IsRational()) weights.append(b->Weight(i));
    }
    const TColStd_Array1OfReal& seq = b->KnotSequence();
    for (int i = seq.Lower(); i <= seq.Upper(); ++i) knots.append(seq.Value(i));
    return new AcGeNurbCurve3d(b->Degree(), AcGeKnotVector(knots), points, weights);
  } catch (...) {
    return nullptr;
  }
}

// Gives the modeler's form of the curve and what is needed to bring its parameter back to the
// host's. The modeler's curve is often longer than the host's, so callers must apply the bounds
// themselves. A null curve means there is no form for it, and the other fields are then not to be
// used.
ModelerCurve ToModelerCurve(const AcGeCurve3d& curve) {
  ModelerCurve m;
  try {
    switch (static_cast<int>(curve.type())) {
      case AcGe::kLine3d:
      case AcGe::kRay3d: {
        const bool ray = curve.type() == AcGe::kRay3d;
        const AcGePoint3d p = ray ? static_cast<const AcGeRay3d&>(curve).pointOnLine()
                                  : static_cast<const AcGeLine3d&>(curve).pointOnLine();
        const AcGeVector3d d = ray ? static_cast<const AcGeRay3d&>(curve).direction()
                                   : static_cast<const AcGeLine3d&>(curve).direction();
        // Written as a negated comparison so that a NaN length is refused along with zero.
        if (!(d.length() > 0.0)) return m;
        m.curve = new Geom_Line(ToPnt(p), ToDir(d));
        // The modeler measures distance along a unit direction, the host multiples of d. With d of
        // length 2, a distance of 6 is parameter 3.
        m.scale = 1.0 / d.length();
        // A ray ends on one side only, while a line keeps both sides open.
        m.boundedBelow = ray;
        return m;
      }
      case AcGe::kLineSeg3d: {
        const auto& s = static_cast<const AcGeLineSeg3d&>(curve);
        const AcGeVector3d d = s.endPoint() - s.startPoint();
        if (!(d.length() > 0.0)) return m;
        m.curve = new Geom_Line(ToPnt(s.startPoint()), ToDir(d));
        m.scale = 1.0 / d.length();
        // A segment's parameter runs from 0 to 1: for one of length 5, the distance 5 scaled by
        // 1/5 reaches exactly this bound.
        m.upper = 1.0;
        m.boundedBelow = m.boundedAbove = true;
        return m;
      }
      case AcGe::kCircArc3d: {
        const auto& a = static_cast<const AcGeCircArc3d&>(curve);
        // Using refVec as the X direction puts angle zero at the same place in both systems, so
        // angles need no offset.
        m.curve =
            new Geom_Circle(gp_Ax2(ToPnt(a.center()), ToDir(a.normal()), ToDir(a.refVec())), a.radius());
        m.lower = a.startAng();
        m.upper = a.endAng();
        // The modeler reports angles within one turn from zero, while the host's range may start
        // elsewhere. The angular flag tells the caller to shift by whole turns before testing the
        // bounds.
        m.boundedBelow = m.boundedAbove = m.angular = true;
        return m;
      }
      case AcGe::kEllipArc3d: {
        const auto& e = static_cast<const AcGeEllipArc3d&>(curve);
        m.curve = new Geom_Ellipse(gp_Ax2(ToPnt(e.center()), ToDir(e.normal()), ToDir(e.majorAxis())),
                                   e.majorRadius(), e.minorRadius());
        m.lower = e.startAng();
        m.upper = e.endAng();
        m.boundedBelow = m.boundedAbove = m.angular = true;
        return m;
      }
      case AcGe::kNurbCurve3d:
        m.curve = NurbsCurveOf(static_cast<const AcGeNurbCurve3d&>(curve), m.lower, m.upper);
        m.boundedBelow = m.boundedAbove = true;
        return m;
      case AcGe::kExternalCurve3d: {
        AcGeCurve3d* native = nullptr;
        static_cast<const AcGeExternalCurve3d&>(curve).isNativeCurve(native);
        // isNativeCurve hands out a curve that must be freed here. The result stays valid
        // afterwards, because the modeler's curve is built from copied values.
        const std::unique_ptr<AcGeCurve3d> owned(native);
        return owned ? ToModelerCurve(*owned) : m;
      }
      default:
        return m;
    }
  } catch (...) {
    return ModelerCurve{};
  }
}

// Carries over only placement and size for the analytic kinds: a host cylinder of limited height
// becomes an endless one. A caller must therefore check its points against the host surface, as
// AcGeCurveSurfInt does. Null means the kind has no form here or the modeler refused the values.
Handle(Geom_Surface) ToModelerSurface(const AcGeSurface& surface) {
  try {
    switch (static_cast<int>(surface.type())) {
      case AcGe::kPlane: {
        const auto& p = static_cast<const AcGePlaneSurface&>(surface);
        AcGePoint3d origin;
        AcGeVector3d x, y;
        p.getCoordSystem(origin, x, y);
        // gp_Ax3 takes the normal before the X direction, and the normal comes from x cross y to
        // keep the host's facing. Lengths of x and y are lost, so the modeler's u and v are plain
        // distances.
        return new Geom_Plane(gp_Ax3(ToPnt(origin), ToDir(x.crossProduct(y)), ToDir(x)));
      }
      case AcGe::kSphere: {
        const auto& s = static_cast<const AcGeSphere&>(surface);
        return new Geom_SphericalSurface(gp_Ax3(ToPnt(s.center()), ToDir(s.northAxis()), ToDir(s.refAxis())),
                                         s.radius());
      }
      case AcGe::kCylinder: {
        const auto& c = static_cast<const AcGeCylinder&>(surface);
        return new Geom_CylindricalSurface(
            gp_Ax3(ToPnt(c.origin()), ToDir(c.axisOfSymmetry()), ToDir(c.refAxis())), c.radius());
      }
      case AcGe::kTorus: {
        const auto& t = static_cast<const AcGeTorus&>(surface);
        return new Geom_ToroidalSurface(
            gp_Ax3(ToPnt(t.center()), ToDir(t.axisOfSymmetry()), ToDir(t.refAxis())), t.majorRadius(),
            t.minorRadius());
      }
      case AcGe::kCone: {
        const auto& c = static_cast<const AcGeCone&>(surface);
        // The modeler throws on a half angle of zero or a right angle, and the catch below turns
        // that into null.
        return new Geom_ConicalSurface(
            gp_Ax3(ToPnt(c.baseCenter()), ToDir(c.axisOfSymmetry()), ToDir(c.refAxis())), c.halfAngle(),
            c.baseRadius());
      }
      case AcGe::kNurbSurface:
        return NurbsSurfaceOf(static_cast<const AcGeNurbSurface&>(surface));
      case AcGe::kExternalBoundedSurface: {
        AcGeSurface* base = nullptr;
        static_cast<const AcGeExternalBoundedSurface&>(surface).getBaseSurface(base);
        // The base surface is freed on return, which is fine because the modeler's surface holds
        // its own values. The bounds of the wrapper are not carried over.
        const std::unique_ptr<AcGeSurface> owned(base);
        return owned ? ToModelerSurface(*owned) : nullptr;
      }
      default:
        return nullptr;
    }
  } catch (...) {
    return nullptr;
  }
}

}  // namespace kvs::standin::host::solid
