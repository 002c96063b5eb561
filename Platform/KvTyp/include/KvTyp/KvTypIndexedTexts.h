// The texts an object keeps by index ({0003001D-0004-...}): each text item (kind 0x2000000) of the
// object's geometry list names the text it shows in its integer property 256.
//
// Implementation notes: a stand-in interface asked of the object, or else of its entity part. A
// negative index is never valid.
#pragma once

#include <KT/KtObject.h>
#include <KvsIds.h>
#include <KvsStrings.h>

#include <cstdint>

inline constexpr IID IID_IKvIndexedTexts = KvsPlatformGuid(0x0003001D, KVS_GUID_GROUP_0004);
// The integer property of a text item that holds its text's index.
inline constexpr std::int32_t KVS_GEOM_PROP_TEXT_INDEX = 256;

class IKvIndexedTexts : public virtual IKvObject {
 public:
  // The object's text at the index: S_OK with the text; E_INVALIDARG, the text untouched, for an index
  // the object does not have.
  virtual HRESULT GetTextByIndex(std::int32_t index, KvsStringW& text) = 0;
};
