// The curve query and curve setter of a platform object's entity part, through its curve interface.
#pragma once

#include <IKvCurveEntity.h>
#include <IKvEntities.h>
#include <KvsPtr.h>

// The entity part's curve query; E_NOTIMPL (item untouched) for a part without a curve interface.
inline HRESULT GetSinkCurve(IKvEntity* sink, KvsEntityGeometry& item, KvGeomExtendedPropArray* properties) {
  const MComQIPtr<IKvCurveEntity, &IID_IKvCurveEntity> curve(sink);
  return curve ? curve->getCurveItem(item, properties) : E_NOTIMPL;
}

// The entity part's curve setter (0 when taken); E_NOTIMPL for a part without a curve interface.
inline HRESULT SetSinkCurve(IKvEntity* sink, const KvsEntityGeometry& item, const KvGeomExtendedPropArray* properties) {
  const MComQIPtr<IKvCurveEntity, &IID_IKvCurveEntity> curve(sink);
  return curve ? curve->setCurveItem(item, properties) : E_NOTIMPL;
}
