// The jogged radius dimension over the host's radial dimension: the dimension line starts at an
// override centre near the arc and reaches the chord point through a jog. It files its own points and
// axis after the entity's data, keeps the override centre and the jog inside the limits the arrow and
// the text leave, and draws and explodes itself in a frame of its own (origin the true centre, x the
// reference axis, z the normal).
#pragma once

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbText.h>

#include <functional>

struct KvHugeRadiusLayout;

class KvHugeRadius : public AcDbRadialDimension {
 public:
  ACRX_DECLARE_MEMBERS(KvHugeRadius)
  // Registers the class once with the constants of its row (and rebuilds the hierarchy); the class.
  static AcRxClass* rxInit();
  // A new default object on the host heap; null when the heap fails.
  static AcRxObject* pseudoConstructor();

  static constexpr double kJogShare = 0.33;  // where placeOverrideCenter puts the jog, centre to arc

  KvHugeRadius() = default;
  ~KvHugeRadius() override = default;

  // The displayed centre, where the dimension line starts.
  virtual AcGePoint3d overrideCenter() const;
  // Needs write access. A point equal to the present one, or nearer the true centre than the arrow size
  // or the text's half band, changes nothing. Otherwise the point is pulled between the text's reach
  // and twice the radius, the chord point turns to leave the text band beside the line, and the jog
  // is kept between the arrow and the text. eInvalidInput (nothing changed) for a point not finite.
  virtual Acad::ErrorStatus setOverrideCenter(const AcGePoint3d& point);
  // A point on the jog segment.
  virtual AcGePoint3d jogPoint() const;
  // The X axis of the dimension's own frame.
  virtual AcGeVector3d referenceAxis() const;
  // Needs write access. The jog goes where the jog line through the point crosses the radial line,
  // kept between the arrow and the text (or the override centre). eInvalidInput for a point not finite.
  virtual Acad::ErrorStatus setJogPoint(const AcGePoint3d& point);
  // Needs write access; stores the vector.
  virtual Acad::ErrorStatus setReferenceAxis(const AcGeVector3d& axis);
  // The override centre B, then the jog a third of the way from it towards the chord point.
  virtual Acad::ErrorStatus placeOverrideCenter(const AcGePoint3d& point);
  // Places the scratch text (frame coordinates) at the point along the direction, on the side's side
  // of it: "R" and the measurement, or the user text with "R" and the measurement in place of "<>".
  virtual Acad::ErrorStatus placeText(const AcGePoint3d& point, const AcGeVector3d& direction,
                                      const AcGeVector3d& side);

  // The entity's data, a marker, the override centre, the jog point, a format and the reference axis.
  // A marker other than true is reported to the platform and answers eMakeMeProxy (301); a record
  // refused or failing leaves the object as it was.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

  // The override centre (0) and the jog point (1).
  Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                  AcDbIntArray& geomIds) const override;
  // The grip-data form: none (eNotImplementedYet), so the host asks the point form.
  Acad::ErrorStatus getGripPoints(AcDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                  const AcGeVector3d& curViewDir, int bitflags) const override;
  // The entity's snap points, then the override centre and the jog point for every mode.
  Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark, const AcGePoint3d& pickPoint,
                                   const AcGePoint3d& lastPoint, const AcGeMatrix3d& viewXform,
                                   AcGePoint3dArray& snapPoints, AcGeIntArray& geomIds) const override;
  // The drawn pieces as new host entities in world coordinates, on the dimension's layer.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

  // The scratch text as last placed (frame coordinates).
  const AcDbMText& scratchText() const { return m_text; }

 protected:
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  // Moves the override centre (grip 0) and the jog point (grip 1) through their setters.
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
  // The grip-data move: eNotImplementedYet with nothing moved, so the host moves by index.
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbVoidPtrArray& gripAppData, const AcGeVector3d& offset,
                                        int bitflags) override;
  // The text, the override centre, the jog point, the chord point and the clipped extension arc.
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;
  // The entity's transform, then the axis, the override centre and the jog point through their setters.
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  std::function<void()> kvsEntitySnapshot() override;

 private:
  AcGePoint3d m_overrideCenter{1.0, 1.0, 0.0};
  AcGePoint3d m_jogPoint{0.5, 0.5, 0.0};
  AcGeVector3d m_referenceAxis = AcGeVector3d::kXAxis;
  // Lays out the drawn pieces in the frame and places the scratch text at its anchor by them; false
  // when the frame cannot be built or the host refuses a value of the text.
  bool LayOut(KvHugeRadiusLayout& layout) const;
  // placeText's work on the scratch text, which is no filed data (so it runs under read access too).
  // eInvalidInput when the host refuses one of the text's values.
  Acad::ErrorStatus PlaceScratchText(const AcGePoint3d& point, const AcGeVector3d& direction,
                                     const AcGeVector3d& side) const;
  // The scratch text's width laid out along x, placed first when it is empty; 0 when it stays empty,
  // cannot be measured or is wider than 1e10.
  double ScratchTextWidth() const;

  // Scratch entities, not filed: the arrowhead block's reference and the text in frame coordinates.
  mutable AcDbBlockReference m_arrowBlock;
  mutable AcDbMText m_text;
};
