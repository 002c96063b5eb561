// The arc-length dimension's explode into host entities. The exploded form differs from the drawn one
// where older drawings do: the arrow blocks and the suppressed extension line take the other sides, and
// the text is always turned the readable way.
#include "Dimensions/KvArcDimension.h"

#include "Dimensions/CircArcToAcDbArc.h"
#include "Dimensions/DimensionHelpers.h"
#include "Dimensions/DimensionMeasurement.h"
#include "Dimensions/KvArcDimensionLayout.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcDbSolid.h>
#include <KvGeL/KvGeCurves.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// The half angle of the solid arrowhead that stands for the default arrow.
constexpr double kSolidHalfAngle = 0.165;
constexpr double kSymbolLift = 0.15;
constexpr double kSymbolBulge = 0.05;

template <class T>
T* CloneOf(const T& entity) {
  return T::cast(entity.clone());
}

}  // namespace

Acad::ErrorStatus KvArcDimension::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  const KvArcDimensionLayout layout = LayOutArcDimension(*this);
  const AcGePoint3d& c = layout.center;
  const AcCmColor lineColour = dimclrd();
  const AcDb::LineWeight lineWeight = dimlwd();
  // A piece with a value the host refuses is left out (reported), and the explode then answers
  // eNotApplicable with the other pieces kept.
  bool complete = true;
  const auto keep = [&](AcDbEntity* piece, bool taken) {
    if (taken) {
      entitySet.append(piece);
      return;
    }
    delete piece;
    LOGERR(E_FAIL);
    complete = false;
  };

  // 1. The dimension arc: the scratch arc as the last draw left it, with the ends recomputed.
  if (AllTaken({m_arc.setStartAngle(layout.startAngle), m_arc.setEndAngle(layout.endAngle)})) {
    if (AcDbArc* arc = CloneOf(m_arc)) keep(arc, AllTaken({arc->setColor(lineColour), arc->setLineWeight(lineWeight)}));
  } else {
    keep(nullptr, false);
  }

  // 2. The arrowheads: DIMBLK1 at E2, DIMBLK2 at E1.
  const double s = layout.arrowSize;
  const struct {
    AcDbObjectId block;
    AcGePoint3d tip;
    double rotation;
  } arrows[2] = {{dimblk1(), layout.e2, layout.e2Rotation}, {dimblk2(), layout.e1, layout.e1Rotation}};
  bool firstReference = true;
  for (const auto& arrow : arrows) {
    AcDbEntity* head = nullptr;
    bool taken = true;
    if (arrow.block.isNull()) {
      head = new AcDbSolid(arrow.tip, PolarPointXY(arrow.tip, arrow.rotation + kPi + kSolidHalfAngle, s),
                           PolarPointXY(arrow.tip, arrow.rotation + kPi - kSolidHalfAngle, s), arrow.tip);
    } else if (auto* reference = new AcDbBlockReference(arrow.tip, arrow.block)) {
      if (firstReference) reference->setDatabaseDefaults(database());
      firstReference = false;
      taken = AllTaken({reference->setScaleFactors(AcGeScale3d(s, s, s)), reference->setRotation(arrow.rotation)});
      head = reference;
    }
    if (!head) continue;
    keep(head, taken && head->setColor(lineColour) == Acad::eOk);
  }

  // 3. The extension lines: the first from P1, the second from P2.
  const auto extension = [&](const AcGePoint3d& from, const AcGePoint3d& to) {
    auto* line = new AcDbLine(from, to);
    if (!line) return;
    line->setDatabaseDefaults(database());
    keep(line, AllTaken({line->setNormal(layout.normal), line->setColor(dimclre()), line->setLineWeight(dimlwe())}));
  };
  if (!dimse1()) extension(layout.xLine1, layout.toFromP1);
  if (!dimse2()) extension(layout.xLine2, layout.toFromP2);

  // 4. The text at its position, the locale's decimal character shown as DIMDSEP unless that would read
  // as part of a number; its direction stays as the last draw turned it, so the symbol stands over the
  // box it had there.
  KvsStringW contents;
  GetDimensionText(this, contents);
  const WCHAR from[2] = {LocaleDecimalPoint(), 0};
  const WCHAR to[2] = {static_cast<WCHAR>(dimdsep()), 0};
  if (IsUsableDecimalSeparator(to[0]) && from[0] != to[0]) contents.Replace(from, to);
  const AcGePoint3d location = textPosition();
  bool textTaken = AllTaken({m_text.setNormal(layout.normal), m_text.setTextStyle(dimtxsty()),
                             m_text.setTextHeight(dimtxt() * dimscale()), m_text.setLocation(location),
                             m_text.setContents(contents.GetString()), m_text.setAttachment(AcDbMText::kBottomCenter)});
  AcDbExtents box;
  AcGePoint3d low = location, high = location;
  if (m_text.getGeomExtents(box) == Acad::eOk) {
    low = box.minPoint();
    high = box.maxPoint();
  }
  const double h = kSymbolLift * dimtxt();
  AcGePoint3d symbol[3] = {AcGePoint3d(low.x, high.y + h, 0.0),
                           AcGePoint3d((low.x + high.x) / 2.0, (high.x - low.x) * kSymbolBulge + h + high.y, 0.0),
                           AcGePoint3d(high.x, h + high.y, 0.0)};

  // 5. Horizontal with underline and leader, or turned readable to the arc.
  if (dimtmove() != 0) {
    textTaken = textTaken && m_text.setDirection(AcGeVector3d::kXAxis) == Acad::eOk;
    const double below = low.y - std::fabs(dimgap());
    const AcGePoint3d right(high.x, below, 0.0);
    const auto piece = [&](const AcGePoint3d& start, const AcGePoint3d& end) {
      AcDbLine* line = CloneOf(m_line);
      if (!line) return;
      keep(line, AllTaken({line->setStartPoint(start), line->setEndPoint(end), line->setColor(lineColour),
                           line->setLineWeight(lineWeight)}));
    };
    piece(AcGePoint3d(low.x, below, 0.0), right);
    piece(PolarPointXY(c, layout.theta, layout.radius), right);
  } else {
    const double alpha = AngleXY(c, location);
    const double turn = std::sin(alpha) < 0.0 ? alpha + kPi / 2.0 : alpha - kPi / 2.0;
    textTaken = textTaken && m_text.setDirection(AcGeVector3d(std::cos(turn), std::sin(turn), 0.0)) == Acad::eOk;
    const AcGeMatrix3d rotation = AcGeMatrix3d::rotation(turn, AcGeVector3d::kZAxis, location);
    for (AcGePoint3d& point : symbol) point.transformBy(rotation);
  }

  // 6. The arc symbol through its three points, then the text.
  textTaken = textTaken && m_text.setColor(dimclrt()) == Acad::eOk;
  KvGeCircArc3d through;
  if (!through.set(ac2kv(symbol[0]), ac2kv(symbol[1]), ac2kv(symbol[2]))) return Acad::eNotApplicable;
  std::unique_ptr<AcDbArc> mark(new AcDbArc);
  if (mark && CircArcToAcDbArc(mark.get(), through) == S_OK) {
    const bool taken = mark->setColor(dimclrt()) == Acad::eOk;
    keep(mark.release(), taken);
  }
  if (!textTaken) {
    keep(nullptr, false);
  } else if (AcDbMText* text = CloneOf(m_text)) {
    keep(text, true);
  }
  return complete ? Acad::eOk : Acad::eNotApplicable;
}
