// Filing of the hatch after the entity's fields: settings, gradient, then the loops with their
// vertices or edges (each edge its type, then its curve's values), then each loop's boundary objects.
// Pattern lines are not filed: evaluateHatch computes them again.
#include <Host/AcDbHatch.h>

#include "db/ObjectFiling.h"

#include <Host/AcDbFiler.h>
#include <Host/AcGeNurbCurve.h>

#include <cmath>

using kvs::standin::host::ReadAfterParent;
using kvs::standin::host::ReadCount;
using kvs::standin::host::Unreadable;
using kvs::standin::host::WriteCount;

namespace {

// Reads count items with read (one filer item or more each); false when the filer fails.
template <class T, class Read>
bool ReadList(AcDbDwgFiler& filer, std::vector<T>& out, int itemsEach, Read read) {
  std::size_t count = 0;
  // The count is read before the list is cleared, so a failure here leaves out as it was.
  if (ReadCount(filer, count, itemsEach) != Acad::eOk) return false;
  out.clear();
  // The list grows as items arrive instead of being sized from the filed count, and stops once the
  // filer fails. The item being read at that moment is still appended, so after false the contents
  // must not be used.
  for (std::size_t i = 0; i < count && filer.filerStatus() == Acad::eOk; ++i) out.push_back(read());
  return filer.filerStatus() == Acad::eOk;
}

// The count goes first because ReadPoints2d needs it to know where the list ends. WriteDoubles and
// ReadDoubles pair up the same way.
void WritePoints2d(AcDbDwgFiler& filer, const std::vector<AcGePoint2d>& points) {
  WriteCount(filer, points.size());
  for (const AcGePoint2d& p : points) filer.writePoint2d(p);
}

bool ReadPoints2d(AcDbDwgFiler& filer, std::vector<AcGePoint2d>& points) {
  return ReadList(filer, points, 1, [&] {
    AcGePoint2d p;
    filer.readPoint2d(&p);
    return p;
  });
}

void WriteDoubles(AcDbDwgFiler& filer, const std::vector<double>& values) {
  WriteCount(filer, values.size());
  for (double v : values) filer.writeDouble(v);
}

bool ReadDoubles(AcDbDwgFiler& filer, std::vector<double>& values) {
  return ReadList(filer, values, 1, [&] {
    double v = 0.0;
    filer.readDouble(&v);
    return v;
  });
}

// The value starts at 0 and a failure stays on the filer, so callers can read several values in a
// row and test filerStatus once before using them. The single-value readers below work alike.
double ReadDouble(AcDbDwgFiler& filer) {
  double v = 0.0;
  filer.readDouble(&v);
  return v;
}

AcGePoint2d ReadPoint(AcDbDwgFiler& filer) {
  AcGePoint2d p;
  filer.readPoint2d(&p);
  return p;
}

AcGeVector2d ReadVector(AcDbDwgFiler& filer) {
  AcGeVector2d v;
  filer.readVector2d(&v);
  return v;
}

bool ReadBool(AcDbDwgFiler& filer) {
  bool b = false;
  filer.readBool(&b);
  return b;
}

Adesk::Int32 ReadInt32(AcDbDwgFiler& filer) {
  Adesk::Int32 v = 0;
  filer.readInt32(&v);
  return v;
}

// The type goes first so that ReadEdge can choose the curve. The order of the writes in each case
// is the filed layout, and ReadEdge must read in the same order. The default case casts to NURBS,
// which dwgOutFields has checked for spline edges before it files anything.
void WriteEdge(AcDbDwgFiler& filer, int type, const AcGeCurve2d& curve) {
  filer.writeInt32(type);
  switch (type) {
    case AcDbHatch::kLine: {
      const auto& line = static_cast<const AcGeLineSeg2d&>(curve);
      filer.writePoint2d(line.startPoint());
      filer.writePoint2d(line.endPoint());
      break;
    }
    case AcDbHatch::kCirArc: {
      const auto& arc = static_cast<const AcGeCircArc2d&>(curve);
      filer.writePoint2d(arc.center());
      for (double v : {arc.radius(), arc.startAng(), arc.endAng()}) filer.writeDouble(v);
      // The arc's angles are measured from the reference vector and run in the sense of the flag,
      // so both must be filed with them.
      filer.writeVector2d(arc.refVec());
      filer.writeBool(arc.isClockWise());
      break;
    }
    case AcDbHatch::kEllArc: {
      const auto& arc = static_cast<const AcGeEllipArc2d&>(curve);
      filer.writePoint2d(arc.center());
      // There is no clockwise flag here: the side on which the minor axis lies gives the sense.
      filer.writeVector2d(arc.majorAxis());
      filer.writeVector2d(arc.minorAxis());
      for (double v : {arc.majorRadius(), arc.minorRadius(), arc.startAng(), arc.endAng()}) filer.writeDouble(v);
      break;
    }
    default: {
      const auto& spline = static_cast<const AcGeNurbCurve2d&>(curve);
      int degree = 0;
      bool rational = false, periodic = false;
      AcGeKnotVector knots;
      AcGePoint2dArray controlPoints;
      AcGeDoubleArray weights;
      // A curve with fit data is filed by its fit data alone (its definition is computed again).
      if (!spline.hasFitData()) spline.getDefinitionData(degree, rational, periodic, knots, controlPoints, weights);
      else {
        AcGePoint2dArray fitPoints;
        AcGeTol fitTol;
        bool tangentsExist = false;
        AcGeVector2d startTangent, endTangent;
        // Called for the degree alone; the points and tangents fetched here are dropped and
        // fetched again below. Knots, control points and weights stay empty, which is how ReadEdge
        // recognises the fit form.
        spline.getFitData(fitPoints, degree, fitTol, tangentsExist, startTangent, endTangent);
      }
      // Both forms file the same fields in the same order, with empty lists for the form not used,
      // so no extra flag is needed to tell them apart.
      filer.writeInt32(degree);
      filer.writeBool(periodic);
      filer.writeDouble(knots.tolerance());
      WriteDoubles(filer, knots.items());
      WritePoints2d(filer, controlPoints.items());
      WriteDoubles(filer, weights.items());
      AcGePoint2dArray fitPoints;
      AcGeTol fitTol;
      bool tangentsExist = false;
      AcGeVector2d startTangent, endTangent;
      spline.getFitData(fitPoints, fitTol, tangentsExist, startTangent, endTangent);
      WritePoints2d(filer, fitPoints.items());
      filer.writeDouble(spline.fitTolerance().equalPoint());
      filer.writeBool(tangentsExist);
      filer.writeVector2d(startTangent);
      filer.writeVector2d(endTangent);
      break;
    }
  }
}

// The edge of the type read next; null (the filer marked unreadable) for an unknown type or data that
// does not make its curve.
std::shared_ptr<AcGeCurve2d> ReadEdge(AcDbDwgFiler& filer, int& type) {
  type = ReadInt32(filer);
  // Without this test a failed read would leave type at 0 and the switch would act on a value that
  // was not filed.
  if (filer.filerStatus() != Acad::eOk) return nullptr;
  switch (type) {
    case AcDbHatch::kLine: {
      // Each value is read into its own variable because C++ does not fix the order in which call
      // arguments are evaluated; reads placed inside the call could swap start and end. The other
      // cases do the same.
      const AcGePoint2d start = ReadPoint(filer);
      const AcGePoint2d end = ReadPoint(filer);
      return std::make_shared<AcGeLineSeg2d>(start, end);
    }
    case AcDbHatch::kCirArc: {
      const AcGePoint2d center = ReadPoint(filer);
      const double radius = ReadDouble(filer);
      const double startAngle = ReadDouble(filer);
      const double endAngle = ReadDouble(filer);
      const AcGeVector2d refVec = ReadVector(filer);
      const bool clockwise = ReadBool(filer);
      return std::make_shared<AcGeCircArc2d>(center, radius, startAngle, endAngle, refVec, clockwise);
    }
    case AcDbHatch::kEllArc: {
      const AcGePoint2d center = ReadPoint(filer);
      const AcGeVector2d major = ReadVector(filer);
      const AcGeVector2d minor = ReadVector(filer);
      const double majorRadius = ReadDouble(filer);
      const double minorRadius = ReadDouble(filer);
      const double startAngle = ReadDouble(filer);
      const double endAngle = ReadDouble(filer);
      return std::make_shared<AcGeEllipArc2d>(center, major, minor, majorRadius, minorRadius, startAngle, endAngle);
    }
    case AcDbHatch::kSpline: {
      const int degree = ReadInt32(filer);
      const bool periodic = ReadBool(filer);
      const double knotTol = ReadDouble(filer);
      std::vector<double> knots, weights;
      std::vector<AcGePoint2d> controlPoints, fitPoints;
      // The tests stop at the first list that fails, and their order is the order in which
      // WriteEdge files the lists.
      if (!ReadDoubles(filer, knots) || !ReadPoints2d(filer, controlPoints) || !ReadDoubles(filer, weights) ||
          !ReadPoints2d(filer, fitPoints))
        return nullptr;
      AcGeTol fitTol;
      fitTol.setEqualPoint(ReadDouble(filer));
      const bool tangentsExist = ReadBool(filer);
      const AcGeVector2d startTangent = ReadVector(filer);
      const AcGeVector2d endTangent = ReadVector(filer);
      if (filer.filerStatus() != Acad::eOk) return nullptr;
      // One form or the other, and a definition whose counts fit (the curve evaluates it).
      const bool hasDefinition = !knots.empty() || !controlPoints.empty() || !weights.empty();
      // The equality holds when both forms are present or neither is, and both cases are refused.
      // The sizes must also fit the degree before the curve is built from them.
      if (hasDefinition == !fitPoints.empty() ||
          (hasDefinition && !kvs::standin::GeNurbsComplete(degree, knots.size(), controlPoints.size(), weights.size()))) {
        Unreadable(filer);
        return nullptr;
      }
      auto spline = std::make_shared<AcGeNurbCurve2d>();
      if (hasDefinition) {
        // The filed knot tolerance is used only here; for the fit form it is read just to keep the
        // filer in step.
        AcGeKnotVector knotVector(knotTol);
        AcGePoint2dArray points;
        AcGeDoubleArray weightArray;
        for (double k : knots) knotVector.append(k);
        for (const AcGePoint2d& p : controlPoints) points.append(p);
        for (double w : weights) weightArray.append(w);
        spline->set(degree, knotVector, points, weightArray, periodic);
      } else {
        AcGePoint2dArray points;
        for (const AcGePoint2d& p : fitPoints) points.append(p);
        spline->setFitData(points, degree, fitTol);
        // The tangents are read in either case, but applied only when the flag says that they were
        // set.
        if (tangentsExist) spline->setFitTangents(startTangent, endTangent);
      }
      return spline;
    }
    default:
      // The length of an unknown edge cannot be known, so the reads after it would start at the
      // wrong place. Marking the filer ends the whole read.
      Unreadable(filer);
      return nullptr;
  }
}

}  // namespace

// The edges are checked before the parent files its fields, so a refused hatch has written
// nothing. Later failures gather on the filer and are returned at the end. dwgInFields must follow
// any change in the order of the writes.
Acad::ErrorStatus AcDbHatch::dwgOutFields(AcDbDwgFiler* filer) const {
  // Only NURBS splines have a filed form.
  for (const Loop& loop : m_data.loops)
    for (std::size_t i = 0; i < loop.edges.size(); ++i)
      if (loop.edgeTypes[i] == kSpline && loop.edges[i]->type() != AcGe::kNurbCurve2d) return Acad::eNotImplementedYet;
  if (Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
  const Data& d = m_data;
  filer->writePoint2d(d.origin);
  filer->writeInt32(d.objectType);
  filer->writeInt32(d.patternType);
  filer->writeString(d.patternName.c_str());
  for (double v : {d.patternAngle, d.patternScale, d.patternSpace}) filer->writeDouble(v);
  filer->writeBool(d.patternDouble);
  filer->writeInt32(d.style);
  filer->writeBool(d.associative);
  filer->writeInt32(d.gradientType);
  filer->writeString(d.gradientName.c_str());
  filer->writeDouble(d.gradientAngle);
  filer->writeBool(d.oneColorMode);
  // One count serves colors and values, which are filed in pairs, so gradientValues must hold an
  // entry for each color.
  WriteCount(*filer, d.gradientColors.size());
  for (std::size_t i = 0; i < d.gradientColors.size(); ++i) {
    filer->writeUInt32(d.gradientColors[i].color());
    filer->writeDouble(d.gradientValues[i]);
  }
  filer->writeDouble(d.shadeTint);
  filer->writeDouble(d.gradientShift);
  WriteCount(*filer, d.loops.size());
  for (const Loop& loop : d.loops) {
    filer->writeInt32(loop.type);
    // The flag tells the reader which of the two layouts follows.
    filer->writeBool(loop.polyline);
    if (loop.polyline) {
      WritePoints2d(*filer, loop.vertices);
      WriteDoubles(*filer, loop.bulges);
    } else {
      WriteCount(*filer, loop.edges.size());
      for (std::size_t i = 0; i < loop.edges.size(); ++i) WriteEdge(*filer, loop.edgeTypes[i], *loop.edges[i]);
    }
  }
  // The sources come in a second pass after all loops. Two loops with one and two sources are
  // filed as loop, loop, 1, id, 2, id, id.
  for (const Loop& loop : d.loops) {
    WriteCount(*filer, loop.sources.size());
    for (const AcDbObjectId& id : loop.sources) filer->writeSoftPointerId(id);
  }
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbHatch::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbEntity::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&]() -> Acad::ErrorStatus {
    // Everything is read into a local Data and moved into the hatch only at the end, so a failed
    // read leaves m_data as it was. The computed lines start empty and stay so until evaluateHatch
    // runs.
    Data d;
    filer->readPoint2d(&d.origin);
    const Adesk::Int32 objectType = ReadInt32(*filer);
    const Adesk::Int32 patternType = ReadInt32(*filer);
    filer->readString(d.patternName);
    d.patternAngle = ReadDouble(*filer);
    d.patternScale = ReadDouble(*filer);
    d.patternSpace = ReadDouble(*filer);
    d.patternDouble = ReadBool(*filer);
    const Adesk::Int32 style = ReadInt32(*filer);
    d.associative = ReadBool(*filer);
    const Adesk::Int32 gradientType = ReadInt32(*filer);
    filer->readString(d.gradientName);
    d.gradientAngle = ReadDouble(*filer);
    d.oneColorMode = ReadBool(*filer);
    // Tested before the ranges, so a failed read returns its own status and leftover zeros are not
    // judged as filed values.
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    // The ranges are tested on the plain integers, before the casts below turn them into
    // enumerators.
    if (objectType < kHatchObject || objectType > kGradientObject || patternType < kUserDefined ||
        patternType > kCustomDefined || style < kNormal || style > kIgnore || gradientType < kPreDefinedGradient ||
        gradientType > kUserDefinedGradient)
      return Unreadable(*filer);
    d.objectType = static_cast<HatchObjectType>(objectType);
    d.patternType = static_cast<HatchPatternType>(patternType);
    d.style = static_cast<HatchStyle>(style);
    d.gradientType = static_cast<GradientPatternType>(gradientType);
    std::size_t colors = 0;
    if (Acad::ErrorStatus status = ReadCount(*filer, colors, 2); status != Acad::eOk) return status;
    // At most two colors are accepted, and more than that marks the filer unreadable.
    if (colors > 2) return Unreadable(*filer);
    for (std::size_t i = 0; i < colors; ++i) {
      Adesk::UInt32 word = 0;
      filer->readUInt32(&word);
      AcCmColor color;
      // The color is set only from a word that was really read; a filer failure is left to the
      // later status tests.
      if (filer->filerStatus() == Acad::eOk && color.setColor(word) != Acad::eOk) return Unreadable(*filer);
      d.gradientColors.push_back(color);
      d.gradientValues.push_back(static_cast<float>(ReadDouble(*filer)));
    }
    d.shadeTint = static_cast<float>(ReadDouble(*filer));
    d.gradientShift = static_cast<float>(ReadDouble(*filer));
    std::size_t loops = 0;
    // A loop takes at least three items: its type, its flag and a count.
    if (Acad::ErrorStatus status = ReadCount(*filer, loops, 3); status != Acad::eOk) return status;
    for (std::size_t l = 0; l < loops && filer->filerStatus() == Acad::eOk; ++l) {
      Loop loop;
      loop.type = ReadInt32(*filer);
      loop.polyline = ReadBool(*filer);
      if (filer->filerStatus() != Acad::eOk) break;
      if (loop.polyline) {
        if (!ReadPoints2d(*filer, loop.vertices) || !ReadDoubles(*filer, loop.bulges)) break;
        // TraceHatchLoop and NearestOnLoop index the bulges by vertex, so four vertices with three
        // bulges would be read past the end. The type's kPolyline bit must also agree with the
        // flag.
        if (loop.vertices.size() < 2 || (!loop.bulges.empty() && loop.bulges.size() != loop.vertices.size()) ||
            !(loop.type & kPolyline))
          return Unreadable(*filer);
      } else {
        std::size_t edges = 0;
        if (Acad::ErrorStatus status = ReadCount(*filer, edges, 2); status != Acad::eOk) return status;
        // An edge loop needs at least one edge and must not carry the kPolyline bit.
        if (edges == 0 || (loop.type & kPolyline)) return Unreadable(*filer);
        for (std::size_t e = 0; e < edges; ++e) {
          int type = 0;
          std::shared_ptr<AcGeCurve2d> edge = ReadEdge(*filer, type);
          // This leaves only the edge loop. The shortened loop is still added to d, but a failed
          // filer is caught before d replaces m_data.
          if (!edge || filer->filerStatus() != Acad::eOk) break;
          loop.edges.push_back(std::move(edge));
          // Added together with the edge, since the readers of a loop cast each edge by the type
          // at the same index.
          loop.edgeTypes.push_back(type);
        }
      }
      d.loops.push_back(std::move(loop));
    }
    // The ids follow all the loops in the filer, so this pass can start only when every loop has
    // been read.
    for (Loop& loop : d.loops) {
      if (filer->filerStatus() != Acad::eOk) break;
      std::size_t sources = 0;
      if (Acad::ErrorStatus status = ReadCount(*filer, sources); status != Acad::eOk) return status;
      // Grown as the ids are read: a count bounds items, and an item may take fewer bytes than an id.
      for (std::size_t i = 0; i < sources && filer->filerStatus() == Acad::eOk; ++i) {
        AcDbObjectId id;
        filer->readSoftPointerId(&id);
        loop.sources.push_back(id);
      }
    }
    // The loops above leave by break when the filer fails, and this test turns that into the
    // returned status.
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    m_data = std::move(d);
    return Acad::eOk;
  });
}
