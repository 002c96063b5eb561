// The typed views of a standard geometry object's items that are not curves: point, text and hatch.
#pragma once

#include "KVSEntity/CKvGeometry.h"

namespace kvs::gate {

class CKvPoint : public virtual IKvPoint, public virtual CKvGeometry {
  KVS_TYPED_VIEW(CKvPoint, IKvPoint)
  // The item is taken for writing (the modified flag is set) before the comparison; the same point
  // within the global tolerance answers S_FALSE and tells the owner object nothing.
  HRESULT setPosition(const KvGePoint3d& point) override;
  KvGePoint3d position() override { return readItem().point(); }
};

class CKvText : public virtual IKvText, public virtual CKvGeometry {
  KVS_TYPED_VIEW(CKvText, IKvText)
  // Replaces the text, then the owner's covering list becomes a copy of its geometry list.
  HRESULT setText(const kvsText& text) override;
  const kvsText& getText() override { return readItem().text(); }
};

class CKvHatch : public virtual IKvHatch, public virtual CKvGeometry {
  KVS_TYPED_VIEW(CKvHatch, IKvHatch)
  // E_FAIL; nothing changes (a hatch is replaced through IKvGeometry).
  HRESULT _hatchSlot0() override { return E_FAIL; }
};

}  // namespace kvs::gate
