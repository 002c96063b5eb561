// The seven pseudo-primitive classes: host lines, circles, arcs, lightweight polylines, ellipses, splines
// and hatches that carry a platform object (KvsPseudoEntity), with what each answers differently from
// its host base.
#pragma once

#include "kvsBaseObject/KvsPseudoEntity.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>

#include <array>

class IKvDbObject;

extern template class KvsPseudoEntity<AcDbLine>;
extern template class KvsPseudoEntity<AcDbCircle>;
extern template class KvsPseudoEntity<AcDbArc>;
extern template class KvsPseudoEntity<AcDbPolyline>;
extern template class KvsPseudoEntity<AcDbEllipse>;
extern template class KvsPseudoEntity<AcDbSpline>;
extern template class KvsPseudoEntity<AcDbHatch>;

// The class members every pseudo-primitive has: desc and isA (the row's descriptor cache), cast, the
// registration routine (the row's, the hierarchy rebuilt) and the pseudo-constructor (an empty entity).
#define KVS_PSEUDO_CLASS_MEMBERS(CLASS) \
  ACRX_DECLARE_MEMBERS(CLASS)           \
  static AcRxClass* rxInit();           \
  static AcRxObject* pseudoConstructor();

class kvsPseudoLine : public KvsPseudoEntity<AcDbLine> {
 public:
  KVS_PSEUDO_CLASS_MEMBERS(kvsPseudoLine)
  kvsPseudoLine() = default;
  kvsPseudoLine(const AcGePoint3d& start, const AcGePoint3d& end) : KvsPseudoEntity(start, end) {}

  bool isPlanar() const override { return true; }
  bool isClosed() const override { return false; }
  bool isPeriodic() const override { return false; }
  Acad::ErrorStatus getStartParam(double& param) const override {
    param = 0.0;
    return Acad::eOk;
  }
  // Moves the start (or the end) to the point. eInvalidInput, nothing changed, for a point on the other
  // end (within 0.0001) or nearer to the other end than to the one moved.
  using KvsPseudoEntity::extend;
  Acad::ErrorStatus extend(Adesk::Boolean extendStart, const AcGePoint3d& toPoint) override;
};

class kvsPseudoCircle : public KvsPseudoEntity<AcDbCircle> {
 public:
  KVS_PSEUDO_CLASS_MEMBERS(kvsPseudoCircle)
  kvsPseudoCircle() = default;
  kvsPseudoCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
      : KvsPseudoEntity(center, normal, radius) {}

  bool isPlanar() const override { return true; }
  bool isClosed() const override { return true; }
  bool isPeriodic() const override { return true; }
  Acad::ErrorStatus getStartParam(double& param) const override {
    param = 0.0;
    return Acad::eOk;
  }
  // A circle has no ends to extend.
  Acad::ErrorStatus extend(double) override { return Acad::eNotApplicable; }
  Acad::ErrorStatus extend(Adesk::Boolean, const AcGePoint3d&) override { return Acad::eNotApplicable; }

 protected:
  // The last nonzero index picks the grip: none (all zero) moves the centre; a quadrant (1 to 4, see
  // PseudoCircleQuadrantAxes) sets the radius to the distance from the centre to the moved quadrant;
  // any other index changes nothing.
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
};

// The unit directions of a circle's quadrant grips 1 to 4 in the circle's own plane (the arbitrary-axis
// frame of its normal): +x, -x, +y, -y.
std::array<AcGeVector3d, 4> PseudoCircleQuadrantAxes(const AcGeVector3d& normal);

class kvsPseudoArc : public KvsPseudoEntity<AcDbArc> {
 public:
  KVS_PSEUDO_CLASS_MEMBERS(kvsPseudoArc)
  kvsPseudoArc() = default;
  kvsPseudoArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
               double endAngle)
      : KvsPseudoEntity(center, normal, radius, startAngle, endAngle) {}

  bool isPlanar() const override { return true; }
  bool isClosed() const override { return false; }
  bool isPeriodic() const override { return false; }
  // The host arc's own extension, after the write check.
  using KvsPseudoEntity::extend;
  Acad::ErrorStatus extend(Adesk::Boolean extendStart, const AcGePoint3d& toPoint) override {
    assertWriteEnabled(true, true);
    return AcDbArc::extend(extendStart, toPoint);
  }
};

class kvsPseudoPolyline : public KvsPseudoEntity<AcDbPolyline> {
 public:
  KVS_PSEUDO_CLASS_MEMBERS(kvsPseudoPolyline)
  kvsPseudoPolyline() = default;

  bool isPlanar() const override { return true; }
  Acad::ErrorStatus getStartParam(double& param) const override {
    param = 0.0;
    return Acad::eOk;
  }
  Acad::ErrorStatus getSpline(AcDbSpline*& spline) const override {
    spline = nullptr;
    return Acad::eNotApplicable;
  }
  // The graphics of a save in an older form: the entity drawn into the context; none for the proxy
  // graphics (the host draws a polyline itself).
  void saveAs(AcGiWorldDraw* mode, AcDb::SaveType saveType) override;
};

class kvsPseudoEllipse : public KvsPseudoEntity<AcDbEllipse> {
 public:
  KVS_PSEUDO_CLASS_MEMBERS(kvsPseudoEllipse)
  kvsPseudoEllipse() = default;
  kvsPseudoEllipse(const AcGePoint3d& center, const AcGeVector3d& unitNormal, const AcGeVector3d& majorAxis,
                   double radiusRatio, double startAngle, double endAngle)
      : KvsPseudoEntity(center, unitNormal, majorAxis, radiusRatio, startAngle, endAngle) {}
};

// Its DWG record reads only versions 1 and 2.
class kvsPseudoSpline : public KvsPseudoEntity<AcDbSpline> {
 public:
  KVS_PSEUDO_CLASS_MEMBERS(kvsPseudoSpline)
  kvsPseudoSpline() = default;
};

class kvsPseudoHatch : public KvsPseudoEntity<AcDbHatch> {
 public:
  KVS_PSEUDO_CLASS_MEMBERS(kvsPseudoHatch)
  kvsPseudoHatch() = default;

  bool isPlanar() const { return true; }
};

// Before a pseudo hatch is drawn: a sink with exactly one geometry item whose property 256 (the hatch
// cache's key) is unset (-1) gets 1 there, so the cache keeps the host hatch built for it.
void PreparePseudoHatchItem(IKvDbObject* object);
