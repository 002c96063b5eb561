// The platform dimension's own interface ({00000000-0006-AAAA-AAAA-050B00000000}, IID_IKvDimension):
// what the gate asks of a platform dimension beyond its entity part.
//
// Named methods; the system numbers the slots it calls: slot 92 → setMarkerText, slot 105 → getArrow.
// Every slot answers E_NOTIMPL until a platform dimension gives it a body.
#pragma once

#include <IKvObjects.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsIds.h>
#include <KvsStrings.h>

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
