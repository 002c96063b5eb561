// The jogged radius dimension's grips, snap points, extents and transformation. The transformed copy is
// the host base's: a clone of the whole entity, transformed.
#include "Dimensions/KvHugeRadius.h"

#include "Dimensions/KvHugeRadiusFrame.h"

#include <Host/AcDbCurves.h>

namespace {

// Lets the user edit the dimension by two points, the override centre and the jog point, reported
// in that order as grips 0 and 1 and again as snap points. Moves and transformations go through
// setOverrideCenter and setJogPoint, which fit the given point to the room available and place the
// text again. Extents come from a fresh layout, whose pieces lie in the dimension's frame and are
// taken back to world coordinates.
bool Holds(const AcDbIntArray& indices, int index) {
  for (int i = 0; i < indices.length(); ++i)
    if (indices[i] == index) return true;
  return false;
}

}  // namespace

Acad::ErrorStatus KvHugeRadius::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&, AcDbIntArray&) const {
  assertReadEnabled();
  gripPoints.append(m_overrideCenter);
  gripPoints.append(m_jogPoint);
  return Acad::eOk;
}

Acad::ErrorStatus KvHugeRadius::subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
  assertWriteEnabled();
  // The indices follow the order in which getGripPoints appends the points. The setter may land
  // elsewhere than the dragged position, or leave the point where it was.
  if (Holds(indices, 0)) setOverrideCenter(m_overrideCenter + offset);
  if (Holds(indices, 1)) setJogPoint(m_jogPoint + offset);
  return Acad::eOk;
}

Acad::ErrorStatus KvHugeRadius::getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark,
                                               const AcGePoint3d& pickPoint, const AcGePoint3d& lastPoint,
                                               const AcGeMatrix3d& viewXform, AcGePoint3dArray& snapPoints,
                                               AcGeIntArray& geomIds) const {
  assertReadEnabled();
  // The base's status is not looked at, so the two points are added whatever it answers.
  AcDbEntity::getOsnapPoints(mode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints, geomIds);
  snapPoints.append(m_overrideCenter);
  snapPoints.append(m_jogPoint);
  return Acad::eOk;
}

Acad::ErrorStatus KvHugeRadius::subGetGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  KvHugeRadiusLayout layout;
  // Must run before the corners are read, since it writes the text into m_text even from this
  // const method.
  const bool laidOut = LayOut(layout);  // places the text
  if (laidOut) {
    AcGePoint3dArray corners;
    m_text.getBoundingPoints(corners);
    for (int i = 0; i < corners.length(); ++i) extents.addPoint(AcGePoint3d(corners[i]).transformBy(layout.frame.toWorld));
  }
  // These points are added even when the layout fails, so the box is not left empty.
  extents.addPoint(m_overrideCenter);
  extents.addPoint(m_jogPoint);
  extents.addPoint(chordPoint());
  if (laidOut && layout.extensionArc) {
    // Built about the origin because the frame's origin is the dimension's centre; the
    // transformation below takes it to world coordinates.
    AcDbArc arc(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, layout.radius, layout.extensionArc->start,
                layout.extensionArc->end);
    AcDbExtents box;
    if (arc.transformBy(layout.frame.toWorld) == Acad::eOk && arc.getGeomExtents(box) == Acad::eOk)
      extents.addExt(box);
  }
  return Acad::eOk;
}

Acad::ErrorStatus KvHugeRadius::subTransformBy(const AcGeMatrix3d& xform) {
  // The base goes first: setOverrideCenter builds its frame from the centre, normal and chord
  // point, which must already be the transformed ones.
  if (const Acad::ErrorStatus status = AcDbEntity::subTransformBy(xform); status != Acad::eOk) return status;
  setReferenceAxis(AcGeVector3d(m_referenceAxis).transformBy(xform));
  setOverrideCenter(AcGePoint3d(m_overrideCenter).transformBy(xform));
  setJogPoint(AcGePoint3d(m_jogPoint).transformBy(xform));
  return Acad::eOk;
}
