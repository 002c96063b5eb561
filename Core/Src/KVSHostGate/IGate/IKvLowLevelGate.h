// The low-level gate interface IKvLowLevelGate: services for the platform's object libraries on host
// objects (custom entities, ids, colours, lineweights, linetypes, geometry, arrows). It passes a host
// colour by value, so only the gate includes it.
//
// Implementation notes: an interface part over the shared IKvObject part. It answers a query for its
// own id and otherwise passes it to IKvObject; it adds no entry to the object's interface table. Its
// objects come from KvsNew and go back through KvsDelete when the last reference is released. No
// default body sends a monitor line.
#pragma once

#include <Host/AcCm.h>
#include <KT/KtObject.h>
#include <KVSTypes.h>
#include <KvsIds.h>
#include <KvsPlatform.h>
#include <KvsPtr.h>
#include <Windows/Types.h>

#include "KvsHostCallbacks.h"

#include <cstddef>
#include <cstdint>

class AcDbObject;
class AcDbEntity;
class AcDbObjectId;
class KvsEntityGeometry;
class kvsGeomEntArray;

class IKvLowLevelGate : public virtual IKvObject {
 public:
  IKvLowLevelGate() = default;

  // Own id: this part, one reference added. Anything else goes to IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IKvLowLevelGate) {
      *ppv = static_cast<IKvLowLevelGate*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvLowLevelGate; }

  // 0: a new custom host entity (in no database yet) for a platform object of a class, with its filing
  // callback, one-time callback and host-fields-first flag; null by default.
  virtual AcDbEntity* CreateHostObject(REFIID /*classId*/, IKvObject* /*object*/,
                                       KvsHostFilingCallback /*filing*/, KvsHostOneTimeCallback /*oneTime*/,
                                       bool /*hostFieldsFirst*/) {
    return nullptr;
  }
  // 1: binds a platform object to a host object (which must have an id).
  virtual HRESULT BindHostObject(AcDbObject* /*hostObject*/, IKvObject* /*object*/) { return E_NOTIMPL; }
  // 2: opens a custom entity of the module's class and runs its one-time callback.
  virtual HRESULT OpenOwnObject(const AcDbObjectId& /*id*/) { return E_NOTIMPL; }
  // 3: the work id of a host object id (made when missing); the null id by default.
  virtual kvsWorkID GetWorkId(const AcDbObjectId& /*id*/) { return kvsWorkID(); }
  // 4: the platform colour word of a host colour; 0xFC000000 (unset) by default.
  virtual DWORD ColorToWord(const AcCmColor& /*color*/) { return 0xFC000000; }
  // 5: the host colour of a platform colour word; a default host colour by default.
  virtual AcCmColor WordToColor(DWORD /*word*/) { return AcCmColor(); }
  // 6: the platform lineweight of a host lineweight; -4 (unset) by default.
  virtual std::int32_t LineWeightOf(std::int32_t /*hostLineWeight*/) { return -4; }
  // 7: the platform linetype code of a host linetype; 0 by default.
  virtual std::int32_t LinetypeCodeOf(const AcDbObjectId& /*linetypeId*/) { return 0; }
  // 8: the platform geometry list of a host entity.
  virtual HRESULT GetGeometryList(AcDbEntity* /*entity*/, kvsGeomEntArray& /*list*/) { return E_NOTIMPL; }
  // 9: a host entity's geometry with its colour, lineweight and linetype.
  virtual HRESULT GetEntityStyle(AcDbEntity* /*entity*/, KvsEntityGeometry& /*style*/) { return E_NOTIMPL; }
  // 10: the platform arrow kind of an arrow block record; 1 by default.
  virtual std::int32_t ArrowTypeByBlockId(const AcDbObjectId& /*blockId*/) { return 1; }
  // 11: the platform arrow kind of an arrow block name; 1 by default.
  virtual std::int32_t ArrowTypeByName(const ACHAR* /*name*/) { return 1; }
  // 12: the platform object a host object carries; empty by default.
  virtual MComQIPtr<IKvObject, &IID_IKvObject> PlatformObjectOf(AcDbObject* /*hostObject*/) { return {}; }

  ~IKvLowLevelGate() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};
