// The platform's construction geometry interface: auxiliary construction lines and rays in the current
// space of the working drawing, and a host circle drawn by the user that takes given properties.
//
// Implementation notes: an interface part over the shared IKvObject part. It registers its own id in
// the object's interface table, answers a query for that id with itself and passes any other id to
// IKvObject; its type id is its own id.
#pragma once

#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvGeL/KvGe.h>
#include <KvsIds.h>
#include <Windows/Types.h>

#include <cstdint>

class IKvConstructionLine : public virtual IKvObject {
 public:
  IKvConstructionLine() { AddInterface(IID_IKvConstructionLine, this); }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvConstructionLine) {
      *ppv = static_cast<IKvConstructionLine*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvConstructionLine; }

  // 0: a new construction line (ray non-zero: a ray) through base along direction in the current space;
  // an empty layer name keeps the current layer. id receives the new entity's work id.
  virtual HRESULT Create(kvsWorkID& id, const KvGePoint3d& base, const KvGeVector3d& direction, std::int32_t ray,
                         const WCHAR* layer, DWORD colour, std::int32_t lineWeight) = 0;
  // 1: moves a construction line or ray made by Create.
  virtual HRESULT Set(const kvsWorkID& id, const KvGePoint3d& base, const KvGeVector3d& direction) = 0;
  // 2: the base point, unit direction and ray flag (1 ray, 0 line) of a construction line or ray.
  virtual HRESULT Get(const kvsWorkID& id, KvGePoint3d& base, KvGeVector3d& direction, std::int32_t& ray) = 0;
  // 3: erases the entity.
  virtual HRESULT Erase(const kvsWorkID& id) = 0;
  // 4: erases every entity of the current space on the layer (the name compared ignoring case).
  virtual HRESULT EraseLayerEntities(const WCHAR* layer) = 0;
  // 5: starts the host's circle command; the circle drawn gets the layer, colour, lineweight and
  // linetype when the command ends.
  virtual HRESULT DrawCircle(const WCHAR* layer, std::int32_t colour, std::int32_t lineWeight,
                             std::int32_t linetype) = 0;

  ~IKvConstructionLine() override = default;
};
