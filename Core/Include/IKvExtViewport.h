// The platform's extended viewport {00000019-0004-AAAA-AAAA-050B00000000}: a paper-space viewport
// whose outline is a platform contour. Its class id is also the id its interface answers.
//
// Implementation notes: named virtual methods; the system's code numbers them: slot 25 → getViewportId,
// slot 36 → getContour.
#pragma once

#include <IKvObjects.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsIds.h>

inline constexpr CLSID CLSID_KvExtViewport = KvsPlatformGuid(0x00000019, KVS_GUID_GROUP_0004);

class IKvExtViewport : public virtual IKvObject {
 public:
  IKvExtViewport() { AddInterface(CLSID_KvExtViewport, this); }

  // 25: the work id of the object's host viewport.
  virtual HRESULT getViewportId(kvsWorkID& id) = 0;
  // 36: fills the contour; false when the object has none.
  virtual bool getContour(kvsPline3d& contour) = 0;

  // Own id, then IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == CLSID_KvExtViewport) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvExtViewport() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};
