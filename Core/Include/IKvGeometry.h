// The platform's geometry interfaces: an object that is one geometry item (a line, an arc, a text, a
// hatch, ...) answers IKvGeometry ({00000014-0001-AAAA-AAAA-050B00000000}); one whose item is a curve
// also answers IKvCurve; and each geometry kind has a typed view (IKvLine, IKvArc, IKvCircle, ...) that
// reads and writes the item's record of that kind.
//
// Implementation notes: the slots are declared in the order of the platform's tables; every interface
// derives virtually from IKvObject, the typed views also virtually from IKvGeometry. Each interface's
// constructor enters its id in the object's interface table. Points and radii are given by value, whole
// records by read access to the item's record; a write answers S_OK unless its slot says otherwise.
#pragma once

#include <IKvObjects.h>
#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsIds.h>
#include <KvsPtr.h>

class IKvGeometry : public virtual IKvObject {
 public:
  IKvGeometry() { AddInterface(IID_IKvGeometry, this); }

  // 0: the object's geometry item (the object keeps it).
  virtual const KvsEntityGeometry& getGeometry() = 0;
  // 1: replaces the geometry item.
  virtual HRESULT setGeometry(const KvsEntityGeometry& geometry) = 0;
  // 2: the database entity that owns the object into entity (empty when there is none); gives entity
  // back.
  virtual MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& getDbEntity(MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& entity) = 0;

  // Own id, then IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvGeometry) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvGeometry() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// ---- IKvCurve ------------------------------------------------------------------------------------
class IKvCurve : public virtual IKvObject {
 public:
  IKvCurve() { AddInterface(IID_IKvCurve, this); }

  // 0: the item's curve (owned by the item); null for a kind without a curve.
  virtual const KvGeCurve3d* getCurve() = 0;
  // 1: as IKvGeometry's getDbEntity.
  virtual MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& getDbEntity(MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& entity) = 0;

  ~IKvCurve() override = default;
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// The typed views: each enters its own id; the operations act on the record of the item's kind.
#define KVS_GEOMETRY_VIEW(Name)                                                       \
 public:                                                                              \
  Name() { AddInterface(IID_##Name, this); }                                          \
  ~Name() override = default;                                                         \
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }      \
  static void operator delete(void* block) noexcept { KvsDelete(block); }

// ---- IKvLine (line segment) ----
class IKvLine : public virtual IKvGeometry {
  KVS_GEOMETRY_VIEW(IKvLine)
  virtual HRESULT setLine(const KvGeLineSeg3d& line) = 0;  // 0
  virtual HRESULT setPoints(const KvGePoint3d& start, const KvGePoint3d& end) = 0;
  // 2, 3: one end moves, the other stays.
  virtual HRESULT setStartPoint(const KvGePoint3d& point) = 0;
  virtual HRESULT setEndPoint(const KvGePoint3d& point) = 0;
  virtual HRESULT getPoints(KvGePoint3d& start, KvGePoint3d& end) = 0;
  virtual KvGePoint3d startPoint() = 0;  // 5
  virtual KvGePoint3d endPoint() = 0;
  virtual const KvGeLineSeg3d& getLine() = 0;
};

// ---- IKvXLine, IKvRay (construction line, ray): no operations of their own ----
class IKvXLine : public virtual IKvGeometry {
  KVS_GEOMETRY_VIEW(IKvXLine)
};
class IKvRay : public virtual IKvGeometry {
  KVS_GEOMETRY_VIEW(IKvRay)
};

// ---- IKvArc (circular arc; a closed one too) ----
class IKvArc : public virtual IKvGeometry {
  KVS_GEOMETRY_VIEW(IKvArc)
  virtual HRESULT setArc(const KvGeCircArc3d& arc) = 0;  // 0
  // 1: normal +Z, reference vector +X; angles in radians from +X about +Z.
  virtual HRESULT setCenterRadiusAngles(const KvGePoint3d& center, double radius, double startAngle,
                                        double endAngle) = 0;
  virtual HRESULT setRadius(double radius) = 0;
  virtual HRESULT setCenter(const KvGePoint3d& center) = 0;
  virtual double radius() = 0;
  virtual KvGePoint3d center() = 0;  // 5
  virtual const KvGeCircArc3d& getArc() = 0;
};

// ---- IKvCircle (closed circular arc) ----
class IKvCircle : public virtual IKvGeometry {
  KVS_GEOMETRY_VIEW(IKvCircle)
  // 0: a full circle with normal +Z at the arc's centre with its radius (its other values unused).
  virtual HRESULT setCircle(const KvGeCircArc3d& arc) = 0;
  virtual HRESULT setCenterRadius(const KvGePoint3d& center, double radius) = 0;  // normal +Z
  virtual HRESULT setRadius(double radius) = 0;
  virtual HRESULT setCenter(const KvGePoint3d& center) = 0;
  virtual double radius() = 0;
  virtual KvGePoint3d center() = 0;  // 5
  virtual const KvGeCircArc3d& getCircle() = 0;
};

// ---- IKvPoint ----
class IKvPoint : public virtual IKvGeometry {
  KVS_GEOMETRY_VIEW(IKvPoint)
  // 0: S_FALSE (nothing changed, the owner not told) when the point is already there within the
  // global tolerance.
  virtual HRESULT setPosition(const KvGePoint3d& point) = 0;
  virtual KvGePoint3d position() = 0;
};

// ---- Two-operation views: 0 replaces the record, 1 gives it ----
class IKvSpline : public virtual IKvGeometry {
  KVS_GEOMETRY_VIEW(IKvSpline)
  virtual HRESULT setSpline(const KvGeNurbCurve3d& spline) = 0;
  virtual const KvGeNurbCurve3d& getSpline() = 0;
};
class IKvPolyline : public virtual IKvGeometry {
  KVS_GEOMETRY_VIEW(IKvPolyline)
  virtual HRESULT setPolyline(const kvsPline3d& polyline) = 0;
  virtual const kvsPline3d& getPolyline() = 0;
};
class IKvEllipticArc : public virtual IKvGeometry {
  KVS_GEOMETRY_VIEW(IKvEllipticArc)
  virtual HRESULT setEllipticArc(const KvGeEllipArc3d& arc) = 0;
  virtual const KvGeEllipArc3d& getEllipticArc() = 0;
};
class IKvText : public virtual IKvGeometry {
  KVS_GEOMETRY_VIEW(IKvText)
  virtual HRESULT setText(const kvsText& text) = 0;
  virtual const kvsText& getText() = 0;
};

// ---- IKvHatch: one operation, which fails; a hatch is read and replaced through IKvGeometry ----
class IKvHatch : public virtual IKvGeometry {
  KVS_GEOMETRY_VIEW(IKvHatch)
  virtual HRESULT _hatchSlot0() = 0;
};

#undef KVS_GEOMETRY_VIEW
