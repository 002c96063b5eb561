// The add operations of platform objects that make their own host object: foreign host entities and
// block references. The document's add operation queries the object for one of
// them and calls it with the space's block table record and the layer.
//
// Implementation notes: each interface derives virtually from IKvObject and registers its id in the
// object's interface table when it is built, so the object's query answers it. Host ids are passed by
// reference only; the implementations (the system's objects over host objects) include the host.
#pragma once

#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvsIds.h>
#include <Windows/Types.h>

#include <cstddef>

class AcDbObjectId;

// A foreign host entity's add operation ({E0CD6EC5-733D-4712-BD9B-BF0033947636}).
class IKvAlienEntity2 : public virtual IKvObject {
 public:
  IKvAlienEntity2() { AddInterface(IID_IKvAlienEntity2, this); }
  ~IKvAlienEntity2() override = default;

  // 0: puts the object's host entity into the block table record on the layer.
  virtual HRESULT addToDocument(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) = 0;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// A block reference's add operation ({CCECF0C6-0E7B-48C1-95CC-45848388B040}).
class IKvBlockRef2 : public virtual IKvObject {
 public:
  IKvBlockRef2() { AddInterface(IID_IKvBlockRef2, this); }
  ~IKvBlockRef2() override = default;

  // 0: as IKvAlienEntity2's.
  virtual HRESULT addToDocument(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) = 0;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// The image reference's add operation is IKvImageRef's last slot (IKvEntities.h).
