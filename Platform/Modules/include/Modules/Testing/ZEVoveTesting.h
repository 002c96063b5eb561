// Test control of the outside module ZEVove: a vector receiver that records what it is handed.
#pragma once

#include <KvMVGlobal.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvs::testing {

// What a vector held when it was handed over.
struct ReceivedVector {
  std::int32_t kind = 0;
  KvGePoint2d start, end, center;
  double radius = 0.0, bulge = 0.0;
  std::int64_t handle = 0;
  std::uint32_t flags = 0;
  std::u16string text;
};

// A receiver that keeps each vector it is handed (one reference each, released with the receiver)
// and a copy of its fields at that time. Slot 12 answers S_OK; the other slots E_NOTIMPL.
class RecordingVectorReceiver final : public IKvMVReceiver {
 public:
  RecordingVectorReceiver() = default;
  RecordingVectorReceiver(const RecordingVectorReceiver&) = delete;
  RecordingVectorReceiver& operator=(const RecordingVectorReceiver&) = delete;
  ~RecordingVectorReceiver() {
    for (CVector* vector : m_held) vector->Release();
  }

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = riid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }  // lives on the test's stack
  ULONG Release() override { return 1; }
  HRESULT _slot3() override { return E_NOTIMPL; }
  HRESULT _slot4() override { return E_NOTIMPL; }
  HRESULT _slot5() override { return E_NOTIMPL; }
  HRESULT _slot6() override { return E_NOTIMPL; }
  HRESULT _slot7() override { return E_NOTIMPL; }
  HRESULT _slot8() override { return E_NOTIMPL; }
  HRESULT _slot9() override { return E_NOTIMPL; }
  HRESULT _slot10() override { return E_NOTIMPL; }
  HRESULT _slot11() override { return E_NOTIMPL; }
  HRESULT AddVector(CVector* vector) override {
    if (!vector) return E_POINTER;
    vector->AddRef();
    m_held.push_back(vector);
    ReceivedVector copy;
    copy.kind = vector->kind;
    copy.start = vector->start;
    copy.end = vector->end;
    copy.center = vector->center;
    copy.radius = vector->radius;
    copy.bulge = vector->bulge;
    copy.handle = vector->handle;
    copy.flags = vector->flags;
    copy.text = vector->text();
    received.push_back(copy);
    return S_OK;
  }

  // The references a held vector has (1 when only this receiver holds it).
  ULONG references(std::size_t index) const {
    m_held[index]->AddRef();
    return m_held[index]->Release();
  }

  std::vector<ReceivedVector> received;

 private:
  std::vector<CVector*> m_held;
};

}  // namespace kvs::testing
