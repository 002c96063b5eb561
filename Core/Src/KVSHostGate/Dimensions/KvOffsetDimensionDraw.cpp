// The offset dimension's drawing: the layout of its arrowheads, extension lines, text and arc-length
// symbol in its frame, and the world drawing of them with the dimension line.
#include "Dimensions/KvOffsetDimension.h"

#include "Dimensions/DimensionHelpers.h"
#include "Dimensions/KvDimArrowType.h"
#include "Dimensions/KvDimScale.h"
#include "Dimensions/KvOffsetDimensionFrame.h"
#include "KVSEntity/KvDrawers.h"

#include <KvsDebug.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbText.h>
#include <Host/AcGi.h>

#include <cmath>
#include <numbers>

namespace {

// Draws the offset dimension in two stages. LayOutOffsetDimension builds a frame at the first
// dimension-line end and fills a layout with sizes, colours, arrowheads, extension lines, text and
// arc-length symbol, all in frame coordinates. subWorldDraw then pushes that frame as model
// transform and draws the stored curves and the layout's pieces. Within the layout the scaled
// sizes and converted points come first, because the arrow and text steps read them. Text is
// measured before it is turned, and the symbol follows its shifts and turn.
constexpr const char* kSource = "AcDbOffsetDimension";
// The measured value that stands for none: neither text nor symbol is drawn.
constexpr double kNoValue = -1e100;
// The arc-length symbol: radius factors of the text height and the angles of its three points.
constexpr double kAboveRadius = 1.38924;
constexpr double kAboveStart = 0.8028514559173915;  // 46 degrees
constexpr double kAboveEnd = 2.3387411976724013;    // 134 degrees
constexpr double kBeforeRadius = 1.0417;
constexpr double kPi = std::numbers::pi;

AcGePoint3d OnCircle(const AcGePoint3d& centre, double radius, double angle) {
  return centre + AcGeVector3d(std::cos(angle), std::sin(angle), 0.0) * radius;
}

AcGePoint3d RotatedAbout(const AcGePoint3d& point, const AcGePoint3d& centre, double angle) {
  const AcGeVector3d d = point - centre;
  return centre + AcGeVector3d(d.x * std::cos(angle) - d.y * std::sin(angle),
                               d.x * std::sin(angle) + d.y * std::cos(angle), d.z);
}

// The frame's x axis: the reference axis, else the first arrow direction, else any direction in the
// plane; made perpendicular to the normal.
bool BuildFrame(const KvOffsetDimension& dim, AcGeMatrix3d& frame) {
  AcGeVector3d z = dim.normal();
  // Without a normal there is no plane, and the dimension is not drawn at all.
  if (z.isZeroLength()) return false;
  z.normalize();
  AcGeVector3d y;
  // A candidate that is zero or parallel to the normal gives a zero cross product and the next one
  // is tried; the last is perpendicular to the normal.
  for (const AcGeVector3d& x : {HostVector(dim.referenceAxis()), HostVector(dim.firstArrowDirection()), z.perpVector()}) {
    y = z.crossProduct(x);
    if (!y.isZeroLength()) break;
  }
  if (y.isZeroLength()) return false;
  y.normalize();
  // Recomputed from y and z, so a candidate leaning out of the plane still gives axes at right
  // angles.
  const AcGeVector3d x = y.crossProduct(z);
  frame.setCoordSystem(HostPoint(dim.firstLineEnd()), x, y, z);
  return true;
}

// Fills one arrowhead, side 0 at the first line end and side 1 at the second. On a short line the
// arrowhead is turned round and gets a tail line twice its size, so an arrow size of 2.5 gives a
// tail of 5. Arrow type 0 returns early and leaves the entry as it was.
void LayOutArrow(const KvOffsetDimension& dim, KvOffsetDimensionLayout& layout, int side, bool isShort) {
  KvOffsetDimensionLayout::Arrow& arrow = layout.arrows[side];
  if (KvGetDimArrowType(&dim, side) == 0) return;
  arrow.drawn = true;
  arrow.tip = side == 0 ? layout.firstEnd : layout.secondEnd;
  // The first direction is negated and the second is not, so two stored directions that run the
  // same way give arrowheads pointing apart.
  const KvGeVector3d direction = side == 0 ? -dim.firstArrowDirection() : dim.secondArrowDirection();
  AcGeVector3d m = HostVector(direction).transformBy(layout.toFrame);
  // Applied before the short-line turn: when both hold, the two turns cancel in the heading, but
  // the tail is still drawn.
  if (dim.flags() & KvOffsetDimension::kReverseArrows) m = -m;
  if (isShort) {
    m = -m;
    arrow.tail = true;
    AcGeVector3d unit = m;
    // A zero direction stays zero, and the tail then ends at the tip.
    if (!unit.isZeroLength()) unit.normalize();
    arrow.tailEnd = arrow.tip - unit * (2.0 * layout.arrowSize);
  }
  arrow.rotation = AngleAbout(AcGeVector3d::kXAxis, AcGeVector3d(m.x, m.y, 0.0), AcGeVector3d::kZAxis);
  arrow.block = side == 0 ? dim.dimblk1() : dim.dimblk2();
}

// Places the text, then the lines and symbol that depend on its box. The order matters: the box is
// measured unshifted, moved text is shifted sideways, the symbol is set against the shifted box,
// and text left in place is turned with its symbol at the end.
void LayOutText(const KvOffsetDimension& dim, KvOffsetDimensionLayout& layout) {
  const double h = layout.textHeight, u = layout.gap;
  layout.value = GetDimensionText(&dim, layout.text);
  // An exact compare is meant here, since the value is a marker and not a measured length.
  layout.drawsText = layout.value != kNoValue;
  // The text position may lie off the plane, so it is projected along the normal before it is
  // taken into the frame.
  const AcGePoint3d projected =
      ProjectToPlane(dim.textPosition(), HostPoint(dim.textBasePoint()), dim.normal()).transformBy(layout.toFrame);
  layout.textLocation = projected + AcGeVector3d(0.0, u, 0.0);

  // A text the host refuses has no box: the text is not drawn (and not exploded).
  AcDbMText scratch;
  if (SetUpOffsetDimensionText(dim, layout, scratch) != Acad::eOk) layout.drawsText = false;
  AcGePoint3dArray corners;
  scratch.getBoundingPoints(corners);
  // Without a full set of corners the box shrinks to the text location, and the steps below still
  // have finite bounds to work from.
  AcGePoint3d low = layout.textLocation, high = layout.textLocation;  // B (bottom left), U (top right)
  if (corners.length() >= 4) {
    // The host gives the corners as top left, top right, bottom left, bottom right.
    low = corners[2];
    high = corners[1];
  }
  layout.moved = dim.dimtmove() != 0;
  const bool right = layout.textLocation.x >= layout.textBase.x;
  if (layout.moved) {
    // The text hangs by its bottom centre, so half a width makes it start at the chosen place and
    // run away from the text base. With a width of 6, a place at x 10 and the base at 4, the text
    // covers 10 to 16.
    const double half = (high.x - low.x) / 2.0;
    const AcGeVector3d shift(right ? half : -half, 0.0, 0.0);
    layout.textLocation += shift;
    low += shift;
    high += shift;
  }
  // Taking the gap off again undoes the lift given to the text location, which brings the
  // underline level with the leader's end when the box's bottom is at that location.
  layout.underlineFrom = AcGePoint3d(low.x, low.y - u, 0.0);
  layout.underlineTo = AcGePoint3d(high.x, low.y - u, 0.0);

  layout.arcSymbol = dim.dimarcsym();
  if (layout.arcSymbol == 1) {
    // The symbol arches over the text, so its circle is centred on the middle of the box.
    layout.symbolCentre = low + (high - low) / 2.0;
    layout.symbolRadius = kAboveRadius * h;
    layout.symbolStart = kAboveStart;
    layout.symbolEnd = kAboveEnd;
    for (int i = 0; i < 3; ++i)
      layout.symbol[i] = OnCircle(layout.symbolCentre, layout.symbolRadius, kAboveStart + i * (kAboveEnd - kAboveStart) / 2.0);
  } else if (layout.arcSymbol == 0) {
    // The symbol stands left of the text as an upper half circle. With h 2.5, u 0.625 and the box
    // starting at 0, the centre is at x -3.125 and its right end at about -0.521.
    layout.symbolCentre = AcGePoint3d(low.x - h - u, layout.textLocation.y + 0.15 * h, layout.textLocation.z);
    layout.symbolRadius = kBeforeRadius * h;
    layout.symbolStart = 0.0;
    layout.symbolEnd = kPi;
    for (int i = 0; i < 3; ++i) layout.symbol[i] = OnCircle(layout.symbolCentre, layout.symbolRadius, i * kPi / 2.0);
    if (layout.moved) {
      // The symbol's 0 degree point lands where the text's left edge was.
      const double d = low.x - layout.symbol[0].x;
      if (right) {
        const AcGeVector3d shift(d, 0.0, 0.0);
        layout.textLocation += shift;
        layout.symbolCentre += shift;
        for (AcGePoint3d& p : layout.symbol) p += shift;
        layout.underlineTo.x += d;
      } else {
        layout.underlineFrom.x -= d;
      }
    }
  }

  // Moved text stays level with the frame's x axis and is tied to the dimension line by a leader;
  // returning here skips the turn below.
  if (layout.moved) {
    layout.textDirection = AcGeVector3d::kXAxis;
    layout.leaderFrom = layout.textBase;
    layout.leaderTo = projected;
    return;
  }
  const AcGeVector3d direction = HostVector(dim.textDirection()).transformBy(layout.toFrame);
  // Half turns are taken off while the angle is above 90 degrees, so the text does not read upside
  // down: 135 degrees becomes -45 and 200 becomes 20. A zero direction gives level text.
  double alpha = direction.isZeroLength() ? 0.0 : AngleAbout(AcGeVector3d::kXAxis, direction, AcGeVector3d::kZAxis);
  while (alpha > kPi / 2.0) alpha -= kPi;
  layout.textDirection = AcGeVector3d(std::cos(alpha), std::sin(alpha), 0.0);
  // The text itself turns about its location, so using the same pivot keeps the symbol in place
  // relative to it. The start and end angles below must advance by the same amount to match the
  // turned points.
  for (AcGePoint3d& p : layout.symbol) p = RotatedAbout(p, layout.textLocation, alpha);
  layout.symbolCentre = RotatedAbout(layout.symbolCentre, layout.textLocation, alpha);
  layout.symbolStart += alpha;
  layout.symbolEnd += alpha;
}

void Line(AcGiWorldDraw* draw, const AcGePoint3d& from, const AcGePoint3d& to) {
  const AcGePoint3d points[2] = {from, to};
  draw->geometry().polyline(2, points);
}

// Traits stay in force for the geometry that follows, so they are set before each group of lines.
void SetTraits(AcGiWorldDraw* draw, const AcCmColor& colour, AcDb::LineWeight weight) {
  draw->subEntityTraits().setTrueColor(colour.entityColor());
  draw->subEntityTraits().setLineWeight(weight);
}

}  // namespace

// Answers false when no frame can be built, and the layout must then not be used. A refused text
// does not fail the layout; it only clears drawsText.
bool LayOutOffsetDimension(const KvOffsetDimension& dim, KvOffsetDimensionLayout& layout) {
  if (!BuildFrame(dim, layout.frame)) return false;
  layout.toFrame = layout.frame.inverse();
  const double s = KvGetDimScale(&dim);
  layout.scale = s;
  // The host lets dimgap be negative to ask for a box round the text; only its size matters here.
  layout.gap = std::fabs(dim.dimgap() * s);
  layout.arrowSize = std::fabs(dim.dimasz() * s);
  layout.textHeight = std::fabs(dim.dimtxt() * s);
  layout.firstEnd = HostPoint(dim.firstLineEnd()).transformBy(layout.toFrame);
  layout.textBase = HostPoint(dim.textBasePoint()).transformBy(layout.toFrame);
  layout.secondEnd = HostPoint(dim.secondLineEnd()).transformBy(layout.toFrame);
  layout.firstOrigin = HostPoint(dim.firstOrigin()).transformBy(layout.toFrame);
  layout.secondOrigin = HostPoint(dim.secondOrigin()).transformBy(layout.toFrame);
  layout.lineColour = ResolvedDimColour(dim.dimclrd(), dim);
  layout.extensionColour = ResolvedDimColour(dim.dimclre(), dim);
  layout.textColour = ResolvedDimColour(dim.dimclrt(), dim);

  // The distance from the first end to the text base decides for both arrowheads. With arrow size
  // 2.5 and gap 0.625, anything under 3.125 counts as short.
  const bool isShort = layout.firstEnd.distanceTo(layout.textBase) < layout.arrowSize + layout.gap;
  LayOutArrow(dim, layout, 0, isShort);
  LayOutArrow(dim, layout, 1, isShort);

  const bool suppressed[2] = {dim.dimse1(), dim.dimse2()};
  const AcGePoint3d origins[2] = {layout.firstOrigin, layout.secondOrigin};
  const AcGePoint3d ends[2] = {layout.firstEnd, layout.secondEnd};
  for (int i = 0; i < 2; ++i) {
    if (suppressed[i]) continue;
    AcGeVector3d along = ends[i] - origins[i];
    // When the origin lies on the line end there is no direction to extend in, and the extension
    // keeps zero length.
    if (!along.isZeroLength()) along.normalize();
    layout.extensions[i] = {true, origins[i], ends[i] + along * dim.dimexe()};
  }
  LayOutText(dim, layout);
  return true;
}

// Serves both the measuring in LayOutText and the drawing in subWorldDraw, so the two apply the
// same settings. The text is given in frame coordinates. A null style or zero height leaves the
// text object's own setting alone.
Acad::ErrorStatus SetUpOffsetDimensionText(const KvOffsetDimension& dim, const KvOffsetDimensionLayout& layout,
                                           AcDbMText& text) {
  const bool taken =
      AllTaken({text.setNormal(AcGeVector3d::kZAxis),
                dim.dimtxsty().isNull() ? Acad::eOk : text.setTextStyle(dim.dimtxsty()),
                layout.textHeight > 0.0 ? text.setTextHeight(layout.textHeight) : Acad::eOk,
                text.setLocation(layout.textLocation), text.setDirection(layout.textDirection),
                text.setAttachment(AcDbMText::kBottomCenter), text.setContents(layout.text),
                text.setColor(layout.textColour)});
  return taken ? Acad::eOk : Acad::eInvalidInput;
}

Adesk::Boolean KvOffsetDimension::subWorldDraw(AcGiWorldDraw* draw) {
  assertReadEnabled();
  if (m_dimensionLine.GetSize() == 0 || !draw) return false;
  KvOffsetDimensionLayout layout;
  if (!LayOutOffsetDimension(*this, layout)) return false;
  AcGiWorldGeometry& geometry = draw->geometry();
  // From here on coordinates are the frame's. A return added before popModelTransform would leave
  // the transform on the host's stack and displace whatever is drawn next.
  geometry.pushModelTransform(layout.frame);

  SetTraits(draw, layout.lineColour, dimlwd());
  const KvGeMatrix3d toFrame = KvMatrix(layout.toFrame);
  DWORD markers = 0;
  for (int i = 0; i < m_dimensionLine.GetSize(); ++i) {
    const KvGeCurve3d* pDimCurve = m_dimensionLine[i].asCurve();
    CONTINUEERRIF(!pDimCurve, E_FAIL);
    // A copy is transformed, because the stored curves are in world coordinates and must stay so.
    KvsEntityGeometry item = m_dimensionLine[i];
    item.transformBy(toFrame);
    switch (item.geometryType()) {
      case KvsEntityGeometry::kLine:
      case KvsEntityGeometry::kCircArc:
      case KvsEntityGeometry::kEllipArc:
        KvDrawCurve(item.asCurve(), draw);
        break;
      case KvsEntityGeometry::kSpline:
        KvDrawSpline(item.spline(), draw);
        break;
      case KvsEntityGeometry::kPolyline:
        KvDrawPolyline(item.polyline(), draw, markers, false);
        break;
      default:
        // An unknown type is replaced by a straight line between the extension origins and
        // reported, and the loop goes on with the next piece.
        Line(draw, layout.firstOrigin, layout.secondOrigin);
        ReportError(KVS_NO_CODE, u"KvOffsetDimension::subMethodWorldDraw : Unknown geometry type.", kSource, __LINE__);
        break;
    }
  }

  for (const KvOffsetDimensionLayout::Arrow& arrow : layout.arrows) {
    if (!arrow.drawn) continue;
    if (arrow.tail) Line(draw, arrow.tip, arrow.tailEnd);
    // A null block id stands for the default arrowhead, which has no block to insert.
    if (arrow.block.isNull()) {
      DrawDefaultArrow(draw, arrow.tip, arrow.rotation, layout.arrowSize);
    } else {
      // A temporary reference that is not added to the database. Its uniform scale is the arrow
      // size, so the block counts as drawn for size 1.
      AcDbBlockReference reference(arrow.tip, arrow.block);
      if (AllTaken({reference.setScaleFactors(AcGeScale3d(layout.arrowSize)), reference.setRotation(arrow.rotation),
                    reference.setColor(layout.lineColour)}))
        geometry.draw(&reference);
    }
  }

  SetTraits(draw, layout.extensionColour, dimlwe());
  for (const KvOffsetDimensionLayout::Extension& extension : layout.extensions)
    if (extension.drawn) Line(draw, extension.from, extension.to);

  // These lines belong to the dimension line, so its colour and weight are set again after the
  // extension lines.
  if (layout.moved) {
    SetTraits(draw, layout.lineColour, dimlwd());
    Line(draw, layout.underlineFrom, layout.underlineTo);
    Line(draw, layout.leaderFrom, layout.leaderTo);
  }

  if (layout.drawsText) {
    draw->subEntityTraits().setTrueColor(layout.textColour.entityColor());
    // Other values of arcSymbol, such as the host's 2 for no symbol, draw the text alone.
    if (layout.arcSymbol == 0 || layout.arcSymbol == 1)
      geometry.circularArc(layout.symbol[0], layout.symbol[1], layout.symbol[2]);
    AcDbMText text;
    // The text object used for measuring was local to LayOutText, so a new one is set up from the
    // finished layout.
    if (SetUpOffsetDimensionText(*this, layout, text) == Acad::eOk) geometry.draw(&text);
  }
  geometry.popModelTransform();
  return true;
}
