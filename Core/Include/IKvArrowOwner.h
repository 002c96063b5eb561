// The platform's arrow interface: an object whose arrows (line ends) the user may change kind by kind.
#pragma once

#include <KvsArray.h>
#include <KvsIds.h>
#include <KvsPlatform.h>

#include <KT/KtObject.h>
#include <KvGeL/KvGe.h>

#include <cstdint>

inline constexpr IID IID_IKvArrowOwner = KvsPlatformGuid(0x00000001, KVS_GUID_GROUP_0004);

class IKvArrowOwner : public virtual IKvObject {
 public:
  // The arrow within tolerance of the world point: S_OK with its index and current kind; S_FALSE when
  // none lies there.
  virtual HRESULT GetArrowAt(const KvGePoint3d& point, double tolerance, std::int32_t& index,
                             std::int32_t& kind) = 0;
  // The kinds the arrow of the index may take (emptied first).
  virtual HRESULT GetPermittedArrowKinds(std::int32_t index, KvsArray<std::int32_t>& kinds) = 0;
  virtual HRESULT SetArrowKind(std::int32_t index, std::int32_t kind) = 0;
};
