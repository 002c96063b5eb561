// The hatch entity's settings, gradient and loops, its class and typed open.
#include <Host/AcDbHatch.h>

#include "db/ObjectAccess.h"
#include "hatch/HatchTrace.h"
#include "rx/HostClass.h"
#include "tables/HostNames.h"

#include <GeoCore/GeCurveMath.h>
#include <Host/AcGeNurbCurve.h>
#include <Windows/Testing/Faults.h>

#include <cmath>
#include <string>

using kvs::standin::host::ObjectAccess;

// Holds a hatch's settings, gradient and boundary loops in m_data, which kvsSnapshot copies and
// restores as a whole. Setters check the value and the write access, then store. A loop is either
// a polyline of vertices and bulges or a list of curves the hatch owns; appendLoop validates both
// kinds before anything changes, and getLoopAt hands them back, turning a polyline into curves
// when edges are asked for. The loops are also what getArea measures.
KVS_HOST_DEFINE_CLASS(AcDbHatch, AcDbEntity, u"HATCH")

namespace {

// A null name is stored as empty text, so the string members can be assigned from it.
const ACHAR* Text(const ACHAR* text) { return text ? text : u""; }

// The copy is a new curve owned by the returned pointer alone.
std::shared_ptr<AcGeCurve2d> CopyOf(const std::shared_ptr<AcGeCurve2d>& curve) {
  return std::shared_ptr<AcGeCurve2d>(static_cast<AcGeCurve2d*>(curve->copy()));
}

// The curve kind each edge type holds.
bool EdgeMatchesType(const AcGeCurve2d& curve, int edgeType) {
  switch (edgeType) {
    case AcDbHatch::kLine: return curve.type() == AcGe::kLineSeg2d;
    case AcDbHatch::kCirArc: return curve.type() == AcGe::kCircArc2d;
    case AcDbHatch::kEllArc: return curve.type() == AcGe::kEllipArc2d;
    // A spline edge may be any class derived from the spline base, while the other kinds must
    // match their exact type.
    case AcDbHatch::kSpline: return curve.isKindOf(AcGe::kSplineEnt2d);
    default: return false;
  }
}

bool Finite(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

// Edges are cloned, so two loops never free or alter each other's curves. The traced curves are
// not copied, because getLoopAt builds them anew on request.
AcDbHatch::Loop::Loop(const Loop& other)
    : type(other.type), polyline(other.polyline), vertices(other.vertices), bulges(other.bulges),
      edgeTypes(other.edgeTypes), sources(other.sources) {
  for (const auto& edge : other.edges) edges.push_back(CopyOf(edge));
}

AcDbHatch::Loop& AcDbHatch::Loop::operator=(const Loop& other) {
  // The copy is completed first and then moved in, so a copy that throws leaves this loop as it
  // was. This relies on the move assignment; without one the line would call itself.
  if (this != &other) *this = Loop(other);
  return *this;
}

AcDbHatch::AcDbHatch() { m_data.patternName = u"SOLID"; }
AcDbHatch::~AcDbHatch() = default;

// Returns a function that puts this class's data back and then the parent's. It holds its own deep
// copy of the loops, but only a plain pointer to the hatch, which must still exist when it runs.
// Restoring replaces the edge curves, so edge pointers obtained earlier must not be used
// afterwards.
std::function<void()> AcDbHatch::kvsSnapshot() {
  std::function<void()> parent = AcDbEntity::kvsSnapshot();
  return [this, saved = m_data, parent]() {
    m_data = saved;
    if (parent) parent();
  };
}

// ---- Settings ----

AcGePoint2d AcDbHatch::originPoint() const { return m_data.origin; }

Acad::ErrorStatus AcDbHatch::setOriginPoint(const AcGePoint2d& origin) {
  // Refused before write access is asserted, as in most setters here: a bad value changes nothing
  // and needs no write open.
  if (!(std::isfinite(origin.x) && std::isfinite(origin.y))) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.origin = origin;
  return Acad::eOk;
}

AcDbHatch::HatchObjectType AcDbHatch::hatchObjectType() const { return m_data.objectType; }

Acad::ErrorStatus AcDbHatch::setHatchObjectType(HatchObjectType type) {
  if (type != kHatchObject && type != kGradientObject) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.objectType = type;
  return Acad::eOk;
}

bool AcDbHatch::isSolidFill() const {
  // A gradient hatch is not solid even when its pattern name is SOLID.
  return m_data.objectType == kHatchObject && kvs::standin::host::SameName(m_data.patternName, u"SOLID");
}

AcDbHatch::HatchPatternType AcDbHatch::patternType() const { return m_data.patternType; }
const ACHAR* AcDbHatch::patternName() const { return m_data.patternName.c_str(); }

Acad::ErrorStatus AcDbHatch::setPattern(HatchPatternType type, const ACHAR* name) {
  // The range test relies on kUserDefined being the lowest and kCustomDefined the highest pattern
  // type.
  if (type < kUserDefined || type > kCustomDefined) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.patternType = type;
  m_data.patternName = Text(name);
  return Acad::eOk;
}

double AcDbHatch::patternAngle() const { return m_data.patternAngle; }

Acad::ErrorStatus AcDbHatch::setPatternAngle(double angle) {
  if (!std::isfinite(angle)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.patternAngle = angle;
  return Acad::eOk;
}

double AcDbHatch::patternScale() const { return m_data.patternScale; }

Acad::ErrorStatus AcDbHatch::setPatternScale(double scale) {
  // Unlike in the other checked setters, write access is asserted before the value is looked at.
  assertWriteEnabled();
  // Written as a negated comparison so that NaN is refused together with zero and negative scales;
  // infinity needs the second test.
  if (!(scale > 0.0) || !std::isfinite(scale)) return Acad::eInvalidInput;
  m_data.patternScale = scale;
  return Acad::eOk;
}

double AcDbHatch::patternSpace() const { return m_data.patternSpace; }

Acad::ErrorStatus AcDbHatch::setPatternSpace(double space) {
  if (!std::isfinite(space)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.patternSpace = space;
  return Acad::eOk;
}

bool AcDbHatch::patternDouble() const { return m_data.patternDouble; }

Acad::ErrorStatus AcDbHatch::setPatternDouble(bool isDouble) {
  assertWriteEnabled();
  m_data.patternDouble = isDouble;
  return Acad::eOk;
}

AcDbHatch::HatchStyle AcDbHatch::hatchStyle() const { return m_data.style; }

Acad::ErrorStatus AcDbHatch::setHatchStyle(HatchStyle style) {
  if (style < kNormal || style > kIgnore) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.style = style;
  return Acad::eOk;
}

bool AcDbHatch::associative() const { return m_data.associative; }

Acad::ErrorStatus AcDbHatch::setAssociative(bool isAssociative) {
  assertWriteEnabled();
  m_data.associative = isAssociative;
  return Acad::eOk;
}

// ---- Gradient ----

AcDbHatch::GradientPatternType AcDbHatch::gradientType() const { return m_data.gradientType; }
const ACHAR* AcDbHatch::gradientName() const { return m_data.gradientName.c_str(); }

Acad::ErrorStatus AcDbHatch::setGradient(GradientPatternType type, const ACHAR* name) {
  if (type != kPreDefinedGradient && type != kUserDefinedGradient) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.gradientType = type;
  m_data.gradientName = Text(name);
  return Acad::eOk;
}

double AcDbHatch::gradientAngle() const { return m_data.gradientAngle; }

Acad::ErrorStatus AcDbHatch::setGradientAngle(double angle) {
  if (!std::isfinite(angle)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.gradientAngle = angle;
  return Acad::eOk;
}

bool AcDbHatch::getGradientOneColorMode() const { return m_data.oneColorMode; }

Acad::ErrorStatus AcDbHatch::setGradientOneColorMode(bool oneColorMode) {
  assertWriteEnabled();
  m_data.oneColorMode = oneColorMode;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::setGradientColors(unsigned int count, const AcCmColor* colors, const float* values) {
  // A gradient has one or two colours, each with its value. Both lists are stored with the same
  // length, which lets the getters index them together.
  if ((count != 1 && count != 2) || !colors || !values) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.gradientColors.assign(colors, colors + count);
  m_data.gradientValues.assign(values, values + count);
  return Acad::eOk;
}

// The arrays come from new[] and belong to the caller, who must free both with delete[]. Without
// colours the count is 0 and both pointers are null.
Acad::ErrorStatus AcDbHatch::getGradientColors(unsigned int& count, AcCmColor*& colors, float*& values) const {
  count = static_cast<unsigned int>(m_data.gradientColors.size());
  colors = nullptr;
  values = nullptr;
  if (count == 0) return Acad::eOk;
  colors = new AcCmColor[count];
  values = new float[count];
  for (unsigned int i = 0; i < count; ++i) {
    colors[i] = m_data.gradientColors[i];
    values[i] = m_data.gradientValues[i];
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::getGradientColors(AcArray<AcCmColor>& colors, AcArray<float>& values) const {
  colors.removeAll();
  values.removeAll();
  for (std::size_t i = 0; i < m_data.gradientColors.size(); ++i) {
    colors.append(m_data.gradientColors[i]);
    values.append(m_data.gradientValues[i]);
  }
  return Acad::eOk;
}

float AcDbHatch::getShadeTintValue() const { return m_data.shadeTint; }

Acad::ErrorStatus AcDbHatch::setShadeTintValue(float value) {
  if (!std::isfinite(value)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.shadeTint = value;
  return Acad::eOk;
}

float AcDbHatch::getGradientShift() const { return m_data.gradientShift; }

Acad::ErrorStatus AcDbHatch::setGradientShift(float shift) {
  if (!std::isfinite(shift)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.gradientShift = shift;
  return Acad::eOk;
}

// ---- Loops ----

int AcDbHatch::numLoops() const { return static_cast<int>(m_data.loops.size()); }

namespace {

// The area a closed polyline loop encloses: the polygon of its vertices plus, for each bulged edge, the
// circular segment between the chord and the arc (outside the polygon for a bulge that turns the same way
// as the loop).
double PolylineLoopArea(const std::vector<AcGePoint2d>& vertices, const std::vector<double>& bulges) {
  const std::size_t n = vertices.size();
  double twice = 0.0, segments = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const AcGePoint2d& a = vertices[i];
    // The modulo joins the last vertex to the first, so the loop need not repeat its first vertex.
    const AcGePoint2d& b = vertices[(i + 1) % n];
    // The cross products add up to twice the signed polygon area, positive when the loop runs
    // counter-clockwise.
    twice += a.x * b.y - b.x * a.y;
    const double bulge = i < bulges.size() ? bulges[i] : 0.0;
    // A straight edge has no segment, and going on would divide by sin(0) below.
    if (bulge == 0.0) continue;
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    // A bulge is the tangent of a quarter of the arc's angle. Bulge 1 over a chord of 2 gives
    // angle π, radius 1 and a segment of π/2, half a disc.
    const double angle = 4.0 * std::atan(std::fabs(bulge));
    const double radius = chord / (2.0 * std::sin(angle / 2.0));
    const double segment = radius * radius * (angle - std::sin(angle)) / 2.0;
    segments += bulge > 0.0 ? segment : -segment;
  }
  // The sign is dropped only after summing, so either direction gives the same area. Vertices
  // (0,0) and (2,0) with bulges 1 and 1 have a polygon area of 0 and two segments of π/2: π, a
  // full circle of radius 1.
  return std::fabs(twice / 2.0 + segments);
}

}  // namespace

Acad::ErrorStatus AcDbHatch::getArea(double& area) const {
  assertReadEnabled();
  if (m_data.loops.empty()) return Acad::eInvalidInput;
  double total = 0.0;
  for (const Loop& loop : m_data.loops) {
    // One loop made of edges ends the whole calculation, and the caller's area keeps its earlier
    // value.
    if (!loop.polyline) return Acad::eNotImplementedYet;
    const double loopArea = PolylineLoopArea(loop.vertices, loop.bulges);
    // External and outermost loops add, all others subtract: a 10 by 10 outer loop with a 2 by 2
    // loop carrying neither flag gives 100 - 4 = 96.
    total += (loop.type & (kExternal | kOutermost)) ? loopArea : -loopArea;
  }
  // Never negative: if the subtracted loops outweigh the added ones, the area is 0.
  area = total > 0.0 ? total : 0.0;
  return Acad::eOk;
}

Adesk::Int32 AcDbHatch::loopTypeAt(int loopIndex) const {
  // A bad index answers 0 here, as there is no status to return.
  if (loopIndex < 0 || loopIndex >= numLoops()) return 0;
  return m_data.loops[static_cast<std::size_t>(loopIndex)].type;
}

Acad::ErrorStatus AcDbHatch::appendLoop(Adesk::Int32 loopType, const AcGePoint2dArray& vertices,
                                        const AcGeDoubleArray& bulges) {
  // Two vertices are enough, since two bulged edges can enclose an area. Bulges are either absent
  // or one per vertex, which getLoopAt counts on when it indexes them.
  if (vertices.length() < 2 || (!bulges.isEmpty() && bulges.length() != vertices.length()))
    return Acad::eInvalidInput;
  for (const AcGePoint2d& vertex : vertices.items())
    if (!Finite(vertex)) return Acad::eInvalidInput;
  for (double bulge : bulges.items())
    if (!std::isfinite(bulge)) return Acad::eInvalidInput;
  assertWriteEnabled();
  Loop loop;
  // The polyline flag is set whatever the caller passed; the edge overload clears it, so the flag
  // tells the two kinds apart.
  loop.type = loopType | kPolyline;
  loop.vertices = vertices.items();
  loop.bulges = bulges.items();
  m_data.loops.push_back(std::move(loop));
  return Acad::eOk;
}

// On success the hatch takes over the curves and deletes them later, so the caller must not. When
// the loop is refused, they remain the caller's.
Acad::ErrorStatus AcDbHatch::appendLoop(Adesk::Int32 loopType, const AcGeVoidPointerArray& edgePtrs,
                                        const AcGeIntArray& edgeTypes) {
  if (edgePtrs.isEmpty() || edgePtrs.length() != edgeTypes.length()) return Acad::eInvalidInput;
  for (int i = 0; i < edgePtrs.length(); ++i) {
    const auto* curve = static_cast<const AcGeCurve2d*>(edgePtrs[i]);
    // The stored pointers carry no type, so each curve must be of the kind its edge type names.
    if (!curve || !EdgeMatchesType(*curve, edgeTypes[i])) return Acad::eInvalidInput;
    for (int j = 0; j < i; ++j)
      if (edgePtrs[j] == edgePtrs[i]) return Acad::eInvalidInput;  // the hatch would delete it twice
  }
  // Edges whose trace is not finite (a NaN or infinite point, centre or radius) are refused; the probe
  // borrows the caller's edges without owning them.
  Loop probe;
  probe.polyline = false;
  probe.edgeTypes = edgeTypes.items();
  // The empty deleter keeps the probe from freeing curves that may yet be refused and stay with
  // the caller.
  for (void* edge : edgePtrs.items())
    probe.edges.emplace_back(static_cast<AcGeCurve2d*>(edge), [](AcGeCurve2d*) {});
  std::vector<kvs::standin::host::HatchSegment> traced;
  // Only points that are not finite refuse the loop; an edge loop that cannot be traced at all is
  // still appended.
  if (kvs::standin::host::TraceHatchLoop(probe, traced) == Acad::eOk)
    for (const auto& segment : traced)
      if (!Finite(segment.first) || !Finite(segment.second)) return Acad::eInvalidInput;
  assertWriteEnabled();
  Loop loop;
  loop.type = loopType & ~kPolyline;
  loop.polyline = false;
  loop.edgeTypes = edgeTypes.items();
  // Ownership passes here, after every check, through pointers that delete the curves.
  for (void* edge : edgePtrs.items()) loop.edges.emplace_back(static_cast<AcGeCurve2d*>(edge));
  m_data.loops.push_back(std::move(loop));
  return Acad::eOk;
}

namespace {

// The fault point "host.hatch.getLoop" keyed by the loop index: the status to answer, or eOk.
Acad::ErrorStatus InjectedLoopFailure(int loopIndex) {
  const auto injected = kvs::testing::faults().check("host.hatch.getLoop", std::to_string(loopIndex));
  return injected ? kvs::standin::host::InjectedStatus(*injected) : Acad::eOk;
}

}  // namespace

Acad::ErrorStatus AcDbHatch::getLoopAt(int loopIndex, Adesk::Int32& loopType, AcGePoint2dArray& vertices,
                                       AcGeDoubleArray& bulges) const {
  // Emptied before any check, so a failed call leaves no vertices or bulges of an earlier loop
  // behind.
  vertices.removeAll();
  bulges.removeAll();
  // Asked before the index is checked, so a test can inject a failure for an index that does not
  // exist.
  if (Acad::ErrorStatus injected = InjectedLoopFailure(loopIndex); injected != Acad::eOk) return injected;
  if (loopIndex < 0 || loopIndex >= numLoops()) return Acad::eInvalidInput;
  const Loop& loop = m_data.loops[static_cast<std::size_t>(loopIndex)];
  // Edge loops cannot be given as vertices; the other overload serves both kinds.
  if (!loop.polyline) return Acad::eInvalidInput;
  loopType = loop.type;
  for (const AcGePoint2d& vertex : loop.vertices) vertices.append(vertex);
  for (double bulge : loop.bulges) bulges.append(bulge);
  return Acad::eOk;
}

// The pointers are borrowed: the hatch keeps the curves, and the caller must not delete them. For
// a polyline loop they last only until the next such call for the same loop, which clears and
// rebuilds the traced curves. The loop type still carries the polyline flag, although edges are
// returned.
Acad::ErrorStatus AcDbHatch::getLoopAt(int loopIndex, Adesk::Int32& loopType, AcGeVoidPointerArray& edgePtrs,
                                       AcGeIntArray& edgeTypes) const {
  edgePtrs.removeAll();
  edgeTypes.removeAll();
  if (Acad::ErrorStatus injected = InjectedLoopFailure(loopIndex); injected != Acad::eOk) return injected;
  if (loopIndex < 0 || loopIndex >= numLoops()) return Acad::eInvalidInput;
  const Loop& loop = m_data.loops[static_cast<std::size_t>(loopIndex)];
  loopType = loop.type;
  if (!loop.polyline) {
    for (std::size_t i = 0; i < loop.edges.size(); ++i) {
      edgePtrs.append(loop.edges[i].get());
      edgeTypes.append(loop.edgeTypes[i]);
    }
    return Acad::eOk;
  }
  // A polyline loop given as edges: a segment or an arc from each vertex to the next, closing back to
  // the first; a zero-length straight closing edge is left out.
  loop.traced.clear();
  const std::size_t n = loop.vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    const AcGePoint2d& from = loop.vertices[i];
    const AcGePoint2d& to = loop.vertices[(i + 1) % n];
    const double bulge = loop.bulges.empty() ? 0.0 : loop.bulges[i];
    const auto arc = kvs::standin::GeArcFromBulge(from, to, bulge);
    if (arc.valid) {
      loop.traced.push_back(std::make_shared<AcGeCircArc2d>(from, to, bulge));
      edgeTypes.append(kCirArc);
    } else {
      // Five vertices whose last repeats the first give four edges, since the fifth would run from
      // that point to itself. Only the closing edge is dropped; a zero-length edge earlier in the
      // loop is kept as a line.
      if (from.isEqualTo(to) && i + 1 == n) continue;
      loop.traced.push_back(std::make_shared<AcGeLineSeg2d>(from, to));
      edgeTypes.append(kLine);
    }
    edgePtrs.append(loop.traced.back().get());
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::removeLoopAt(int loopIndex) {
  if (loopIndex < 0 || loopIndex >= numLoops()) return Acad::eInvalidInput;
  assertWriteEnabled();
  // Later loops move down by one index, and curves handed out for the removed loop must no longer
  // be used.
  m_data.loops.erase(m_data.loops.begin() + loopIndex);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::getAssocObjIdsAt(int loopIndex, AcDbObjectIdArray& dbObjIds) const {
  // A bad index returns before the list is emptied, so the caller's ids stay as they were.
  if (loopIndex < 0 || loopIndex >= numLoops()) return Acad::eInvalidInput;
  dbObjIds.removeAll();
  for (const AcDbObjectId& id : m_data.loops[static_cast<std::size_t>(loopIndex)].sources) dbObjIds.append(id);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbHatch::setAssocObjIdsAt(int loopIndex, const AcDbObjectIdArray& dbObjIds) {
  if (loopIndex < 0 || loopIndex >= numLoops()) return Acad::eInvalidInput;
  assertWriteEnabled();
  // Replaces the loop's sources as a whole. The ids are stored without checking that their objects
  // exist.
  m_data.loops[static_cast<std::size_t>(loopIndex)].sources.assign(dbObjIds.asArrayPtr(),
                                                                    dbObjIds.asArrayPtr() + dbObjIds.length());
  return Acad::eOk;
}

// The ids come in loop order, and an object that bounds two loops is listed twice.
Acad::ErrorStatus AcDbHatch::getAssocObjIds(AcDbObjectIdArray& dbObjIds) const {
  dbObjIds.removeAll();
  for (const Loop& loop : m_data.loops)
    for (const AcDbObjectId& id : loop.sources) dbObjIds.append(id);
  return Acad::eOk;
}

Acad::ErrorStatus acdbOpenObject(AcDbHatch*& hatch, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  hatch = nullptr;
  // The kind is tested before opening, so an object of another class is never left open. An id
  // that fails the existence check skips the test, and the open below gives the status.
  if (ObjectAccess::CheckExists(id, true) == Acad::eOk && !AcDbHatch::cast(ObjectAccess::Stub(id)->object))
    return Acad::eNotThatKindOfClass;
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus status = ObjectAccess::Open(object, id, mode, openErased);
  // The unchecked cast rests on the kind test above.
  hatch = static_cast<AcDbHatch*>(object);
  return status;
}
