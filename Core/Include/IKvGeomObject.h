// A platform geometry object (IID_IKvGeomObject): the part the gate's filing asks for (its flag word and
// the work ids that are cloned along with it) and a builder of simple line geometry (segments,
// polylines, circles) that collects the items it made into one geometry list.
//
// Implementation notes: the builder's colour argument is a geometry item's colour word (KvsEntityGeometry
// colour words: an index, a true colour, or by style); the built items keep it. The filing slots are
// pure; the builder's defaults answer E_NOTIMPL and build nothing, so a filing-only object keeps working.
#pragma once

#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvGeL/KvGe.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>
#include <KvsIds.h>

// Bits of the flag word after which the clone-along ids are filed as hard pointers in clones.
inline constexpr DWORD KVS_GEOM_FLAG_CLONE_ALONG = 4 | 16;

class IKvGeomObject : public virtual IKvObject {
 public:
  IKvGeomObject() { AddInterface(IID_IKvGeomObject, static_cast<IKvGeomObject*>(this)); }

  // 0: the object's flag word.
  virtual DWORD GetFlags() = 0;
  // 1: appends the work ids that are cloned along with the object.
  virtual HRESULT GetCloneAlongIds(KvsArray<kvsWorkID>& ids) = 0;

  // 2: adds a line segment from start to end.
  virtual HRESULT AddSegment(const KvGePoint3d& /*start*/, const KvGePoint3d& /*end*/, DWORD /*color*/) {
    return E_NOTIMPL;
  }
  // 3: adds a polyline through the points (at least two), closed back to the first when asked.
  virtual HRESULT AddPolyline(const KvsArray<KvGePoint3d>& /*points*/, bool /*closed*/, DWORD /*color*/) {
    return E_NOTIMPL;
  }
  // 4: adds a full circle about center in the plane of the normal; a radius that is not above zero, or a
  // zero normal, is refused with E_INVALIDARG.
  virtual HRESULT AddCircle(const KvGePoint3d& /*center*/, const KvGeVector3d& /*normal*/, double /*radius*/,
                            DWORD /*color*/) {
    return E_NOTIMPL;
  }
  // 5: appends the items built so far, in the order they were added, to list.
  virtual HRESULT GetGeometry(kvsGeomEntArray& /*list*/) { return E_NOTIMPL; }
  // 6: forgets the items built so far.
  virtual HRESULT ClearGeometry() { return E_NOTIMPL; }

  // Own id, then IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvGeomObject) {
      *ppv = static_cast<IKvGeomObject*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvGeomObject() override = default;
};
