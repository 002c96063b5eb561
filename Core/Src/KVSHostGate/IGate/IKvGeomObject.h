// The part of a platform geometry object (IID_IKvGeomObject) that the gate's filing asks for: its flag
// word and the work ids that are cloned along with it.
#pragma once

#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvsArray.h>
#include <KvsIds.h>

// Bits of the flag word after which the clone-along ids are filed as hard pointers in clones.
inline constexpr DWORD KVS_GEOM_FLAG_CLONE_ALONG = 4 | 16;

class IKvGeomObject : public virtual IKvObject {
 public:
  // The object's flag word.
  virtual DWORD GetFlags() = 0;
  // Appends the work ids that are cloned along with the object.
  virtual HRESULT GetCloneAlongIds(KvsArray<kvsWorkID>& ids) = 0;
};
