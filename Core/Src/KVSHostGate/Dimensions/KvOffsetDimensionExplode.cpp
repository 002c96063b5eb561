// The offset dimension's explosion: the pieces it draws as new host entities in world coordinates, each
// with the dimension's layer and its overall scale as linetype scale.
#include "Dimensions/KvOffsetDimension.h"

#include "Dimensions/KvOffsetDimensionFrame.h"
#include "EntCvt/CEntCvt.h"
#include "EntCvt/CEntCvtStandards.h"

#include <KvsDebug.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbText.h>

#include <cmath>
#include <numbers>

namespace {

constexpr const char* kSource = "AcDbOffsetDimension";
// Half the opening of the default arrowhead's tip.
constexpr double kArrowHalfAngle = 0.165;

}  // namespace

Acad::ErrorStatus KvOffsetDimension::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  KvOffsetDimensionLayout layout;
  if (!LayOutOffsetDimension(*this, layout)) return Acad::eInvalidInput;
  AcDbDatabase* database = this->database() ? this->database() : acdbHostApplicationServices()->workingDatabase();
  DimensionPieces pieces(*this, entitySet, database, layout.scale);
  const AcGeMatrix3d& frame = layout.frame;

  for (int i = 0; i < m_dimensionLine.GetSize(); ++i) {
    const KvsEntityGeometry& geom = m_dimensionLine[i];
    if (!geom.asCurve()) continue;
    switch (geom.geometryType()) {
      case KvsEntityGeometry::kLine:
      case KvsEntityGeometry::kCircArc:
      case KvsEntityGeometry::kEllipArc:
      case KvsEntityGeometry::kSpline:
      case KvsEntityGeometry::kPolyline: {
        AcDbEntity* pEnt = nullptr;
        if (const HRESULT hr = CEntCvt::ConvertGeom(pEnt, geom, KVS_STD_CUSTOM, nullptr, database, nullptr);
            FAILED(hr) || !pEnt) {
          ReportError(FAILED(hr) ? hr : E_FAIL,
                      u"ERRCONTINUE2 marco, expr:CEntCvt::ConvertGeom(pEnt, geom, KVS_STD_CUSTOM) ", kSource, __LINE__);
          continue;
        }
        pieces.Note(pieces.Add(pEnt, layout.lineColour, dimltype())->setLineWeight(dimlwd()));
        break;
      }
      default:
        pieces.Note(
            pieces.Add(new AcDbLine(HostPoint(m_firstOrigin), HostPoint(m_secondOrigin)), layout.lineColour, dimltype())
                ->setLineWeight(dimlwd()));
        break;
    }
  }

  for (const KvOffsetDimensionLayout::Arrow& arrow : layout.arrows) {
    if (!arrow.drawn) continue;
    if (arrow.tail) pieces.AddFromFrame(new AcDbLine(arrow.tip, arrow.tailEnd), frame, layout.lineColour);
    if (arrow.block.isNull()) {
      const double back = arrow.rotation + std::numbers::pi;
      const AcGeVector3d side1(std::cos(back + kArrowHalfAngle), std::sin(back + kArrowHalfAngle), 0.0);
      const AcGeVector3d side2(std::cos(back - kArrowHalfAngle), std::sin(back - kArrowHalfAngle), 0.0);
      pieces.AddFromFrame(new AcDbSolid(arrow.tip, arrow.tip + side1 * layout.arrowSize,
                                        arrow.tip + side2 * layout.arrowSize, arrow.tip),
                          frame, layout.lineColour);
    } else {
      auto* reference = new AcDbBlockReference(arrow.tip, arrow.block);
      pieces.Note(reference->setScaleFactors(AcGeScale3d(layout.arrowSize)));
      pieces.Note(reference->setRotation(arrow.rotation));
      pieces.AddFromFrame(reference, frame, layout.lineColour);
    }
  }

  const AcDbObjectId extensionTypes[2] = {dimltex1(), dimltex2()};
  for (int i = 0; i < 2; ++i) {
    const KvOffsetDimensionLayout::Extension& extension = layout.extensions[i];
    if (!extension.drawn) continue;
    pieces.Note(
        pieces.AddFromFrame(new AcDbLine(extension.from, extension.to), frame, layout.extensionColour, extensionTypes[i])
            ->setLineWeight(dimlwe()));
  }

  if (layout.moved) {
    pieces.AddFromFrame(new AcDbLine(layout.underlineFrom, layout.underlineTo), frame, layout.lineColour);
    pieces.AddFromFrame(new AcDbLine(layout.leaderFrom, layout.leaderTo), frame, layout.lineColour);
  }

  if (layout.drawsText) {
    if (layout.arcSymbol == 0 || layout.arcSymbol == 1)
      pieces.AddFromFrame(new AcDbArc(layout.symbolCentre, AcGeVector3d::kZAxis, layout.symbolRadius,
                                      layout.symbolStart, layout.symbolEnd),
                          frame, layout.textColour);
    auto* text = new AcDbMText;
    pieces.Note(SetUpOffsetDimensionText(*this, layout, *text));
    pieces.AddFromFrame(text, frame, layout.textColour);
  }
  // A value the host refused gives up every piece made.
  if (const Acad::ErrorStatus refusal = pieces.refusal(); refusal != Acad::eOk) {
    ReportError(E_FAIL, u"RETERRIF3 marco, expr: pieces.refusal() != Acad::eOk ", kSource, __LINE__);
    return pieces.GiveUp(refusal);
  }
  return Acad::eOk;
}
