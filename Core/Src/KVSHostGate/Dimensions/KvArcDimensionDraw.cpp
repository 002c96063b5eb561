// The arc-length dimension's layout and world drawing: the dimension arc, the two arrowheads tangent to
// it, the extension lines parallel to the bisector, the text and the arc symbol above the text.
#include "Dimensions/KvArcDimension.h"

#include "Dimensions/DimensionHelpers.h"
#include "Dimensions/KvArcDimensionLayout.h"

#include <Host/AcGi.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// The arrowheads turn inwards by this share of their size over the radius.
constexpr double kArrowTurn = 0.8;
// The arc symbol stands this share of the text height above the text.
constexpr double kSymbolLift = 0.15;
// The symbol's middle point rises by this share of the text's width.
constexpr double kSymbolBulge = 0.05;

Adesk::UInt16 IndexOf(const AcCmColor& colour) { return static_cast<Adesk::UInt16>(colour.colorIndex()); }

void SetTraits(AcGiWorldDraw* draw, const AcCmColor& colour, AcDb::LineWeight weight) {
  draw->subEntityTraits().setColor(IndexOf(colour));
  draw->subEntityTraits().setLineWeight(weight);
}

}  // namespace

KvArcDimensionLayout LayOutArcDimension(const KvArcDimension& dim) {
  KvArcDimensionLayout layout;
  layout.center = dim.centerPoint();
  layout.xLine1 = dim.xLine1Point();
  layout.xLine2 = dim.xLine2Point();
  layout.arcPoint = dim.arcPoint();
  layout.normal = dim.normal();
  const AcGePoint3d& c = layout.center;

  const AcGePoint3d middle = MidPoint(layout.xLine1, layout.xLine2);
  layout.theta = AngleXY(c, middle);
  const double halfChord = DistanceXY(layout.xLine1, middle);
  layout.radius = std::max(dim.radius(), DistanceXY(c, layout.arcPoint));
  const double r = layout.radius;
  const AcGePoint3d q = PolarPointXY(c, layout.theta, std::sqrt(std::fabs(r * r - halfChord * halfChord)));
  layout.e2 = PolarPointXY(q, layout.theta - kPi / 2.0, halfChord);
  layout.e1 = PolarPointXY(q, layout.theta + kPi / 2.0, halfChord);
  const double toE2 = AngleXY(c, layout.e2), toE1 = AngleXY(c, layout.e1);
  layout.arcPointBetween = IsAngleBetween(AngleXY(c, layout.arcPoint), toE2, toE1);
  layout.startAngle = layout.arcPointBetween ? toE2 : toE1;
  layout.endAngle = layout.arcPointBetween ? toE1 : toE2;

  layout.arrowSize = dim.dimscale() * dim.dimasz();
  const double w = r != 0.0 ? kArrowTurn * layout.arrowSize / r : 0.0;
  layout.e2Rotation = layout.arcPointBetween ? toE2 - kPi / 2.0 + w : toE2 + kPi / 2.0 - w;
  layout.e1Rotation = layout.arcPointBetween ? toE1 + kPi / 2.0 - w : toE1 - kPi / 2.0 + w;

  const AcGePoint3d e2 = PolarPointXY(layout.e2, layout.theta, dim.dimexe());
  const AcGePoint3d e1 = PolarPointXY(layout.e1, layout.theta, dim.dimexe());
  const bool swap = dim.arcAngle() > kArcDimensionSwapAngle;
  layout.toFromP2 = swap ? e1 : e2;
  layout.toFromP1 = swap ? e2 : e1;
  return layout;
}

Adesk::Boolean KvArcDimension::subWorldDraw(AcGiWorldDraw* draw) {
  assertReadEnabled();
  if (!draw) return Adesk::kTrue;
  AcGiWorldGeometry& geometry = draw->geometry();
  const AcCmColor lineColour = dimclrd();
  const AcDb::LineWeight lineWeight = dimlwd();
  SetTraits(draw, lineColour, lineWeight);
  const KvArcDimensionLayout layout = LayOutArcDimension(*this);
  const AcGePoint3d& c = layout.center;

  // The dimension arc.
  if (AllTaken({m_arc.setCenter(c), m_arc.setNormal(layout.normal), m_arc.setRadius(layout.radius),
                m_arc.setStartAngle(layout.startAngle), m_arc.setEndAngle(layout.endAngle),
                m_arc.setColorIndex(IndexOf(lineColour)), m_arc.setLineWeight(lineWeight)}))
    geometry.draw(&m_arc);

  // The arrowheads: DIMBLK2 at E2, DIMBLK1 at E1.
  const double s = layout.arrowSize;
  const struct {
    AcDbObjectId block;
    AcGePoint3d at;
    double rotation;
  } arrows[2] = {{dimblk2(), layout.e2, layout.e2Rotation}, {dimblk1(), layout.e1, layout.e1Rotation}};
  for (const auto& arrow : arrows) {
    // The default arrowhead has no block: the scratch reference only carries its place.
    if (!AllTaken({arrow.block.isNull() ? Acad::eOk : m_blockRef.setBlockTableRecord(arrow.block),
                   m_blockRef.setScaleFactors(AcGeScale3d(s, s, s)),
                   m_blockRef.setPosition(arrow.at), m_blockRef.setRotation(arrow.rotation)}))
      continue;
    SetTraits(draw, lineColour, lineWeight);
    if (arrow.block.isNull()) {
      DrawDefaultArrow(draw, m_blockRef.position(), m_blockRef.rotation(), s);
    } else if (m_blockRef.setColorIndex(IndexOf(lineColour)) == Acad::eOk) {
      geometry.draw(&m_blockRef);
    }
  }

  // The extension lines: the first from P2, the second from P1.
  const AcCmColor extensionColour = dimclre();
  SetTraits(draw, extensionColour, dimlwe());
  bool lineTaken = AllTaken({m_line.setNormal(layout.normal), m_line.setColorIndex(IndexOf(extensionColour)),
                             m_line.setLineWeight(dimlwe())});
  const auto drawLine = [&](const AcGePoint3d& from, const AcGePoint3d& to) {
    if (lineTaken && AllTaken({m_line.setStartPoint(from), m_line.setEndPoint(to)})) geometry.draw(&m_line);
  };
  if (!dimse1()) drawLine(layout.xLine2, layout.toFromP2);
  if (!dimse2()) drawLine(layout.xLine1, layout.toFromP1);

  // The text above its position by the gap, bottom centre, along x.
  KvsStringW contents;
  GetDimensionText(this, contents);
  const double scale = dimscale();
  const AcGePoint3d location = textPosition() + AcGeVector3d(0.0, std::fabs(scale * dimgap()), 0.0);
  bool textTaken = AllTaken({m_text.setNormal(layout.normal), m_text.setTextStyle(dimtxsty()),
                             m_text.setTextHeight(dimtxt() * scale), m_text.setLocation(location),
                             m_text.setContents(contents.GetString()), m_text.setDirection(AcGeVector3d::kXAxis),
                             m_text.setAttachment(AcDbMText::kBottomCenter)});

  // The arc symbol's three points over the text's box.
  AcGePoint3dArray corners;
  m_text.getBoundingPoints(corners);
  const AcGePoint3d low = corners.length() >= 4 ? corners[2] : location;   // bottom left
  const AcGePoint3d high = corners.length() >= 4 ? corners[1] : location;  // top right
  const double h = std::fabs(dimtxt() * scale) * kSymbolLift;
  AcGePoint3d symbol[3] = {
      AcGePoint3d(low.x, high.y + h, low.z),
      AcGePoint3d((high.x + low.x) / 2.0, (high.x - low.x) * kSymbolBulge + high.y + h, (high.z + low.z) / 2.0),
      AcGePoint3d(high.x, high.y + h, high.z)};

  if (dimtmove() != 0) {
    // Horizontal text with an underline and a leader from the arc's middle.
    textTaken = textTaken && m_text.setDirection(AcGeVector3d::kXAxis) == Acad::eOk;
    SetTraits(draw, lineColour, lineWeight);
    lineTaken = lineTaken && AllTaken({m_line.setColorIndex(IndexOf(lineColour)), m_line.setLineWeight(lineWeight)});
    const double below = low.y - std::fabs(dimgap());
    const AcGePoint3d right(high.x, below, 0.0);
    drawLine(AcGePoint3d(low.x, below, 0.0), right);
    drawLine(PolarPointXY(c, layout.theta, layout.radius), right);
  } else {
    // Turned to the arc; readable below the centre only when the gap moves the tested point off the
    // text's location.
    const double alpha = AngleXY(c, location);
    const AcGePoint3d probe = PolarPointXY(location, alpha + kPi / 2.0, std::fabs(scale * dimgap()));
    const bool below = DistanceXY(location, probe) > 0.0 && std::sin(AngleXY(location, probe) - kPi / 2.0) < 0.0;
    const double turn = below ? alpha + kPi / 2.0 : alpha - kPi / 2.0;
    const AcGeMatrix3d rotation = AcGeMatrix3d::rotation(turn, layout.normal, location);
    textTaken = textTaken && m_text.transformBy(rotation) == Acad::eOk;
    for (AcGePoint3d& point : symbol) point.transformBy(rotation);
  }

  const AcCmColor textColour = dimclrt();
  draw->subEntityTraits().setColor(IndexOf(textColour));
  geometry.circularArc(symbol[0], symbol[1], symbol[2]);
  if (textTaken && m_text.setColor(textColour) == Acad::eOk) geometry.draw(&m_text);
  return Adesk::kTrue;
}
