// The platform dimension's interfaces: its own (IKvDimension), its data record (IKvDimensionData), its
// sides, its linear mode, its measurement factor and the offset dimension's data.
//
// Named methods; where the system numbers a slot, the class comment maps slot → method. Every slot
// answers E_NOTIMPL (or a neutral value) until a platform dimension gives it a body.
#pragma once

#include <IKvObjects.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsIds.h>
#include <KvsStrings.h>
#include <KvTyp/KvGeometryParam.h>

#include <cstdint>

class KvDimensionData;

// {00000000-0006-AAAA-AAAA-050B00000000}: what the gate asks of a platform dimension beyond its entity
// part. Slot 92 → setMarkerText, slot 105 → getArrow.
class IKvDimension : public virtual IKvObject {
 public:
  IKvDimension() { AddInterface(IID_IKvDimension, this); }

  // 92: replaces the dimension's marker text (empty: no marker).
  virtual HRESULT setMarkerText(const KvsStringW& /*text*/) { return E_NOTIMPL; }
  // 105: arrowhead 0 or 1 of the dimension.
  virtual HRESULT getArrow(std::int32_t /*index*/, kvsArrow& /*arrow*/) { return E_NOTIMPL; }

  // Own id, then IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvDimension) {
      *ppv = static_cast<IKvDimension*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvDimension() override = default;
};

// {AA070B91-1D65-4035-8137-049A12D6C52F}: the dimension's data record, which the dimension owns and
// keeps for its whole life. Slot 0 → data.
class IKvDimensionData : public virtual IKvObject {
 public:
  IKvDimensionData() { AddInterface(IID_IKvDimensionData, this); }

  // The record; null when the dimension has none.
  virtual KvDimensionData* data() { return nullptr; }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvDimensionData) {
      *ppv = static_cast<IKvDimensionData*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvDimensionData() override = default;
};

#define KVS_DIMENSION_SLOT(prefix, n) \
  virtual HRESULT _##prefix##Slot##n() { return E_NOTIMPL; }

// {00000005-0006-AAAA-AAAA-050B00000000}, the angular dimension's part: slots 0-5 unnamed, slot 6 →
// sidesExchanged (whether the record's first side is the host's second).
class IKvDimensionSide : public virtual IKvObject {
 public:
  IKvDimensionSide() { AddInterface(IID_IKvDimensionSide, this); }

  KVS_DIMENSION_SLOT(side, 0)
  KVS_DIMENSION_SLOT(side, 1)
  KVS_DIMENSION_SLOT(side, 2)
  KVS_DIMENSION_SLOT(side, 3)
  KVS_DIMENSION_SLOT(side, 4)
  KVS_DIMENSION_SLOT(side, 5)
  virtual bool sidesExchanged() { return false; }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvDimensionSide) {
      *ppv = static_cast<IKvDimensionSide*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvDimensionSide() override = default;
};

// {00000001-0006-AAAA-AAAA-050B00000000}, the linear dimension's part: slots 0-3 unnamed, slot 4 →
// linearMode (4: the direction is kept even when it is not along the extension points).
class IKvLinearDimension : public virtual IKvObject {
 public:
  IKvLinearDimension() { AddInterface(IID_IKvLinearDimension, this); }

  KVS_DIMENSION_SLOT(linear, 0)
  KVS_DIMENSION_SLOT(linear, 1)
  KVS_DIMENSION_SLOT(linear, 2)
  KVS_DIMENSION_SLOT(linear, 3)
  virtual std::int32_t linearMode() { return 0; }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvLinearDimension) {
      *ppv = static_cast<IKvLinearDimension*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvLinearDimension() override = default;
};

#undef KVS_DIMENSION_SLOT

// {10100003-0001-AAAA-AAAA-050B00000000}, the entity-prototype part of a platform entity as a dimension
// sees it: slot 0 → setMeasurementFactor.
class IKvDimensionScale : public virtual IKvObject {
 public:
  IKvDimensionScale() { AddInterface(IID_IKvDimensionScale, this); }

  // Stores the factor the measurement is multiplied by.
  virtual HRESULT setMeasurementFactor(double /*factor*/) { return E_NOTIMPL; }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvDimensionScale) {
      *ppv = static_cast<IKvDimensionScale*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvDimensionScale() override = default;
};

// The geometry of an offset dimension's dimension line and what it was measured on: the offset curve
// pieces, the two references to the measured curve and the start, step and end parameters on it.
struct KvOffsetDimensionGeometry {
  KvsArray<KvsEntityGeometry> pieces;
  KvGeometryParam firstReference;
  KvGeometryParam secondReference;
  double startParameter = 0.0;
  double stepParameter = 0.0;
  double endParameter = 0.0;
};

// {0000000A-0006-AAAA-AAAA-050B00000000}, the platform's offset dimension. Slots in order, each setter
// followed by its getter: 0/1 flags, 2/3 geometry, 4/5 offset distance, 6/7 curve tangents, 8/9
// extension-line origins, 10/11 directions (first arrow, text, second arrow), 12/13 dimension-line ends
// with the text base point, 14/15 measured length. A getter that fails leaves its outputs unchanged.
// The computation follows: 16 setScale (the dimension's overall scale), 17 setFactor (the measurement
// factor), 18 setNormal (the plane's normal), 19 compute (from the flags, the offset distance, the
// references and parameters of the geometry and the values 16 to 18, makes the geometry list and the
// values the getters answer).
class IKvOffsetDimension : public virtual IKvObject {
 public:
  IKvOffsetDimension() { AddInterface(IID_IKvOffsetDimension, this); }

  virtual HRESULT setFlags(DWORD /*flags*/) { return E_NOTIMPL; }
  virtual HRESULT getFlags(DWORD& /*flags*/) { return E_NOTIMPL; }
  virtual HRESULT setGeometry(const KvOffsetDimensionGeometry& /*geometry*/) { return E_NOTIMPL; }
  virtual HRESULT getGeometry(KvOffsetDimensionGeometry& /*geometry*/) { return E_NOTIMPL; }
  virtual HRESULT setOffsetDistance(double /*distance*/) { return E_NOTIMPL; }
  virtual HRESULT getOffsetDistance(double& /*distance*/) { return E_NOTIMPL; }
  virtual HRESULT setTangents(const KvGeVector3d& /*first*/, const KvGeVector3d& /*second*/) { return E_NOTIMPL; }
  virtual HRESULT getTangents(KvGeVector3d& /*first*/, KvGeVector3d& /*second*/) { return E_NOTIMPL; }
  virtual HRESULT setExtensionOrigins(const KvGePoint3d& /*first*/, const KvGePoint3d& /*second*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT getExtensionOrigins(KvGePoint3d& /*first*/, KvGePoint3d& /*second*/) { return E_NOTIMPL; }
  virtual HRESULT setDirections(const KvGeVector3d& /*firstArrow*/, const KvGeVector3d& /*text*/,
                                const KvGeVector3d& /*secondArrow*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT getDirections(KvGeVector3d& /*firstArrow*/, KvGeVector3d& /*text*/,
                                KvGeVector3d& /*secondArrow*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT setDimensionLine(const KvGePoint3d& /*firstEnd*/, const KvGePoint3d& /*textBase*/,
                                   const KvGePoint3d& /*secondEnd*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT getDimensionLine(KvGePoint3d& /*firstEnd*/, KvGePoint3d& /*textBase*/,
                                   KvGePoint3d& /*secondEnd*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT setMeasuredLength(double /*length*/) { return E_NOTIMPL; }
  virtual HRESULT getMeasuredLength(double& /*length*/) { return E_NOTIMPL; }
  virtual HRESULT setScale(double /*scale*/) { return E_NOTIMPL; }
  virtual HRESULT setFactor(double /*factor*/) { return E_NOTIMPL; }
  virtual HRESULT setNormal(const KvGeVector3d& /*normal*/) { return E_NOTIMPL; }
  virtual HRESULT compute() { return E_NOTIMPL; }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvOffsetDimension) {
      *ppv = static_cast<IKvOffsetDimension*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvOffsetDimension() override = default;
};
