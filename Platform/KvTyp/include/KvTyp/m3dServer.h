// The platform's 3D server interface (gp3dServer): a plain virtual class, no reference counting.
//
// Implementation notes: slots are declared in the order of the platform's table, one each; the slots
// this system does not call yet carry numbered placeholders that answer E_NOTIMPL. The destructor is
// protected and not virtual, so that it takes no slot: a server is deleted through its own class.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>
#include <Windows/Types.h>

#include <cstdint>

// The flags the system passes to GetSubentGeometry for a measured sub-entity's geometry.
inline constexpr DWORD KVS_SUBENT_GEOMETRY_WORLD = 273;

#define KVS_3DSERVER_SLOT(n) \
  virtual HRESULT _srvSlot##n() { return E_NOTIMPL; }

class m3dServer {
 public:
  KVS_3DSERVER_SLOT(0)
  KVS_3DSERVER_SLOT(1)
  KVS_3DSERVER_SLOT(2)
  KVS_3DSERVER_SLOT(3)
  KVS_3DSERVER_SLOT(4)
  KVS_3DSERVER_SLOT(5)
  KVS_3DSERVER_SLOT(6)
  KVS_3DSERVER_SLOT(7)
  KVS_3DSERVER_SLOT(8)
  KVS_3DSERVER_SLOT(9)
  KVS_3DSERVER_SLOT(10)
  KVS_3DSERVER_SLOT(11)
  KVS_3DSERVER_SLOT(12)
  KVS_3DSERVER_SLOT(13)
  // 14: the geometry of the sub-entity a composite id ends on, in world coordinates with
  // KVS_SUBENT_GEOMETRY_WORLD. Default: geometry null, E_NOTIMPL.
  virtual HRESULT GetSubentGeometry(const kvsComplexWorkID& /*subentId*/, DWORD /*flags*/,
                                    KvsEntityGeometry& geometry) {
    geometry.setNull();
    return E_NOTIMPL;
  }
  KVS_3DSERVER_SLOT(15)
  KVS_3DSERVER_SLOT(16)
  // 17: the ids of a 3D body's parts (faces, edges, vertices) whose kind bits meet mask; body is the
  // platform id of the object that carries the body. Default: ids emptied, E_NOTIMPL.
  virtual HRESULT getBodyPartIds(const kvsWorkID& /*body*/, DWORD /*mask*/, KvsArray<kvsWorkID>& ids) {
    ids.RemoveAll();
    return E_NOTIMPL;
  }

 protected:
  ~m3dServer() = default;
};

#undef KVS_3DSERVER_SLOT
