// The marker's placement: below the text of a followed dimension, or on a followed curve at the curve
// parameter, turned along the curve so that it never reads upside down.
#include "Dimensions/KvDbMarker.h"

#include "Dimensions/DimensionHelpers.h"

#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kThreeHalfPi = 4.71238898038469;
constexpr DWORD kModeNoFollow = 0x10;

// Whether the marker's text ends in a stack without a lower part ("\S1;", "\S1^;"): such a text hangs
// below its line, so the marker is moved down by the gap and a quarter of its height.
bool HasOpenStack(const std::u16string& text) {
  for (std::size_t at = text.find(u"\\S"); at != std::u16string::npos; at = text.find(u"\\S", at + 2)) {
    const std::size_t first = at + 2;
    if (first < text.size()) {
      const char16_t next = text[first];
      if (next == u'#' || next == u';' || next == u'^' || next == u'/') continue;
    }
    const std::size_t end = std::min(text.find(u';', first), text.size());
    for (std::size_t i = first; i < end; ++i)
      if (text[i] == u'#' || text[i] == u'/' || text[i] == u'^') return i + 1 >= end;
    return true;
  }
  return false;
}

// Bottom-left, top-centre style attachments are taken to their top row: the marker hangs from its top.
AcDbMText::AttachmentPoint TopRow(AcDbMText::AttachmentPoint attachment) {
  switch (attachment) {
    case AcDbMText::kMiddleLeft:
    case AcDbMText::kBottomLeft: return AcDbMText::kTopLeft;
    case AcDbMText::kMiddleCenter:
    case AcDbMText::kBottomCenter: return AcDbMText::kTopCenter;
    case AcDbMText::kMiddleRight:
    case AcDbMText::kBottomRight: return AcDbMText::kTopRight;
    default: return attachment;
  }
}

}  // namespace

void KvDbMarker::followHost(const AcDbObject* host) {
  // A host in its closing round is notifying, not open; it may still be read through the pointer.
  if (!host || !(host->isReadEnabled() || host->isNotifying())) return;
  if (gpKvObjManager && (gpKvObjManager->GetMode() & kModeNoFollow)) return;
  assertWriteEnabled();
  if (const auto* dimension = AcDbDimension::cast(host))
    followDimension(dimension);
  else if (const auto* curve = AcDbCurve::cast(host))
    followCurve(curve);
}

void KvDbMarker::followDimension(const AcDbDimension* dimension) {
  const AcGeVector3d dimNormal = dimension->normal();
  const double dimScale = dimension->dimscale();
  const double gap = dimension->dimgap();
  m_scale = dimScale;
  // The dimension's own scale, style, colour, layer and normal, which the host gave it.
  (void)setLinetypeScale(dimScale);
  (void)setTextStyle(dimension->dimtxsty());
  const AcCmColor textColour = dimension->dimclrt();
  (void)setColor(textColour.colorIndex() == 0 ? dimension->color() : textColour);
  (void)setLayer(dimension->layerId());
  const double height = dimScale * dimension->dimtxt();
  if (std::fabs(height) > 1e-4) {
    LOGERRIF(setTextHeight(height) != Acad::eOk, E_FAIL);
  }
  (void)setNormal(dimNormal);

  // The plane of the text position with the dimension's normal, its axes the dimension's ECS.
  AcGeMatrix3d ecs;
  dimension->getEcs(ecs);
  const AcGeMatrix3d planeToWorld = AcGeMatrix3d::translation(dimension->textPosition() - AcGePoint3d::kOrigin) * ecs;
  const AcGeMatrix3d worldToPlane = planeToWorld.inverse();

  const double k = gap > 0 ? 2.0 : -3.0;
  AcGePoint3d place;  // the text position until a text piece says otherwise
  double rotation = 0.0;
  AcDbVoidPtrArray pieces;
  dimension->explode(pieces);
  for (int i = 0; i < pieces.length(); ++i) {
    auto* piece = static_cast<AcDbEntity*>(pieces[i]);
    if (const auto* text = AcDbMText::cast(piece)) {
      rotation = text->rotation();
      AcGePoint3dArray corners;
      text->getBoundingPoints(corners);
      if (corners.length() >= 4) {
        for (int c = 0; c < 4; ++c) corners[c].transformBy(worldToPlane);
        const AcDbMText::AttachmentPoint top = TopRow(attachment());
        if (top != attachment()) (void)setAttachment(top);  // one of the attachment constants
        AcGePoint3d base, upper;
        if (top == kTopLeft) {
          base = corners[2], upper = corners[0];
        } else if (top == kTopRight) {
          base = corners[3], upper = corners[1];
        } else {
          base = MidPoint(corners[2], corners[3]), upper = MidPoint(corners[0], corners[1]);
        }
        place = PolarPointXY(base, rotation - kPi / 2, dimScale * gap * k);
        // Placed towards the text's top (a mirrored frame): take the other side.
        if ((place - base).dotProduct(upper - base) > 0) place = PolarPointXY(base, rotation + kPi / 2, gap * k * dimScale);
      }
    } else if (const auto* line = AcDbText::cast(piece)) {
      // A scratch text of the host's own text values; a box taken from refused values is not used.
      auto* scratch = new AcDbMText;
      const bool taken = AllTaken({scratch->setContents(line->textStringConst()), scratch->setLocation(line->position()),
                                   scratch->setTextStyle(line->textStyle()), scratch->setTextHeight(line->height()),
                                   scratch->setRotation(line->rotation())});
      AcGePoint3dArray corners;
      if (taken) scratch->getBoundingPoints(corners);
      delete scratch;
      if (corners.length() >= 4) {
        AcGePoint3d bottom = MidPoint(corners[2], corners[3]);
        bottom.transformBy(worldToPlane);
        place = PolarPointXY(bottom, line->rotation() - kPi / 2, dimScale * (k * gap));
      }
      rotation = line->rotation();
    }
    delete piece;
  }

  if (HasOpenStack(kvsContents())) {
    AcGeVector3d drop(0, -m_scale * (0.25 * textHeight() + std::fabs(gap)), 0);
    drop.transformBy(AcGeMatrix3d::rotation(rotation, AcGeVector3d::kZAxis));
    place += drop;
  }
  place.transformBy(planeToWorld);
  LOGERRIF(setLocation(place) != Acad::eOk, E_FAIL);
  LOGERRIF(setRotation(rotation) != Acad::eOk, E_FAIL);
}

void KvDbMarker::followCurve(const AcDbCurve* curve) {
  AcGePoint3d point;
  if (curve->getPointAtParam(m_curveParam, point) == Acad::eOk) {
    LOGERRIF(setLocation(point) != Acad::eOk, E_FAIL);
  }
  AcGeVector3d tangent;
  if (curve->getFirstDeriv(m_curveParam, tangent) != Acad::eOk) return;
  double angle = std::atan2(tangent.y, tangent.x);
  if (angle < 0) angle += 2 * kPi;
  if (angle > kPi / 2 && angle < kThreeHalfPi) angle -= kPi;
  LOGERRIF(setRotation(angle) != Acad::eOk, E_FAIL);
}
