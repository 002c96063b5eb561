// The jogged radius dimension over the host's radial dimension: the dimension line starts at an
// override centre near the arc and reaches the chord point through a jog. It files its own points and
// axis after the entity's data and moves them with the entity; until it draws itself it draws as its
// parent.
#pragma once

#include <Host/AcDbDimensions.h>

#include <functional>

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
  // Needs write access; stores the point.
  virtual Acad::ErrorStatus setOverrideCenter(const AcGePoint3d& point);
  // A point on the jog segment.
  virtual AcGePoint3d jogPoint() const;
  // The X axis of the dimension's own frame.
  virtual AcGeVector3d referenceAxis() const;
  // Needs write access; stores the point.
  virtual Acad::ErrorStatus setJogPoint(const AcGePoint3d& point);
  // Needs write access; stores the vector.
  virtual Acad::ErrorStatus setReferenceAxis(const AcGeVector3d& axis);
  // The override centre B, then the jog a third of the way from it towards the chord point.
  virtual Acad::ErrorStatus placeOverrideCenter(const AcGePoint3d& point);

  // The entity's data, a marker, the override centre, the jog point, a format and the reference axis.
  // A marker other than true is reported to the platform and answers eMakeMeProxy (301); a record
  // refused or failing leaves the object as it was.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

  // The grip-data form: none (eNotImplementedYet), so the host asks the point form.
  using AcDbRadialDimension::getGripPoints;
  Acad::ErrorStatus getGripPoints(AcDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                  const AcGeVector3d& curViewDir, int bitflags) const override;

 protected:
  // The grip-data move: eNotImplementedYet with nothing moved, so the host moves by index.
  using AcDbRadialDimension::subMoveGripPointsAt;
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbVoidPtrArray& gripAppData, const AcGeVector3d& offset,
                                        int bitflags) override;
  // The entity's transform, then the axis, the override centre and the jog point through their setters.
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  std::function<void()> kvsEntitySnapshot() override;

 private:
  AcGePoint3d m_overrideCenter{1.0, 1.0, 0.0};
  AcGePoint3d m_jogPoint{0.5, 0.5, 0.0};
  AcGeVector3d m_referenceAxis = AcGeVector3d::kXAxis;
};
