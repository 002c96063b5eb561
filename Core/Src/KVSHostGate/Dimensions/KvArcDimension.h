// The arc-length dimension over the host's three-point angular dimension: the length of the arc
// between the two extension-line points about the centre point. Its geometry and style are the host
// parent's, filed and moved at the entity level; it draws and explodes itself (no dimension block)
// through four scratch entities that keep what the last draw set into them.
#pragma once

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbText.h>

class KvArcDimension : public AcDb3PointAngularDimension {
 public:
  ACRX_DECLARE_MEMBERS(KvArcDimension)
  // Registers the class once with the constants of its row (and rebuilds the hierarchy); the class.
  static AcRxClass* rxInit();
  // A new default object on the host heap; null when the heap fails.
  static AcRxObject* pseudoConstructor();

  KvArcDimension() = default;
  ~KvArcDimension() override = default;

  // Distance from the centre point to the first extension-line point.
  virtual double radius() const;
  virtual void noOp();
  // The arc length into length; eOk.
  virtual Acad::ErrorStatus getArcLength(double& length) const;
  // The radius times the unsigned angle (0 to pi) between the directions from the centre to the two
  // extension-line points.
  virtual double arcLength() const;
  // The angle from the centre-to-second-point direction to the centre-to-first-point direction about
  // the normal, 0 to 2 pi.
  virtual double arcAngle() const;
  virtual AcGePoint3d centerPoint() const;
  // Need write access; set the host value.
  virtual Acad::ErrorStatus setXLine1Point(const AcGePoint3d& point);
  virtual Acad::ErrorStatus setXLine2Point(const AcGePoint3d& point);
  virtual Acad::ErrorStatus setCenterPoint(const AcGePoint3d& point);

  // The entity-level base data, Bool true (the version marker) and Int32 0.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  // A marker other than true is reported as "AcDbArcDim" and refused (eRecordNotReadable).
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  // Always eRecordNotReadable: the class is not read from DXF.
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  // The arc, two arrowheads, extension lines, the text and its arc symbol as new entities. The arc's
  // centre, radius and normal are those the last draw left in the scratch arc. eNotApplicable, what was
  // appended before kept, when the symbol's three points give no arc or the host refuses a piece's
  // value (that piece is left out, the others kept).
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  // The entity level's snap points; eOk.
  Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark, const AcGePoint3d& pickPoint,
                                   const AcGePoint3d& lastPoint, const AcGeMatrix3d& viewXform,
                                   AcGePoint3dArray& snapPoints, AcGeIntArray& geomIds) const override;

 protected:
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  // Centre, first and second extension-line point, text position and arc point, in that order.
  Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                     AcDbIntArray& geomIds) const override;
  // Moves the point of the first index's grip by the offset; any other index changes nothing; eOk.
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
  using AcDb3PointAngularDimension::subGetGripPoints;
  using AcDb3PointAngularDimension::subMoveGripPointsAt;
  // The entity level's extents and transform (the host part's data); eOk.
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  // Drawing scratch, never filed.
  mutable AcDbBlockReference m_blockRef;
  mutable AcDbMText m_text;
  mutable AcDbLine m_line;
  mutable AcDbArc m_arc;
};
