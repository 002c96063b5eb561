// The platform dimension's three geometry references: the places on platform geometry the dimension is
// tied to. A further part of a platform dimension beside IKvDimension (KvTyp/KvTypDimension.h), in a
// header of its own so that the dimension interface stays as it was.
#pragma once

#include <IKvObjects.h>
#include <KvTyp/KvGeometryParam.h>

#include <cstdint>

// {6B1E42D0-97C3-4F5A-8E21-3D0A5C7B9F14}
inline constexpr IID IID_IKvDimensionReferences = {
    0x6B1E42D0, 0x97C3, 0x4F5A, {0x8E, 0x21, 0x3D, 0x0A, 0x5C, 0x7B, 0x9F, 0x14}};

// Slot 0 → getReference, slot 1 → setReference. The dimension keeps its references itself; an index
// outside 0 to 2 answers E_INVALIDARG with nothing read or changed.
class IKvDimensionReferences : public virtual IKvObject {
 public:
  static constexpr std::int32_t kReferenceCount = 3;

  IKvDimensionReferences() { AddInterface(IID_IKvDimensionReferences, this); }

  virtual HRESULT getReference(std::int32_t index, KvGeometryParam& reference) {
    if (index < 0 || index >= kReferenceCount) return E_INVALIDARG;
    reference = m_references[index];
    return S_OK;
  }
  virtual HRESULT setReference(std::int32_t index, const KvGeometryParam& reference) {
    if (index < 0 || index >= kReferenceCount) return E_INVALIDARG;
    m_references[index] = reference;
    return S_OK;
  }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvDimensionReferences) {
      *ppv = static_cast<IKvDimensionReferences*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvDimensionReferences() override = default;

 protected:
  KvGeometryParam m_references[kReferenceCount];
};
