// The curve of an entity part whose geometry is one curve: the curve query and the curve setter through
// which a custom entity answers the host's curve queries and writes back a split or extended curve. The
// carrier reaches it by querying its platform object's entity part (m_pSink) for IID_IKvCurveEntity.
#pragma once

#include <KT/KT.h>
#include <KT/KtObject.h>
#include <KvTyp/KvTypGeometry.h>

// {5C1E2A4B-7D30-4B8E-9F61-2C4D8A0E1B73}
inline constexpr IID IID_IKvCurveEntity = {0x5C1E2A4B, 0x7D30, 0x4B8E, {0x9F, 0x61, 0x2C, 0x4D, 0x8A, 0x0E, 0x1B, 0x73}};

class IKvCurveEntity : public virtual IKvObject {
 public:
  IKvCurveEntity() { AddInterface(IID_IKvCurveEntity, static_cast<IKvCurveEntity*>(this)); }

  // 0: fills item with the entity's curve (a segment, circular or elliptical arc, NURBS curve or
  // polyline) and, when properties is given, the extended properties that go with it. Non-negative on
  // success; item untouched on failure.
  virtual HRESULT getCurveItem(KvsEntityGeometry& item, KvGeomExtendedPropArray* properties) = 0;
  // 1: makes item (with the extended properties, none when null) the entity's curve. 0 when taken.
  virtual HRESULT setCurveItem(const KvsEntityGeometry& item, const KvGeomExtendedPropArray* properties) = 0;

  // Own id, then IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvCurveEntity) {
      *ppv = static_cast<IKvCurveEntity*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvCurveEntity() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};
