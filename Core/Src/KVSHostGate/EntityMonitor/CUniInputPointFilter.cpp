// The direction modes of the entity monitor's input point filter.
#include <EntityMonitor/CUniInputPointFilter.h>

#include <KVSGeometry.h>
#include <KvsHostBridge.h>

// Holds the cursor to a line while the host asks for a point: the short processInputPoint unpacks
// the host's input, and the long one moves the working point onto the line and reports the change.
// SetMode supplies the line, and a call with either point null keeps the earlier one. kParallel
// and kPerpendicular take only the direction from it and run through the point of SetBasePoint, so
// they need both calls first.
void CUniInputPointFilter::SetMode(std::int32_t mode, const KvGePoint3d* point1, const KvGePoint3d* point2) {
  m_mode = mode;
  if (!point1 || !point2) return;
  m_linePoint1 = *point1;
  m_linePoint2 = *point2;
}

void CUniInputPointFilter::SetBasePoint(const KvGePoint3d& point) {
  m_hasBasePoint = true;
  m_basePoint = point;
}

void CUniInputPointFilter::ClearBasePoint() {
  // Dropping to kFree also ends kAlong, which needs no base point; the stored line points stay.
  m_mode = kFree;
  m_hasBasePoint = false;
}

Acad::ErrorStatus CUniInputPointFilter::processInputPoint(const AcEdInputPoint& input,
                                                          AcEdInputPointFilterResult& output) {
  bool changedPoint = false;
  // Seeded from the host's own result, so a pass that changes nothing hands the same values back.
  AcGePoint3d newPoint = output.newPoint();
  bool displayOsnapGlyph = output.displayOsnapGlyph();
  bool changedTooltip = false;
  const ACHAR* newTooltip = nullptr;
  bool retry = false;
  const Acad::ErrorStatus status = processInputPoint(
      changedPoint, newPoint, displayOsnapGlyph, changedTooltip, newTooltip, retry, input.drawContext(),
      input.document(), input.pointComputed(), input.history(), input.lastPoint(), input.rawPoint(),
      input.grippedPoint(), input.cartesianSnappedPoint(), input.osnappedPoint(), input.osnapMask(),
      input.customOsnapModes(), input.pickedEntities(), input.nestedPickedEntities(), input.gsSelectionMark(),
      input.keyPointEntities(), input.nestedKeyPointEntities(), input.keyPointGsSelectionMark(),
      input.alignmentPaths(), input.computedPoint(), input.tooltipString());
  if (changedPoint) output.setNewPoint(newPoint);
  output.setDisplayOsnapGlyph(displayOsnapGlyph);
  return status;
}

Acad::ErrorStatus CUniInputPointFilter::processInputPoint(
    bool& changedPoint, AcGePoint3d& newPoint, bool& displayOsnapGlyph, bool& /*changedTooltip*/,
    const ACHAR*& /*newTooltip*/, bool& /*retry*/, AcGiViewportDraw* /*drawContext*/, AcApDocument* document,
    bool pointComputed, int history, const AcGePoint3d& /*lastPoint*/, const AcGePoint3d& rawPoint,
    const AcGePoint3d& /*grippedPoint*/, const AcGePoint3d& /*cartesianSnappedPoint*/,
    const AcGePoint3d& osnappedPoint, int /*osnapMask*/, const AcArray<AcDbCustomOsnapMode*>& /*customOsnapModes*/,
    const AcDbObjectIdArray& /*pickedEntities*/, const AcArray<AcDbObjectIdArray>& /*nestedPickedEntities*/,
    const AcArray<Adesk::GsMarker>& /*gsSelectionMark*/, const AcDbObjectIdArray& /*keyPointEntities*/,
    const AcArray<AcDbObjectIdArray>& /*nestedKeyPointEntities*/,
    const AcArray<Adesk::GsMarker>& /*keyPointGsSelectionMark*/,
    const AcArray<AcDbObjectIdArray>& /*alignmentPaths*/, const AcGePoint3d& /*computedPoint*/,
    const ACHAR* /*tooltipString*/) {
  // Cleared before the early return, so a pass without a computed point cannot leave the previous
  // pass's true behind.
  m_pointChanged = false;
  if (!pointComputed || !document) return Acad::eOk;
  // An object snap wins over the raw cursor.
  const KvGePoint3d working = ac2kv((history & Acad::eOsnapped) ? osnappedPoint : rawPoint);
  KvGePoint3d result = ac2kv(newPoint);
  bool changed = false;
  if (m_mode == kAlong) {
    PerpendicularFoot2d(result, working, m_linePoint1, m_linePoint2);
    changed = true;
  } else if ((m_mode == kParallel || m_mode == kPerpendicular) && m_hasBasePoint) {
    // Without a base point this branch is skipped and the point stays free. In kParallel, line
    // points (4,0) and (1,0) give the direction (3,0); with the base point (2,5) the line runs on
    // through (5,5), so a cursor at (7,9) lands on (7,5).
    KvGeVector3d direction = m_linePoint1 - m_linePoint2;
    if (m_mode == kPerpendicular) direction = direction.perpVector();
    PerpendicularFoot2d(result, working, m_basePoint, m_basePoint + direction);
    // On the base point itself the direction is lost: a point one unit along it keeps it shown.
    if (KvGePoint2d(result.x, result.y).isEqualTo(KvGePoint2d(m_basePoint.x, m_basePoint.y)))
      result = m_basePoint + direction.normal();
    changed = true;
  }
  if (changed) {
    newPoint = kv2ac(result);
    // Written only on a change, so after a free pass it still holds an earlier constrained point;
    // m_pointChanged tells the two cases apart.
    m_lastPoint = result;
    m_pointChanged = true;
    changedPoint = true;
  }
  displayOsnapGlyph = true;
  return Acad::eOk;
}
