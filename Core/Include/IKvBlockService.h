// The platform's block service: what it knows of the block a block reference object shows.
#pragma once

#include <KvsIds.h>
#include <KvsPlatform.h>

#include <KT/KtObject.h>

// The service's class, which the object manager makes (CreateObject, no document); the same id names
// its interface.
inline constexpr CLSID CLSID_KvBlockService = KvsPlatformGuid(0xFFFF0000, KVS_GUID_GROUP_0019);
inline constexpr IID IID_IKvBlockService = CLSID_KvBlockService;

class IKvBlockService : public virtual IKvObject {
 public:
  // The block definition the block reference object shows, with one reference for the caller; null
  // when there is none.
  virtual IKvObject* GetBlockDefinition(IKvObject* blockReference) = 0;
  // The block's entry (its record in the block list), with one reference for the caller; null when
  // there is none.
  virtual IKvObject* GetBlockEntry(IKvObject* blockReference) = 0;
};
