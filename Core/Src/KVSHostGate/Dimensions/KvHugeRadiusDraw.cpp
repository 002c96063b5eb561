// The jogged radius dimension's drawing and explosion: the jogged dimension line, the centre mark at
// the override centre, the arrowhead at the chord point, the extension arc and the text, laid out in
// the dimension's frame.
#include "Dimensions/KvHugeRadius.h"

#include "Dimensions/DimensionHelpers.h"
#include "Dimensions/KvHugeRadiusFrame.h"
#include "Dimensions/KvOffsetDimensionFrame.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbSolid.h>
#include <Host/AcGi.h>

#include <numbers>

namespace {

// Half the opening of the default arrowhead's tip.
constexpr double kArrowHalfAngle = 0.165;

// Sets all three traits together because the host keeps a trait in force until it is changed;
// otherwise a piece would inherit the weight or linetype of the piece drawn before it.
void SetTraits(AcGiWorldDraw* draw, const AcCmColor& colour, AcDb::LineWeight weight, AcDbObjectId linetype) {
  AcGiSubEntityTraits& traits = draw->subEntityTraits();
  traits.setTrueColor(colour.entityColor());
  traits.setLineWeight(weight);
  traits.setLineType(linetype);
}

void Line(AcGiWorldDraw* draw, const AcGePoint3d& from, const AcGePoint3d& to) {
  const AcGePoint3d points[2] = {from, to};
  draw->geometry().polyline(2, points);
}

// The centre mark's two strokes about the point, along the frame's axes.
void CentreMark(const AcGePoint3d& at, double size, AcGePoint3d strokes[2][2]) {
  // The size is measured from the centre outwards, so a stroke is twice as long: size 2 at (10, 5)
  // gives (8, 5) to (12, 5) and (10, 3) to (10, 7).
  strokes[0][0] = at - AcGeVector3d(size, 0.0, 0.0);
  strokes[0][1] = at + AcGeVector3d(size, 0.0, 0.0);
  strokes[1][0] = at - AcGeVector3d(0.0, size, 0.0);
  strokes[1][1] = at + AcGeVector3d(0.0, size, 0.0);
}

}  // namespace

// Answers true on every path, which tells the host that no separate drawing per viewport is
// needed. When the layout fails, nothing is drawn.
Adesk::Boolean KvHugeRadius::subWorldDraw(AcGiWorldDraw* draw) {
  assertReadEnabled();
  KvHugeRadiusLayout layout;
  if (!draw || !LayOut(layout)) return true;
  const KvHugeRadiusFrame& frame = layout.frame;
  AcGiWorldGeometry& geometry = draw->geometry();
  // From here to the pop everything is given in frame coordinates. An early return in between
  // would leave the transform on the host's stack and displace whatever is drawn next.
  geometry.pushModelTransform(frame.toWorld);

  if (layout.drawsLine) {
    SetTraits(draw, layout.lineColour, dimlwd(), dimltype());
    // Runs from the arrow end along the radial line to X1, over the jog to X2, then to the
    // override centre. explode uses the same order, so both show the same three segments.
    const AcGePoint3d points[4] = {layout.lineStart, layout.radialCross, layout.parallelCross, frame.overrideCenter};
    geometry.polyline(4, points);
  }
  if (layout.markSize > 0.0) {
    SetTraits(draw, layout.extensionColour, dimlwe(), dimltex1());
    AcGePoint3d strokes[2][2];
    CentreMark(frame.overrideCenter, layout.markSize, strokes);
    for (const auto& stroke : strokes) Line(draw, stroke[0], stroke[1]);
  }
  if (layout.drawsArrow) {
    SetTraits(draw, layout.lineColour, dimlwd(), dimltype());
    if (layout.arrowBlock.isNull()) {
      DrawDefaultArrow(draw, frame.chord, layout.arrowRotation, layout.arrowSize);
    } else {
      // The block reference is a mutable scratch member, so it is set up anew from the layout for
      // this drawing. If the host refuses one value, only the arrowhead is left out and the other
      // pieces are still drawn; explode gives up entirely in that case.
      if (AllTaken({m_arrowBlock.setBlockTableRecord(layout.arrowBlock), m_arrowBlock.setPosition(frame.chord),
                    m_arrowBlock.setRotation(layout.arrowRotation),
                    m_arrowBlock.setScaleFactors(AcGeScale3d(layout.arrowSize)),
                    m_arrowBlock.setNormal(AcGeVector3d::kZAxis), m_arrowBlock.setColor(layout.lineColour)}))
        geometry.draw(&m_arrowBlock);
    }
  }
  if (layout.extensionArc) {
    SetTraits(draw, layout.extensionColour, dimlwe(), dimltex1());
    AcGePoint3d points[3];
    ArcSpanPoints(*layout.extensionArc, layout.radius, points);
    geometry.circularArc(points[0], points[1], points[2]);
  }
  // The text takes the entity's own line weight and linetype, not the dimension-line or
  // extension-line variables used for the other pieces.
  SetTraits(draw, layout.textColour, lineWeight(), linetypeId());
  draw->subEntityTraits().setLineTypeScale(layout.scale);
  // The scratch text needs no placing here, since LayOut has already put it at its anchor in frame
  // coordinates.
  geometry.draw(&m_text);
  geometry.popModelTransform();
  return true;
}

// Builds the same pieces as subWorldDraw from the same layout, but as separate entities taken to
// world coordinates. Refused property values are collected through Note and looked at before the
// arrow block is exploded and again at the end, so the caller gets either the whole set or an
// error.
Acad::ErrorStatus KvHugeRadius::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  KvHugeRadiusLayout layout;
  if (!LayOut(layout)) return Acad::eInvalidInput;
  const KvHugeRadiusFrame& frame = layout.frame;
  const AcGeMatrix3d& toWorld = frame.toWorld;
  // A dimension that is not yet in a database has none of its own, so the working database stands
  // in.
  AcDbDatabase* database = this->database() ? this->database() : acdbHostApplicationServices()->workingDatabase();
  // A failure gives up every piece made so far.
  DimensionPieces pieces(*this, entitySet, database, layout.scale);

  if (layout.drawsLine) {
    const AcGePoint3d points[4] = {layout.lineStart, layout.radialCross, layout.parallelCross, frame.overrideCenter};
    for (int i = 0; i < 3; ++i)
      pieces.Note(pieces.AddFromFrame(new AcDbLine(points[i], points[i + 1]), toWorld, layout.lineColour, dimltype())
                      ->setLineWeight(dimlwd()));
  }
  if (layout.markSize > 0.0) {
    AcGePoint3d strokes[2][2];
    CentreMark(frame.overrideCenter, layout.markSize, strokes);
    for (const auto& stroke : strokes)
      pieces.Note(pieces.AddFromFrame(new AcDbLine(stroke[0], stroke[1]), toWorld, layout.extensionColour, dimltex1())
                      ->setLineWeight(dimlwe()));
  }
  if (layout.drawsArrow) {
    const AcGePoint3d& tip = frame.chord;
    // The arrow rotation points towards the tip, so the two rear corners lie in the opposite
    // direction, spread by the half angle. With rotation 0 and size 3 they are about 2.96 behind
    // the tip and 0.49 to either side.
    const double back = layout.arrowRotation + std::numbers::pi;
    if (layout.arrowBlock.isNull()) {
      pieces.AddFromFrame(new AcDbSolid(tip, PolarPointXY(tip, back + kArrowHalfAngle, layout.arrowSize),
                                        PolarPointXY(tip, back - kArrowHalfAngle, layout.arrowSize), tip),
                          toWorld, layout.lineColour);
    } else {
      pieces.Note(m_arrowBlock.setBlockTableRecord(layout.arrowBlock));
      pieces.Note(m_arrowBlock.setPosition(tip));
      pieces.Note(m_arrowBlock.setRotation(layout.arrowRotation));
      pieces.Note(m_arrowBlock.setScaleFactors(AcGeScale3d(layout.arrowSize)));
      pieces.Note(m_arrowBlock.setNormal(AcGeVector3d::kZAxis));
      // Checked before the block is exploded, because a reference that refused a value would yield
      // pieces of the wrong block, place or size.
      if (pieces.refusal() != Acad::eOk) return pieces.GiveUp(pieces.refusal());
      AcDbVoidPtrArray arrow;
      if (const Acad::ErrorStatus status = m_arrowBlock.explode(arrow); status != Acad::eOk)
        return pieces.GiveUp(status);
      for (int i = 0; i < arrow.length(); ++i) {
        auto* piece = static_cast<AcDbEntity*>(arrow[i]);
        // The exploded block pieces come out in the coordinates of the reference, which is the
        // dimension's frame, so they need the same transform as the others. They do not pass
        // through AddFromFrame, hence colour and layer are set here by hand.
        pieces.Note(piece->transformBy(toWorld));
        pieces.Note(piece->setColor(layout.lineColour));
        if (!layerId().isNull()) pieces.Note(piece->setLayer(layerId()));
        entitySet.append(piece);
      }
    }
  }
  if (layout.extensionArc) {
    const KvArcSpan& span = *layout.extensionArc;
    // The span's angles already run from the frame's x about its z, so they go into the arc
    // unconverted; the transform then carries the arc into the dimension's plane.
    pieces.Note(pieces
                    .AddFromFrame(new AcDbArc(frame.center, AcGeVector3d::kZAxis, layout.radius, span.start, span.end),
                                  toWorld, layout.extensionColour, dimltex1())
                    ->setLineWeight(dimlwe()));
  }
  // A clone is handed out because the caller receives the pieces, while the scratch text remains a
  // member of the dimension.
  if (auto* text = AcDbMText::cast(static_cast<AcDbEntity*>(m_text.clone()))) {
    pieces.Note(pieces.AddFromFrame(text, toWorld, layout.textColour, linetypeId())->setLineWeight(lineWeight()));
  }
  if (pieces.refusal() != Acad::eOk) return pieces.GiveUp(pieces.refusal());
  return Acad::eOk;
}
