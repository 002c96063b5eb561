// The jogged radius dimension's frame, the layout of its pieces in it, and its text.
#include "Dimensions/KvHugeRadius.h"

#include "Dimensions/DimensionHelpers.h"
#include "Dimensions/DimensionMeasurement.h"
#include "Dimensions/KvDimScale.h"
#include "Dimensions/KvHugeRadiusFrame.h"
#include "Dimensions/KvOffsetDimensionFrame.h"
#include "KVSHostGate/KvArrowTypes.h"

#include <KvsStrings.h>

#include <Host/AcDbXdata.h>

#include <cmath>
#include <numbers>

namespace {

// Works out the jogged radius dimension in a flat frame whose origin is the dimension's centre.
// BuildHugeRadiusFrame brings the world points into that frame, LayOut derives the lines, arrow
// and extension arc from them, and PlaceScratchText finally writes the text into m_text. That text
// object is shared state which const methods change: LayOut reads its old direction before placing
// it anew, and ScratchTextWidth measures whatever was placed last, calling LayOut first if it is
// empty. The plane helpers expect points already in the frame.
constexpr double kPi = std::numbers::pi;
// The jog angle's limits: 5 and 90 degrees.
constexpr double kMinJogAngle = 0.08726646259971647;
constexpr double kMaxJogAngle = 1.5707963267948966;
// Lengths and crossings below this count as none.
constexpr double kGeometryTolerance = 1e-4;
// A measured text wider than this counts as unmeasured.
constexpr double kMaxTextWidth = 1e10;

bool IsFinite(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool IsFinite(const AcGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Arrow kinds whose shape ends at the chord point itself, so the line runs up to it.
bool ReachesChordPoint(std::int32_t kind) {
  // For the kinds not listed, LayOut stops the line one arrow size short of the chord point.
  switch (kind) {
    case 0:   // _NONE
    case 2:   // _DOTSMALL
    case 3:   // _OBLIQUE
    case 19:  // _DOTBLANK
    case 22:  // _INTEGRAL
    case 23:  // _ARCHTICK
      return true;
    default:
      return false;
  }
}

// The angle taken into [0, 2 pi).
double Normalized(double angle) {
  // fmod keeps the sign of its argument, so -90 degrees stays -90 here and becomes 270 in the next
  // step.
  angle = std::fmod(angle, 2.0 * kPi);
  return angle < 0.0 ? angle + 2.0 * kPi : angle;
}

// Vectors shorter than the tolerance give the fallback, so callers get a usable direction even
// when two points coincide.
AcGeVector3d UnitOr(AcGeVector3d v, const AcGeVector3d& fallback) {
  if (v.length() < kGeometryTolerance) return fallback;
  return v.normalize();
}

}  // namespace

// Answers false for a zero or non-finite normal, a non-finite centre or non-finite points; the
// frame may then be partly filled and must not be used.
bool BuildHugeRadiusFrame(const KvHugeRadius& dim, KvHugeRadiusFrame& frame) {
  AcGeVector3d z = dim.normal();
  const AcGePoint3d origin = dim.center();
  if (!IsFinite(z) || z.isZeroLength() || !IsFinite(origin)) return false;
  z.normalize();
  AcGeVector3d y;
  // A reference axis parallel to the normal gives a zero cross product, and the next candidate,
  // perpendicular to the normal, takes over.
  for (const AcGeVector3d& x : {dim.referenceAxis(), z.perpVector()}) {
    if (!IsFinite(x)) continue;
    y = z.crossProduct(x);
    if (!y.isZeroLength()) break;
  }
  if (y.isZeroLength()) return false;
  y.normalize();
  // Taking x from y and z keeps the axes at right angles: a reference axis tilted out of the plane
  // counts by its direction within the plane.
  frame.toWorld.setCoordSystem(origin, y.crossProduct(z), y, z);
  // InHugeRadiusPlane reads toLocal, so it has to be set before the points below are converted.
  frame.toLocal = frame.toWorld.inverse();
  frame.center = AcGePoint3d::kOrigin;
  frame.chord = InHugeRadiusPlane(frame, dim.chordPoint());
  frame.overrideCenter = InHugeRadiusPlane(frame, dim.overrideCenter());
  frame.jog = InHugeRadiusPlane(frame, dim.jogPoint());
  return IsFinite(frame.chord) && IsFinite(frame.overrideCenter) && IsFinite(frame.jog);
}

AcGePoint3d InHugeRadiusPlane(const KvHugeRadiusFrame& frame, const AcGePoint3d& world) {
  AcGePoint3d local = AcGePoint3d(world).transformBy(frame.toLocal);
  // Points off the plane are dropped onto it along the normal.
  local.z = 0.0;
  return local;
}

// The unit vector square to the line from c to a, on b's side. With c at the origin, a at (10, 0)
// and b at (5, -2), left is (0, 1), the product is -2 and the answer is (0, -1). A b on the line
// itself gives left.
AcGeVector3d JogSideDirection(const AcGePoint3d& a, const AcGePoint3d& c, const AcGePoint3d& b) {
  AcGeVector3d u = a - c;
  u.z = 0.0;
  u = UnitOr(u, AcGeVector3d::kXAxis);
  const AcGeVector3d left(-u.y, u.x, 0.0);
  return (b - c).dotProduct(left) < 0.0 ? -left : left;
}

// Finds the arc that joins the nearer end of the measured arc to a chord point lying off it.
// Extension and offset are angles in radians. For an arc from 0 to 1.571, a chord at 2.0,
// extension 0.1 and offset 0.05, the piece runs from 1.621 to 2.1.
std::optional<KvArcSpan> ClipExtensionArc(const AcGePoint3d& centre, const KvArcSpan& arc, const AcGePoint3d& chord,
                                          double extension, double offset) {
  const double start = Normalized(arc.start);
  double end = Normalized(arc.end);
  // An arc across zero is unrolled: 350 to 10 degrees becomes 350 to 370. Equal angles become a
  // full turn and are refused below as closed.
  if (end <= start) end += 2.0 * kPi;
  if (std::fabs(end - start - 2.0 * kPi) < 1e-10) return std::nullopt;  // closed
  double t = Normalized(std::atan2(chord.y - centre.y, chord.x - centre.x));
  // Brings t into the same unrolled turn as the arc, so that 5 degrees is compared as 365 in that
  // example.
  if (t < start) t += 2.0 * kPi;
  if (t <= end) return std::nullopt;  // on the arc
  // The complementary arc runs from the end to the start one turn on; t lies on it.
  const double e = end, s2 = start + 2.0 * kPi;
  KvArcSpan piece;
  if (s2 - t > t - e) {
    piece.start = e + offset;
    // The limit at s2 stops the extension from running over the arc's other end.
    piece.end = std::min(s2, t + extension);
  } else {
    piece.start = std::max(e, t - extension);
    piece.end = s2 - offset;
  }
  // An offset that uses up the whole distance leaves nothing to draw.
  if (!(piece.end > piece.start)) return std::nullopt;
  return piece;
}

// Solves for the place on the line through p. With p (0, 0), d (1, 1), q (4, 0) and e (0, 1),
// cross is 1, along is 4 and out is (4, 4). Nearly parallel lines answer false and leave out
// untouched, so LayOut sets its fallback point there beforehand.
bool IntersectInPlane(const AcGePoint3d& p, const AcGeVector3d& d, const AcGePoint3d& q, const AcGeVector3d& e,
                      AcGePoint3d& out) {
  const double cross = d.x * e.y - d.y * e.x;
  if (std::fabs(cross) < kGeometryTolerance * d.length() * e.length() || d.isZeroLength() || e.isZeroLength())
    return false;
  const AcGeVector3d pq = q - p;
  const double along = (pq.x * e.y - pq.y * e.x) / cross;
  out = p + d * along;
  return true;
}

AcGeVector3d TurnedAboutZ(const AcGeVector3d& v, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return AcGeVector3d(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

void ArcSpanPoints(const KvArcSpan& span, double radius, AcGePoint3d points[3]) {
  const double angles[3] = {span.start, (span.start + span.end) / 2.0, span.end};
  for (int i = 0; i < 3; ++i) points[i] = AcGePoint3d(radius * std::cos(angles[i]), radius * std::sin(angles[i]), 0.0);
}

bool KvHugeRadius::LayOut(KvHugeRadiusLayout& layout) const {
  if (!BuildHugeRadiusFrame(*this, layout.frame)) return false;
  const KvHugeRadiusFrame& f = layout.frame;
  const AcGePoint3d &C = f.center, &A = f.chord, &B = f.overrideCenter, &J = f.jog;
  const double s = KvGetDimScale(this);
  layout.scale = s;
  const double jog = dimjogang();
  // Written as a negated compare so that a NaN angle also takes the lower limit. That limit keeps
  // the tangent used for the text anchor away from zero.
  layout.jogAngle = !(jog >= kMinJogAngle) ? kMinJogAngle : (jog > kMaxJogAngle ? kMaxJogAngle : jog);
  layout.arrowSize = dimasz() * s;
  layout.lineColour = ResolvedDimColour(dimclrd(), *this);
  layout.extensionColour = ResolvedDimColour(dimclre(), *this);
  layout.textColour = ResolvedDimColour(dimclrt(), *this);

  // The jog turns towards the text's reading direction.
  const AcGeVector3d u = UnitOr(A - C, AcGeVector3d::kXAxis);
  layout.radial = u;
  // m_text still has the direction of its previous placement here; it is placed again at the end.
  const double sense = u.dotProduct(m_text.direction()) >= 0.0 ? 1.0 : -1.0;
  layout.jogDirection = TurnedAboutZ(u, sense * layout.jogAngle);
  layout.radialCross = A;
  IntersectInPlane(J, layout.jogDirection, A, u, layout.radialCross);
  layout.parallelCross = B;
  IntersectInPlane(J, layout.jogDirection, B, u, layout.parallelCross);
  const AcGePoint3d& X1 = layout.radialCross;

  layout.radius = A.distanceTo(C);
  layout.drawsLine = !A.isEqualTo(C) && !dimsd2();
  // With the override centre beyond the radius the line comes from outside, so the arrow's room
  // lies on the far side. For radius 10 and arrow size 1 the line starts at 11 instead of 9.
  const AcGeVector3d v = B.distanceTo(C) > layout.radius ? -u : u;
  layout.lineStart = ReachesChordPoint(KvGetArrowTypeByBlockId(dimblk2())) ? A : A - v * layout.arrowSize;
  layout.markSize = std::fabs(dimcen() * s * 0.5);
  layout.drawsArrow = !dimsd2();
  layout.arrowRotation = AngleXY(X1, A);
  layout.arrowBlock = dimblk2();

  // A caller may pass the same layout again, as setJogPoint does, so an earlier arc must not
  // survive.
  layout.extensionArc.reset();
  // The radius check also guards the divisions below, which turn lengths along the arc into
  // angles.
  if (!dimse1() && extArcStartAngle() != extArcEndAngle() && layout.radius > 0.0)
    layout.extensionArc = ClipExtensionArc(C, {extArcStartAngle(), extArcEndAngle()}, A,
                                           dimexe() * s / layout.radius, dimexo() * s / layout.radius);

  // The text along the last segment, on the override centre's side, clear of the jog line.
  const AcGeVector3d w = UnitOr(A - X1, u);
  const AcGeVector3d p = JogSideDirection(A, C, B);
  const double gap = std::fabs(dimgap()) * s;
  // The jog line leans over the text, so the anchor moves on by its run at half the text's height.
  // With gap 1, text height 2 and 45 degrees, the anchor lies 1 beside the line and 1 + 2 / 1 = 3
  // along it.
  const AcGePoint3d anchor = X1 + p * gap + w * (gap + (gap + dimtxt() * s * 0.5) / std::tan(layout.jogAngle));
  // A text the host refuses lays out nothing.
  return PlaceScratchText(anchor, w, p) == Acad::eOk && m_text.setColor(layout.textColour) == Acad::eOk;
}

Acad::ErrorStatus KvHugeRadius::placeText(const AcGePoint3d& point, const AcGeVector3d& direction,
                                          const AcGeVector3d& side) {
  if (!IsFinite(point) || !IsFinite(direction) || !IsFinite(side)) return Acad::eInvalidInput;
  return PlaceScratchText(point, direction, side);
}

// Composes the text and sets it in m_text, in frame coordinates. An empty user text gives R and
// the measurement, a text without <> stands as it is, and otherwise the first <> is replaced: "<>
// TYP" with 5.00 measured becomes "R5.00 TYP".
Acad::ErrorStatus KvHugeRadius::PlaceScratchText(const AcGePoint3d& point, const AcGeVector3d& direction,
                                                 const AcGeVector3d& side) const {
  KvsStringW measured;
  double value = 0.0;
  KvGetDimMeasurementText(measured, this, value);
  const KvsStringW radius = KvsStringW(u"R") + measured;
  ACHAR* own = dimensionText();
  const KvsStringW user(own);
  // The host allocated this string and the caller has to free it; user is what is read from here
  // on.
  acutDelString(own);
  const int placeholder = user.Find(u"<>");
  KvsStringW content;
  if (user.IsEmpty())
    content = radius;
  else if (placeholder < 0)
    content = user;
  else
    content = user.Left(placeholder) + radius + user.Mid(placeholder + 2);

  AcGeVector3d flat = direction;  // the text lies in the frame's plane
  flat.z = 0.0;
  const AcGeVector3d d = UnitOr(flat, AcGeVector3d::kXAxis);
  // The normal's sign tells whether side lies left of the direction. If not, the text is turned
  // round and anchored bottom right: for d (1, 0, 0) and side (0, -1, 0) it reads along (-1, 0,
  // 0), yet still stands on side and covers the same stretch from the point.
  const AcGeVector3d n = UnitOr(d.crossProduct(side), AcGeVector3d::kZAxis * -1.0);
  const double height = dimscale() * dimtxt();
  const bool left = n.dotProduct(AcGeVector3d::kZAxis) > 0.0;
  // The list is evaluated before AllTaken is called, so the setters all run even after one is
  // refused, and m_text may be left partly changed.
  const bool taken = AllTaken({m_text.setNormal(AcGeVector3d::kZAxis),
                               dimtxsty().isNull() ? Acad::eOk : m_text.setTextStyle(dimtxsty()),
                               height > 0.0 ? m_text.setTextHeight(height) : Acad::eOk,
                               m_text.setContents(content.GetString()), m_text.setLocation(point),
                               m_text.setAttachment(left ? AcDbMText::kBottomLeft : AcDbMText::kBottomRight),
                               m_text.setDirection(left ? d : -d)});
  return taken ? Acad::eOk : Acad::eInvalidInput;
}

double KvHugeRadius::ScratchTextWidth() const {
  if (*m_text.kvsContents() == 0) {
    KvHugeRadiusLayout layout;
    LayOut(layout);
  }
  if (*m_text.kvsContents() == 0) return 0.0;
  AcGePoint3dArray corners;
  m_text.getBoundingPoints(corners);
  // Guards the indexing below; a text without a full box counts as having no width.
  if (corners.length() < 4) return 0.0;
  const double width = corners[0].distanceTo(corners[1]);
  return std::isfinite(width) && width <= kMaxTextWidth ? width : 0.0;
}
