// DXF groups of the hatch: settings, the loops in polyline or edge form with their boundary objects,
// the pattern, then the gradient. The hatch lies in the XY plane: 10 its elevation point (the origin)
// and 210 the z axis; a record of another plane cannot be read.
//
// What the format has no group for is not written: the origin of a pattern other than a user-defined
// one (a user-defined pattern's lines carry it), the pattern scale of a user-defined pattern and the
// spacing of the others (41 is the one the pattern type uses), and the gradient's type. Arc edges read
// back with the x axis as their reference; angles are written in degrees, clockwise arcs and ellipses
// with the format's mirrored angles.
#include <Host/AcDbHatch.h>

#include "dxf/DxfForm.h"
#include "dxf/EntityGroups.h"
#include "entities/EntitySupport.h"

#include <GeoCore/GeCurveMath.h>
#include <Host/AcGeNurbCurve.h>

#include <cmath>
#include <numbers>

namespace dxf = kvs::standin::host::dxf;
using kvs::standin::host::Finite;

KVS_HOST_DXF_FORM(AcDbHatch)

namespace {

// The type alone decides the cast, with no check of the curve's class, so type and curve must
// belong together. ReadEdge takes the groups strictly in the order written here; a change of order
// on one side needs the same change on the other.
void WriteEdge(AcDbDxfFiler& filer, int type, const AcGeCurve2d& curve) {
  filer.writeInt16(72, static_cast<Adesk::Int16>(type));
  switch (type) {
    case AcDbHatch::kLine: {
      const auto& line = static_cast<const AcGeLineSeg2d&>(curve);
      filer.writePoint2d(10, line.startPoint());
      filer.writePoint2d(11, line.endPoint());
      break;
    }
    case AcDbHatch::kCirArc: {
      // Counter-clockwise: the angles from the x axis; clockwise: measured clockwise from it.
      const auto& arc = static_cast<const AcGeCircArc2d&>(curve);
      // The arc's own angles start at its reference vector, the written ones at the x axis. With
      // the reference along +y and a start of 0, a counter-clockwise arc writes 90 and a clockwise
      // one -90, as +y lies a quarter turn back when measured clockwise.
      const double ref = std::atan2(arc.refVec().y, arc.refVec().x);
      const double sign = arc.isClockWise() ? -1.0 : 1.0;
      filer.writePoint2d(10, arc.center());
      filer.writeDouble(40, arc.radius());
      filer.writeDouble(50, dxf::Degrees(arc.startAng() + sign * ref));
      filer.writeDouble(51, dxf::Degrees(arc.endAng() + sign * ref));
      // The flag is 1 for counter-clockwise, the reverse of isClockWise(); ReadEdge turns it back.
      filer.writeInt16(73, arc.isClockWise() ? 0 : 1);
      break;
    }
    case AcDbHatch::kEllArc: {
      const auto& arc = static_cast<const AcGeEllipArc2d&>(curve);
      // Group 11 is a vector from the centre, not a point in the plane, and its length carries the
      // major radius. Group 40 is then only a ratio: radii 4 and 2 write a vector of length 4 and
      // 0.5, and ReadEdge gets 4 * 0.5 = 2 back.
      const AcGeVector2d major = arc.majorAxis() * arc.majorRadius();
      filer.writePoint2d(10, arc.center());
      filer.writePoint2d(11, AcGePoint2d(major.x, major.y));
      filer.writeDouble(40, arc.majorRadius() > 0.0 ? arc.minorRadius() / arc.majorRadius() : 0.0);
      // No reference offset is added here: these angles start at the major axis, which group 11
      // has already given.
      filer.writeDouble(50, dxf::Degrees(arc.startAng()));
      filer.writeDouble(51, dxf::Degrees(arc.endAng()));
      filer.writeInt16(73, arc.isClockWise() ? 0 : 1);
      break;
    }
    default: {
      // Only NURBS splines reach here (dxfOutFields refuses the others). Fit data is written as fit
      // points and tangents alone; its control data is computed again on reading.
      const auto& spline = static_cast<const AcGeNurbCurve2d&>(curve);
      int degree = spline.degree();
      bool rational = false, periodic = false;
      AcGeKnotVector knots;
      AcGePoint2dArray points, fitPoints;
      AcGeDoubleArray weights;
      AcGeTol fitTol;
      bool tangents = false;
      AcGeVector2d startTangent, endTangent;
      // In the fit branch knots, points and weights stay empty, so 95 and 96 are written as 0.
      // That is how ReadEdge tells the fit form from the definition form.
      if (spline.hasFitData()) {
        spline.getFitData(fitPoints, degree, fitTol, tangents, startTangent, endTangent);
      } else {
        spline.getDefinitionData(degree, rational, periodic, knots, points, weights);
        // Without exactly one weight per point the spline is written as non-rational; the loop
        // below would otherwise index past the weights.
        rational = rational && weights.length() == points.length();
      }
      filer.writeInt32(94, degree);
      filer.writeInt16(73, rational ? 1 : 0);
      filer.writeInt16(74, periodic ? 1 : 0);
      filer.writeInt32(95, knots.length());
      filer.writeInt32(96, points.length());
      // Knots come as one run, but each weight follows its own point, so ReadEdge has to take 10
      // and 42 in pairs.
      for (int i = 0; i < knots.length(); ++i) filer.writeDouble(40, knots[i]);
      for (int i = 0; i < points.length(); ++i) {
        filer.writePoint2d(10, points[i]);
        if (rational) filer.writeDouble(42, weights[i]);
      }
      filer.writeInt32(97, fitPoints.length());
      for (int i = 0; i < fitPoints.length(); ++i) filer.writePoint2d(11, fitPoints[i]);
      // The tangents are written as a pair or not at all, and ReadEdge uses them only when both
      // are there.
      if (tangents) {
        filer.writePoint2d(12, AcGePoint2d(startTangent.x, startTangent.y));
        filer.writePoint2d(13, AcGePoint2d(endTangent.x, endTangent.y));
      }
      break;
    }
  }
}

AcGeVector2d Vector(const AcGePoint2d& p) { return AcGeVector2d(p.x, p.y); }

// The edge of the type read next; null for data that makes no edge.
std::shared_ptr<AcGeCurve2d> ReadEdge(dxf::GroupCursor& c, int& type) {
  // Here 72 is the edge's type, while in a polyline loop the same code tells whether bulges
  // follow. On failure the cursor stays where the reading stopped, so the caller has to give up
  // the whole hatch.
  Adesk::Int64 kind = 0;
  if (!c.takeInt(72, kind)) return nullptr;
  type = static_cast<int>(kind);
  AcGePoint2d p0, p1;
  double r = 0.0, start = 0.0, end = 0.0;
  // An edge without group 73 counts as counter-clockwise.
  Adesk::Int64 ccw = 1;
  switch (kind) {
    case AcDbHatch::kLine:
      if (!c.takePoint2d(10, p0) || !c.takePoint2d(11, p1)) return nullptr;
      return std::make_shared<AcGeLineSeg2d>(p0, p1);
    case AcDbHatch::kCirArc:
      if (!c.takePoint2d(10, p0) || !c.takeReal(40, r) || !c.takeReal(50, start) || !c.takeReal(51, end)) return nullptr;
      c.takeInt(73, ccw);
      // Written as !(r > 0.0) so that a NaN radius is refused too; r <= 0.0 would be false for it
      // and let it pass.
      if (!(r > 0.0) || !Finite(r) || !Finite(start) || !Finite(end)) return nullptr;
      return std::make_shared<AcGeCircArc2d>(p0, r, dxf::Radians(start), dxf::Radians(end), AcGeVector2d::kXAxis,
                                             ccw == 0);
    case AcDbHatch::kEllArc: {
      if (!c.takePoint2d(10, p0) || !c.takePoint2d(11, p1) || !c.takeReal(40, r) || !c.takeReal(50, start) ||
          !c.takeReal(51, end))
        return nullptr;
      c.takeInt(73, ccw);
      const AcGeVector2d major = Vector(p1);
      const double length = major.length();
      if (!(length > 0.0) || !Finite(length) || !(r > 0.0) || !Finite(r) || !Finite(start) || !Finite(end))
        return nullptr;
      const AcGeVector2d axis = major / length;
      // The ellipse gets no clockwise flag; the side its minor axis lies on carries the direction.
      // For a major axis of (1, 0) the minor is (0, 1) counter-clockwise and (0, -1) clockwise.
      const AcGeVector2d minor = ccw != 0 ? AcGeVector2d(-axis.y, axis.x) : AcGeVector2d(axis.y, -axis.x);
      return std::make_shared<AcGeEllipArc2d>(p0, axis, minor, length, length * r, dxf::Radians(start),
                                              dxf::Radians(end));
    }
    case AcDbHatch::kSpline: {
      Adesk::Int64 degree = 0, rational = 0, periodic = 0;
      std::size_t knotCount = 0, pointCount = 0, fitCount = 0;
      // takeCount limits both counts to the groups left, so a huge count in the data fails here
      // and not in the loops below.
      if (!c.takeInt(94, degree) || !c.takeInt(73, rational) || !c.takeInt(74, periodic) ||
          !c.takeCount(95, knotCount) || !c.takeCount(96, pointCount))
        return nullptr;
      // The range is checked on the 64-bit value, before the casts to int below could cut it down
      // to a degree that looks valid.
      if (degree < 1 || degree > kvs::standin::kGeNurbsMaxDegree) return nullptr;
      AcGeKnotVector knots;
      AcGePoint2dArray points, fitPoints;
      AcGeDoubleArray weights;
      for (std::size_t i = 0; i < knotCount; ++i) {
        double k = 0.0;
        if (!c.takeReal(40, k)) return nullptr;
        knots.append(k);
      }
      for (std::size_t i = 0; i < pointCount; ++i) {
        AcGePoint2d p;
        double w = 1.0;
        if (!c.takePoint2d(10, p) || (rational && !c.takeReal(42, w))) return nullptr;
        points.append(p);
        if (rational) weights.append(w);
      }
      // 97 is also the code of the loop's boundary object count. WriteEdge writes the spline's own
      // 97 even when it is 0, so the first 97 after a spline's points is its fit count and the
      // loop's comes after it.
      if (c.peek() == 97 && !c.takeCount(97, fitCount)) return nullptr;
      for (std::size_t i = 0; i < fitCount; ++i) {
        AcGePoint2d p;
        if (!c.takePoint2d(11, p)) return nullptr;
        fitPoints.append(p);
      }
      AcGePoint2d startTangent, endTangent;
      // The single & is needed: both takes have to run. With && a missing 12 would leave 13
      // unread, and the next edge or the loop's 97 would not be found.
      const bool tangents = c.takePoint2d(12, startTangent) & c.takePoint2d(13, endTangent);
      // One form or the other, and a definition whose counts fit.
      const bool definition = pointCount > 0 || knotCount > 0;
      // The comparison refuses both mixed and empty splines. Points together with fit points give
      // true == true, and neither of them gives false == false; only one form alone goes on.
      if (definition == (fitCount > 0) ||
          (definition && !kvs::standin::GeNurbsComplete(static_cast<int>(degree), knotCount, pointCount,
                                                        weights.length())))
        return nullptr;
      auto spline = std::make_shared<AcGeNurbCurve2d>();
      if (definition) {
        spline->set(static_cast<int>(degree), knots, points, weights, periodic != 0);
      } else {
        // The fit tolerance has no group of its own in WriteEdge, so the global one is used on
        // reading.
        spline->setFitData(fitPoints, static_cast<int>(degree), AcGeContext::gTol);
        if (tangents) spline->setFitTangents(Vector(startTangent), Vector(endTangent));
      }
      return spline;
    }
    default:
      return nullptr;
  }
}

// A loop's groups: 92 its type, then the polyline form (72 whether bulges follow, 73 closed, 93 the
// vertex count, each vertex 10 and its bulge 42) or the edge form (93 the edge count, the edges), then
// 97 the boundary objects' count and each one's 330.
void WriteLoop(AcDbDxfFiler& filer, const AcDbHatch::Loop& loop) {
  // ReadLoop picks the form from the kPolyline bit of this type, while the branch below goes by
  // loop.polyline. The two have to agree, or the loop is read in the wrong form.
  filer.writeInt32(92, loop.type);
  if (loop.polyline) {
    const bool bulges = !loop.bulges.empty();
    filer.writeInt16(72, bulges ? 1 : 0);
    // Each polyline loop is written as closed; ReadLoop takes the flag only to get past it.
    filer.writeInt16(73, 1);
    filer.writeInt32(93, static_cast<Adesk::Int32>(loop.vertices.size()));
    for (std::size_t i = 0; i < loop.vertices.size(); ++i) {
      filer.writePoint2d(10, loop.vertices[i]);
      // bulges is either empty or has one entry per vertex; the index relies on that.
      if (bulges) filer.writeDouble(42, loop.bulges[i]);
    }
  } else {
    filer.writeInt32(93, static_cast<Adesk::Int32>(loop.edges.size()));
    // edgeTypes runs parallel to edges, and no edge may be null.
    for (std::size_t i = 0; i < loop.edges.size(); ++i) WriteEdge(filer, loop.edgeTypes[i], *loop.edges[i]);
  }
  filer.writeInt32(97, static_cast<Adesk::Int32>(loop.sources.size()));
  for (const AcDbObjectId& id : loop.sources) filer.writeObjectId(AcDb::kDxfSoftPointerId, id);
}

// The loop read next; false for groups that make no loop the hatch accepts (as appendLoop checks it).
bool ReadLoop(dxf::GroupCursor& c, AcDbHatch::Loop& loop) {
  // On false the cursor and the loop are left half-way, so dxfInFields drops the whole record and
  // does not try the next loop.
  Adesk::Int64 type = 0;
  if (!c.takeInt(92, type)) return false;
  loop.type = static_cast<Adesk::Int32>(type);
  loop.polyline = (loop.type & AcDbHatch::kPolyline) != 0;
  std::size_t count = 0;
  if (loop.polyline) {
    Adesk::Int64 bulges = 0, closed = 1;
    c.takeInt(72, bulges);
    c.takeInt(73, closed);
    // A vertex takes two groups when bulges follow, else one. With 7 groups left a count of 4
    // bulged vertices is refused, since 7 / 2 gives 3.
    if (!c.takeCount(93, count, bulges ? 2 : 1) || count < 2) return false;
    for (std::size_t i = 0; i < count; ++i) {
      AcGePoint2d p;
      double bulge = 0.0;
      if (!c.takePoint2d(10, p) || (bulges && !c.takeReal(42, bulge))) return false;
      if (!Finite(p.x) || !Finite(p.y) || !Finite(bulge)) return false;
      loop.vertices.push_back(p);
      // Without the flag bulges stays empty, which is what makes WriteLoop write 72 as 0 again.
      if (bulges) loop.bulges.push_back(bulge);
    }
  } else {
    // Two groups per edge is only a lower bound, as even a line takes three (72, 10 and 11). It
    // keeps the count reasonable; a real shortfall shows up in ReadEdge.
    if (!c.takeCount(93, count, 2) || count == 0) return false;
    for (std::size_t i = 0; i < count; ++i) {
      int edgeType = 0;
      std::shared_ptr<AcGeCurve2d> edge = ReadEdge(c, edgeType);
      if (!edge) return false;
      loop.edges.push_back(std::move(edge));
      loop.edgeTypes.push_back(edgeType);
    }
  }
  // The boundary objects are optional: a loop without a 97 has none.
  if (c.peek() == 97) {
    if (!c.takeCount(97, count)) return false;
    for (std::size_t i = 0; i < count; ++i) {
      const dxf::Group* source = c.take(AcDb::kDxfSoftPointerId);
      if (!source) return false;
      loop.sources.push_back(source->id);
    }
  }
  return true;
}

}  // namespace

// The splines are checked before the parent writes its part, so a hatch that is refused leaves no
// half-written record in the filer.
Acad::ErrorStatus AcDbHatch::dxfOutFields(AcDbDxfFiler* filer) const {
  // Only NURBS splines have a written form.
  for (const Loop& loop : m_data.loops)
    for (std::size_t i = 0; i < loop.edges.size(); ++i)
      if (loop.edgeTypes[i] == kSpline && loop.edges[i]->type() != AcGe::kNurbCurve2d) return Acad::eNotImplementedYet;
  return dxf::WriteAfterParent(filer, [&] { return AcDbEntity::dxfOutFields(filer); }, [&] {
    const Data& d = m_data;
    // A gradient is marked as solid too, which leaves out all the pattern groups from 52 to 79;
    // its own groups come after the seed count.
    const bool solid = isSolidFill() || isGradient();
    filer->writeString(AcDb::kDxfSubclass, u"AcDbHatch");
    filer->writePoint3d(10, AcGePoint3d::kOrigin);
    filer->writeVector3d(AcDb::kDxfNormalX, AcGeVector3d::kZAxis);
    filer->writeString(2, d.patternName);
    filer->writeInt16(70, solid ? 1 : 0);
    filer->writeInt16(71, d.associative ? 1 : 0);
    filer->writeInt32(91, static_cast<Adesk::Int32>(d.loops.size()));
    for (const Loop& loop : d.loops) WriteLoop(*filer, loop);
    filer->writeInt16(75, static_cast<Adesk::Int16>(d.style));
    filer->writeInt16(76, static_cast<Adesk::Int16>(d.patternType));
    if (!solid) {
      const bool user = d.patternType == kUserDefined;
      filer->writeDouble(52, dxf::Degrees(d.patternAngle));
      filer->writeDouble(41, user ? d.patternSpace : d.patternScale);
      filer->writeInt16(77, d.patternDouble ? 1 : 0);
      // A user-defined pattern's lines: through the origin at the angle, the spacing apart (a second set
      // a quarter turn on when double). The lines of other patterns come from their files.
      const int lines = user ? (d.patternDouble ? 2 : 1) : 0;
      filer->writeInt16(78, static_cast<Adesk::Int16>(lines));
      for (int i = 0; i < lines; ++i) {
        // The second line set of a double pattern is the first one turned by 90 degrees.
        const double angle = d.patternAngle + i * std::numbers::pi / 2;
        filer->writeDouble(53, dxf::Degrees(angle));
        filer->writeDouble(43, d.origin.x);
        filer->writeDouble(44, d.origin.y);
        // 45 and 46 are the step from one line to the next, at right angles to the line. With
        // angle 0 and spacing 2 the first set steps by (0, 2) and the second, at 90 degrees, by
        // (-2, 0).
        filer->writeDouble(45, -std::sin(angle) * d.patternSpace);
        filer->writeDouble(46, std::cos(angle) * d.patternSpace);
        // Zero dash lengths: the lines are continuous.
        filer->writeInt16(79, 0);
      }
    }
    // No seed points are written, but the count is; the reader expects one group 10 for each seed
    // counted.
    filer->writeInt32(98, 0);
    if (isGradient()) {
      // A nonzero 450 is what makes dxfInFields read a gradient object.
      filer->writeInt32(450, 1);
      filer->writeInt32(451, 0);
      filer->writeInt32(452, d.oneColorMode ? 1 : 0);
      filer->writeInt32(453, static_cast<Adesk::Int32>(d.gradientColors.size()));
      // This angle is written in radians, unlike the pattern angle in 52, and dxfInFields takes it
      // without converting. Both sides have to change together.
      filer->writeDouble(460, d.gradientAngle);
      filer->writeDouble(461, d.gradientShift);
      filer->writeDouble(462, d.shadeTint);
      for (std::size_t i = 0; i < d.gradientColors.size(); ++i) {
        // gradientValues runs parallel to gradientColors, one position for each colour.
        filer->writeDouble(463, d.gradientValues[i]);
        filer->writeUInt32(421, d.gradientColors[i].color());
      }
      filer->writeString(470, d.gradientName);
    }
  });
}

// The record is built in a local Data and moved into m_data only as the last step, so a refusal on
// the way leaves the hatch's own data untouched. The cursor does not search: each take looks only
// at the next group, so the order here has to follow dxfOutFields.
Acad::ErrorStatus AcDbHatch::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbEntity::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbHatch", groups); status != Acad::eOk)
      return status;
    dxf::GroupCursor c(groups);
    Data d;
    AcGePoint3d elevation, normal(0, 0, 1);
    Adesk::Int64 value = 0;
    c.takePoint(10, elevation);
    c.takePoint(210, normal);
    // Only the normal's direction counts, so (0, 0, 2) passes. The test !(normal.z > 0.0) refuses
    // a NaN as well as a downward normal.
    if (!elevation.isEqualTo(AcGePoint3d::kOrigin) || normal.x != 0.0 || normal.y != 0.0 || !(normal.z > 0.0))
      return dxf::Unreadable(*filer);
    if (const dxf::Group* name = c.take(2)) d.patternName = name->text;
    // The fill flag is not kept, as dxfOutFields works it out afresh, but it must be consumed:
    // left in place, it would make the take of 71 fail.
    c.takeInt(70, value);
    if (c.takeInt(71, value)) d.associative = value != 0;
    std::size_t loops = 0;
    // Each loop needs at least its 92 and 93, hence two groups per loop.
    if (!c.takeCount(91, loops, 2)) return dxf::Unreadable(*filer);
    for (std::size_t i = 0; i < loops; ++i) {
      Loop loop;
      if (!ReadLoop(c, loop)) return dxf::Unreadable(*filer);
      d.loops.push_back(std::move(loop));
    }
    Adesk::Int64 style = kNormal, patternType = kPreDefined;
    c.takeInt(75, style);
    c.takeInt(76, patternType);
    // Checked before the casts, so that no value outside the enumerators gets into the enums.
    if (style < kNormal || style > kIgnore || patternType < kUserDefined || patternType > kCustomDefined)
      return dxf::Unreadable(*filer);
    d.style = static_cast<HatchStyle>(style);
    d.patternType = static_cast<HatchPatternType>(patternType);
    double angle = 0.0, scale = 1.0;
    if (c.takeReal(52, angle)) d.patternAngle = dxf::Radians(angle);
    // Group 41 goes into the one field its pattern type uses; the other keeps its default.
    if (c.takeReal(41, scale)) (d.patternType == kUserDefined ? d.patternSpace : d.patternScale) = scale;
    if (c.takeInt(77, value)) d.patternDouble = value != 0;
    std::size_t lines = 0;
    // The peek tells a missing count, which means no lines, from one the remaining groups cannot
    // hold, which is an error.
    if (c.peek() == 78 && !c.takeCount(78, lines)) return dxf::Unreadable(*filer);
    // Only a line's base point is used. Its other groups, such as the step and the dashes, are
    // skipped up to the next line's 53 or a group that can follow the list: 47, 98 or 450.
    for (std::size_t i = 0; i < lines; ++i) {
      double x = 0.0, y = 0.0;
      if (!c.take(53) || !c.takeReal(43, x) || !c.takeReal(44, y)) return dxf::Unreadable(*filer);
      // The first line's base point is the origin of a user-defined pattern.
      if (i == 0 && d.patternType == kUserDefined) d.origin.set(x, y);
      while (!c.atEnd() && c.peek() != 53 && c.peek() != 98 && c.peek() != 450 && c.peek() != 47) c.take(c.peek());
    }
    // dxfOutFields writes no 47, but one that stands here has to be passed to reach the seed
    // count.
    c.take(47);
    std::size_t seeds = 0;
    if (c.peek() == 98 && !c.takeCount(98, seeds)) return dxf::Unreadable(*filer);
    // Seed points are consumed and not kept.
    for (std::size_t i = 0; i < seeds; ++i)
      if (!c.take(10)) return dxf::Unreadable(*filer);
    if (c.takeInt(450, value) && value != 0) {
      d.objectType = kGradientObject;
      c.takeInt(451, value);
      if (c.takeInt(452, value)) d.oneColorMode = value != 0;
      std::size_t colors = 0;
      // Each colour needs at least its 463 and 421, and more than two colours are refused.
      if (!c.takeCount(453, colors, 2) || colors > 2) return dxf::Unreadable(*filer);
      c.takeReal(460, d.gradientAngle);
      double real = 0.0;
      if (c.takeReal(461, real)) d.gradientShift = static_cast<float>(real);
      if (c.takeReal(462, real)) d.shadeTint = static_cast<float>(real);
      for (std::size_t i = 0; i < colors; ++i) {
        double position = 0.0;
        Adesk::Int64 word = 0;
        AcCmColor color;
        c.takeReal(463, position);
        // A 63 may stand between the position and the colour; it is dropped, as the colour comes
        // from 421.
        c.take(63);
        if (!c.takeInt(421, word) || color.setColor(static_cast<Adesk::UInt32>(word)) != Acad::eOk)
          return dxf::Unreadable(*filer);
        d.gradientColors.push_back(color);
        d.gradientValues.push_back(static_cast<float>(position));
      }
      if (const dxf::Group* name = c.take(470)) d.gradientName = name->text;
    }
    // One test covers the values from the pattern and the gradient groups, and it comes before
    // m_data is replaced.
    if (!Finite(d.patternAngle) || !Finite(d.patternScale) || !Finite(d.patternSpace) || !Finite(d.gradientAngle))
      return dxf::Unreadable(*filer);
    m_data = std::move(d);
    return Acad::eOk;
  });
}
