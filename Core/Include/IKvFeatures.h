// The named features of a platform object (its insertion points, axes and other characteristic
// places), which the transient graphics show as markers and let the user pick.
#pragma once

#include <KT/KT.h>
#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvGeL/KvGe.h>
#include <KvsArray.h>
#include <KvsIds.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The interface of an object's features.
inline constexpr IID IID_IKvFeatures = KvsPlatformGuid(0x00000060, KVS_GUID_GROUP_OBJECT_MODEL);

// Feature types.
inline constexpr std::int32_t KVS_FEATURE_POINT = 1;
inline constexpr std::int32_t KVS_FEATURE_VECTOR = 2;
// Flag bits of a feature, which a caller's filter selects by.
inline constexpr DWORD KVS_FEATURE_FLAG_POINT = 0x1;
inline constexpr DWORD KVS_FEATURE_FLAG_VECTOR = 0x2;
inline constexpr DWORD KVS_FEATURE_FLAG_OTHER = 0x60;

// One feature: a name unique within the object (compared without case), its flag word, a point, a
// vector (zero for a pure point) and a type (KVS_FEATURE_POINT, KVS_FEATURE_VECTOR or another value).
struct KvsFeature {
  KvsStringW name;
  DWORD flags = 0;
  KvGePoint3d point;
  KvGeVector3d vector;
  std::int32_t type = 0;
};
template <>
struct KvsIsRawMovable<KvsFeature> : std::true_type {};

class IKvFeatures : public virtual IKvObject {
 public:
  IKvFeatures() { AddInterface(IID_IKvFeatures, static_cast<IKvFeatures*>(this)); }

  // 0: the object's features, first to last (emptied first). Default: none, E_NOTIMPL.
  virtual HRESULT GetFeatures(KvsArray<KvsFeature>& features) {
    features.RemoveAll();
    return E_NOTIMPL;
  }

  // Own id, then IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvFeatures) {
      *ppv = static_cast<IKvFeatures*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvFeatures() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};
