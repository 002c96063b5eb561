// The host's 3D modeling server: the platform's m3dServer answered from the host's 3D services, installed
// in gp3dServer while it lives.
//
// Implementation notes: operation 14 receives the composite id the dimension code holds and the flags it
// passes (KVS_SUBENT_GEOMETRY_WORLD); the sub-entity asked about is the composite id's target id (the
// null id for a null composite id), and the flags are not read. A mesh-based object's sub-entity geometry
// comes back as the object answers it. Servers nest: each one puts back the server it found, so they are
// deleted in the reverse order of their making; the destructor does not check that gp3dServer still
// points to it. The companion of operation 26 is the platform's (KvTyp/KvTypCompanion.h).
#pragma once

#include <KvTyp/KvTyp.h>
#include <IKvModeler.h>

class KvAcad3dSrv final : public m3dServer {
 public:
  // Remembers gp3dServer as the previous server and installs this one.
  KvAcad3dSrv();
  // Puts the previous server back into gp3dServer.
  ~KvAcad3dSrv();
  KvAcad3dSrv(const KvAcad3dSrv&) = delete;
  KvAcad3dSrv& operator=(const KvAcad3dSrv&) = delete;

  // 14: the geometry of the sub-entity of subentId's target id; flags are not read. geometry is null
  // first and stays null on every failure: E_INVALIDARG for a null id; E_FAIL for a sub-entity without
  // a parent, for an unknown sub-entity of a mesh-based object or one whose geometry is null; E_FAIL for
  // a parent that is no mesh-based object and gives no reference key; E_NOTIMPL for a sub-entity named
  // by a reference key.
  HRESULT GetSubentGeometry(const kvsComplexWorkID& subentId, DWORD flags,
                            KvsEntityGeometry& geometry) override;

  // 21: a query of a body's part whose meaning is the platform's; the host's server answers 1 whatever
  // it is asked (22 keeps the default 0).
  std::int32_t _srvOp21(const kvsWorkID& /*body*/, const KvFEVRefKeyData& /*key*/, std::int32_t /*kind*/) override {
    return 1;
  }

  // 26: a new body holder (class CLSID_KvBodyHolder, made by the object manager) whose body is a copy of
  // the host 3D solid that carries object; the body stays empty when the host object is not a solid.
  // A companion with a refresh pending is refreshed first. Empty, logging nothing, for a null object,
  // an object without a companion, a null platform id of either, a holder whose body is not the host's
  // body class and a host object that cannot be opened. The host object is closed again.
  IKv3dBodyHolderPtr CreateBodyForObject(IKvObject* object) override;

  // The server that was installed when this one was made (null after destruction).
  m3dServer* previous() const { return m_pPrevious; }

 private:
  m3dServer* m_pPrevious;
};

// The one server of the module: made by the platform start-up (nothing when it exists already) and
// deleted by its shutdown (nothing when there is none).
void KvCreate3dServer();
void KvDelete3dServer();
// The module's server; null while there is none.
KvAcad3dSrv* KvCurrent3dServer();
