// The dimension layout: measurement and block pieces of each class, and their entities.
#include "dimensions/DimensionLayout.h"

#include "entities/EntitySupport.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace kvs::standin::host::dims {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kTiny = 1e-12;

// The dimension's plane: its normal and the arbitrary-axis x and y axes.
struct Plane {
  AcGeVector3d normal, x, y;
  explicit Plane(const AcDbDimension& dimension) : normal(dimension.normal().normal()) { PlaneAxes(normal, x, y); }
  double angleOf(const AcGeVector3d& v) const { return std::atan2(v.dotProduct(y), v.dotProduct(x)); }
  AcGeVector3d direction(double angle) const { return x * std::cos(angle) + y * std::sin(angle); }
  // The in-plane perpendicular of a direction (turned a quarter counter-clockwise).
  AcGeVector3d perp(const AcGeVector3d& v) const { return normal.crossProduct(v); }
};

double NormalAngle(double angle) {
  angle = std::fmod(angle, kTwoPi);
  return angle < 0.0 ? angle + kTwoPi : angle;
}

// The counter-clockwise sweep from start to end, in [0, 2 pi).
double Sweep(double start, double end) { return NormalAngle(end - start); }

AcGeVector3d UnitOr(const AcGeVector3d& v, const AcGeVector3d& fallback) {
  return v.length() > kTiny ? v / v.length() : fallback;
}

// The variables the layout uses, with DIMSCALE 0 taken as 1.
struct Sizes {
  double scale, arrow, extensionOffset, extensionBeyond, gap, textHeight;
  explicit Sizes(const AcDbDimension& d) {
    scale = d.dimscale() > 0.0 ? d.dimscale() : 1.0;
    arrow = d.dimasz() * scale;
    extensionOffset = d.dimexo() * scale;
    extensionBeyond = d.dimexe() * scale;
    gap = std::fabs(d.dimgap()) * scale;
    textHeight = d.dimtxt() * scale;
  }
};

// The arc from start to end through (or away from) a third direction: the counter-clockwise arc from
// a1 to a2 when it holds the angle at, else the one from a2 to a1.
void ArcThrough(double a1, double a2, double at, double& start, double& end) {
  if (Sweep(a1, at) <= Sweep(a1, a2)) {
    start = a1;
    end = a2;
  } else {
    start = a2;
    end = a1;
  }
}

// An extension line from the point towards where it meets the dimension line or arc: starting the
// offset from the point, ending the overshoot past the meeting point. Nothing when they coincide.
void AddExtension(Layout& layout, const AcGePoint3d& from, const AcGePoint3d& meet, const Sizes& sizes) {
  const AcGeVector3d along = meet - from;
  if (along.length() <= kTiny) return;
  const AcGeVector3d u = along / along.length();
  layout.lines.push_back({from + u * sizes.extensionOffset, meet + u * sizes.extensionBeyond});
}

// The text's angle along a direction, turned to read left to right.
double ReadableAngle(const Plane& plane, const AcGeVector3d& direction) {
  double angle = plane.angleOf(direction);
  if (angle > std::numbers::pi / 2 + 1e-9) angle -= std::numbers::pi;
  if (angle <= -std::numbers::pi / 2 + 1e-9) angle += std::numbers::pi;
  return angle;
}

// The text piece: at the set position, or the default one the layout gives; along the angle unless the
// dimension has a text rotation of its own. No piece for a text of one space.
void AddText(Layout& layout, const AcDbDimension& dimension, const AcGePoint3d& defaultPosition, double angle,
             double value, bool angular) {
  ACHAR* raw = dimension.dimensionText();
  const std::u16string user = raw ? raw : u"";
  acutDelString(raw);
  if (user == u" ") return;
  const std::u16string measured = FormatMeasurement(dimension, value, angular);
  std::u16string contents = user;
  if (contents.empty())
    contents = measured;
  else if (const std::size_t at = contents.find(u"<>"); at != std::u16string::npos)
    contents.replace(at, 2, measured);
  TextPiece text;
  text.position = dimension.isUsingDefaultTextPosition() ? defaultPosition : dimension.textPosition();
  text.rotation = dimension.textRotation() != 0.0 ? dimension.textRotation() : angle;
  text.contents = std::move(contents);
  layout.text = std::move(text);
}

// Straight dimension line between m1 and m2 with arrowheads at both ends pointing out; the default text
// above its middle.
void AddDimensionLine(Layout& layout, const AcDbDimension& dimension, const Plane& plane, const AcGePoint3d& m1,
                      const AcGePoint3d& m2, const AcGeVector3d& fallback, const Sizes& sizes, double value) {
  const AcGeVector3d along = UnitOr(m2 - m1, fallback);
  layout.lines.push_back({m1, m2});
  layout.arrows.push_back({m1, dimension.arrowFirstIsFlipped() ? -along : along});
  layout.arrows.push_back({m2, dimension.arrowSecondIsFlipped() ? along : -along});
  const double angle = ReadableAngle(plane, along);
  const AcGeVector3d up = plane.perp(plane.direction(angle));
  const AcGePoint3d middle = m1 + (m2 - m1) * 0.5;
  AddText(layout, dimension, middle + up * (sizes.gap + sizes.textHeight / 2), angle, value, false);
}

// The dimension arc about the centre with arrowheads at its ends pointing out along it; the default text
// outside its middle.
void AddDimensionArc(Layout& layout, const AcDbDimension& dimension, const Plane& plane, const AcGePoint3d& center,
                     double radius, double start, double end, const Sizes& sizes, double value, bool angular,
                     bool arrowsAtStartFirst) {
  layout.arcs.push_back({center, radius, NormalAngle(start), NormalAngle(end)});
  const AcGeVector3d atStart = plane.perp(plane.direction(start));  // counter-clockwise: into the arc
  const AcGeVector3d atEnd = -plane.perp(plane.direction(end));
  const bool flipStart = arrowsAtStartFirst ? dimension.arrowFirstIsFlipped() : dimension.arrowSecondIsFlipped();
  const bool flipEnd = arrowsAtStartFirst ? dimension.arrowSecondIsFlipped() : dimension.arrowFirstIsFlipped();
  const ArrowPiece first{center + plane.direction(start) * radius, flipStart ? -atStart : atStart};
  const ArrowPiece second{center + plane.direction(end) * radius, flipEnd ? -atEnd : atEnd};
  layout.arrows.push_back(arrowsAtStartFirst ? first : second);
  layout.arrows.push_back(arrowsAtStartFirst ? second : first);
  const double middle = start + Sweep(start, end) / 2;
  const AcGeVector3d out = plane.direction(middle);
  const AcGePoint3d position = center + out * (radius + sizes.gap + sizes.textHeight / 2);
  AddText(layout, dimension, position, ReadableAngle(plane, plane.perp(out)), value, angular);
}

// Where the line through p along d meets the line through q along e (in the plane); false when parallel.
bool Meet(const Plane& plane, const AcGePoint3d& p, const AcGeVector3d& d, const AcGePoint3d& q,
          const AcGeVector3d& e, AcGePoint3d& at) {
  const double cross = d.dotProduct(plane.x) * e.dotProduct(plane.y) - d.dotProduct(plane.y) * e.dotProduct(plane.x);
  if (std::fabs(cross) <= kTiny) return false;
  const AcGeVector3d w = q - p;
  const double t = (w.dotProduct(plane.x) * e.dotProduct(plane.y) - w.dotProduct(plane.y) * e.dotProduct(plane.x)) / cross;
  at = p + d * t;
  return true;
}

AcGePoint3d ClosestOnLine(const AcGePoint3d& through, const AcGeVector3d& unit, const AcGePoint3d& p) {
  return through + unit * (p - through).dotProduct(unit);
}

// ---- The classes ----

void LayOutLinear(Layout& layout, const AcDbDimension& d, const AcGePoint3d& x1, const AcGePoint3d& x2,
                  const AcGePoint3d& dimLine, const AcGeVector3d& direction, double oblique, double value) {
  const Plane plane(d);
  const Sizes sizes(d);
  const auto meet = [&](const AcGePoint3d& x) {
    AcGePoint3d at;
    if (oblique != 0.0) {
      const AcGeVector3d slanted = direction * std::cos(oblique) + plane.perp(direction) * std::sin(oblique);
      if (Meet(plane, dimLine, direction, x, slanted, at)) return at;
    }
    return ClosestOnLine(dimLine, direction, x);
  };
  const AcGePoint3d m1 = meet(x1), m2 = meet(x2);
  AddExtension(layout, x1, m1, sizes);
  AddExtension(layout, x2, m2, sizes);
  AddDimensionLine(layout, d, plane, m1, m2, direction, sizes, value);
}

void LayOutRadius(Layout& layout, const AcDbDimension& d, const AcGePoint3d& from, const AcGePoint3d& chord,
                  double leader, double value, bool bothArrows) {
  const Plane plane(d);
  const Sizes sizes(d);
  const AcGeVector3d out = UnitOr(chord - from, plane.x);
  layout.lines.push_back({from, chord + out * std::max(0.0, leader)});
  layout.arrows.push_back({chord, d.arrowFirstIsFlipped() ? out : -out});
  if (bothArrows) layout.arrows.push_back({from, d.arrowSecondIsFlipped() ? -out : out});
  const double angle = ReadableAngle(plane, out);
  const AcGePoint3d middle = from + (chord - from) * 0.5;
  AddText(layout, d, middle + plane.perp(plane.direction(angle)) * (sizes.gap + sizes.textHeight / 2), angle,
          value, false);
}

// Both angular classes and the arc length: the arc about the centre through the arc point, between the
// directions to p1 and p2, with extension lines from p1 and p2 to it.
// The directions default to those from the centre to p1 and p2.
void LayOutAngular(Layout& layout, const AcDbDimension& d, const AcGePoint3d& center, const AcGePoint3d& p1,
                   const AcGePoint3d& p2, const AcGePoint3d& arcPoint, double value, bool angular,
                   const AcGeVector3d* d1 = nullptr, const AcGeVector3d* d2 = nullptr) {
  const Plane plane(d);
  const Sizes sizes(d);
  const double radius = (arcPoint - center).length();
  if (radius <= kTiny) return;
  const double a1 = plane.angleOf(d1 ? *d1 : p1 - center), a2 = plane.angleOf(d2 ? *d2 : p2 - center);
  double start = 0.0, end = 0.0;
  ArcThrough(a1, a2, plane.angleOf(arcPoint - center), start, end);
  AddExtension(layout, p1, center + plane.direction(a1) * radius, sizes);
  AddExtension(layout, p2, center + plane.direction(a2) * radius, sizes);
  AddDimensionArc(layout, d, plane, center, radius, start, end, sizes, value, angular, start == a1);
}

// The two-line angular dimension's centre (the lines' meeting point, else the first line's start) and
// its two directions turned towards the arc point.
void TwoLineFrame(const AcDb2LineAngularDimension& d, AcGePoint3d& center, AcGeVector3d& d1, AcGeVector3d& d2) {
  const Plane plane(d);
  d1 = UnitOr(d.xLine1End() - d.xLine1Start(), plane.x);
  d2 = UnitOr(d.xLine2End() - d.xLine2Start(), plane.y);
  if (!Meet(plane, d.xLine1Start(), d1, d.xLine2Start(), d2, center)) center = d.xLine1Start();
  // The arc point in the frame (d1, d2): a negative part turns that direction round.
  const AcGeVector3d a = d.arcPoint() - center;
  const double det = d1.dotProduct(plane.x) * d2.dotProduct(plane.y) - d1.dotProduct(plane.y) * d2.dotProduct(plane.x);
  if (std::fabs(det) <= kTiny) return;
  const double s = (a.dotProduct(plane.x) * d2.dotProduct(plane.y) - a.dotProduct(plane.y) * d2.dotProduct(plane.x)) / det;
  const double t = (d1.dotProduct(plane.x) * a.dotProduct(plane.y) - d1.dotProduct(plane.y) * a.dotProduct(plane.x)) / det;
  if (s < 0.0) d1 = -d1;
  if (t < 0.0) d2 = -d2;
}

// The end of a line nearer the point.
AcGePoint3d NearerEnd(const AcGePoint3d& a, const AcGePoint3d& b, const AcGePoint3d& p) {
  return (a - p).length() <= (b - p).length() ? a : b;
}

}  // namespace

bool Measure(const AcDbDimension& dimension, double& value, bool* angular) {
  value = 0.0;
  bool isAngle = false;
  const Plane plane(dimension);
  if (const auto* d = AcDbArcDimension::cast(&dimension)) {
    const AcGePoint3d c = d->centerPoint();
    double start = 0.0, end = 0.0;
    ArcThrough(plane.angleOf(d->xLine1Point() - c), plane.angleOf(d->xLine2Point() - c),
               plane.angleOf(d->arcPoint() - c), start, end);
    value = (d->xLine1Point() - c).length() * Sweep(start, end);
  } else if (const auto* d = AcDbRotatedDimension::cast(&dimension)) {
    value = std::fabs((d->xLine2Point() - d->xLine1Point()).dotProduct(plane.direction(d->rotation())));
  } else if (const auto* d = AcDbAlignedDimension::cast(&dimension)) {
    value = (d->xLine2Point() - d->xLine1Point()).length();
  } else if (const auto* d = AcDbRadialDimension::cast(&dimension)) {
    value = (d->chordPoint() - d->center()).length();
  } else if (const auto* d = AcDbDiametricDimension::cast(&dimension)) {
    value = (d->farChordPoint() - d->chordPoint()).length();
  } else if (const auto* d = AcDb3PointAngularDimension::cast(&dimension)) {
    const AcGePoint3d c = d->centerPoint();
    double start = 0.0, end = 0.0;
    ArcThrough(plane.angleOf(d->xLine1Point() - c), plane.angleOf(d->xLine2Point() - c),
               plane.angleOf(d->arcPoint() - c), start, end);
    value = Sweep(start, end);
    isAngle = true;
  } else if (const auto* d = AcDb2LineAngularDimension::cast(&dimension)) {
    AcGePoint3d center;
    AcGeVector3d d1, d2;
    TwoLineFrame(*d, center, d1, d2);
    value = d1.angleTo(d2);
    isAngle = true;
  } else if (const auto* d = AcDbOrdinateDimension::cast(&dimension)) {
    const AcGeVector3d offset = d->definingPoint() - d->origin();
    value = std::fabs(offset.dotProduct(d->isUsingXAxis() ? plane.x : plane.y));
  } else {
    return false;
  }
  if (angular) *angular = isAngle;
  return true;
}

std::u16string FormatMeasurement(const AcDbDimension& dimension, double value, bool angular) {
  int decimals = angular ? dimension.dimadec() : dimension.dimdec();
  if (angular && decimals < 0) decimals = dimension.dimdec();
  decimals = std::clamp(decimals, 0, 8);
  if (angular) value = value * 180.0 / std::numbers::pi;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::isfinite(value) ? value : 0.0);
  std::u16string text(buffer, buffer + std::char_traits<char>::length(buffer));
  if (text.find_first_not_of(u"-0.") == std::u16string::npos && text.front() == u'-') text.erase(0, 1);
  if (const std::size_t point = text.find(u'.'); point != std::u16string::npos) text[point] = dimension.dimdsep();
  if (angular) return text + u"\u00B0";
  ACHAR* raw = dimension.dimpost();
  const std::u16string post = raw ? raw : u"";
  acutDelString(raw);
  if (const std::size_t at = post.find(u"<>"); at != std::u16string::npos)
    return std::u16string(post).replace(at, 2, text);
  return text + post;
}

Layout MakeLayout(const AcDbDimension& dimension) {
  Layout layout;
  double value = 0.0;
  if (!Measure(dimension, value)) return layout;
  const Plane plane(dimension);
  const Sizes sizes(dimension);
  if (const auto* d = AcDbArcDimension::cast(&dimension)) {
    LayOutAngular(layout, *d, d->centerPoint(), d->xLine1Point(), d->xLine2Point(), d->arcPoint(), value, false);
  } else if (const auto* d = AcDbRotatedDimension::cast(&dimension)) {
    LayOutLinear(layout, *d, d->xLine1Point(), d->xLine2Point(), d->dimLinePoint(), plane.direction(d->rotation()),
                 d->oblique(), value);
  } else if (const auto* d = AcDbAlignedDimension::cast(&dimension)) {
    LayOutLinear(layout, *d, d->xLine1Point(), d->xLine2Point(), d->dimLinePoint(),
                 UnitOr(d->xLine2Point() - d->xLine1Point(), plane.x), d->oblique(), value);
  } else if (const auto* d = AcDbRadialDimension::cast(&dimension)) {
    LayOutRadius(layout, *d, d->center(), d->chordPoint(), d->leaderLength(), value, false);
  } else if (const auto* d = AcDbDiametricDimension::cast(&dimension)) {
    LayOutRadius(layout, *d, d->farChordPoint(), d->chordPoint(), d->leaderLength(), value, true);
  } else if (const auto* d = AcDb3PointAngularDimension::cast(&dimension)) {
    LayOutAngular(layout, *d, d->centerPoint(), d->xLine1Point(), d->xLine2Point(), d->arcPoint(), value, true);
  } else if (const auto* d = AcDb2LineAngularDimension::cast(&dimension)) {
    AcGePoint3d center;
    AcGeVector3d d1, d2;
    TwoLineFrame(*d, center, d1, d2);
    const double radius = (d->arcPoint() - center).length();
    const AcGePoint3d on1 = center + d1 * radius, on2 = center + d2 * radius;
    LayOutAngular(layout, *d, center, NearerEnd(d->xLine1Start(), d->xLine1End(), on1),
                  NearerEnd(d->xLine2Start(), d->xLine2End(), on2), d->arcPoint(), value, true, &d1, &d2);
  } else if (const auto* d = AcDbOrdinateDimension::cast(&dimension)) {
    const AcGePoint3d from = d->definingPoint(), to = d->leaderEndPoint();
    const AcGeVector3d along = UnitOr(to - from, d->isUsingXAxis() ? plane.y : plane.x);
    AddExtension(layout, from, to, sizes);
    if (!layout.lines.empty()) layout.lines.back().end = to;  // the leader ends at its end point
    const double angle = ReadableAngle(plane, along);
    const std::u16string measured = FormatMeasurement(*d, value, false);
    const double halfWidth = 0.3 * sizes.textHeight * static_cast<double>(measured.size());
    AddText(layout, *d, to + along * (sizes.gap + halfWidth), angle, value, false);
  }
  return layout;
}

std::vector<AcDbEntity*> MakeEntities(const AcDbDimension& dimension, const Layout& layout,
                                      const AcGeVector3d& offset) {
  const Plane plane(dimension);
  const Sizes sizes(dimension);
  std::vector<AcDbEntity*> made;
  const auto keep = [&](AcDbEntity* entity) {
    if (!entity) return;
    entity->setColorIndex(0);  // by block: the dimension's colour
    made.push_back(entity);
  };
  for (const LinePiece& piece : layout.lines) {
    auto* line = new AcDbLine(piece.start + offset, piece.end + offset);
    if (line) line->setNormal(plane.normal);
    keep(line);
  }
  for (const ArcPiece& piece : layout.arcs)
    keep(new AcDbArc(piece.center + offset, plane.normal, piece.radius, piece.startAngle, piece.endAngle));
  for (const ArrowPiece& piece : layout.arrows) {
    if (sizes.arrow <= 0.0) break;
    const AcGePoint3d tip = piece.tip + offset;
    const AcGePoint3d base = tip + piece.back * sizes.arrow;
    const AcGeVector3d side = plane.perp(piece.back) * (sizes.arrow / 6.0);
    auto* solid = new AcDbSolid(tip, base + side, base - side, base - side);
    if (solid) solid->setNormal(plane.normal);
    keep(solid);
  }
  if (layout.text) {
    auto* text = new AcDbMText;
    if (text) {
      text->setNormal(plane.normal);
      text->setLocation(layout.text->position + offset);
      text->setRotation(layout.text->rotation);
      text->setTextHeight(sizes.textHeight);
      text->setAttachment(AcDbMText::kMiddleCenter);
      text->setTextStyle(dimension.dimtxsty());
      text->setContents(layout.text->contents.c_str());
    }
    keep(text);
  }
  return made;
}

}  // namespace kvs::standin::host::dims
