// The curve query and curve setter of a platform object's entity part (its slots 61 and 62).
#pragma once

#include <IKvEntities.h>

// The entity part's curve query; E_NOTIMPL (item untouched) without a part or for a part without a curve.
inline HRESULT GetSinkCurve(IKvEntity* sink, KvsEntityGeometry& item, KvGeomExtendedPropArray* properties) {
  return sink ? sink->getCurveItem(item, properties) : E_NOTIMPL;
}

// The entity part's curve setter (0 when taken); E_NOTIMPL without a part or for a part without a curve.
inline HRESULT SetSinkCurve(IKvEntity* sink, const KvsEntityGeometry& item, const KvGeomExtendedPropArray* properties) {
  return sink ? sink->setCurveItem(item, properties) : E_NOTIMPL;
}
