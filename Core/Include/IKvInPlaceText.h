// The platform's in-place text interface: an object whose texts are edited where they stand.
#pragma once

#include <KvsIds.h>
#include <KvsPlatform.h>

#include <KT/KtObject.h>
#include <KvGeL/KvGe.h>

#include <cstdint>

inline constexpr IID IID_IKvInPlaceText = KvsPlatformGuid(0x0000001D, KVS_GUID_GROUP_0004);

class IKvInPlaceText : public virtual IKvObject {
 public:
  // The text of the object under the point (in the object's own coordinates): S_OK with its index and
  // whether it may be edited in place; S_FALSE when no text lies there.
  virtual HRESULT GetTextAt(const KvGePoint3d& localPoint, std::int32_t& textIndex, bool& editable) = 0;
};
