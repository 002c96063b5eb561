// The typed views of a standard geometry object's curve items: line segment, construction line, ray,
// circular arc, circle, elliptical arc, spline and polyline. Each is a CKvGeometry over the item that
// also answers its kind's interface; it answers only that interface itself (a CKvCircle answers
// IKvCircle, not IKvArc).
//
// Implementation notes: a setter runs the write preamble and changes the record in place. An item whose
// kind changed after the view was made (the creator refilled it) has no such record: the setter then
// answers E_FAIL and changes nothing, the getters read the empty record of the kind.
#pragma once

#include "KVSEntity/CKvGeometry.h"

namespace kvs::gate {

class CKvLine : public virtual IKvLine, public virtual CKvGeometry {
  KVS_TYPED_VIEW(CKvLine, IKvLine)
  HRESULT setLine(const KvGeLineSeg3d& line) override;
  HRESULT setPoints(const KvGePoint3d& start, const KvGePoint3d& end) override;
  HRESULT setStartPoint(const KvGePoint3d& point) override;
  HRESULT setEndPoint(const KvGePoint3d& point) override;
  HRESULT getPoints(KvGePoint3d& start, KvGePoint3d& end) override;
  KvGePoint3d startPoint() override { return readItem().line().startPoint(); }
  KvGePoint3d endPoint() override { return readItem().line().endPoint(); }
  const KvGeLineSeg3d& getLine() override { return readItem().line(); }
};

// IKvGeometry under the view's own id.
class CKvXLine : public virtual IKvXLine, public virtual CKvGeometry {
  KVS_TYPED_VIEW(CKvXLine, IKvXLine)
};
class CKvRay : public virtual IKvRay, public virtual CKvGeometry {
  KVS_TYPED_VIEW(CKvRay, IKvRay)
};

class CKvArc : public virtual IKvArc, public virtual CKvGeometry {
  KVS_TYPED_VIEW(CKvArc, IKvArc)
  HRESULT setArc(const KvGeCircArc3d& arc) override;
  HRESULT setCenterRadiusAngles(const KvGePoint3d& center, double radius, double startAngle,
                                double endAngle) override;
  HRESULT setRadius(double radius) override;
  HRESULT setCenter(const KvGePoint3d& center) override;
  double radius() override { return readItem().circarc().radius(); }
  KvGePoint3d center() override { return readItem().circarc().center(); }
  const KvGeCircArc3d& getArc() override { return readItem().circarc(); }
};

class CKvCircle : public virtual IKvCircle, public virtual CKvGeometry {
  KVS_TYPED_VIEW(CKvCircle, IKvCircle)
  HRESULT setCircle(const KvGeCircArc3d& arc) override;
  HRESULT setCenterRadius(const KvGePoint3d& center, double radius) override;
  HRESULT setRadius(double radius) override;
  HRESULT setCenter(const KvGePoint3d& center) override;
  double radius() override { return readItem().circarc().radius(); }
  KvGePoint3d center() override { return readItem().circarc().center(); }
  const KvGeCircArc3d& getCircle() override { return readItem().circarc(); }
};

class CKvEllipticArc : public virtual IKvEllipticArc, public virtual CKvGeometry {
  KVS_TYPED_VIEW(CKvEllipticArc, IKvEllipticArc)
  HRESULT setEllipticArc(const KvGeEllipArc3d& arc) override;
  const KvGeEllipArc3d& getEllipticArc() override { return readItem().elliparc(); }
};

class CKvSpline : public virtual IKvSpline, public virtual CKvGeometry {
  KVS_TYPED_VIEW(CKvSpline, IKvSpline)
  HRESULT setSpline(const KvGeNurbCurve3d& spline) override;
  const KvGeNurbCurve3d& getSpline() override { return readItem().spline(); }
};

class CKvPolyline : public virtual IKvPolyline, public virtual CKvGeometry {
  KVS_TYPED_VIEW(CKvPolyline, IKvPolyline)
  HRESULT setPolyline(const kvsPline3d& polyline) override;
  const kvsPline3d& getPolyline() override { return readItem().polyline(); }
};

}  // namespace kvs::gate
